// data/dm/date_window.h
// The date window of the scheduled-items query Q_App: the SQL that keeps the
// undeleted scheduled items that can show between two days.
//
// AppDateWindowSQL(FromDate, ToDate) gives the three lines of Q_App's text:
//   SELECT * FROM TTask
//   WHERE NOT Deleted AND NOT IsATask
//   AND (<window>)
// where the window keeps
//  * every item that begins on or before ToDate's day and ends on or after
//    the start of FromDate's day, its end counted from BeginDate, its Time
//    (none: midnight) and Duration in minutes, so that an item on the 9th at
//    23:00 lasting 120 minutes is in a window from the 10th;
//  * every recurring item (a non-empty RecurringString) that begins on or
//    before FromDate's day, whose occurrences the planners expand.
// The window may keep a few more rows than show (a whole-day item's Time is
// not looked at): the planners place every row exactly.
//
// Only the days of the two date-time numbers (data/shared/date_serial.h)
// count. They are written as 'yyyy-mm-dd' texts, which the engine reads as
// the same days whatever the user's date format; the text holds nothing but
// those two dates.
// Threads: pure functions.
#pragma once

#include <QStringList>

namespace zelvane {

QStringList AppDateWindowSQL(double fromDate, double toDate);
// The two lines of Q_App's text without a window.
QStringList AppAllItemsSQL();

}  // namespace zelvane
