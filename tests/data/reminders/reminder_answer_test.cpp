// The reminder window's answers on an item, with a set clock: snooze from now
// or before the start, for tasks and scheduled items, unreadable and past
// leads; dismiss; closing without a choice; the date line.
#include "data/reminders/reminder_answer.h"

#include "data/shared/user_formats.h"
#include "tests/data/reminders/reminder_fixture.h"

namespace zelvane::remindertest {
namespace {

// Each row runs on a fresh item and checks both the returned result and what was written to the
// item. A refused snooze must leave the item untouched, so the caller can ask again without having
// lost the current alarm.
TEST_F(ReminderTest, SnoozeTable) {
  struct Case {
    const char* name;
    bool task;
    const char* lead;
    TSnoozeFrom from;
    TSnoozeResult result;
    double nextAlarm;  // expected, when Done
  };
  // Items start at 10:00 today; the alarm is at 09:00 (now).
  const Case cases[] = {
      {"task from now, 7m", true, "7m", TSnoozeFrom::Now, TSnoozeResult::Done, At(2025, 3, 10, 9, 7)},
      {"scheduled from now, 15 minutes", false, "15 minutes", TSnoozeFrom::Now, TSnoozeResult::Done,
       At(2025, 3, 10, 9, 15)},
      {"scheduled before start, 15 minutes", false, "15 minutes", TSnoozeFrom::BeforeStart, TSnoozeResult::Done,
       At(2025, 3, 10, 9, 45)},
      {"scheduled before start, 2 hours: in the past", false, "2 hours", TSnoozeFrom::BeforeStart,
       TSnoozeResult::InThePast, 0},
      {"scheduled before start, 1 hour: now is not later", false, "1 hour", TSnoozeFrom::BeforeStart,
       TSnoozeResult::InThePast, 0},
      {"task never snoozes before a start", true, "15 minutes", TSnoozeFrom::BeforeStart, TSnoozeResult::Done,
       At(2025, 3, 10, 9, 15)},
      {"abc", false, "abc", TSnoozeFrom::Now, TSnoozeResult::Unreadable, 0},
      {"0 minutes", true, "0 minutes", TSnoozeFrom::Now, TSnoozeResult::Unreadable, 0},
      {"empty", true, "", TSnoozeFrom::Now, TSnoozeResult::Unreadable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list lets the next row reuse id 1 and keeps the previous row's snooze from
    // leaking into it.
    items.Clear();
    TAppointment* item = Add(1, c.task, clock_now);
    if (!c.task) {
      // A scheduled item's alarm has to agree with its start: 60 minutes before 10:00 is the 09:00
      // alarm given to Add. A task takes its reminder from RemindTime, which Add has already set.
      item->RemindInfo.RemindMinBefore = 60;
    }
    // A copy, since the snooze changes the item in place and the refused rows compare the whole
    // reminder with its earlier state.
    const TRemindInfo before = item->RemindInfo;
    EXPECT_EQ(SnoozeReminder(*item, QString::fromLatin1(c.lead), c.from), c.result);
    if (c.result == TSnoozeResult::Done) {
      // Times are fractions of a day in a double, so sums of minutes are compared within a second.
      EXPECT_NEAR(item->NextAlarm, c.nextAlarm, kSecond);
      // A task's own reminder time moves along with NextAlarm; otherwise the two would disagree
      // after a snooze.
      if (c.task) EXPECT_NEAR(item->RemindInfo.RemindTime, c.nextAlarm, kSecond);
      EXPECT_TRUE(item->RemindInfo.Remind);
    } else {
      EXPECT_EQ(item->NextAlarm, clock_now) << "left as it was";
      EXPECT_EQ(item->RemindInfo, before);
    }
  }
}

TEST_F(ReminderTest, ClosingWithoutAChoiceSnoozesByTheShownLead) {
  TAppointment* item = Add(1, false, clock_now);
  SnoozeOnClose(*item, QStringLiteral("10 minutes"));
  EXPECT_NEAR(item->NextAlarm, clock_now + 10 * kMinute, kSecond);
  // The fallback counts from the clock, not from the alarm the first call set: 09:00 plus 5
  // minutes is 09:05, not 09:15.
  SnoozeOnClose(*item, QStringLiteral("abc"));
  EXPECT_NEAR(item->NextAlarm, clock_now + 5 * kMinute, kSecond) << "unreadable: 5 minutes";
}

TEST_F(ReminderTest, DismissSwitchesATaskOffAndMovesARecurringItemOn) {
  TAppointment* task = Add(1, true, clock_now);
  DismissReminder(*task);
  EXPECT_FALSE(task->RemindInfo.Remind);
  EXPECT_EQ(task->NextAlarm, 0);

  TAppointment* once = Add(2, false, At(2025, 3, 10, 9, 45));
  once->RemindInfo.RemindMinBefore = 15;
  // With no recurrence there is no later occurrence to move to, so the alarm is cleared to 0.
  DismissReminder(*once);
  EXPECT_EQ(once->NextAlarm, 0);

  TAppointment* weekly = Add(3, false, At(2025, 3, 10, 9, 45));
  weekly->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY"));
  weekly->BeginDate = Day(2025, 3, 10);
  weekly->RemindInfo.RemindMinBefore = 15;
  // The clock is still at 09:00, before this 09:45 alarm, so looking for the next alarm after now
  // would find the same one again. Dismissing has to step past the current occurrence, to 17 March
  // at 10:00 less 15 minutes.
  DismissReminder(*weekly);
  EXPECT_TRUE(weekly->RemindInfo.Remind);
  EXPECT_NEAR(weekly->NextAlarm, At(2025, 3, 17, 9, 45), kSecond);
}

TEST_F(ReminderTest, DateLineOfTheWindow) {
  TUserFormats formats = SystemUserFormats();
  formats.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
  formats.ShortTimeFormat = QStringLiteral("HH:mm");
  // ReminderWhenText takes no formats and reads the ones set here, so the expected strings don't
  // depend on the machine's locale. They are shared state and are put back at the end of the test.
  SetUserFormats(formats);
  TAppointment* task = Add(1, true, At(2025, 3, 10, 9, 30));
  EXPECT_EQ(ReminderWhenText(*task, QStringLiteral("By date: ")), QStringLiteral("By date: 10/03/2025 09:30"));
  task->NextAlarm = At(2025, 3, 10, 9, 31);  // past its reminder time: nothing to say
  EXPECT_EQ(ReminderWhenText(*task, QStringLiteral("By date: ")), QString());
  TAppointment* scheduled = Add(2, false, At(2025, 3, 10, 9, 45));
  // The text gives the 10:00 start that Add sets, not the 09:45 alarm, and an empty prefix adds
  // nothing before it.
  EXPECT_EQ(ReminderWhenText(*scheduled, {}), QStringLiteral("10/03/2025 10:00"));
  scheduled->NextAlarm = At(2025, 3, 10, 11);  // snoozed past the start: the start is shown
  EXPECT_EQ(ReminderWhenText(*scheduled, {}), QStringLiteral("10/03/2025 10:00"));
  SetUserFormats(SystemUserFormats());
}

}  // namespace
}  // namespace zelvane::remindertest
