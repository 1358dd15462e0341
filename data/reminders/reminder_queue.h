// data/reminders/reminder_queue.h
// The reminder queue: a view list (TAppointmentList::CreateView) of the items
// whose next reminder (NextAlarm) is set, earliest first.
//
// RebuildAlarmQueue: empties the queue and adds, in list order, each item of
//  `items` whose NextAlarm is above 0 by more than 0.001 and that is a
//  scheduled item or a task below 100 % completion; then sorts.
// SortAlarmQueue: by NextAlarm, earliest first; times in the same millisecond
//  compare equal and keep list order (a stable sort on whole milliseconds).
//  Entries with no reminder left are dropped.
// The queue holds pointers into `items`: whoever changes that list's
// membership (a reload, a deletion) rebuilds or clears the queue.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

class TAppointment;
class TAppointmentList;

// Whether the item waits in the queue.
bool WaitsForReminder(const TAppointment& item);
void RebuildAlarmQueue(const TAppointmentList& items, TAppointmentList& queue);
void SortAlarmQueue(TAppointmentList& queue);

}  // namespace zelvane
