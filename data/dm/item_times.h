// data/dm/item_times.h
// The start and end moments of a task or scheduled item as the data module's
// calculated fields show them (CalcBeginTime, CalcEndTime), in class-library
// date-time numbers (data/shared/date_serial.h).
//
//  * Begin: BeginDate for a whole-day item, BeginDate + Time otherwise (a
//    missing Time counts as midnight).
//  * End: Begin + Duration / 1440 days (a missing Duration counts as 0).
//  * With wholeDayEnd (the schedule's rows), a whole-day item ends at 23:59
//    of its end's day: 0 minutes on the 9th end on the 9th at 23:59, 1440
//    minutes on the 10th at 23:59.
// Threads: pure functions.
#pragma once

namespace zelvane {

struct TItemTimes {
  double Begin = 0;
  double End = 0;
};

TItemTimes CalcItemTimes(bool wholeDay, double beginDate, double time, int durationMinutes, bool wholeDayEnd);

}  // namespace zelvane
