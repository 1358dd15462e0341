// ui/dialogs/app_properties.h
// TfrmAppProperties and EditAppointment: the modal properties dialog of a
// to-do task and of a scheduled item (TAppointment), opened by the task
// tree, the schedule panes, the contact editor and the find window.
//
// EditAppointment(item, isAggregatedParent) runs the whole edit through a
// TItemEditSession (data/editing/item_edit_session.h): one transaction of
// the data file (its own, or the one already open, which it joins), a copy
// EditItem that the controls read and write, and on OK the edits written
// and committed with a flush; Cancel, Escape, the close box and an exception
// leave the data file, the item and the item list as they were. The result
// is true exactly when the item was saved.
//
// The form (controls keep the program's names as object names):
//   Edit1 description; ComboBoxEx1 priority (with images); cmbStatus;
//   AdvColorSelector1 colour; DateTimePicker1 begin date (a check box
//   leaves a task without one) and DateTimePicker2 start time; in DurPanel
//   ComboBox1 duration, or in EndDatePanel (same place, scheduled items)
//   DateTimePicker7 end date and DateTimePicker8 end time; CheckBox2 "Whole
//   Day Event"; SpinEdit1 percentage; DateTimePicker3 created (may be
//   empty); DateTimePicker6 completed; CheckBox1 "Reminder" with either
//   DateTimePicker4/DateTimePicker5 (the moment) or ComboBox2 and lblBefore
//   (a lead time); SpTBXCheckBox1 "Visible when completed"; CategoryEdit and
//   AssigneeEdit (completion while typing, "..." pick buttons when a picker
//   is registered, ui/dialogs/item_pickers.h); Label9 "Scheduled: Yes/No";
//   SpeedButton1 "&Recurring..."; PageControl with the page "Notes" (Memo1, a
//   rich edit, under the formatting toolbar frmFormatting1 in
//   NotesToolbarPlace, disabled with read-only notes) and the page
//   "Attachments (n)" (frmAttachmentsFrame1 over the session's Q_Attachment,
//   added through AddAttachmentsPage); Button1 "&Ok", Button2 "&Cancel",
//   Button3 "&Help".
// Attachments: the frame's writes go into the session's transaction; OK
// counts the rows into NrAttachments and gives new rows the item's ID (the
// session), and first asks about changed opened copies; Cancel discards the
// copies. Inside a joined transaction the rows of the item and every row
// added are noted in the session's journal before the frame can write, so
// that Cancel restores them (a deleted row cannot come back: the owner must
// then roll back, as for any row the journal cannot restore).
// The rules the handlers follow are data/editing/app_properties_rules.h.
// Differences from the program's description, each a mended fault:
//  * "Scheduled: No" only records the moment chosen; the scheduled item is
//    made on OK, after the task is saved, so Cancel leaves nothing of it.
//  * An end before the begin is refused with a message and the end pickers
//    show the previous end again.
//  * Links in the notes open only for http, https and mailto.
//  * The notes of a scheduled item that was made from a task are the task's:
//    they are shown read-only rather than changed in the task behind its
//    save.
// Texts: the table "siLangLinked_frmAppProperties"; the status names and
// lead times from the data module's table; the form follows a language
// switch. Bounds are kept under "TaskDialog" (ui/controls/form_bounds.h).
// F1 and Button3 open the help context of the item's kind (1240 a task,
// 1250 a scheduled item) through ShowHelpTopic (ui/controls/help_topic.h).
// Threads: user-interface thread only.
#pragma once

#include <QChar>
#include <QDialog>
#include <QStringList>
#include <memory>

#include "data/editing/app_properties_rules.h"
#include "data/texts/language_manager.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zelvane {

class TAppointment;
class TButtonEdit;
class TCheckedDateEdit;
class TClickLabel;
class TColorSelector;
class TfrmAttachmentsFrame;
class TfrmFormatting;
class TItemEditSession;
class TLocalizedTexts;
class TzqTBXEdit;
class TzqTBXJvRichEdit;
class TzqTBXSpinEdit;

// While true the controls' change handlers do not write into EditItem.
extern bool PropertiesLoading;
// A letter typed into a planner (the schedule panes set it before they open
// the dialog); LoadControls starts the description with it and clears it.
// A null character means none.
extern QChar PendingFirstChar;

class TfrmAppProperties;
// The dialog while EditAppointment shows it, else null.
extern TfrmAppProperties* frmAppProperties;

