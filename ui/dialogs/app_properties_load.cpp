// The properties dialog: filling the controls from the item, and which
// controls the item's kind shows.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>

#include "data/editing/item_edit_session.h"
#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/rtf/rich_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/durations.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/click_label.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/item_images.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/app_properties_p.h"
#include "ui/dialogs/item_pickers.h"

namespace zelvane {

using appproperties::DateOf;
using appproperties::Recurs;
using appproperties::TLoading;
using appproperties::WorkBeginHalfHours;
using appproperties::TimeOf;

namespace {

// Fills the dialog's controls from the item and shows, hides or locks them to suit its kind.
// LoadControls does the first filling with PropertiesLoading set, so that the handlers do not take
// it for edits. The Show methods each redraw one dependent part from the edited copy and are
// called again by the handlers after a change. ArrangeForItemKind collects the facts about the
// item, lets a free function decide the layout and applies the result, so it must run after the
// values it reads have been set.
void SetDateTime(QDateEdit& date, QTimeEdit* time, double moment) {
  date.setDate(DateOf(moment));
  if (time != nullptr) time->setTime(TimeOf(moment));
}

}  // namespace

void TfrmAppProperties::LoadControls() {
  // Set directly and not through TLoading: EditAppointment has already set the flag before the
  // form exists, so a guard would restore true at the end and the handlers would go on ignoring
  // the user.
  PropertiesLoading = true;
  TAppointment& source = SourceItem();
  TAppointment& item = *m_editItem;

  // Created (may be empty), completed.
  m_dateTimePicker3->SetDate(DateOf(item.DateCreated));
  // DateOf gives today for 0, so an empty creation date leaves today in the unticked picker, ready
  // for when the box is ticked.
  m_dateTimePicker3->SetChecked(item.DateCreated != 0);
  const int percent = source.GetCompleted();
  m_dateTimePicker6->setDate(DateOf(DateCompletedShown(source.GetDateCompleted(), percent, item.DateCreated)));

  m_comboBoxEx1->setCurrentIndex(source.GetPriority());
  // The status the item shows, without changing the source: completed at a
  // rolled-up 100 %, never completed below it.
  int status = item.Status;
  // The percent wins over the stored status: an active item at 100 shows as completed, and a
  // completed one at 60 shows as active.
  if (percent == 100) {
    status = kStatusCompleted;
  } else if (status == kStatusCompleted) {
    status = kStatusActive;
  }
  m_cmbStatus->setCurrentIndex(status);
  m_advColorSelector1->SetSelectedColor(item.Color);

  const double begin = source.GetBeginDate();
  m_dateTimePicker1->SetDate(DateOf(begin));
  m_dateTimePicker1->SetChecked(begin != 0);
  // Must be filled before CheckBox2Click and ArrangeForItemKind below, which take the percent from
  // this box.
  m_spinEdit1->SetValue(percent);
  ShowScheduledLabel();
  m_comboBox1->setEditText(FormatDuration(static_cast<int>(source.GetDuration()), false));
  m_dateTimePicker2->setTime(TimeOf(item.GetTime()));
  m_edit1->setText(item.Description);

  // A scheduled item made from a task shows the task's notes, which are the
  // task's to change.
  QStringList& notes = item.GetNotes();
  // GetNotes returns a reference, so comparing addresses tells whether the notes are the item's
  // own or belong to another item.
  m_notesReadOnly = &notes != &item.Notes;
  LoadRichText(NotesToBytes(notes), *m_memo1->document());
  // Loading must not count as an edit, because WriteNotes goes by this flag.
  m_memo1->document()->setModified(false);
  m_memo1->setReadOnly(m_notesReadOnly);
  m_formatting->setEnabled(!m_notesReadOnly);
  m_lblNotesReadOnly->setVisible(m_notesReadOnly);

  m_checkBox1->setChecked(item.RemindInfo.Remind);
  m_comboBox2->setEnabled(item.RemindInfo.Remind);
  m_spTBXCheckBox1->setChecked(item.AlwaysVisible);
  // With the reminder off, a lead time of 0 is formatted; the stored RemindMinBefore is left as it
  // is.
  const QString lead = FormatDuration(item.RemindInfo.Remind ? item.RemindInfo.RemindMinBefore : 0, false);
  m_comboBox2->setEditText(lead.isEmpty() ? Texts().Text(7) : lead);
  m_dateTimePicker4->setEnabled(item.RemindInfo.Remind);
  m_dateTimePicker5->setEnabled(item.RemindInfo.Remind);
  ShowReminderMoment();
  ShowEnd();
  m_checkBox2->setChecked(item.WholeDay);
  // setChecked does not send clicked, so the handler is called by hand. It also sets the start
  // time again, this time from the stored Time for a whole-day item.
  CheckBox2Click();

  ArrangeForItemKind();
  ShowCategoriesAndAssignees();
  UpdateRecurringButton();
  // A waiting character goes in front of the description: x before Call gives xCall with the
  // cursor after the x, so typing continues there. Edit1Change ignores the change while loading,
  // hence the direct SetDescription. Clearing the character keeps it out of the next item opened.
  if (!PendingFirstChar.isNull()) {
    m_edit1->setText(PendingFirstChar + m_edit1->text());
    item.SetDescription(m_edit1->text());
    m_edit1->setFocus();
    m_edit1->deselect();
    m_edit1->setCursorPosition(1);
    PendingFirstChar = QChar();
  }
  PropertiesLoading = false;
}

void TfrmAppProperties::ArrangeForItemKind() {
  TAppointment& item = *m_editItem;
  TArrangeInput input;
  input.IsTask = item.IsATask;
  input.Recurs = Recurs(item);
  input.WholeDay = item.WholeDay;
  input.Percent = m_spinEdit1->Value();
  input.DateCompleted = item.GetDateCompleted();
  input.SourceInItemList = SourceItem().InList();
  // The qualifier is needed: inside the class the plain name would find this method and not the
  // free function.
  m_arrangement = zelvane::ArrangeForItemKind(input);
  const TAppPropertiesArrangement& a = m_arrangement;

  setWindowTitle(a.TaskCaption ? Texts().Text(0) : Texts().Text(QStringLiteral("Caption")));
  m_lblBegin->setText(Texts().Text(a.BeginLabelIds));
  m_dateTimePicker1->setToolTip(Texts().Text(a.BeginHintIds));
  m_dateTimePicker1->SetShowCheckBox(a.BeginCheckBox);
  m_dateTimePicker2->setVisible(a.StartTimeVisible);
  m_dateTimePicker4->setVisible(a.ReminderMomentVisible);
  m_dateTimePicker5->setVisible(a.ReminderMomentVisible);
  m_comboBox2->setVisible(a.LeadTimeVisible);
  m_lblBefore->setVisible(a.LeadTimeVisible);
  m_spTBXCheckBox1->setVisible(a.VisibleWhenCompletedVisible);
  m_checkBox2->setVisible(a.WholeDayVisible);
  m_checkBox1->setEnabled(a.ReminderEnabled);
  if (!a.ReminderEnabled && m_checkBox1->isChecked()) {
    // A recurring task has no reminder.
    TLoading loading;
    m_checkBox1->setChecked(false);
    TRemindInfo reminder = item.RemindInfo;
    reminder.Remind = false;
    item.SetRemindInfo(reminder);
    // Under the guard this only disables the reminder controls. Without it, the moment in the
    // pickers would be written into the item too.
    CheckBox1Click();
  }
  m_durPanel->setVisible(a.DurationVisible);
  m_lblDuration->setVisible(a.DurationVisible);
  // Duration and end are two views of the same value, so exactly one of the two panels is shown.
  m_endDatePanel->setVisible(!a.DurationVisible);
  m_lblEnd->setVisible(!a.DurationVisible);
  m_dateTimePicker8->setVisible(a.EndTimeVisible);
  m_label9->setVisible(a.ScheduledLabelVisible);
  m_lblPriority->setVisible(a.PriorityVisible);
  m_comboBoxEx1->setVisible(a.PriorityVisible);
  m_dateTimePicker6->setVisible(a.DateCompletedVisible);
  m_lblDateCompleted->setVisible(a.DateCompletedVisible);
  if (m_loaded) UpdateMinimumSize();
}

// Only disables, so a field locked here is not freed again by this method. The locks are for a
// parent whose values are aggregated, where an entry by hand makes no sense.
void TfrmAppProperties::LockAggregatedFields(bool isAggregatedParent) {
  if (!isAggregatedParent) return;
  const TAggregatedLocks locks = AggregatedLocks();
  if (locks.BeginDate) m_dateTimePicker1->setEnabled(false);
  if (locks.Duration) m_comboBox1->setEnabled(false);
  if (locks.Percent) m_spinEdit1->setEnabled(false);
  if (locks.Priority) m_comboBoxEx1->setEnabled(false);
  if (locks.DateCompleted) m_dateTimePicker6->setEnabled(false);
}

void TfrmAppProperties::ShowCategoriesAndAssignees() {
  TLoading loading;
  // The remembered texts and the edits are set together, as the exit handlers compare them to tell
  // whether the user typed anything.
  m_categoriesShown = m_editItem->GetCategoriesText();
  m_assigneesShown = m_editItem->GetAssigneesText();
  m_categoryEdit->setText(m_categoriesShown);
  m_assigneeEdit->setText(m_assigneesShown);
  m_categoryEdit->SetButtonEnabled(static_cast<bool>(ItemPickers().PickCategories));
  m_assigneeEdit->SetButtonEnabled(static_cast<bool>(ItemPickers().PickAssignees));
}

void TfrmAppProperties::UpdateRecurringButton() {
  m_speedButton1->setIcon(RecurringImage(Recurs(*m_editItem) ? 1 : 0));
}

void TfrmAppProperties::ShowEnd() {
  // Guards nest: each restores the value it found, so a call from within LoadControls leaves
  // PropertiesLoading set.
  TLoading loading;
  const TAppointment& item = *m_editItem;
  SetDateTime(*m_dateTimePicker7, m_dateTimePicker8, ItemEnd(item.BeginDate, item.GetTime(), item.Duration));
}

void TfrmAppProperties::ShowReminderMoment() {
  TLoading loading;
  const TAppointment& item = *m_editItem;
  // The counterpart of DateTimePickerReminderChange: a task's moment comes from RemindTime, any
  // other item's from its begin and lead time.
  const double moment =
      item.IsATask ? TaskReminderMoment(item.RemindInfo.RemindTime, ClockToday(), WorkBeginHalfHours())
                   : ScheduledReminderMoment(item.BeginDate, item.RemindInfo.RemindMinBefore);
  SetDateTime(*m_dateTimePicker4, m_dateTimePicker5, moment);
}

void TfrmAppProperties::ShowScheduledLabel() {
  // A request made in this dialog counts as scheduled already, although the scheduled item is made
  // only on OK.
  const bool scheduled = m_scheduleRequested || m_editItem->IsScheduled();
  m_label9->setText(Texts().Text(scheduled ? 5 : 6));
}

void TfrmAppProperties::ShowStatus() {
  // Without the guard a changed index would run cmbStatusChange, which sets the percent and ends
  // up here again.
  TLoading loading;
  m_cmbStatus->setCurrentIndex(m_editItem->GetStatus());
}

}  // namespace zelvane
