// exchange/mailsuite/calendar_source.h
// TCalendarSource: the desktop mail suite's default calendar folder, as the
// import reads it: the items' properties and each item's iCalendar export.
// The suite's automation does not exist on this platform; a source is
// registered by whoever can provide one (tests register a fake). With none
// registered, connecting fails as it does without the suite.
// Ownership: the factory hands each import a source of its own.
// Threads: user-interface thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace zelvane {

// One calendar item: the properties the import reads. Date-times are
// date-time numbers in local time.
struct TCalendarSourceItem {
  QString EntryID;
  QString Subject;
  QString Body;
  double CreationTime = 0;
  double Start = 0;
  int Duration = 0;  // minutes
  bool AllDayEvent = false;
  int Importance = 1;  // 0 low, 1 normal, 2 high
  bool IsRecurring = false;
  bool ReminderSet = false;
  int ReminderMinutesBeforeStart = 0;
  // The item as the suite exports it to iCalendar (its time zone, then the
  // event); read only for a recurring item.
  QByteArray ICalendarText;
};

class TCalendarSource {
 public:
  virtual ~TCalendarSource() = default;
  virtual int Count() = 0;
  // Items from 0 to Count() - 1.
  virtual TCalendarSourceItem Item(int index) = 0;
};

using TCalendarSourceFactory = std::function<std::unique_ptr<TCalendarSource>()>;

// The registered factory, or null; a factory may return null (not reachable).
void SetCalendarSourceFactory(TCalendarSourceFactory factory);
std::unique_ptr<TCalendarSource> ConnectCalendarSource();

}  // namespace zelvane
