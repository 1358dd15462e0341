// The start of a new day: recurring tasks left done before today reopen.
#include "data/reminders/day_change.h"

#include "tests/data/reminders/reminder_fixture.h"

namespace zelvane::remindertest {
namespace {

// Just the first of the six tasks meets the whole condition: it recurs, stands at 100, was last
// done before today and its rule still yields occurrences. Add leaves Completed at 0 and BeginDate
// at today unless a line here overrides them.
TEST_F(ReminderTest, RecurringTaskLeftDoneYesterdayReopens) {
  const double today = Day(2025, 3, 10);
  TAppointment* daily = Add(1, true, 0);
  daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  daily->BeginDate = today - 10;
  daily->DateCompleted = today - 1;
  daily->Completed = 100;
  TAppointment* doneToday = Add(2, true, 0);
  doneToday->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  doneToday->BeginDate = today - 10;
  doneToday->DateCompleted = today;
  doneToday->Completed = 100;
  TAppointment* plain = Add(3, true, 0);
  plain->DateCompleted = today - 1;
  plain->Completed = 100;
  TAppointment* never = Add(4, true, 0);
  never->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  TAppointment* ended = Add(5, true, 0);
  ended->BeginDate = today - 10;
  // Three daily occurrences from today - 10 end at today - 8, so nothing is left to reopen for.
  ended->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=3"));
  ended->DateCompleted = today - 3;
  ended->Completed = 100;
  TAppointment* open = Add(6, true, 0);
  open->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  open->BeginDate = today - 10;
  // Completed stays 0 here, so this task is already open and must not be reported as changed
  // despite its old completion date.
  open->DateCompleted = today - 2;

  const auto changed = ReopenRecurringTasks(items, today);
  ASSERT_EQ(changed, std::vector<TAppointment*>{daily});
  EXPECT_EQ(daily->Completed, 0);
  EXPECT_EQ(daily->DateCompleted, today - 1) << "the occurrence done stays done";
  EXPECT_EQ(plain->Completed, 100);
  EXPECT_EQ(never->DateCompleted, 0);
  // A late time of day must not round up: 23:59 still belongs to the same day number.
  EXPECT_EQ(DayNumber(At(2025, 3, 10, 23, 59)), static_cast<int>(today));
}

}  // namespace
}  // namespace zelvane::remindertest
