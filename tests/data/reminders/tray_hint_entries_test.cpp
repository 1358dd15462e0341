// The notification-area pop-up's lines: which items, in what order, with
// what look and text.
#include "data/reminders/tray_hint_entries.h"

#include "data/reminders/reminder_queue.h"
#include "data/shared/user_formats.h"
#include "tests/data/reminders/reminder_fixture.h"

namespace zelvane::remindertest {
namespace {

// The expected texts contain times, so the short time format is fixed to HH:mm whatever the
// machine's settings are. The formats are shared by the whole process, and the destructor puts the
// system's back for the tests that follow.
class TrayHintTest : public ReminderTest {
 protected:
  TrayHintTest() {
    TUserFormats formats = SystemUserFormats();
    formats.ShortTimeFormat = QStringLiteral("HH:mm");
    SetUserFormats(formats);
  }
  ~TrayHintTest() override { SetUserFormats(SystemUserFormats()); }

  // The alarm is left at 0, so these items matter only through their date. The time is a fraction
  // of a day: hour 8 is stored as 8 / 24, about 0.333.
  TAppointment* Scheduled(int id, double day, int hour, bool wholeDay = false) {
    TAppointment* item = Add(id, false, 0);
    item->BeginDate = day;
    item->Time = hour / 24.0;
    item->WholeDay = wholeDay;
    return item;
  }
  // A `begin` of 0 stands for a task without a date, and `completed` is a percentage, with 100 for
  // a finished task.
  TAppointment* Task(int id, double begin, int completed = 0) {
    TAppointment* item = Add(id, true, 0, completed);
    item->BeginDate = begin;
    return item;
  }
};

TEST_F(TrayHintTest, TodayTable) {
  const double today = Day(2025, 3, 10);
  Scheduled(1, today, 8);                         // timed, started already (now 09:00)
  Scheduled(2, today, 0, true);                   // whole day: first
  Task(3, today - 1);                             // overdue: red, "Yesterday"
  Task(4, today - 5, 100);                        // finished: not listed
  Task(5, 0);                                     // no date: not listed
  Task(6, today + 1);                             // tomorrow: not listed
  Scheduled(7, today, 11);                        // later today
  Scheduled(8, today + 1, 8);                     // tomorrow: not listed
  Task(9, today);                                 // today
  // The series began a week ago at 07:00, so it is listed only if its occurrence today is worked
  // out from the rule.
  TAppointment* daily = Scheduled(10, today - 7, 7);
  daily->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));  // its occurrence today
  const TTrayHintContent content = FillTrayHint(items, *queue);
  std::vector<int> ids;
  for (const TTrayHintEntry& entry : content.Today) ids.push_back(entry.ItemID);
  // The whole-day item leads, then come the tasks with the overdue one before today's, then the
  // timed items by start: 10 at 07:00, 1 at 08:00 and 7 at 11:00.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 9, 10, 1, 7}));
  // This has to stop the test on a mismatch, because the lines below index up to 5.
  ASSERT_EQ(content.Today.size(), 6u);
  EXPECT_EQ(content.Today[0].Look, TTrayHintLook::Bold);
  EXPECT_EQ(content.Today[0].Text, QStringLiteral("item 2"));
  EXPECT_EQ(content.Today[1].Look, TTrayHintLook::Overdue);
  EXPECT_TRUE(content.Today[1].Text.startsWith(QStringLiteral("item 3 (")));
  EXPECT_TRUE(content.Today[1].IsTask);
  EXPECT_EQ(content.Today[2].Look, TTrayHintLook::Plain);
  // Item 1 ran from 08:00 to 08:30 and is over by 09:00, but it stays in the list with the look of
  // a started item.
  EXPECT_EQ(content.Today[4].Look, TTrayHintLook::Started);
  EXPECT_EQ(content.Today[4].Text, QStringLiteral("item 1 (08:00 - 08:30)"));
  EXPECT_EQ(content.Today[5].Look, TTrayHintLook::Plain);
  EXPECT_EQ(content.Today[5].Text, QStringLiteral("item 7 (11:00 - 11:30)"));
  // No item has an alarm and the queue was not rebuilt, so the alarm part is empty although the
  // day's list is full.
  EXPECT_TRUE(content.Alarms.empty());
}

TEST_F(TrayHintTest, AlarmsOfTodayInQueueOrder) {
  Add(1, true, At(2025, 3, 10, 17, 5));
  Add(2, false, At(2025, 3, 10, 9, 30));
  Add(3, false, At(2025, 3, 11, 9, 30));  // tomorrow
  // The alarm lines are taken from the queue, so it must be rebuilt after the items are added. It
  // sorts by time, which puts item 2 (09:30) before item 1 (17:05), the reverse of the order of
  // adding.
  RebuildAlarmQueue(items, *queue);
  const TTrayHintContent content = FillTrayHint(items, *queue);
  ASSERT_EQ(content.Alarms.size(), 2u);
  EXPECT_EQ(content.Alarms[0].Text, QStringLiteral("item 2 (09:30)"));
  EXPECT_FALSE(content.Alarms[0].IsTask);
  EXPECT_EQ(content.Alarms[1].Text, QStringLiteral("item 1 (17:05)"));
}

TEST_F(TrayHintTest, NothingToday) {
  const TTrayHintContent content = FillTrayHint(items, *queue);
  EXPECT_TRUE(content.Today.empty());
  EXPECT_TRUE(content.Alarms.empty());
}

}  // namespace
}  // namespace zelvane::remindertest
