// data/schedule/schedule_completion.h
// The completion picture of a planner item clicked: what the item and its
// row take.
//  * The shown completion flips: 100 or more becomes 0, anything else 100.
//  * A single item: Completed := the new completion; DateCompleted := today
//    at 100, else none (0).
//  * An occurrence of a series completed: Completed := 100 and
//    DateCompleted := the occurrence's day, so that it and every earlier
//    occurrence show as done.
//  * An occurrence reopened: DateCompleted := the day before it (Completed
//    unchanged), so that it and every later occurrence show as open.
// Threads: any; touches only `item`.
#pragma once

#include "data/schedule/schedule_items.h"

namespace zelvane {

class TAppointment;

// Returns the completion the piece shows now.
int ToggleScheduleCompletion(TAppointment& item, const TScheduleItem& shown, double today);

}  // namespace zelvane
