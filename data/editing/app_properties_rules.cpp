/*
 * Turns the values of a properties dialog into one another with plain functions that keep no state
 * between calls. Date-times come in as doubles, pass through MinutesOf into whole minutes, are
 * added or subtracted there, and go back through MomentOf. The reminder, scheduling and duration
 * rules share that path, while the completion rules and ArrangeForItemKind choose among cases.
 * AggregatedLocks alone reads something beyond its arguments, the display switches.
 */
#include "data/editing/app_properties_rules.h"

#include <cmath>

#include "data/shared/display_switches.h"
#include "data/shared/float_compare.h"

namespace zelvane {

namespace {

constexpr std::int64_t kMinutesPerDay = 1440;

// Truncates toward zero, so 100.75 gives 100. Callers may pass a full moment where a day is
// wanted, and its time of day drops out here.
double Day(double moment) {
  return std::trunc(moment);
}

// A moment as whole minutes since day 0: the day and the time of day apart,
// so that a fraction of a day never carries a rounding error into the day.
std::int64_t MinutesOf(double day, double time) {
  // Rounds to the nearest minute: 0.375 gives 540. A time less than half a minute before midnight
  // rounds to 1440, which is 00:00 of the next day.
  return static_cast<std::int64_t>(Day(day)) * kMinutesPerDay + std::llround(std::fabs(time) * kMinutesPerDay);
}

std::int64_t MinutesOf(double moment) {
  return MinutesOf(Day(moment), moment - Day(moment));
}

double MomentOf(std::int64_t minutes) {
  return static_cast<double>(minutes) / kMinutesPerDay;
}

}  // namespace

double ItemEnd(double beginDate, double time, std::int64_t durationMinutes) {
  return MomentOf(MinutesOf(beginDate, time) + durationMinutes);
}

std::optional<std::int64_t> DurationFromEnd(bool wholeDay, double beginDate, double beginTime, double endDate,
                                            double endTime) {
  if (wholeDay) {
    // The times play no part for a whole-day item, so an end time earlier than the begin time on
    // the same day is still accepted.
    const auto days = static_cast<std::int64_t>(Day(endDate) - Day(beginDate));
    if (days < 0) return std::nullopt;
    return (days + 1) * kMinutesPerDay - 1;
  }
  // Equal begin and end give 0, which is a valid duration; only a negative difference is refused.
  const std::int64_t minutes = MinutesOf(endDate, endTime) - MinutesOf(beginDate, beginTime);
  if (minutes < 0) return std::nullopt;
  return minutes;
}

double BeginDateFromPicker(bool checked, bool isTask, bool recurs, double pickerDate) {
  // The three conditions together guard the choice, as || binds tighter than ?:. Only an unchecked
  // task that does not recur gets 0.
  return checked || !isTask || recurs ? Day(pickerDate) : 0.0;
}

double BeginDateForNewRule(double beginDate, double today) {
  return beginDate < 10 ? Day(today) : beginDate;
}

double WorkBeginTime(int halfHours) {
  // The 2.0 keeps the odd half hours: 17 gives 8.5 hours, where an integer division would give 8.
  return halfHours / 2.0 / 24.0;
}

double TaskReminderMoment(double remindTime, double today, int workBeginHalfHours) {
  if (remindTime != 0) return remindTime;
  return MomentOf(MinutesOf(today, WorkBeginTime(workBeginHalfHours)));
}

double ScheduledReminderMoment(double beginDate, std::int32_t remindMinBefore) {
  return MomentOf(MinutesOf(beginDate, 0) - remindMinBefore);
}

std::int32_t RemindMinBeforeFor(double beginDate, double moment) {
  // The inverse of ScheduledReminderMoment. With begin day 100 and moment 99.75 it is 144000 -
  // 143640 = 360 minutes, six hours before the day starts.
  return static_cast<std::int32_t>(MinutesOf(beginDate, 0) - MinutesOf(moment));
}

std::optional<double> MovedReminderMoment(const TReminderState& before, const TReminderState& edited) {
  if (!before.IsTask || !edited.IsTask) return std::nullopt;
  if (!before.Remind || !edited.Remind) return std::nullopt;
  // A date of 0 means no day, so a shift measured from or to it would be meaningless.
  if (before.BeginDate == 0 || edited.BeginDate == 0) return std::nullopt;
  if (FloatEqual(before.BeginDate, edited.BeginDate)) return std::nullopt;
  if (!FloatEqual(before.RemindTime, edited.RemindTime)) return std::nullopt;
  // A begin date moved from 100 to 103 shifts by 4320 minutes, so a reminder at 99.375 is proposed
  // at 102.375, with its time of day kept.
  const std::int64_t shift = MinutesOf(edited.BeginDate) - MinutesOf(before.BeginDate);
  return MomentOf(MinutesOf(edited.RemindTime) + shift);
}

TRemindInfo AnswerMovedReminder(TRemindInfo reminder, double proposed, bool yes, double now) {
  if (yes) {
    // The Remind flag stays as it was here; the check against now applies only to the answer No.
    reminder.RemindTime = proposed;
  } else if (reminder.RemindTime < now) {
    reminder.Remind = false;
  }
  return reminder;
}

int PercentForStatus(int statusIndex, int percent) {
  if (statusIndex == kStatusCompleted) return 100;
  // An item that leaves the completed status cannot stay at 100, so it starts again from 0; 60
  // stays 60.
  return percent == 100 ? 0 : percent;
}

double DateCompletedShown(double dateCompleted, int percent, double dateCreated) {
  if (dateCompleted != 0) return dateCompleted;
  return percent == 100 ? dateCreated : 0.0;
}

bool DateCompletedVisible(int percent, bool recurs, double dateCompleted) {
  return percent == 100 || (recurs && dateCompleted > 0);
}

double ScheduleProposal(double beginDate, double calendarDate, int workBeginHalfHours) {
  const double day = beginDate != 0 ? beginDate : calendarDate;
  // A time of day within the chosen day is dropped before the start of work is added: 100.75 with
  // 18 half hours gives 100.375.
  return MomentOf(MinutesOf(day, WorkBeginTime(workBeginHalfHours)));
}

TAppPropertiesArrangement ArrangeForItemKind(const TArrangeInput& input) {
  TAppPropertiesArrangement a;
  a.DateCompletedVisible = DateCompletedVisible(input.Percent, input.Recurs, input.DateCompleted);
  // A recurring task takes the same label as a scheduled item, because its begin date starts a
  // series. For the same reason it has no check box below and cannot be left without a date.
  a.BeginLabelIds = input.IsTask && !input.Recurs ? 1 : 8;
  if (input.IsTask) {
    a.TaskCaption = true;
    a.BeginHintIds = input.Recurs ? 2 : 3;
    a.BeginCheckBox = !input.Recurs;
    a.StartTimeVisible = false;
    a.ReminderMomentVisible = true;
    a.LeadTimeVisible = false;
    a.VisibleWhenCompletedVisible = true;
    a.WholeDayVisible = false;
    a.ReminderEnabled = !input.Recurs;
    a.DurationVisible = true;
    a.EndTimeVisible = false;
    a.ScheduledLabelVisible = input.SourceInItemList;
    a.PriorityVisible = true;
    a.HelpContext = 1240;
    return a;
  }
  // A whole-day item takes its reminder as a date and time, a timed item as a
  // lead time before its start.
  a.TaskCaption = false;
  a.BeginHintIds = 2;
  a.BeginCheckBox = false;
  a.StartTimeVisible = !input.WholeDay;
  a.ReminderMomentVisible = input.WholeDay;
  a.LeadTimeVisible = !input.WholeDay;
  a.VisibleWhenCompletedVisible = false;
  a.WholeDayVisible = true;
  a.ReminderEnabled = true;
  a.DurationVisible = false;
  a.EndTimeVisible = !input.WholeDay;
  a.ScheduledLabelVisible = false;
  a.PriorityVisible = false;
  a.HelpContext = 1250;
  return a;
}

TAggregatedLocks AggregatedLocks() {
  // The argument is a column kind of the task tree, so these numbers must stay in step with the
  // kinds IsAggregatedColumn knows.
  TAggregatedLocks locks;
  locks.BeginDate = IsAggregatedColumn(7);
  locks.Duration = IsAggregatedColumn(3);
  locks.Percent = IsAggregatedColumn(11);
  locks.Priority = IsAggregatedColumn(12);
  locks.DateCompleted = IsAggregatedColumn(6);
  return locks;
}

}  // namespace zelvane
