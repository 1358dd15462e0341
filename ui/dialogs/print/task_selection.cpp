/*
 * Holds the yes-or-no tests that decide which tasks a to-do report prints, and the small texts its
 * reports share. The tests keep no state: each takes the task and the user's choices, so a report
 * can combine them in any order.
 */
#include "ui/dialogs/print/task_selection.h"

#include <cmath>

#include "data/items/appointment.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "data/shared/user_formats.h"
#include "ui/dialogs/print/print_sources.h"

namespace zelvane {

QDate DayOf(double dateTime) {
  return SerialToDateTime(std::trunc(dateTime)).date();
}

bool DayInRange(double dateTime, const QDate& from, const QDate& to) {
  const QDate day = DayOf(dateTime);
  // A number that yields no valid day fails here, whatever the bounds are.
  return day.isValid() && day >= from && day <= to;
}

bool PassesCompletionChoice(const TAppointment& task, TCompletionChoice choice) {
  switch (choice) {
    case TCompletionChoice::PendingOnly:
      return task.GetCompleted() <= 99;
    case TCompletionChoice::CompletedOnly:
      return task.GetCompleted() == 100;
    case TCompletionChoice::All:
      break;
  }
  return true;
}

bool PassesWhichTasks(TAppointment& task, bool selected, double rangeDate, const TTodoChoices& choices,
                      const TPrintSources& sources) {
  // The selected flag and rangeDate each count for one choice only, so callers can pass both
  // without looking at Which.
  switch (choices.Which) {
    case TWhichTasks::Filtered:
      return sources.PassesFilter(task);
    case TWhichTasks::Selected:
      return selected;
    case TWhichTasks::DateRange:
      return DayInRange(rangeDate, choices.From, choices.To);
    case TWhichTasks::All:
      break;
  }
  return true;
}

bool StruckOut(const TAppointment& task, TCompletionChoice choice) {
  // When only completed tasks print, every row would be struck out and the mark would tell
  // nothing.
  return task.GetCompleted() == 100 && choice != TCompletionChoice::CompletedOnly;
}

QString DateRangeTitle(const QString& prefix, const QDate& from, const QDate& to) {
  const QString first = FormatDateCaption(from, false, false);
  if (from == to) return prefix + first;
  return prefix + first + QStringLiteral(" - ") + FormatDateCaption(to, false, false);
}

QString ShortDateText(const QDate& date) {
  return date.toString(UserFormats().ShortDateFormat);
}

std::unordered_set<const TAppointment*> SelectedTasks(const TPrintSources& sources) {
  std::unordered_set<const TAppointment*> selected;
  for (const TTaskNode& node : sources.TaskTree) {
    // A task shown by several nodes counts as selected as soon as one of them is.
    if (node.Selected && node.Item != nullptr) selected.insert(node.Item);
  }
  return selected;
}

}  // namespace zelvane