// Shows the dialog for item (a new item not yet in a list, or one of the
// main window's items) and returns whether it was saved. With
// isAggregatedParent the rolled-up fields are locked. Errors that keep the
// edit from starting (no data file open, a transaction that cannot start)
// pass to the caller; so does a Cancel that could not restore the rows of a
// joined transaction (the owner must roll it back).
bool EditAppointment(TAppointment& item, bool isAggregatedParent);

class TfrmAppProperties : public QDialog {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumClientSize{600, 400};
  // The size it opens at before its bounds were ever saved (room for notes).
  static constexpr QSize kDefaultClientSize{640, 540};
  static constexpr int kTaskHelpContext = 1240;
  static constexpr int kScheduledHelpContext = 1250;

  TfrmAppProperties(TItemEditSession& session, bool isAggregatedParent, QWidget* parent = nullptr);
  ~TfrmAppProperties() override;

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  TAppointment& EditItem() { return *m_editItem; }
  TAppointment& SourceItem();
  TItemEditSession& Session() { return m_session; }
  int HelpContext() const { return m_arrangement.HelpContext; }
  const TAppPropertiesArrangement& Arrangement() const { return m_arrangement; }
  // A moment chosen through "Scheduled: No", made into a scheduled item on OK.
  bool ScheduleRequested() const { return m_scheduleRequested; }
  double ScheduleMoment() const { return m_scheduleMoment; }

  // The program's routines of the form.
  void ArrangeForItemKind();
  void LoadControls();
  void UpdateRecurringButton();
  void ShowCategoriesAndAssignees();
  // Where a later part adds the attachments frame as a page of PageControl.
  void AddAttachmentsPage(QWidget& frame, const QString& caption);

  // OK: writes the edits (the dialog stays open when that fails).
  void accept() override;
  // Cancel, Escape, the close box: the opened attachment copies are removed.
  void reject() override;

