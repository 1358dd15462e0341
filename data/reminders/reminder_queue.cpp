/*
 * Picks the items that wait for a reminder and orders them by time, rewriting the caller's queue
 * in place. A rebuild filters first and then hands the queue to the sort, which can also be called
 * alone.
 */
#include "data/reminders/reminder_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/items/appointment_list.h"
#include "data/shared/float_compare.h"

namespace zelvane {

bool WaitsForReminder(const TAppointment& item) {
  if (!FloatGreater(item.NextAlarm, 0)) return false;
  return !item.IsATask || item.GetCompleted() < 100;
}

void RebuildAlarmQueue(const TAppointmentList& items, TAppointmentList& queue) {
  queue.Clear();
  for (TAppointment* item : items) {
    if (WaitsForReminder(*item)) queue.Add(item);
  }
  SortAlarmQueue(queue);
}

void SortAlarmQueue(TAppointmentList& queue) {
  struct TEntry {
    std::int64_t Ms;
    TAppointment* Item;
  };
  // The pointers are copied out first because the queue is cleared before it is refilled.
  std::vector<TEntry> entries;
  entries.reserve(static_cast<std::size_t>(queue.Count()));
  for (TAppointment* item : queue) {
    if (FloatEqual(item->NextAlarm, 0)) continue;
    // Days become whole milliseconds, so 0.5 gives 43200000, and the comparison works on exact
    // integers.
    entries.push_back({std::llround(item->NextAlarm * 86400000.0), item});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Ms < b.Ms; });
  queue.Clear();
  for (const TEntry& entry : entries) queue.Add(entry.Item);
}

}  // namespace zelvane
