// ui/dialogs/recurrence_editor.h
// TfrmRecurrenceEditor and EditRecurrence: the program's own editor of a
// recurrence rule text, over TRecurrenceEditorModel
// (data/recurrence/recurrence_editor_model.h), which holds every rule of
// reading and writing; the form only shows the choices and passes changes on.
//
// The form, top to bottom: a note (lblNote, with the rule in the read-only
// edtRule) shown only for a rule the editor cannot show exactly; the group
// gbPattern with the kinds rbNone, rbHourly, rbDaily, rbWeekly, rbMonthly,
// rbYearly (none ticked for a rule whose kind cannot be read), "Every"
// seInterval and its unit, and the details of the kind in pgDetails: the
// weekdays cbDay1 (Sunday) .. cbDay7 (Saturday); monthly rbMonthDay (the
// start's day) or rbMonthNth with cmbMonthOrdinal and cmbMonthWeekday; yearly
// cmbMonth, rbYearDay or rbYearNth with cmbYearOrdinal and cmbYearWeekday; the
// group gbEnd with rbNoEnd, rbEndAfter and seCount, rbEndBy and deUntil; the
// group gbExceptions with the excluded occurrences in lbExDates and
// btnRemove; Button1 "&Ok" (default) and Button2 "&Cancel". Details, end and
// exceptions are enabled only while a kind other than none is chosen.
// OK with an end date before the start shows a message and keeps the dialog
// open. Month, weekday and day names come from the locale; the other texts
// from the table "siLangLinked_frmRecurrenceEditor", following a language
// switch.
// Threads: user-interface thread only.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <array>

#include "data/recurrence/recurrence_editor_model.h"
#include "data/texts/language_manager.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace zelvane {

class TLocalizedTexts;

class TfrmRecurrenceEditor : public QDialog {
 public:
  static constexpr QSize kDesignedClientSize{420, 360};

  TfrmRecurrenceEditor(const QString& rule, const QDateTime& start, QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  const TRecurrenceEditorModel& Model() const { return m_model; }
  // The rule text OK gives (the model's result).
  QString ResultRule() const { return m_model.ResultRule(); }

  QRadioButton& KindButton(TRecurrenceKind kind);
  // 1 Sunday .. 7 Saturday.
  QCheckBox& DayBox(int weekday) { return *m_dayBoxes.at(static_cast<std::size_t>(weekday - 1)); }
  QLabel& lblNote() { return *m_lblNote; }
  QSpinBox& seInterval() { return *m_seInterval; }
  QStackedWidget& pgDetails() { return *m_pgDetails; }
  QSpinBox& seCount() { return *m_seCount; }
  QDateEdit& deUntil() { return *m_deUntil; }
  QListWidget& lbExDates() { return *m_lbExDates; }
  QPushButton& btnRemove() { return *m_btnRemove; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

  void accept() override;

 private:
  struct TMonthDayControls {
    QRadioButton* Day = nullptr;
    QRadioButton* Nth = nullptr;
    QComboBox* Ordinal = nullptr;
    QComboBox* Weekday = nullptr;
  };

  void Build();
  QWidget* BuildWeeklyPage();
  QWidget* BuildMonthDayPage(TMonthDayControls& controls, const char* prefix, bool withMonth);
  QGroupBox* BuildEndGroup();
  QGroupBox* BuildExceptionsGroup();
  void FillLocaleLists();
  void LoadControls();
  void UpdateEnabling();
  void FillExDates();
  QString NoteText() const;
  // Runs a change of the choices unless the controls are being loaded.
  template <typename F>
  void Change(F&& change);
  TMonthDayControls& CurrentMonthDay();

  TRecurrenceEditorModel m_model;
  bool m_loading = false;
  QLabel* m_lblNote = nullptr;
  QLineEdit* m_edtRule = nullptr;
  QGroupBox* m_gbPattern = nullptr;
  QButtonGroup* m_kinds = nullptr;
  std::array<QRadioButton*, 6> m_kindButtons{};
  QLabel* m_lblEvery = nullptr;
  QSpinBox* m_seInterval = nullptr;
  QLabel* m_lblUnit = nullptr;
  QStackedWidget* m_pgDetails = nullptr;
  std::array<QCheckBox*, 7> m_dayBoxes{};
  QLabel* m_lblNoDay = nullptr;
  TMonthDayControls m_monthly;
  TMonthDayControls m_yearly;
  QLabel* m_lblIn = nullptr;
  QComboBox* m_cmbMonth = nullptr;
  QGroupBox* m_gbEnd = nullptr;
  QRadioButton* m_rbNoEnd = nullptr;
  QRadioButton* m_rbEndAfter = nullptr;
  QSpinBox* m_seCount = nullptr;
  QLabel* m_lblOccurrences = nullptr;
  QRadioButton* m_rbEndBy = nullptr;
  QDateEdit* m_deUntil = nullptr;
  QGroupBox* m_gbExceptions = nullptr;
  QListWidget* m_lbExDates = nullptr;
  QPushButton* m_btnRemove = nullptr;
  QPushButton* m_button1 = nullptr;
  QPushButton* m_button2 = nullptr;
  TLanguageObserverLink m_languageLink;
};

// Shows the editor for the rule of a series whose first occurrence starts at
// start. On OK rule takes the editor's result (unchanged when nothing was
// changed, empty for no recurrence) and the result is true; otherwise rule
// is unchanged and the result false.
bool EditRecurrence(QString& rule, const QDateTime& start);

}  // namespace zelvane
