// data/schedule/schedule_drop.h
// Where tasks dropped on the schedule go, one after another.
//  * The first task starts at the drop's moment; each next one where the
//    one just placed ends.
//  * Moving on: when that start's time of day plus the length of the item
//    just placed ends after the day's end, or the start lies before the
//    day's begin (each by more than 0.001 of a day), the next task starts
//    on the day after the previous start, at the day's begin.
// Times are date-time numbers; begin and end are fractions of a day
// ("BeginTime" and "EndTime" as half hours / 48).
// Threads: any.
#pragma once

namespace zelvane {

// The start of the task after one placed at `previousStart` for `placedLength` days.
double NextDropMoment(double previousStart, double placedLength, double dayBegin, double dayEnd);

// The moment a drop on a calendar day means: "WorkBeginTime" (half hours) on that day.
double CalendarDropMoment(double day, int workBeginHalfHours);

}  // namespace zelvane
