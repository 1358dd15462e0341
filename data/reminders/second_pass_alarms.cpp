/*
 * Remembers, per item ID, which alarm time means the later pass of a repeated hour, and uses that
 * to turn a wall time into a real instant. The notes live in one map for the whole process.
 */
#include "data/reminders/second_pass_alarms.h"

#include <cmath>
#include <map>

#include "data/items/appointment.h"
#include "data/shared/clock.h"

namespace zelvane {

namespace {

// Item ID -> the alarm, in whole milliseconds of the date-time number.
std::map<int, long long>& Notes() {
  static std::map<int, long long> notes;
  return notes;
}

long long AlarmKey(double alarm) { return std::llround(alarm * 86400000.0); }

}  // namespace

void NoteSecondPassAlarm(const TAppointment& item) {
  std::map<int, long long>& notes = Notes();
  const long long dayAgo = AlarmKey(ClockNow() - 1);
  // erase returns the following iterator, so the loop stays valid while it drops old notes.
  for (auto it = notes.begin(); it != notes.end();) it = it->second < dayAgo ? notes.erase(it) : std::next(it);
  // Items with ID 0 are not noted, since they would all share one key.
  if (item.ID() != 0) notes[item.ID()] = AlarmKey(item.NextAlarm);
}

bool IsSecondPassAlarm(const TAppointment& item) {
  const std::map<int, long long>& notes = Notes();
  const auto found = notes.find(item.ID());
  // A note whose time no longer equals NextAlarm simply stops matching; nobody has to remove it.
  return item.ID() != 0 && found != notes.end() && found->second == AlarmKey(item.NextAlarm);
}

long long AlarmInstant(const TAppointment& item) { return WallInstant(item.NextAlarm, IsSecondPassAlarm(item)); }

}  // namespace zelvane
