// data/editing/app_properties_rules.h
// The rules of the task and scheduled-item properties dialog that do not
// need a window: how the end pickers and the duration follow each other, the
// reminder moments the pickers show and what they write back, the question
// about moving a reminder with the begin date, status and percentage, the
// begin date a picker gives, the date-completed picker, the moment proposed
// when a task is scheduled, and which controls each kind of item shows
// (ArrangeForItemKind). The form (ui/dialogs/app_properties.h) only passes
// values between these rules, its controls and the item.
//
// Date-times are class-library date-time numbers (shared/date_serial.h):
// whole days with the time of day as the fraction. Moments are worked out in
// whole minutes, so no fraction of a day drifts across midnight.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <optional>

#include "data/items/item_types.h"

namespace zelvane {

// --- Begin, end and duration

// The end the end pickers show: the begin day + time of day + duration.
double ItemEnd(double beginDate, double time, std::int64_t durationMinutes);

// The duration an end gives. A whole-day item lasts its days less one minute
// ((end day - begin day + 1) x 1440 - 1: one day is 1,439 minutes, the 5th
// to the 7th 4,319); a timed item the minutes from begin to end, rounded. An
// end before the begin (a day before it, for a whole-day item) gives nothing:
// the dialog refuses it and keeps the previous end.
std::optional<std::int64_t> DurationFromEnd(bool wholeDay, double beginDate, double beginTime, double endDate,
                                            double endTime);

// The begin date the date picker gives: its day when its box is checked, or
// the item is a scheduled item, or it recurs; otherwise 0 (a task due on no
// day).
double BeginDateFromPicker(bool checked, bool isTask, bool recurs, double pickerDate);

// A rule set on an item without a date (below day 10) starts today.
double BeginDateForNewRule(double beginDate, double today);

// --- Reminders

// "WorkBeginTime" counts half hours: 18 is 09:00.
double WorkBeginTime(int halfHours);

// The moment the reminder pickers show for a task: its reminder time when it
// has one, else today at the start of work.
double TaskReminderMoment(double remindTime, double today, int workBeginHalfHours);

// For a scheduled item: 00:00 of its begin day less the lead time.
double ScheduledReminderMoment(double beginDate, std::int32_t remindMinBefore);

// The lead time a reminder moment gives a scheduled item: the whole minutes
// from the moment to 00:00 of its begin day (negative for a moment later on
// that day, which the reminder then keeps).
std::int32_t RemindMinBeforeFor(double beginDate, double moment);

// What the OK button compares between the item as it came and as edited.
struct TReminderState {
  bool IsTask = false;
  bool Remind = false;
  double BeginDate = 0;
  double RemindTime = 0;
};

// When a task with a reminder moves to another begin date and its reminder
// time was left as it was, the reminder is offered the same move: the moment
// proposed. Nothing when any of that does not hold (a scheduled item, a
// reminder off in either, a task without a date in either, the same date, a
// reminder time changed).
std::optional<double> MovedReminderMoment(const TReminderState& before, const TReminderState& edited);

// The reminder after the question: Yes takes the proposed moment; No keeps
// it, but turns a reminder whose time has already passed off.
TRemindInfo AnswerMovedReminder(TRemindInfo reminder, double proposed, bool yes, double now);

// --- Completion

// Choosing status index 4 (completed) sets 100 %; another while at 100 %
// sets 0; otherwise the percentage stays.
int PercentForStatus(int statusIndex, int percent);

// The date-completed picker shows the completion date; for an item at 100 %
// without one, its creation date.
double DateCompletedShown(double dateCompleted, int percent, double dateCreated);

// The date-completed picker is shown at 100 %, or for a recurring item that
// has completed an occurrence.
bool DateCompletedVisible(int percent, bool recurs, double dateCompleted);

// --- Scheduling a task

// The moment proposed: the task's begin day, or the calendar's day when it has
// none, at the start of work.
double ScheduleProposal(double beginDate, double calendarDate, int workBeginHalfHours);

// --- Which controls each kind of item shows

struct TArrangeInput {
  bool IsTask = true;
  bool Recurs = false;
  bool WholeDay = false;
  int Percent = 0;              // as the percentage field shows it
  double DateCompleted = 0;     // as the item gives it
  bool SourceInItemList = false;  // the item is one of the main window's
};

struct TAppPropertiesArrangement {
  bool TaskCaption = true;     // "Task properties", else the form's own caption
  int BeginLabelIds = 1;       // 1 "By day", 8 "Begin date"
  int BeginHintIds = 3;        // 2 "Starting date", 3 "Should be finished by..."
  bool BeginCheckBox = true;   // the begin date may be left empty
  bool StartTimeVisible = false;
  bool ReminderMomentVisible = true;  // reminder date and time
  bool LeadTimeVisible = false;       // reminder lead time and "before"
  bool VisibleWhenCompletedVisible = true;
  bool WholeDayVisible = false;
  bool ReminderEnabled = true;  // the reminder box; unchecked when disabled
  bool DurationVisible = true;  // else the end date (and time) in its place
  bool EndTimeVisible = false;
  bool ScheduledLabelVisible = false;
  bool PriorityVisible = true;
  bool DateCompletedVisible = false;
  int HelpContext = 1240;
};

TAppPropertiesArrangement ArrangeForItemKind(const TArrangeInput& input);

// Controls locked for a parent task that shows rolled-up values, by the
// task tree's column kinds (shared/display_switches.h IsAggregatedColumn).
struct TAggregatedLocks {
  bool BeginDate = false;      // column kind 7
  bool Duration = false;       // 3
  bool Percent = false;        // 11
  bool Priority = false;       // 12
  bool DateCompleted = false;  // 6
};
TAggregatedLocks AggregatedLocks();

}  // namespace zelvane
