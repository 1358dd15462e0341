#include "data/reminders/reminder_scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/items/appointment_list.h"
#include "data/reminders/reminder_queue.h"
#include "data/reminders/second_pass_alarms.h"
#include "data/shared/clock.h"

namespace zelvane {

namespace {

// Whole seconds until the item's reminder, rounded; 0 or less is due. Real
// time, so the hour the clocks repeat counts twice.
long long SecondsUntil(const TAppointment& item) {
  return static_cast<long long>(std::llround(static_cast<double>(AlarmInstant(item) - ClockNowInstant()) / 1000.0));
}

// The queue is in wall-clock order; a reminder snoozed into the second pass
// of a repeated hour comes later than that order says.
int EarliestIndex(const TAppointmentList& queue) {
  int earliest = 0;
  long long at = AlarmInstant(*queue[0]);
  for (int index = 1; index < queue.Count(); ++index) {
    const long long instant = AlarmInstant(*queue[index]);
    if (instant < at) {
      earliest = index;
      at = instant;
    }
  }
  return earliest;
}

}  // namespace

TReminderScheduler::TReminderScheduler(TAppointmentList& items, TAppointmentList& queue, TPresenter presenter)
    : m_items(items), m_queue(queue), m_presenter(std::move(presenter)) {
  m_timer.setSingleShot(true);
  // Precise: a reminder set for 10:00:00 should not come at 10:00:01.
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
}

TReminderScheduler::~TReminderScheduler() { m_timer.stop(); }

void TReminderScheduler::Rebuild() {
  RebuildAlarmQueue(m_items, m_queue);
  if (!m_held.empty()) {
    for (int index = m_queue.Count() - 1; index >= 0; --index) {
      const TAppointment* item = m_queue[index];
      const auto held = m_held.find(item->ID());
      if (held == m_held.end()) continue;
      if (held->second == AlarmInstant(*item)) {
        m_queue.Delete(index);
      } else {
        m_held.erase(held);  // its time changed: it may come again
      }
    }
  }
  Arm();
}

void TReminderScheduler::Rearm() { Arm(); }

void TReminderScheduler::Stop() {
  m_timer.stop();
  m_queue.Clear();
  m_held.clear();
}

void TReminderScheduler::Arm() {
  m_timer.stop();
  // The window's end rebuilds and arms (invariant 1).
  if (m_showing || m_queue.Count() == 0) return;
  const TAppointment& head = *m_queue[EarliestIndex(m_queue)];
  const long long seconds = SecondsUntil(head);
  if (static_cast<double>(seconds) >= kMaxLeadDays * 86400) return;  // a later day change arms it
  const long long waitMs = seconds > 0 ? std::min<long long>(seconds * 1000, kMaxWaitMs) : 0;
  m_timer.start(static_cast<int>(waitMs));
}

void TReminderScheduler::Fire() {
  m_timer.stop();
  if (m_showing || m_queue.Count() == 0) return;
  TAppointment* head = m_queue[EarliestIndex(m_queue)];
  if (SecondsUntil(*head) > 0) {
    Arm();  // woke early (the wait is capped) or the clock went back
    return;
  }
  const int shownID = head->ID();
  const long long shownAt = AlarmInstant(*head);
  m_showing = true;
  try {
    if (m_presenter) m_presenter(*head);
  } catch (...) {
    // A reminder that failed to show must not stop the others.
  }
  m_showing = false;
  // The head may be gone: never touched again, looked up by its ID.
  const TAppointment* after = shownID != 0 ? m_items.FindByID(shownID) : nullptr;
  if (after != nullptr && AlarmInstant(*after) == shownAt) m_held[shownID] = shownAt;
  Rebuild();
}

}  // namespace zelvane
