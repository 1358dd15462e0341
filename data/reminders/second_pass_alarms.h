// data/reminders/second_pass_alarms.h
// Reminders snoozed into the second pass of the hour the clocks repeat. An
// item's NextAlarm is a wall-clock date-time number, which reads as the
// first pass of that hour; a snooze of 15 minutes at 02:50 on the night the
// clocks go back comes at the second 02:05, and is noted here by the item's
// ID and that wall time. The note holds while the item's NextAlarm keeps
// that value (a reload of the items keeps it, as it goes by ID); it is not
// stored in the data file, so after a new start the reminder reads as the
// first pass again (and comes at once, early rather than never).
// Notes for alarms more than a day gone are dropped as new ones come.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

class TAppointment;

void NoteSecondPassAlarm(const TAppointment& item);
// Whether the item's NextAlarm is noted as the second pass.
bool IsSecondPassAlarm(const TAppointment& item);
// When the item's reminder falls due, as a real instant (clock.h).
long long AlarmInstant(const TAppointment& item);

}  // namespace zelvane
