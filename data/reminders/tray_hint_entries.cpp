/*
 * Builds the two lists of the pop-up from the items and the alarm queue. Items are first filtered
 * into candidates with a sort key, then sorted, and only then turned into text, so captions are
 * made just for lines that appear. The alarm lines follow the order the queue already has.
 */
#include "data/reminders/tray_hint_entries.h"

#include <algorithm>
#include <cmath>

#include "data/items/appointment_list.h"
#include "data/reminders/reminder_answer.h"
#include "data/shared/clock.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"

namespace zelvane {

namespace {

constexpr double kOneMinute = 1.0 / 1440.0;

struct TCandidate {
  const TAppointment* Item;
  double Key;
  long long KeyMs;
};

QString TimeOf(double moment) { return FormatTimeText(SerialToDateTime(moment).time()); }

// Expects an item that passed the filter in FillTrayHint: the task branch does not check
// completion, and the timed branch takes for granted that an occurrence exists.
TTrayHintEntry TodayEntry(const TAppointment& item, double now, double today) {
  TTrayHintEntry entry{item.ID(), item.IsATask, item.Description, TTrayHintLook::Plain};
  if (item.IsATask) {
    const double day = std::trunc(item.GetBeginDate());
    if (day < today) {
      entry.Look = TTrayHintLook::Overdue;
      entry.Text += QStringLiteral(" (") + FormatDateCaption(SerialToDateTime(day).date(), true, false,
                                                              SerialToDateTime(today).date()) +
                    QLatin1Char(')');
    }
    return entry;
  }
  if (item.WholeDay) {
    entry.Look = TTrayHintLook::Bold;
    return entry;
  }
  const double start = item.NextOccurrence(today);
  if (start < now) entry.Look = TTrayHintLook::Started;
  // Duration counts minutes and the date-time number counts days: 90 minutes adds 90/1440 =
  // 0.0625.
  entry.Text += QStringLiteral(" (") + TimeOf(start) + QStringLiteral(" - ") +
                TimeOf(start + static_cast<double>(item.Duration) * kOneMinute) + QLatin1Char(')');
  return entry;
}

}  // namespace

TTrayHintContent FillTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue) {
  // The clock is read once, so the filter, the sort keys and the looks agree even if midnight
  // passes during the call.
  const double now = ClockNow();
  const double today = std::trunc(now);
  std::vector<TCandidate> candidates;
  for (const TAppointment* item : items) {
    double key = 0;
    if (item->IsATask) {
      const double begin = item->GetBeginDate();
      const double day = std::trunc(begin);
      if (item->GetCompleted() >= 100 || day > today || begin == 0) continue;
      key = day;
    } else {
      const double start = item->NextOccurrence(today);
      // The next occurrence may lie on a later day, or be 0 when there is none; neither belongs to
      // today.
      if (start <= 0 || std::trunc(start) != today) continue;
      key = start;
    }
    candidates.push_back({item, key, std::llround(key * 86400000.0)});
  }
  // Whole-day items lead whatever their key. Among the rest, a task's key is the midnight of its
  // day: with today as 45000, a task from 44998 comes first, then a task of today at 45000, then
  // an item starting at 09:00 with 45000.375.
  std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    if (a.Item->WholeDay != b.Item->WholeDay) return a.Item->WholeDay;
    return a.KeyMs < b.KeyMs;
  });
  TTrayHintContent content;
  content.Today.reserve(candidates.size());
  for (const TCandidate& candidate : candidates) content.Today.push_back(TodayEntry(*candidate.Item, now, today));
  for (const TAppointment* item : alarmQueue) {
    if (std::trunc(item->NextAlarm) != today) continue;
    content.Alarms.push_back({item->ID(), item->IsATask,
                              item->Description + QStringLiteral(" (") + TimeOf(item->NextAlarm) + QLatin1Char(')'),
                              TTrayHintLook::Plain});
  }
  return content;
}

}  // namespace zelvane
