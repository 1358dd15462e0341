// data/reminders/day_change.h
// What the start of a new day does to the items, without the window.
//
// ReopenRecurringTasks: each recurring task still marked 100 % done whose
//  completion date lies before `today` and that has an occurrence after the
//  day following that date is reopened: its completion becomes 0.
//  The completion date stays: in this item model it is the last occurrence
//  done (completing an occurrence sets it and reopens the task at once), so
//  moving it on would mark an occurrence done that nobody did. Open tasks are
//  left alone, so no row is written day after day for nothing.
//  Returns the changed items; the caller saves each through Q_Task.
// Threads: user-interface thread only.
#pragma once

#include <vector>

namespace zelvane {

class TAppointment;
class TAppointmentList;

std::vector<TAppointment*> ReopenRecurringTasks(const TAppointmentList& items, double today);
// The day number kept in "LastDayAccessed".
int DayNumber(double moment);

}  // namespace zelvane
