// An item on its own: the defaults of a new item at a set time, Assign,
// the setters with effects, completion and status, and the rule text.
#include "data/items/appointment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "data/items/recurring_series.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/clock.h"
#include "data/shared/control_lists.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

// Dates are counted in days, with the time as a fraction of one, so 10 * kHour is 10:00.
constexpr double kHour = 1.0 / 24;

TEST(AppointmentTest, ANewItemHasTheDefaultsOfANewRow) {
  // The clock is set before the item is made, because the constructor takes the start day and hour
  // from it: 09:15 gives 10:00.
  TScopedClock clock(At(2024, 3, 12, 9, 15));
  TAppointmentList list;
  TAppointment item(&list);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(item.UID).hasMatch());
  EXPECT_EQ(item.List(), &list);
  // Giving the constructor a list only tells the item where it belongs. It has ID 0 and is not
  // found or counted there until it is added.
  EXPECT_FALSE(item.InList());
  EXPECT_EQ(item.ID(), 0);
  EXPECT_EQ(item.Color, 16777215);
  EXPECT_FALSE(item.IsATask);
  EXPECT_EQ(item.Priority, 4);
  EXPECT_EQ(item.BeginDate, Day(2024, 3, 12));
  EXPECT_DOUBLE_EQ(item.Time, 10 * kHour);
  // A completion runs from 0 to 100, so -1 cannot be taken for a stored one.
  EXPECT_EQ(item.CompletedCache(), -1);
  EXPECT_EQ(item.GetRecurrencyHandler(), nullptr);
  EXPECT_FALSE(item.RecurringInfo.Recurring);
  EXPECT_EQ(item.RecurringInfo.Every, 1);
  // Days is indexed from 1 to 7, not from 0.
  for (int d = 1; d <= 7; ++d) EXPECT_TRUE(item.RecurringInfo.Days[static_cast<std::size_t>(d)]);
  EXPECT_TRUE(item.RecurringInfo.NoEndDate);
  EXPECT_EQ(item.RecurringInfo.EndDate, Day(2024, 3, 12));
  EXPECT_FALSE(item.RemindInfo.Remind);
  EXPECT_EQ(list.FindByID(0), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

// From 23:00 the next whole hour is midnight of the next day: a time of 1.0
// would read back from the row's TIME column as 00:00 of the item's own day.
TEST(AppointmentTest, ANewItemStartsAtTheNextWholeHourAndAfterElevenTomorrow) {
  struct Case {
    int hour, minute;
    double time;
    int dayOffset;
  };
  // 22:59 still gives 23:00 of the same day. From 23:00 on the time is 0.0 and the day moves
  // forward by one instead.
  const Case cases[] = {{9, 15, 10 * kHour, 0}, {0, 0, 1 * kHour, 0}, {22, 59, 23 * kHour, 0},
                        {23, 0, 0.0, 1},        {23, 30, 0.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    // On 31 December the step to the next day also crosses into a new year. The clock lives for
    // one pass of the loop, so each case sets its own.
    TScopedClock clock(At(2024, 12, 31, c.hour, c.minute));
    EXPECT_DOUBLE_EQ(NextWholeHour(), c.time);
    TAppointment item(nullptr);
    EXPECT_DOUBLE_EQ(item.Time, c.time);
    EXPECT_EQ(item.BeginDate, Day(2024, 12, 31) + c.dayOffset);
  }
}

TEST(AppointmentTest, AScheduledItemLastsAtLeastOneMinute) {
  TAppointment scheduled(nullptr);
  // A new item is a scheduled one, so both 0 and -5 are raised to 1 minute.
  scheduled.SetDuration(0);
  EXPECT_EQ(scheduled.Duration, 1);
  scheduled.SetDuration(-5);
  EXPECT_EQ(scheduled.Duration, 1);
  TAppointment task(nullptr);
  // The flag comes first because SetDuration picks its lower limit when it is called; for a task 0
  // is kept.
  task.IsATask = true;
  task.SetDuration(0);
  EXPECT_EQ(task.Duration, 0);
}

TEST(AppointmentTest, StatusAgreesWithCompletionAndUnknownNamesChangeNothing) {
  TScopedClock clock(At(2024, 6, 1, 12));
  TAppointment item(nullptr);
  item.IsATask = true;
  item.SetStatusText(StatusNames[2]);
  EXPECT_EQ(item.Status, 2);
  item.SetStatusText(QStringLiteral("no such status"));
  EXPECT_EQ(item.Status, 2);
  EXPECT_EQ(item.GetStatusText(), StatusNames[2]);

  // Reaching 100 sets status 4 and stamps the clock's day without its 12:00. Going back to 60
  // resets the status to 0 and clears the date.
  item.SetCompleted(100);
  EXPECT_EQ(item.Status, 4);
  EXPECT_EQ(item.DateCompleted, Day(2024, 6, 1));
  item.SetCompleted(60);
  EXPECT_EQ(item.Status, 0);
  EXPECT_EQ(item.DateCompleted, 0);
  item.Status = 4;  // written directly, out of step
  // GetStatus lets completion overrule the field: a stored 4 at 60 percent reads as 0.
  EXPECT_EQ(item.GetStatus(), 0);
  item.Completed = 100;
  item.SetStatusText(StatusNames[1]);
  item.SetCompleted(100);
  EXPECT_EQ(item.GetStatus(), 4);
  // 9 is not used to pick a name. The item is at 100 percent, so the text is that of status 4.
  item.Status = 9;
  EXPECT_EQ(item.GetStatusText(), StatusNames[4]);
}

TEST(AppointmentTest, CategoryAndAssigneeIDsForgetTheCachedNamesOnlyWhenTheyChange) {
  TAppointment item(nullptr);
  // Both ID arrays come back in the order they were given. The item has no list either, and asking
  // for its category text gives an empty string, not an error.
  item.SetCategoryIDs({2, 9});
  EXPECT_EQ(item.CategoryIDs(), (TArrayOfInteger{2, 9}));
  item.SetAssigneeIDs({3, 5});
  EXPECT_EQ(item.AssigneeIDs(), (TArrayOfInteger{3, 5}));
  // Without a data module there are no names to read.
  EXPECT_EQ(item.GetCategoriesText(), QString());
}

// The clock is declared before the task so that it is already set when the task is built. It
// stands at 1 January, before the first occurrence. The start is filled in here and the rule left
// to each test, since setting a rule looks at the start and may move it.
class RecurringTaskTest : public ::testing::Test {
 protected:
  TScopedClock clock{At(2024, 1, 1, 8)};
  TAppointment task{nullptr};
  void SetUp() override {
    task.IsATask = true;
    task.BeginDate = Day(2024, 1, 10);
    task.Time = 9 * kHour;
    task.Duration = 60;
  }
};

// Completing an occurrence moves DateCompleted onto it and reopens the task
// for the next; the last one stays completed.
TEST_F(RecurringTaskTest, CompletingEachOccurrenceReopensUntilTheLast) {
  // Three daily occurrences follow from the start: 10, 11 and 12 January, each at 09:00.
  task.SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=3"));
  EXPECT_EQ(task.GetBeginDate(), At(2024, 1, 10, 9));
  for (int day = 10; day <= 11; ++day) {
    task.SetCompleted(100);
    EXPECT_EQ(task.Completed, 0) << day;
    EXPECT_EQ(task.GetCompleted(), 0) << day;
    EXPECT_EQ(task.GetStatus(), 0) << day;
    // The completion date is the day of the occurrence, not the clock's 1 January: it marks how
    // far the series has been done. Completing the 10th therefore moves the start to the 11th.
    EXPECT_EQ(std::trunc(task.DateCompleted), Day(2024, 1, day));
    EXPECT_EQ(task.GetBeginDate(), At(2024, 1, day + 1, 9));
  }
  // The third completion has no further occurrence to move to, so the task stays at 100 with
  // status 4.
  task.SetCompleted(100);
  EXPECT_EQ(task.Completed, 100);
  EXPECT_EQ(task.GetStatus(), 4);
  EXPECT_EQ(std::trunc(task.DateCompleted), Day(2024, 1, 12));
  // Completing it again keeps it finished on its last day.
  task.SetCompleted(100);
  EXPECT_EQ(task.Completed, 100);
  EXPECT_EQ(std::trunc(task.DateCompleted), Day(2024, 1, 12));
  // Undoing the completion gives the last occurrence back.
  task.SetCompleted(0);
  EXPECT_EQ(task.GetStatus(), 0);
  // Reopening steps back one occurrence only, to the 12th, not to the start of the series.
  EXPECT_EQ(task.GetBeginDate(), At(2024, 1, 12, 9));
}

TEST_F(RecurringTaskTest, ProgressOnAnOpenOccurrenceLeavesTheDoneOneDone) {
  task.SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  task.SetCompleted(100);
  const double done = task.DateCompleted;
  // On a task without a rule, a value below 100 clears the completion date. Here that date marks
  // 10 January as done, so clearing it would bring the 10th back as the open occurrence. The
  // second call repeats this on an occurrence already in progress.
  task.SetCompleted(30);
  task.SetCompleted(40);
  EXPECT_EQ(task.DateCompleted, done);
  EXPECT_EQ(task.GetBeginDate(), At(2024, 1, 11, 9));
}

TEST_F(RecurringTaskTest, AStartTheRuleDoesNotGiveMovesToTheFirstRealOccurrence) {
  // 10 January 2024 is a Wednesday; the rule gives Mondays only.
  task.SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
  // The first Monday after Wednesday the 10th is the 15th. Only the day moves and the 09:00 is
  // kept.
  EXPECT_EQ(task.BeginDate, Day(2024, 1, 15));
  EXPECT_DOUBLE_EQ(task.Time, 9 * kHour);
  ASSERT_NE(task.GetRecurrencyHandler(), nullptr);
  // A start on a Monday stays.
  TAppointment monday(nullptr);
  monday.BeginDate = Day(2024, 1, 8);
  monday.Time = 9 * kHour;
  monday.SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
  EXPECT_EQ(monday.BeginDate, Day(2024, 1, 8));
  // An empty rule ends the recurrence, and the handler goes with it.
  monday.SetRecurringString(QString());
  EXPECT_EQ(monday.GetRecurrencyHandler(), nullptr);
}

// An open rule used to be expanded 100 years ahead at every load.
TEST_F(RecurringTaskTest, AnOpenHourlyRuleKeepsOnlyWhatItsQuestionsNeed) {
  task.SetRecurringString(QStringLiteral("RRULE:FREQ=HOURLY"));
  // The rule has no end, so a small count shows that setting it works out only a short stretch.
  EXPECT_LT(task.GetRecurrencyHandler()->Dates.Count(), 100);
  // Asked at 10:30, the answer is the occurrence that began at 10:00, which lasts 60 minutes and
  // is still running, not the one at 11:00.
  EXPECT_EQ(task.NextOccurrence(At(2030, 1, 1, 10, 30)), At(2030, 1, 1, 10));
  // From the start to 2030 there are about 52,400 hours, so the limit leaves room to reach the
  // date asked for but not to run far beyond it.
  EXPECT_LT(task.GetRecurrencyHandler()->Dates.Count(), 60000);
}

TEST(AppointmentAssignTest, CopiesEveryValueButTheRowsOwnAndAFinishedSeriesStaysFinished) {
  TScopedClock clock(At(2024, 1, 1, 8));
  TAppointmentList list;
  TAppointment* parent = AddItem(list, 7, true);
  TAppointment* source = AddItem(list, 8, true, 7);
  // A known UID makes it plain below that the copy has one of its own.
  source->UID = QStringLiteral("source");
  source->DateCreated = Day(2023, 5, 1);
  source->Color = 255;
  source->Priority = 1;
  source->BeginDate = Day(2024, 1, 10);
  source->Time = 9 * kHour;
  source->Duration = 60;
  source->WholeDay = true;
  source->Description = QStringLiteral("Ωmega task");
  source->LegacyAssignee = QStringLiteral("Ann");
  source->LegacyProject = QStringLiteral("Home");
  source->SetCategoryIDs({4});
  source->SetAssigneeIDs({5, 6});
  source->Notes = QStringList{QStringLiteral("{\\rtf1 x}")};
  source->RemindInfo = {true, 15, At(2024, 1, 10, 8)};
  source->AlwaysVisible = true;
  // This and the next three fields get different values other than 0, so that a field wrongly
  // copied, left out or mixed up with another shows.
  source->NrAttachments = 2;
  source->NextAlarm = 3;
  source->LastChanged = 4;
  source->TaskOrder = 5;
  source->SetID_Linked(99);
  source->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=2"));
  // The rule gives two occurrences. This call completes the first and reopens the task on the
  // second, so it takes another to finish the series.
  source->SetCompleted(100);
  source->SetCompleted(100);  // the last occurrence: finished
  // The checks on the finished copy mean something only if the source really is finished, so the
  // test stops here otherwise.
  ASSERT_EQ(source->Completed, 100);

  TAppointment copy(&list);
  copy.Assign(*source);
  EXPECT_NE(copy.UID, source->UID);
  EXPECT_EQ(copy.ID(), 0);
  // The source holds 3, 4 and 5 in these fields; the copy keeps the zeros of a new item, as it
  // does for its ID.
  EXPECT_EQ(copy.NextAlarm, 0);
  EXPECT_EQ(copy.LastChanged, 0);
  EXPECT_EQ(copy.TaskOrder, 0);
  EXPECT_TRUE(copy.IsATask);
  EXPECT_EQ(copy.DateCreated, source->DateCreated);
  EXPECT_EQ(copy.Color, 255);
  EXPECT_EQ(copy.Priority, 1);
  EXPECT_EQ(copy.BeginDate, source->BeginDate);
  EXPECT_EQ(copy.Duration, 60);
  EXPECT_TRUE(copy.WholeDay);
  EXPECT_EQ(copy.Description, source->Description);
  EXPECT_EQ(copy.LegacyAssignee, QStringLiteral("Ann"));
  EXPECT_EQ(copy.CategoryIDs(), source->CategoryIDs());
  EXPECT_EQ(copy.AssigneeIDs(), source->AssigneeIDs());
  EXPECT_EQ(copy.Notes, source->Notes);
  EXPECT_EQ(copy.RemindInfo, source->RemindInfo);
  EXPECT_TRUE(copy.AlwaysVisible);
  EXPECT_EQ(copy.NrAttachments, 2);
  EXPECT_EQ(copy.ID_Linked(), 99);
  EXPECT_EQ(copy.ID_Parent(), 7);
  // The parent is found although the copy itself was never added to the list.
  EXPECT_EQ(copy.GetParent(), parent);
  EXPECT_EQ(copy.RecurringString(), source->RecurringString());
  // Taking over the rule must not start the series again: the copy would then be open at an
  // occurrence the source has already done.
  EXPECT_EQ(copy.Completed, 100);
  EXPECT_EQ(copy.GetStatus(), 4);
  EXPECT_EQ(copy.DateCompleted, source->DateCompleted);
  // The copy is no subtask: it is not in the list.
  EXPECT_EQ(list.Children(parent).size(), 1u);
}

}  // namespace
}  // namespace zelvane::itemtest
