// The properties dialog's rules without a window: end and duration, reminder
// moments, the question about moving a reminder, completion, scheduling and
// which controls each kind of item shows.
#include "data/editing/app_properties_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "platform/date_time.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

// Checks the dialog's rules as plain functions of dates, minutes and flags, with no window and no
// data file. Moments are doubles that count days, the time of day being the fraction, so one
// minute is 1/1440. Sums of such fractions may be slightly off and go through SameMinute, while
// whole days and minute counts are compared exactly. Functions that undo each other are run in
// pairs over many values, and the arrangement tests feed in one kind of item at a time and read
// back which controls show.
double At(int y, int m, int d, int hour = 0, int minute = 0) {
  return platform::EncodeDate(y, m, d) + (hour * 60 + minute) / 1440.0;
}

// Moments compared to the minute.
::testing::AssertionResult SameMinute(double a, double b) {
  // Both sides become whole minutes before they are compared, so 0.4375 days gives 630 even if one
  // side was summed with a tiny error.
  if (std::llround(a * 1440) == std::llround(b * 1440)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " are " << (a - b) * 1440 << " minutes apart";
}

// The day and the time of day are given apart, as the dialog's pickers hold them. An empty minutes
// value means that the end is refused, which differs from 0, a valid duration.
struct TEndCase {
  const char* name;
  bool wholeDay;
  double begin;
  double beginTime;
  double end;
  double endTime;
  std::optional<std::int64_t> minutes;
};

class DurationFromEndTest : public ::testing::TestWithParam<TEndCase> {};

TEST_P(DurationFromEndTest, GivesTheMinutesOrRefusesAnEndBeforeTheBegin) {
  const TEndCase& c = GetParam();
  EXPECT_EQ(DurationFromEnd(c.wholeDay, c.begin, c.beginTime, c.end, c.endTime), c.minutes) << c.name;
}

// 09:00 is 0.375 and 10:30 is 0.4375 of a day, both exact in binary.
const double k9 = 9 / 24.0;
const double k1030 = 10.5 / 24.0;

// A whole-day item runs to 23:59 of its end day, so the minutes are the days counted inclusively
// times 1440, less one: the 5th to the 7th is 3 * 1440 - 1 = 4319. February 28 to March 1 is also
// three days, as 2024 has a 29th. Timed items take the plain difference, 23:00 to 01:00 being 120.
// The last case would pass wrongly if the times were compared without their days.
INSTANTIATE_TEST_SUITE_P(
    Cases, DurationFromEndTest,
    ::testing::Values(
        TEndCase{"one whole day", true, At(2024, 3, 5), 0, At(2024, 3, 5), 0, 1439},
        TEndCase{"the 5th to the 7th", true, At(2024, 3, 5), 0, At(2024, 3, 7), 0, 4319},
        // The end time of a whole-day item is not looked at.
        TEndCase{"whole day, times ignored", true, At(2024, 3, 5), 0, At(2024, 3, 6), k9, 2879},
        TEndCase{"whole day across a month's end", true, At(2024, 2, 28), 0, At(2024, 3, 1), 0, 3 * 1440 - 1},
        TEndCase{"whole day ending the day before", true, At(2024, 3, 5), 0, At(2024, 3, 4), 0, std::nullopt},
        TEndCase{"timed, 90 minutes", false, At(2024, 3, 5), k9, At(2024, 3, 5), k1030, 90},
        TEndCase{"timed, over midnight", false, At(2024, 3, 5), 23 / 24.0, At(2024, 3, 6), 1 / 24.0, 120},
        TEndCase{"timed, ending as it begins", false, At(2024, 3, 5), k9, At(2024, 3, 5), k9, 0},
        TEndCase{"timed, one minute early", false, At(2024, 3, 5), k9, At(2024, 3, 5), k9 - 1 / 1440.0,
                 std::nullopt},
        TEndCase{"timed, a day early but later in the day", false, At(2024, 3, 5), k9, At(2024, 3, 4), k1030,
                 std::nullopt}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and wants them
      // distinct, so two cases must not differ in punctuation alone.
      std::string name = info.param.name;
      for (char& ch : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ItemEndTest, TheEndPickersAndTheDurationGiveEachOtherBack) {
  EXPECT_TRUE(SameMinute(ItemEnd(At(2024, 3, 5), k9, 90), At(2024, 3, 5, 10, 30)));
  // A one-day whole-day item ends at 23:59 of its own day.
  EXPECT_TRUE(SameMinute(ItemEnd(At(2024, 3, 5), 0, 1439), At(2024, 3, 5, 23, 59)));
  // 4319 minutes are two days and 1439 minutes, which leads from the 5th to 23:59 on the 7th.
  EXPECT_TRUE(SameMinute(ItemEnd(At(2024, 3, 5), 0, 4319), At(2024, 3, 7, 23, 59)));
  // The values sit at the edges: nothing, around an hour, each side of a full day, a minute short
  // of a week, and 365 days.
  for (std::int64_t minutes : {0, 1, 59, 1439, 1440, 1441, 10079, 525600}) {
    for (double time : {0.0, k9, 23.5 / 24.0}) {
      const double end = ItemEnd(At(2024, 3, 5), time, minutes);
      // Splits the end into day and time for the two pickers. A begin at 23:30 with 59 minutes
      // ends at 00:29, so the end day is the 6th and not the begin day.
      const double endDay = std::trunc(end);
      EXPECT_EQ(DurationFromEnd(false, At(2024, 3, 5), time, endDay, end - endDay), minutes) << minutes;
    }
  }
  // Whole days read from their end day give the same duration back.
  for (std::int64_t days = 1; days <= 40; ++days) {
    // Forty days from December 20 also cross the end of the year. Only the end day is handed back,
    // with 0 for the time, since whole days do not use it.
    const std::int64_t minutes = days * 1440 - 1;
    const double end = ItemEnd(At(2024, 12, 20), 0, minutes);
    EXPECT_EQ(DurationFromEnd(true, At(2024, 12, 20), 0, std::trunc(end), 0), minutes) << days;
  }
}

TEST(ReminderMomentTest, TasksShowTheirTimeOrTodaysWorkBegin) {
  const double today = At(2024, 3, 5);
  // A task with a reminder moment of its own gets it back unchanged; today and the start of work
  // count only when that moment is 0.
  EXPECT_TRUE(SameMinute(TaskReminderMoment(At(2024, 3, 9, 14, 15), today, 18), At(2024, 3, 9, 14, 15)));
  // "WorkBeginTime" counts half hours: 18 is 09:00, 17 is 08:30.
  EXPECT_TRUE(SameMinute(TaskReminderMoment(0, today, 18), At(2024, 3, 5, 9, 0)));
  EXPECT_TRUE(SameMinute(TaskReminderMoment(0, today, 17), At(2024, 3, 5, 8, 30)));
  // Sixteen half hours are eight hours, a third of a day, which has no exact binary form; hence
  // the tolerant comparison.
  EXPECT_DOUBLE_EQ(WorkBeginTime(16), 8 / 24.0);
}

TEST(ReminderMomentTest, ScheduledItemsCountTheLeadTimeFromTheirBeginDay) {
  // 90 minutes before the 10th is 22:30 on the 9th, whatever the item's time.
  EXPECT_TRUE(SameMinute(ScheduledReminderMoment(At(2024, 3, 10), 90), At(2024, 3, 9, 22, 30)));
  EXPECT_TRUE(SameMinute(ScheduledReminderMoment(At(2024, 3, 10) + k9, 90), At(2024, 3, 9, 22, 30)));
  // Two days before March 1 is February 28, because 2024 is a leap year.
  EXPECT_TRUE(SameMinute(ScheduledReminderMoment(At(2024, 3, 1), 2 * 1440), At(2024, 2, 28)));
  EXPECT_EQ(RemindMinBeforeFor(At(2024, 3, 10), At(2024, 3, 9, 22, 30)), 90);
  EXPECT_EQ(RemindMinBeforeFor(At(2024, 3, 1), At(2024, 2, 28)), 2 * 1440);
  // A moment on the item's own day is kept as a negative lead time.
  EXPECT_EQ(RemindMinBeforeFor(At(2024, 3, 10), At(2024, 3, 10, 9, 0)), -540);
  // Lead time to moment and back must be lossless, also for -600, which puts the reminder at 10:00
  // on the begin day itself.
  for (std::int32_t lead : {-600, 0, 1, 15, 1439, 1440, 4320}) {
    EXPECT_EQ(RemindMinBeforeFor(At(2024, 3, 31), ScheduledReminderMoment(At(2024, 3, 31), lead)), lead);
  }
}

TEST(MovedReminderTest, ATaskMovedByThreeDaysIsOfferedItsReminderThreeDaysLater) {
  // The flags say that it is a task and that its reminder is on; the begin day and the reminder
  // moment follow.
  const TReminderState before{true, true, At(2024, 3, 5), At(2024, 3, 4, 16, 45)};
  TReminderState edited = before;
  edited.BeginDate = At(2024, 3, 8);
  const std::optional<double> proposed = MovedReminderMoment(before, edited);
  ASSERT_TRUE(proposed.has_value());
  // The begin moved from the 5th to the 8th, so three days are added to the 4th at 16:45 and the
  // time of day stays.
  EXPECT_TRUE(SameMinute(*proposed, At(2024, 3, 7, 16, 45)));
  // Earlier works the same way, across a month.
  edited.BeginDate = At(2024, 2, 26);
  // February 26 is eight days before March 5, and eight days before March 4 is February 25. The
  // shift is taken from the first state, not from the previous edit.
  ASSERT_TRUE(MovedReminderMoment(before, edited).has_value());
  EXPECT_TRUE(SameMinute(*MovedReminderMoment(before, edited), At(2024, 2, 25, 16, 45)));
}

TEST(MovedReminderTest, NothingIsAskedUnlessTheReminderWasLeftAsItWas) {
  const TReminderState before{true, true, At(2024, 3, 5), At(2024, 3, 4, 16, 45)};
  const TReminderState moved{true, true, At(2024, 3, 8), At(2024, 3, 4, 16, 45)};
  struct TCase {
    const char* name;
    TReminderState before;
    TReminderState edited;
  };
  // The pair of before and moved would be offered a new moment. Each case breaks one of the
  // conditions for that, so a failure names the condition that was dropped.
  const TCase cases[] = {
      {"same begin", before, before},
      {"a scheduled item", {false, true, before.BeginDate, before.RemindTime}, {false, true, moved.BeginDate, moved.RemindTime}},
      {"reminder off before", {true, false, before.BeginDate, before.RemindTime}, moved},
      {"reminder turned off", before, {true, false, moved.BeginDate, moved.RemindTime}},
      {"no date before", {true, true, 0, before.RemindTime}, moved},
      {"no date now", before, {true, true, 0, moved.RemindTime}},
      {"reminder time changed", before, {true, true, moved.BeginDate, At(2024, 3, 7, 8, 0)}},
  };
  for (const TCase& c : cases) EXPECT_FALSE(MovedReminderMoment(c.before, c.edited).has_value()) << c.name;
}

TEST(MovedReminderTest, NoTurnsOffOnlyAReminderAlreadyPast) {
  // Noon on the 6th lies after the first reminder and a few hours before the second, which falls
  // on the same day.
  const double now = At(2024, 3, 6, 12, 0);
  TRemindInfo past{true, 0, At(2024, 3, 4, 16, 45)};
  TRemindInfo future{true, 0, At(2024, 3, 6, 16, 45)};
  EXPECT_EQ(AnswerMovedReminder(past, At(2024, 3, 7, 16, 45), true, now), (TRemindInfo{true, 0, At(2024, 3, 7, 16, 45)}));
  // Saying no to a reminder already past switches it off but keeps its moment, while one still to
  // come is left entirely as it was.
  EXPECT_EQ(AnswerMovedReminder(past, At(2024, 3, 7, 16, 45), false, now), (TRemindInfo{false, 0, past.RemindTime}));
  EXPECT_EQ(AnswerMovedReminder(future, At(2024, 3, 9, 16, 45), false, now), future);
}

TEST(CompletionRuleTest, StatusAndPercentageFollowEachOther) {
  EXPECT_EQ(PercentForStatus(kStatusCompleted, 30), 100);
  EXPECT_EQ(PercentForStatus(kStatusCompleted, 100), 100);
  // Leaving the completed state has to take the 100 away, or the task would still count as done. A
  // percentage below 100, such as the 40 of the delegated task, stays.
  EXPECT_EQ(PercentForStatus(kStatusActive, 100), 0);
  EXPECT_EQ(PercentForStatus(kStatusDeferred, 100), 0);
  EXPECT_EQ(PercentForStatus(kStatusDelegated, 40), 40);
  // A completed task without a completion date shows its creation date.
  EXPECT_EQ(DateCompletedShown(0, 100, At(2024, 1, 2)), At(2024, 1, 2));
  EXPECT_EQ(DateCompletedShown(At(2024, 2, 3), 100, At(2024, 1, 2)), At(2024, 2, 3));
  EXPECT_EQ(DateCompletedShown(0, 50, At(2024, 1, 2)), 0);
  // At 100 the date shows even when none is stored, since the creation date stands in for it.
  // Below 100 it takes both a series and a stored date.
  EXPECT_TRUE(DateCompletedVisible(100, false, 0));
  EXPECT_FALSE(DateCompletedVisible(90, false, At(2024, 2, 3)));
  EXPECT_TRUE(DateCompletedVisible(0, true, At(2024, 2, 3)));
  EXPECT_FALSE(DateCompletedVisible(0, true, 0));
}

TEST(BeginRuleTest, OnlyAnUncheckedTaskWithoutARuleHasNoDate) {
  // The picker's value carries 13:00, which must not reach the item: the results are bare days,
  // and 0 means no date.
  const double picked = At(2024, 3, 5, 13, 0);
  EXPECT_EQ(BeginDateFromPicker(true, true, false, picked), At(2024, 3, 5));
  EXPECT_EQ(BeginDateFromPicker(false, true, false, picked), 0);
  EXPECT_EQ(BeginDateFromPicker(false, true, true, picked), At(2024, 3, 5));
  EXPECT_EQ(BeginDateFromPicker(false, false, false, picked), At(2024, 3, 5));
  // A series needs a day to start from, so a missing one is filled in; a date already set is kept.
  EXPECT_EQ(BeginDateForNewRule(0, At(2024, 3, 5)), At(2024, 3, 5));
  EXPECT_EQ(BeginDateForNewRule(At(2024, 4, 1), At(2024, 3, 5)), At(2024, 4, 1));
}

TEST(ScheduleProposalTest, TheTasksDayOrTheCalendarsAtTheStartOfWork) {
  EXPECT_TRUE(SameMinute(ScheduleProposal(At(2024, 3, 5), At(2024, 6, 1), 18), At(2024, 3, 5, 9, 0)));
  // Without a day of its own the task takes the calendar's, and 16 half hours make it 08:00.
  EXPECT_TRUE(SameMinute(ScheduleProposal(0, At(2024, 6, 1), 16), At(2024, 6, 1, 8, 0)));
}

TEST(ArrangeTest, EachKindOfItemShowsItsOwnControls) {
  TArrangeInput task;
  task.IsTask = true;
  TAppPropertiesArrangement a = ArrangeForItemKind(task);
  EXPECT_TRUE(a.TaskCaption);
  EXPECT_EQ(a.BeginLabelIds, 1);
  EXPECT_EQ(a.BeginHintIds, 3);
  EXPECT_TRUE(a.BeginCheckBox);
  EXPECT_FALSE(a.StartTimeVisible);
  EXPECT_TRUE(a.ReminderMomentVisible);
  EXPECT_FALSE(a.LeadTimeVisible);
  EXPECT_TRUE(a.ReminderEnabled);
  EXPECT_TRUE(a.DurationVisible);
  EXPECT_FALSE(a.WholeDayVisible);
  EXPECT_TRUE(a.VisibleWhenCompletedVisible);
  EXPECT_FALSE(a.ScheduledLabelVisible);
  EXPECT_TRUE(a.PriorityVisible);
  EXPECT_EQ(a.HelpContext, 1240);
  task.SourceInItemList = true;
  // The label needs both a task and a source in the item list: the timed item below has the same
  // source and does not show it.
  EXPECT_TRUE(ArrangeForItemKind(task).ScheduledLabelVisible);

  // A recurring task: a starting date that cannot be empty, and no reminder.
  task.Recurs = true;
  a = ArrangeForItemKind(task);
  EXPECT_EQ(a.BeginLabelIds, 8);
  EXPECT_EQ(a.BeginHintIds, 2);
  EXPECT_FALSE(a.BeginCheckBox);
  EXPECT_FALSE(a.ReminderEnabled);

  TArrangeInput timed;
  timed.IsTask = false;
  timed.SourceInItemList = true;
  a = ArrangeForItemKind(timed);
  EXPECT_FALSE(a.TaskCaption);
  EXPECT_FALSE(a.BeginCheckBox);
  EXPECT_TRUE(a.StartTimeVisible);
  EXPECT_FALSE(a.ReminderMomentVisible);
  EXPECT_TRUE(a.LeadTimeVisible);
  EXPECT_FALSE(a.DurationVisible);
  EXPECT_TRUE(a.EndTimeVisible);
  EXPECT_TRUE(a.WholeDayVisible);
  EXPECT_FALSE(a.VisibleWhenCompletedVisible);
  EXPECT_FALSE(a.ScheduledLabelVisible);
  EXPECT_FALSE(a.PriorityVisible);
  EXPECT_TRUE(a.ReminderEnabled);
  EXPECT_EQ(a.HelpContext, 1250);

  // A whole-day item takes its reminder as a date and time.
  TArrangeInput wholeDay = timed;
  // Only the flag differs from the timed item, so the four checks show its effect: both time
  // fields go, and the lead time gives way to a full moment.
  wholeDay.WholeDay = true;
  a = ArrangeForItemKind(wholeDay);
  EXPECT_FALSE(a.StartTimeVisible);
  EXPECT_TRUE(a.ReminderMomentVisible);
  EXPECT_FALSE(a.LeadTimeVisible);
  EXPECT_FALSE(a.EndTimeVisible);

  // The completion date shows at 100 % and for a series with one done.
  task.Recurs = false;
  // With the rule taken off again the percentage alone decides: 100 shows the date and 20 hides
  // it.
  task.Percent = 100;
  EXPECT_TRUE(ArrangeForItemKind(task).DateCompletedVisible);
  task.Percent = 20;
  EXPECT_FALSE(ArrangeForItemKind(task).DateCompletedVisible);
}

TEST(ArrangeTest, AParentLocksTheRolledUpFieldsByTheSwitches) {
  {
    // The first switch rolls up the other fields and the second adds the priority. The helper
    // lives for its block, so each block sees its own pair.
    itemtest::ScopedSwitches switches(true, false);
    const TAggregatedLocks locks = AggregatedLocks();
    EXPECT_TRUE(locks.BeginDate);
    EXPECT_TRUE(locks.Duration);
    EXPECT_TRUE(locks.Percent);
    EXPECT_TRUE(locks.DateCompleted);
    EXPECT_FALSE(locks.Priority);
  }
  {
    itemtest::ScopedSwitches switches(true, true);
    EXPECT_TRUE(AggregatedLocks().Priority);
  }
  {
    itemtest::ScopedSwitches switches(false, true);
    const TAggregatedLocks locks = AggregatedLocks();
    // The second switch has no effect alone: with the first one off, not even the priority is
    // locked.
    EXPECT_FALSE(locks.BeginDate || locks.Duration || locks.Percent || locks.DateCompleted || locks.Priority);
  }
}

}  // namespace
}  // namespace zelvane
