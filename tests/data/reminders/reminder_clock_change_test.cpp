// Reminders on the nights the clocks change, through the scheduler with a
// real clock stepping in real time: a reminder in the hour the clocks repeat
// comes once, at its first pass, also when the item is edited during the
// second pass; a snooze across the change lasts its real minutes; a reminder
// in the hour the clocks skip comes as they jump.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <functional>

#include "data/reminders/reminder_answer.h"
#include "data/reminders/reminder_scheduler.h"
#include "tests/data/reminders/reminder_fixture.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

using itemtest::At;

// An instant given as UTC wall time.
long long Utc(int month, int day, int hour, int minute) {
  return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

struct ClockChangeCase {
  const char* name;
  bool task;
  double alarm;        // the wall time the user set
  const char* rule;    // scheduled items only
  const char* snooze;  // the first showing is snoozed by this, from now; null: dismissed
  long long editAt;    // the user edits the item then (0: never)
  long long from, to;  // the walk, as real instants
  std::vector<long long> shownAt;
};
void PrintTo(const ClockChangeCase& c, std::ostream* os) { *os << c.name; }

class ReminderClockChangeTest : public ::testing::TestWithParam<ClockChangeCase> {};

TEST_P(ReminderClockChangeTest, ComesOnceAtItsTimeAndASnoozeLastsItsRealMinutes) {
  const ClockChangeCase& c = GetParam();
  remindertest::EnsureCoreApplication();
  ScopedTimeZone zone("Europe/Berlin");
  TScopedClock clock(0);
  long long instant = c.from;
  clock.SetInstant(instant);

  itemtest::RecordingStore store;
  TAppointmentList items;
  items.SetStore(&store);
  TAppointment* item = itemtest::AddItem(items, 1, c.task);
  item->BeginDate = std::trunc(c.alarm);
  item->Time = c.alarm - item->BeginDate;
  item->Duration = 30;
  item->SetRecurringString(QString::fromLatin1(c.rule));
  item->RemindInfo.Remind = true;
  item->RemindInfo.RemindTime = c.alarm;
  item->UpdateNextAlarm(false, false);

  std::vector<long long> shown;
  auto queue = TAppointmentList::CreateView();
  TReminderScheduler scheduler(items, *queue, [&](TAppointment& reminded) {
    shown.push_back(instant);
    if (c.snooze != nullptr && shown.size() == 1) {
      EXPECT_EQ(SnoozeReminder(reminded, QString::fromLatin1(c.snooze), TSnoozeFrom::Now), TSnoozeResult::Done);
      return false;
    }
    DismissReminder(reminded);
    return true;
  });
  scheduler.Rebuild();
  bool edited = false;
  while (instant < c.to) {
    const long long next = remindertest::NextWakeUp(scheduler, instant);
    if (c.editAt != 0 && !edited && next >= c.editAt) {
      // The user opens the item and presses OK: its reminder is worked out
      // again from now.
      instant = c.editAt;
      clock.SetInstant(instant);
      item->UpdateComingAlarm();
      scheduler.Rebuild();
      edited = true;
      continue;
    }
    instant = next;
    remindertest::WakeUp(scheduler, clock, instant);
  }
  queue->Clear();
  ASSERT_EQ(shown.size(), c.shownAt.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(shown[i]), static_cast<double>(c.shownAt[i]), 1000.0)
        << "showing " << i << " at "
        << QDateTime::fromMSecsSinceEpoch(shown[i], Qt::UTC).toString(Qt::ISODate).toStdString() << "Z";
  }
}

// Berlin: on 25 October 2026 the clocks go back at 03:00 summer time (01:00
// UTC) to 02:00; on 29 March 2026 they go forward at 02:00 (01:00 UTC) to
// 03:00.
INSTANTIATE_TEST_SUITE_P(
    Berlin, ReminderClockChangeTest,
    ::testing::Values(
        ClockChangeCase{"OneTimeItemInTheRepeatedHour", false, At(2026, 10, 25, 2, 30), "", nullptr, 0,
                        Utc(10, 24, 22, 0), Utc(10, 25, 3, 0), {Utc(10, 25, 0, 30)}},
        ClockChangeCase{"TaskInTheRepeatedHour", true, At(2026, 10, 25, 2, 30), "", nullptr, 0, Utc(10, 24, 22, 0),
                        Utc(10, 25, 3, 0), {Utc(10, 25, 0, 30)}},
        // Before: worked out again from the second 02:10, today's 02:30 was
        // still to come, and came a second time.
        ClockChangeCase{"DailyItemEditedInTheSecondPass", false, At(2026, 10, 20, 2, 30), "RRULE:FREQ=DAILY", nullptr,
                        Utc(10, 25, 1, 10), Utc(10, 24, 22, 0), Utc(10, 25, 4, 0), {Utc(10, 25, 0, 30)}},
        // Before: 15 minutes after 02:50 came at 03:05, 75 minutes later.
        ClockChangeCase{"SnoozedAcrossTheChange", false, At(2026, 10, 25, 2, 50), "", "15 minutes", 0,
                        Utc(10, 24, 22, 0), Utc(10, 25, 3, 0), {Utc(10, 25, 0, 50), Utc(10, 25, 1, 5)}},
        ClockChangeCase{"TaskSnoozedAcrossTheChange", true, At(2026, 10, 25, 2, 50), "", "30 minutes", 0,
                        Utc(10, 24, 22, 0), Utc(10, 25, 3, 0), {Utc(10, 25, 0, 50), Utc(10, 25, 1, 20)}},
        ClockChangeCase{"SnoozedAnHourAtTheStartOfTheRepeatedHour", false, At(2026, 10, 25, 2, 5), "", "60 minutes",
                        0, Utc(10, 24, 22, 0), Utc(10, 25, 3, 0), {Utc(10, 25, 0, 5), Utc(10, 25, 1, 5)}},
        ClockChangeCase{"InTheSkippedHour", false, At(2026, 3, 29, 2, 30), "", nullptr, 0, Utc(3, 28, 22, 0),
                        Utc(3, 29, 3, 0), {Utc(3, 29, 1, 0)}},
        ClockChangeCase{"SnoozedAcrossTheSkippedHour", false, At(2026, 3, 29, 1, 50), "", "20 minutes", 0,
                        Utc(3, 28, 22, 0), Utc(3, 29, 3, 0), {Utc(3, 29, 0, 50), Utc(3, 29, 1, 10)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
