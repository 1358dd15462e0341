// An item and a handheld task record: copying either way and comparing.
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/ce_task_record.h"
#include "data/items/item_text.h"
#include "data/shared/text_routines.h"

namespace zelvane {

namespace {

// Date-times are fractions of a day held as doubles, so equal days are compared within this
// tolerance.
constexpr double kOneMillisecond = 1.0 / 86400000.0;

}  // namespace

// Due date and completion are the rolled-up values. The record knows only done or not done, so a
// task at 99 percent goes out as 0.
void TAppointment::AssignToCETask(TCETaskRecord& record) {
  record.Subject = AnsiText(Description);
  record.DueDate = GetBeginDate();
  record.NotesText = AnsiText(NotesPlainText(GetNotes()));
  record.ReminderSet = RemindInfo.Remind ? 1 : 0;
  record.ReminderMinutes = RemindInfo.RemindMinBefore;
  record.Complete = GetCompleted() == 100 ? 1 : 0;
}

void TAppointment::AssignFromCETask(const TCETaskRecord& record) {
  Description = record.Subject;
  BeginDate = std::trunc(record.DueDate);
  QStringList& notes = GetNotes();
  // Rewritten only when the plain text differs, so that unchanged notes keep their rich text. For
  // a scheduled item made from a task, this list is the task's own.
  if (AnsiText(NotesPlainText(notes)) != record.NotesText) TextToStrings(record.NotesText, notes);
  RemindInfo.Remind = record.ReminderSet != 0;
  RemindInfo.RemindMinBefore = record.ReminderMinutes;
  if (record.Complete != 0) {
    SetCompleted(100);
  } else if (GetCompleted() == 100) {
    SetCompleted(0);
  }
}

bool TAppointment::SameAsCETask(const TCETaskRecord& record) {
  return AnsiText(Description) == record.Subject &&
         std::fabs(GetBeginDate() - std::trunc(record.DueDate)) < kOneMillisecond &&
         AnsiText(NotesPlainText(GetNotes())) == record.NotesText &&
         RemindInfo.Remind == (record.ReminderSet != 0) && RemindInfo.RemindMinBefore == record.ReminderMinutes &&
         GetCompleted() == 100 * (record.Complete != 0 ? 1 : 0);
}

}  // namespace zelvane
