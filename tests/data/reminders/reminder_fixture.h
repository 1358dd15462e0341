// tests/data/reminders/reminder_fixture.h
// Items with reminders in an owner list, a fixed clock, and a Qt event
// dispatcher for the scheduler's timer.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "data/items/appointment_list.h"
#include "data/reminders/reminder_scheduler.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::remindertest {

using itemtest::At;
using itemtest::Day;

inline constexpr double kSecond = 1.0 / 86400;
inline constexpr double kMinute = 1.0 / 1440;

// The timers need an event dispatcher; one application for the whole run.
inline void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "data_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// A real clock stepped as the scheduler's timer wakes: at its armed time, or
// a minute on when nothing is armed (the minute tick, which re-arms).
inline long long NextWakeUp(const TReminderScheduler& scheduler, long long instant) {
  const int interval = scheduler.ArmedInterval();
  return instant + (interval < 0 ? 60000 : interval);
}
inline void WakeUp(TReminderScheduler& scheduler, TScopedClock& clock, long long instant) {
  const bool armed = scheduler.ArmedInterval() >= 0;
  clock.SetInstant(instant);
  if (armed) {
    scheduler.Fire();
  } else {
    scheduler.Rearm();
  }
}

class ReminderTest : public ::testing::Test {
 protected:
  ReminderTest() : clock(At(2025, 3, 10, 9)), queue(TAppointmentList::CreateView()) {
    EnsureCoreApplication();
    items.SetStore(&store);
  }
  ~ReminderTest() override { queue->Clear(); }

  // An item with a reminder at `alarm` (0: none).
  TAppointment* Add(int id, bool task, double alarm, int completed = 0) {
    TAppointment* item = itemtest::AddItem(items, id, task);
    item->Description = QStringLiteral("item %1").arg(id);
    item->BeginDate = std::trunc(clock_now);
    item->Time = 10.0 / 24;
    item->Duration = 30;
    item->Completed = completed;
    item->RemindInfo.Remind = alarm > 0;
    item->RemindInfo.RemindTime = alarm;
    item->NextAlarm = alarm;
    return item;
  }

  std::vector<int> QueueIDs() const {
    std::vector<int> ids;
    for (const TAppointment* item : *queue) ids.push_back(item->ID());
    return ids;
  }

  double clock_now = At(2025, 3, 10, 9);
  TScopedClock clock;
  itemtest::RecordingStore store;
  TAppointmentList items;
  std::unique_ptr<TAppointmentList> queue;
};

}  // namespace zelvane::remindertest
