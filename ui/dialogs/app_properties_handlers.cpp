// The properties dialog: what each control's change does to the edited copy.
// Every handler returns at once while PropertiesLoading is set (the program
// is filling the controls), except where said.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>
#include <exception>

#include "data/dm/name_lists.h"
#include "data/editing/item_edit_session.h"
#include "data/items/appointment.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/durations.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/click_label.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/app_properties_p.h"
#include "ui/dialogs/get_date_time.h"
#include "ui/dialogs/item_pickers.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/recurrence_editor.h"

namespace zelvane {

using appproperties::DateOf;
using appproperties::Recurs;
using appproperties::TLoading;
using appproperties::WorkBeginHalfHours;
using appproperties::SerialOf;
using appproperties::TimeFraction;
using appproperties::TimeOf;
using appproperties::Warn;

// Carries each control's change into m_editItem, the edited copy, and refreshes the controls that
// depend on it. ConnectHandlers ties the signals to the handlers; a handler reads its control,
// writes the item and then redraws dependents such as the end, the reminder moment or the status.
// Redrawing happens under TLoading, since the controls' signals would otherwise come back as new
// edits. Some handlers also call each other directly, and such a call has to wait until the guard
// has gone, or the called handler returns at once. The source item is left to OK, which hands the
// copy to the session.
void TfrmAppProperties::ConnectHandlers() {
  connect(m_edit1, &QLineEdit::textChanged, this, &TfrmAppProperties::Edit1Change);
  connect(m_comboBoxEx1, &QComboBox::currentIndexChanged, this, &TfrmAppProperties::ComboBoxEx1Change);
  connect(m_cmbStatus, &QComboBox::currentIndexChanged, this, &TfrmAppProperties::cmbStatusChange);
  connect(m_advColorSelector1, &TColorSelector::OnSelect, this, &TfrmAppProperties::AdvColorSelector1Select);
  connect(m_dateTimePicker1, &TCheckedDateEdit::Changed, this, &TfrmAppProperties::DateTimePickerBeginChange);
  connect(m_dateTimePicker2, &QTimeEdit::timeChanged, this, &TfrmAppProperties::DateTimePickerBeginChange);
  // The end pickers report twice: each change tries to store a new duration, while editingFinished
  // passes true and so may also refuse an end before the begin.
  connect(m_dateTimePicker7, &QDateEdit::dateChanged, this, [this] { DateTimePickerEndChange(false); });
  connect(m_dateTimePicker8, &QTimeEdit::timeChanged, this, [this] { DateTimePickerEndChange(false); });
  connect(m_dateTimePicker7, &QDateEdit::editingFinished, this, [this] { DateTimePickerEndChange(true); });
  connect(m_dateTimePicker8, &QTimeEdit::editingFinished, this, [this] { DateTimePickerEndChange(true); });
  // clicked comes from the user's click and not from setChecked, so code that sets this box itself
  // has to call CheckBox2Click as well.
  connect(m_checkBox2, &QCheckBox::clicked, this, &TfrmAppProperties::CheckBox2Click);
  connect(m_comboBox1, &QComboBox::editTextChanged, this, &TfrmAppProperties::ComboBox1Change);
  connect(m_spinEdit1, &QLineEdit::textChanged, this, &TfrmAppProperties::SpinEdit1Change);
  connect(m_dateTimePicker3, &TCheckedDateEdit::Changed, this, &TfrmAppProperties::DateTimePicker3Change);
  connect(m_dateTimePicker6, &QDateEdit::dateChanged, this, &TfrmAppProperties::DateTimePicker6Change);
  connect(m_checkBox1, &QCheckBox::clicked, this, &TfrmAppProperties::CheckBox1Click);
  connect(m_comboBox2, &QComboBox::editTextChanged, this, &TfrmAppProperties::ComboBox2Change);
  connect(m_dateTimePicker4, &QDateEdit::dateChanged, this, &TfrmAppProperties::DateTimePickerReminderChange);
  connect(m_dateTimePicker5, &QTimeEdit::timeChanged, this, &TfrmAppProperties::DateTimePickerReminderChange);
  connect(m_spTBXCheckBox1, &QCheckBox::clicked, this, &TfrmAppProperties::SpTBXCheckBox1Click);
  connect(m_categoryEdit, &TButtonEdit::Exited, this, &TfrmAppProperties::CategoryEditExit);
  connect(m_assigneeEdit, &TButtonEdit::Exited, this, &TfrmAppProperties::AssigneeEditExit);
  connect(m_categoryEdit, &TButtonEdit::ButtonClick, this, &TfrmAppProperties::CategoryEditButtonClick);
  connect(m_assigneeEdit, &TButtonEdit::ButtonClick, this, &TfrmAppProperties::AssigneeEditButtonClick);
  connect(m_label9, &TClickLabel::clicked, this, &TfrmAppProperties::Label9Click);
  connect(m_speedButton1, &QToolButton::clicked, this, &TfrmAppProperties::SpeedButton1Click);
  m_spinEdit1->installEventFilter(this);
}

void TfrmAppProperties::Edit1Change() {
  if (PropertiesLoading) return;
  m_editItem->SetDescription(m_edit1->text());
}

void TfrmAppProperties::ComboBoxEx1Change() {
  // The index is -1 when nothing is selected, and the cast would turn that into a priority that
  // does not exist.
  if (PropertiesLoading || m_comboBoxEx1->currentIndex() < 0) return;
  m_editItem->SetPriority(static_cast<TItemPriority>(m_comboBoxEx1->currentIndex()));
}

void TfrmAppProperties::cmbStatusChange() {
  if (PropertiesLoading || m_cmbStatus->currentIndex() < 0) return;
  const int index = m_cmbStatus->currentIndex();
  m_editItem->Status = static_cast<TItemStatus>(index);
  {
    TLoading loading;
    // The percent is brought into line with the new status under the guard, so that textChanged
    // does not run SpinEdit1Change too early.
    m_spinEdit1->SetValue(PercentForStatus(index, m_spinEdit1->Value()));
  }
  // Called by hand once the guard's block has closed. It stores the percent through SetCompleted
  // and then shows the status the item reports, which may differ from the one picked.
  SpinEdit1Change();
}

void TfrmAppProperties::AdvColorSelector1Select() {
  if (PropertiesLoading) return;
  m_editItem->Color = m_advColorSelector1->SelectedColor();
}

void TfrmAppProperties::DateTimePickerBeginChange() {
  if (PropertiesLoading) return;
  TAppointment& item = *m_editItem;
  const double picked = SerialOf(m_dateTimePicker1->Date());
  // An unticked begin box counts too: the tick, the item's kind and its recurrence decide together
  // with the picked day what is stored.
  item.SetBeginDate(BeginDateFromPicker(m_dateTimePicker1->Checked(), item.IsATask, Recurs(item), picked));
  item.SetTime(TimeFraction(m_dateTimePicker2->time()));
  // Duration is not touched here, so the end moves along with the begin: an hour's appointment
  // moved from 9:00 to 11:00 shows 12:00 as its end. The reminder moment follows in the same way
  // from the lead time.
  if (!item.IsATask) {
    ShowEnd();
    ShowReminderMoment();
  }
}

// Stores the end as a duration, since the item keeps no end of its own. Without a valid duration
// the old one stays. With the focus on OK nothing is refused here: RefuseEndBeforeBegin would put
// the stored end back, and accept, checking afterwards, would find nothing wrong and save.
void TfrmAppProperties::DateTimePickerEndChange(bool leaving) {
  if (PropertiesLoading) return;
  TAppointment& item = *m_editItem;
  const std::optional<std::int64_t> minutes =
      DurationFromEnd(item.WholeDay, item.BeginDate, item.GetTime(), SerialOf(m_dateTimePicker7->date()),
                      TimeFraction(m_dateTimePicker8->time()));
  if (minutes) {
    item.SetDuration(*minutes);
    return;
  }
  // While a date is being typed it may pass through days before the begin;
  // the end is refused when the user leaves it so (for OK, by OK itself).
  if (leaving && QApplication::focusWidget() != m_button1) RefuseEndBeforeBegin();
}

// Returns true when the end was refused, and accept then stops before anything is saved. Tasks
// pass, as the check is for scheduled items only.
bool TfrmAppProperties::RefuseEndBeforeBegin() {
  const TAppointment& item = *m_editItem;
  if (item.IsATask) return false;
  if (DurationFromEnd(item.WholeDay, item.BeginDate, item.GetTime(), SerialOf(m_dateTimePicker7->date()),
                      TimeFraction(m_dateTimePicker8->time()))) {
    return false;
  }
  // The stored end goes back before the message box opens. The box takes the focus, and an
  // editingFinished sent by that finds a valid end instead of warning again.
  ShowEnd();
  Warn(Texts().Text(15));
  m_dateTimePicker7->setFocus();
  return true;
}

void TfrmAppProperties::CheckBox2Click() {
  // Also while loading: the layout follows the box.
  m_editItem->WholeDay = m_checkBox2->isChecked();
  // Needs WholeDay already set, because the arrangement is worked out from the item and not from
  // the box.
  ArrangeForItemKind();
  ShowEnd();
  ShowReminderMoment();
  TLoading loading;
  // DateTimePickerBeginChange hands this picker's time to SetTime even when only the date changed.
  // For a whole-day item the picker therefore holds the stored Time, so that moving the day does
  // not replace it with what GetTime gives.
  m_dateTimePicker2->setTime(TimeOf(m_editItem->WholeDay ? m_editItem->Time : m_editItem->GetTime()));
}

void TfrmAppProperties::ComboBox1Change() {
  if (PropertiesLoading) return;
  // Runs at each keystroke, so half-typed text is parsed as well. The end pickers are not
  // refreshed, as ArrangeForItemKind shows either the duration or the end, not both.
  m_editItem->SetDuration(ParseDuration(m_comboBox1->currentText()));
}

void TfrmAppProperties::SpinEdit1Change() {
  if (PropertiesLoading) return;
  TAppointment& item = *m_editItem;
  // SetCompleted may store another value than the one entered, so what follows reads the item
  // again instead of trusting the box.
  item.SetCompleted(m_spinEdit1->Value());
  {
    TLoading loading;
    // A completed occurrence of a recurring task opens the next one.
    if (item.Completed != m_spinEdit1->Value()) m_spinEdit1->SetValue(item.Completed);
    // The completion date shown depends on the percent. Without the guard, DateTimePicker6Change
    // would store this shown date as if the user had picked it.
    m_dateTimePicker6->setDate(DateOf(DateCompletedShown(item.GetDateCompleted(), item.Completed, item.DateCreated)));
  }
  ShowStatus();
  // Comes last because the arrangement takes the percent from the spin box, which must already
  // hold the item's own value.
  ArrangeForItemKind();
}

void TfrmAppProperties::DateTimePicker3Change() {
  if (PropertiesLoading) return;
  // 0 stands for no creation date; LoadControls leaves the box unticked for it.
  m_editItem->DateCreated = m_dateTimePicker3->Checked() ? SerialOf(m_dateTimePicker3->Date()) : 0.0;
}

void TfrmAppProperties::DateTimePicker6Change() {
  if (PropertiesLoading) return;
  m_editItem->SetDateCompleted(SerialOf(m_dateTimePicker6->date()));
}

// Also runs while loading, when ArrangeForItemKind has cleared the box; then only the reminder
// controls are enabled or disabled and the item is left alone.
void TfrmAppProperties::CheckBox1Click() {
  const bool on = m_checkBox1->isChecked();
  if (!PropertiesLoading) {
    TRemindInfo reminder = m_editItem->RemindInfo;
    reminder.Remind = on;
    m_editItem->SetRemindInfo(reminder);
    // Takes over the moment the pickers show, so a reminder just switched on has a time. It starts
    // from the item's RemindInfo, so the new Remind value must be stored first.
    DateTimePickerReminderChange();
  }
  m_comboBox2->setEnabled(on);
  m_dateTimePicker4->setEnabled(on);
  m_dateTimePicker5->setEnabled(on);
}

void TfrmAppProperties::ComboBox2Change() {
  if (PropertiesLoading) return;
  TRemindInfo reminder = m_editItem->RemindInfo;
  reminder.RemindMinBefore = ParseDuration(m_comboBox2->currentText());
  m_editItem->SetRemindInfo(reminder);
  // The moment pickers follow, so that they give back the same lead time.
  if (!m_editItem->IsATask) ShowReminderMoment();
}

// A task keeps its reminder as a fixed moment, any other item as minutes before the begin. That is
// why moving an appointment carries its reminder along and moving a task does not.
void TfrmAppProperties::DateTimePickerReminderChange() {
  if (PropertiesLoading) return;
  TAppointment& item = *m_editItem;
  const double moment = SerialOf(m_dateTimePicker4->date(), m_dateTimePicker5->time());
  TRemindInfo reminder = item.RemindInfo;
  if (item.IsATask) {
    reminder.RemindTime = moment;
  } else {
    reminder.RemindMinBefore = RemindMinBeforeFor(item.BeginDate, moment);
  }
  item.SetRemindInfo(reminder);
}

void TfrmAppProperties::SpTBXCheckBox1Click() {
  if (PropertiesLoading) return;
  m_editItem->AlwaysVisible = m_spTBXCheckBox1->isChecked();
}

void TfrmAppProperties::CategoryEditExit() {
  // Text equal to what was last shown is no edit; passing through the field thus sets nothing and
  // asks no questions about names.
  if (PropertiesLoading || !m_categoryEdit->isEnabled() || m_categoryEdit->text() == m_categoriesShown) return;
  const int namesBefore = m_nameQuestion->Added();
  // One question object serves categories and assignees, so the table has to be named before the
  // text is set and new names are asked about.
  m_nameQuestion->SetTable("TCategory");
  try {
    m_editItem->SetCategoriesText(m_categoryEdit->text(), true, true);
  } catch (const std::exception& error) {
    appproperties::ShowError(QString(), error);
  }
  if (m_nameQuestion->Added() != namesBefore) FillCategoryNames(m_categoryNames);
  m_categoryEdit->SetCompletion(m_categoryNames, true);
  // Shows what the item took, also after an error, and remembers it as the text to compare with on
  // the next exit.
  ShowCategoriesAndAssignees();
}

void TfrmAppProperties::AssigneeEditExit() {
  if (PropertiesLoading || !m_assigneeEdit->isEnabled() || m_assigneeEdit->text() == m_assigneesShown) return;
  const int namesBefore = m_nameQuestion->Added();
  m_nameQuestion->SetTable("TContact");
  try {
    m_editItem->SetAssigneesText(m_assigneeEdit->text(), true, true);
  } catch (const std::exception& error) {
    appproperties::ShowError(QString(), error);
  }
  if (m_nameQuestion->Added() != namesBefore) FillAssigneeNames(m_assigneeNames);
  m_assigneeEdit->SetCompletion(m_assigneeNames, true);
  ShowCategoriesAndAssignees();
}

void TfrmAppProperties::CategoryEditButtonClick() {
  if (!ItemPickers().PickCategories) return;
  // Typed text goes into the item before the picker opens. Otherwise the picker would work on the
  // old categories, and the refresh afterwards would wipe out what was typed.
  CategoryEditExit();
  if (ItemPickers().PickCategories(*m_editItem, m_session.ListsEditable())) {
    TLoading loading;
    // The list may have been edited too.
    FillCategoryNames(m_categoryNames);
    m_categoryEdit->SetCompletion(m_categoryNames, true);
    ShowCategoriesAndAssignees();
  }
}

void TfrmAppProperties::AssigneeEditButtonClick() {
  if (!ItemPickers().PickAssignees) return;
  // As for the categories: typed names are taken over first, so the picker starts from them.
  AssigneeEditExit();
  if (ItemPickers().PickAssignees(*m_editItem, m_session.ListsEditable())) {
    TLoading loading;
    FillAssigneeNames(m_assigneeNames);
    m_assigneeEdit->SetCompletion(m_assigneeNames, true);
    ShowCategoriesAndAssignees();
  }
}

void TfrmAppProperties::Label9Click() {
  TAppointment& item = *m_editItem;
  if (!item.IsATask) return;
  double calendarDay = ClockToday();
  // The day selected in the main window's calendar is proposed; today serves when there is no
  // calendar or its date is invalid.
  if (const TNerCalendar* calendar = MainWindowCalendar(); calendar != nullptr && calendar->Date().isValid()) {
    calendarDay = SerialOf(calendar->Date());
  }
  const double proposal = ScheduleProposal(item.BeginDate, calendarDay, WorkBeginHalfHours());
  // UTC has no clock changes, so a time such as 2:30 stays as it is even on a day when local time
  // skips that hour.
  QDateTime moment = QDateTime(DateOf(proposal), TimeOf(proposal), Qt::UTC);
  if (!InputDateTime(moment)) return;
  // The scheduled item is made on OK, once the task is saved: a Cancel then
  // leaves nothing of it anywhere.
  m_scheduleRequested = true;
  m_scheduleMoment = SerialOf(moment.date(), moment.time());
  ShowScheduledLabel();
}

void TfrmAppProperties::SpeedButton1Click() {
  TAppointment& item = *m_editItem;
  QString rule = item.RecurringString();
  const QDateTime start(DateOf(item.BeginDate), TimeOf(item.GetTime()), Qt::UTC);
  if (EditRecurrence(rule, start)) {
    // A rule needs a begin to count from. An item without one, for example with BeginDate 0, gets
    // a begin based on today before the rule is set.
    if (item.BeginDate < 10) {
      item.SetBeginDate(BeginDateForNewRule(item.BeginDate, ClockToday()));
      TLoading loading;
      m_dateTimePicker1->SetDate(DateOf(item.BeginDate));
    }
    try {
      item.SetRecurringString(rule);
    } catch (const std::exception& error) {
      appproperties::ShowError(QString(), error);
    }
    UpdateRecurringButton();
    // Setting the rule may have moved the begin to another day. The picker then follows under the
    // guard, and DateTimePickerBeginChange is called after it to refresh the end and the reminder.
    if (DateOf(item.BeginDate) != m_dateTimePicker1->Date()) {
      {
        TLoading loading;
        m_dateTimePicker1->SetDate(DateOf(item.BeginDate));
      }
      DateTimePickerBeginChange();
    } else if (!item.IsATask) {
      ShowEnd();
    }
  }
  // Also reached when the recurrence editor was cancelled. A recurring task gets its begin box
  // ticked, and the new arrangement switches off a reminder it may not have.
  if (item.IsATask) {
    if (Recurs(item)) {
      TLoading loading;
      m_dateTimePicker1->SetChecked(true);
    }
    ArrangeForItemKind();
  }
}

}  // namespace zelvane