  // --- Controls
  TzqTBXEdit& Edit1() { return *m_edit1; }
  QComboBox& ComboBoxEx1() { return *m_comboBoxEx1; }
  QComboBox& cmbStatus() { return *m_cmbStatus; }
  TColorSelector& AdvColorSelector1() { return *m_advColorSelector1; }
  TCheckedDateEdit& DateTimePicker1() { return *m_dateTimePicker1; }
  QTimeEdit& DateTimePicker2() { return *m_dateTimePicker2; }
  QDateEdit& DateTimePicker7() { return *m_dateTimePicker7; }
  QTimeEdit& DateTimePicker8() { return *m_dateTimePicker8; }
  QCheckBox& CheckBox2() { return *m_checkBox2; }
  QComboBox& ComboBox1() { return *m_comboBox1; }
  TzqTBXSpinEdit& SpinEdit1() { return *m_spinEdit1; }
  TCheckedDateEdit& DateTimePicker3() { return *m_dateTimePicker3; }
  QDateEdit& DateTimePicker6() { return *m_dateTimePicker6; }
  QCheckBox& CheckBox1() { return *m_checkBox1; }
  QComboBox& ComboBox2() { return *m_comboBox2; }
  QDateEdit& DateTimePicker4() { return *m_dateTimePicker4; }
  QTimeEdit& DateTimePicker5() { return *m_dateTimePicker5; }
  QCheckBox& SpTBXCheckBox1() { return *m_spTBXCheckBox1; }
  TButtonEdit& CategoryEdit() { return *m_categoryEdit; }
  TButtonEdit& AssigneeEdit() { return *m_assigneeEdit; }
  TClickLabel& Label9() { return *m_label9; }
  QToolButton& SpeedButton1() { return *m_speedButton1; }
  TzqTBXJvRichEdit& Memo1() { return *m_memo1; }
  QTabWidget& PageControl() { return *m_pageControl; }
  QVBoxLayout& NotesToolbarPlace() { return *m_notesToolbarPlace; }
  TfrmFormatting& frmFormatting1() { return *m_formatting; }
  TfrmAttachmentsFrame& frmAttachmentsFrame1() { return *m_attachmentsFrame; }
  QMenu& NotesMenu() { return *m_notesMenu; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }
  QPushButton& Button3() { return *m_button3; }
  QLabel& BeginLabel() { return *m_lblBegin; }
  QWidget& DurPanel() { return *m_durPanel; }
  QWidget& EndDatePanel() { return *m_endDatePanel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class TNameQuestionScope;

  void Build();
  QWidget* BuildPropertyGrid();
  QWidget* BuildNotesPage();
  void BuildAttachmentsPage();
  void ConnectHandlers();
  void FillLists();
  void LockAggregatedFields(bool isAggregatedParent);
  // The window is never smaller than its texts and shown controls need, nor
  // than kMinimumClientSize.
  void UpdateMinimumSize();

  // Handlers of the controls (names as the program's).
  void Edit1Change();
  void ComboBoxEx1Change();
  void cmbStatusChange();
  void AdvColorSelector1Select();
  void DateTimePickerBeginChange();
  void DateTimePickerEndChange(bool leaving);
  void CheckBox2Click();
  void ComboBox1Change();
  void SpinEdit1Change();
  void DateTimePicker3Change();
  void DateTimePicker6Change();
  void CheckBox1Click();
  void ComboBox2Change();
  void DateTimePickerReminderChange();
  void SpTBXCheckBox1Click();
  void CategoryEditExit();
  void AssigneeEditExit();
  void CategoryEditButtonClick();
  void AssigneeEditButtonClick();
  void Label9Click();
  void SpeedButton1Click();
  void Memo1LinkClick(const QString& anchor);

  // Control values shown from the item.
  void ShowBegin(double beginDate, double time);
  void ShowEnd();
  void ShowReminderMoment();
  void ShowScheduledLabel();
  void ShowStatus();
  // An end before the begin in the end pickers: a message, and the end the
  // item has shown again. Whether it was refused.
  bool RefuseEndBeforeBegin();
  bool AskToMoveReminder();
  void WriteNotes();

  TItemEditSession& m_session;
  std::unique_ptr<TAppointment> m_editItem;
  std::unique_ptr<TNameQuestionScope> m_nameQuestion;
  QStringList m_categoryNames;
  QStringList m_assigneeNames;
  QString m_categoriesShown;
  QString m_assigneesShown;
  TAppPropertiesArrangement m_arrangement;
  bool m_scheduleRequested = false;
  double m_scheduleMoment = 0;
  bool m_notesReadOnly = false;
  bool m_loaded = false;
  bool m_placed = false;

  TzqTBXEdit* m_edit1 = nullptr;
  QComboBox* m_comboBoxEx1 = nullptr;
  QComboBox* m_cmbStatus = nullptr;
  TColorSelector* m_advColorSelector1 = nullptr;
  TCheckedDateEdit* m_dateTimePicker1 = nullptr;
  QTimeEdit* m_dateTimePicker2 = nullptr;
  QDateEdit* m_dateTimePicker7 = nullptr;
  QTimeEdit* m_dateTimePicker8 = nullptr;
  QCheckBox* m_checkBox2 = nullptr;
  QComboBox* m_comboBox1 = nullptr;
  TzqTBXSpinEdit* m_spinEdit1 = nullptr;
  TCheckedDateEdit* m_dateTimePicker3 = nullptr;
  QDateEdit* m_dateTimePicker6 = nullptr;
  QCheckBox* m_checkBox1 = nullptr;
  QComboBox* m_comboBox2 = nullptr;
  QDateEdit* m_dateTimePicker4 = nullptr;
  QTimeEdit* m_dateTimePicker5 = nullptr;
  QCheckBox* m_spTBXCheckBox1 = nullptr;
  TButtonEdit* m_categoryEdit = nullptr;
  TButtonEdit* m_assigneeEdit = nullptr;
  TClickLabel* m_label9 = nullptr;
  QToolButton* m_speedButton1 = nullptr;
  TzqTBXJvRichEdit* m_memo1 = nullptr;
  QTabWidget* m_pageControl = nullptr;
  QVBoxLayout* m_notesToolbarPlace = nullptr;
  TfrmFormatting* m_formatting = nullptr;
  TfrmAttachmentsFrame* m_attachmentsFrame = nullptr;
  QMenu* m_notesMenu = nullptr;
  QPushButton* m_button1 = nullptr;
  QPushButton* m_button2 = nullptr;
  QPushButton* m_button3 = nullptr;
  QWidget* m_durPanel = nullptr;
  QWidget* m_endDatePanel = nullptr;
  QLabel* m_lblDescription = nullptr;
  QLabel* m_lblPriority = nullptr;
  QLabel* m_lblStatus = nullptr;
  QLabel* m_lblColor = nullptr;
  QLabel* m_lblBegin = nullptr;
  QLabel* m_lblDuration = nullptr;
  QLabel* m_lblEnd = nullptr;
  QLabel* m_lblCompleted = nullptr;
  QLabel* m_lblCreated = nullptr;
  QLabel* m_lblDateCompleted = nullptr;
  QLabel* m_lblBefore = nullptr;
  QLabel* m_lblCategories = nullptr;
  QLabel* m_lblAssignees = nullptr;
  QLabel* m_lblNotesReadOnly = nullptr;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
