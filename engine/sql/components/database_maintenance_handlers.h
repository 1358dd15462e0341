// engine/sql/components/database_maintenance_handlers.h
// TVSXMaintenanceHandlers: the Before, Progress and After handlers that the
// database component's compact, repair and change of settings give to their
// copy of the file. Each handler calls the component's own event of that
// operation when it is assigned; otherwise it runs the default, which does
// nothing in SilentMode:
//  * Before: starts the engine wait form (engine_wait_form.h) with the
//    operation's message at 0 percent ("Compacting Database...",
//    "Repairing Database...", "Changing Database Settings..."); a repair
//    shows it at once, the others leave that to the form's own delay;
//  * Progress: (repair: shows the form) moves the bar; Continue turns false
//    once Abort was pressed;
//  * After: finishes the wait and forgets the form.
// Ownership: the handlers borrow this object and the component, which must
//  outlive every call of them; the wait form is owned here.
// Threads: the caller's.
#pragma once

#include <memory>

#include "engine/sql/components/database_events.h"
#include "engine/sql/components/engine_wait_form.h"
#include "platform/component.h"

namespace vsx {

class TVSXDatabase;

enum class TVSXMaintenanceKind { Compact = 0, Repair = 1, ChangeSettings = 2 };

class TVSXMaintenanceHandlers {
 public:
  TVSXMaintenanceHandlers(TVSXDatabase& database, TVSXMaintenanceKind kind) : m_database(database), m_kind(kind) {}
  TVSXMaintenanceHandlers(const TVSXMaintenanceHandlers&) = delete;
  TVSXMaintenanceHandlers& operator=(const TVSXMaintenanceHandlers&) = delete;

  platform::TNotifyEvent Before();
  TVSXProgressEvent Progress();
  platform::TNotifyEvent After();

 private:
  TVSXDatabase& m_database;
  TVSXMaintenanceKind m_kind;
  std::unique_ptr<TVSXWaitForm> m_form;
};

}  // namespace vsx
