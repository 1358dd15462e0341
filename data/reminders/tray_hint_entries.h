// data/reminders/tray_hint_entries.h
// The lines of the notification-area pop-up, without the window.
//
// Today: each task whose begin date is today, or an earlier day that is not 0,
//  while below 100 % completion; each scheduled item whose next occurrence
//  from today 00:00 falls on today. Whole-day items first, then by the day
//  of a task's begin date or the start of a scheduled item (equal within a
//  millisecond keep list order).
//  Texts: the description; a task from an earlier day adds " (" + its date
//  caption + ")" and is Overdue; a whole-day scheduled item is Bold; a timed
//  one adds " (start - end)" and is Started once its start has passed.
// Alarms: each queued item whose NextAlarm falls on today, in queue order,
//  with " (" + the alarm's time + ")".
// An entry names its item by ID, so a click after a reload finds the item
// again or nothing.
// Threads: user-interface thread only (reads the clock, texts and formats).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace zelvane {

class TAppointmentList;

enum class TTrayHintLook { Plain, Overdue, Bold, Started };

struct TTrayHintEntry {
  std::int32_t ItemID = 0;
  bool IsTask = false;
  QString Text;
  TTrayHintLook Look = TTrayHintLook::Plain;
};

struct TTrayHintContent {
  std::vector<TTrayHintEntry> Today;
  std::vector<TTrayHintEntry> Alarms;
};

TTrayHintContent FillTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue);

}  // namespace zelvane
