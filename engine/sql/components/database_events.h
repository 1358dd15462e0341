// engine/sql/components/database_events.h
// The event types of the engine's components. Each is called in the
// caller's thread, with the component as Sender.
//  * TVSXPasswordEvent(Sender, Continue): Continue arrives false; true asks
//    the database component to try again with its (changed) Password.
//  * TVSXOnNeedRepairEvent(Sender, DoRepair): DoRepair arrives false; true
//    asks for the repair.
//  * TVSXProgressEvent(Sender, PercentDone 0-100, Continue): false stops the
//    operation.
//  * TVSXDataSetNotifyEvent(DataSet): the table component's notices.
//  * TVSXFileReplaceEvent(Sender, CopyName): the finished copy of the file,
//    flushed, about to be renamed over the file.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"

namespace vsx {

using TVSXPasswordEvent = std::function<void(platform::TObject* sender, bool& continueOpen)>;
using TVSXOnNeedRepairEvent = std::function<void(platform::TObject* sender, bool& doRepair)>;
using TVSXProgressEvent = std::function<void(platform::TObject* sender, int percentDone, bool& continueWork)>;
using TVSXDataSetNotifyEvent = std::function<void(platform::TObject* dataSet)>;
using TVSXFileReplaceEvent = std::function<void(platform::TObject* sender, const std::string& copyName)>;

}  // namespace vsx
