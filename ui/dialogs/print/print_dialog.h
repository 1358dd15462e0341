// ui/dialogs/print/print_dialog.h
// TfrmPrint: the one dialog through which everything is printed or
// previewed: the to-do list in four report types, the schedule by day,
// contact details and quick notes. ShowPrintDialog is the main window's
// Print command: it shows the dialog modally over what the window gives
// (print_sources.h).
//
// Defaults on creation: both task dates today; the quick-note range from the
// earliest note's day to the latest's (NotesRangeDefaults); "&Filtered"
// chosen and enabled unless the filter is empty ("&All" chosen, "&Filtered"
// disabled), and on the Schedule tab too when "ApplyFilterToSchedule" is on;
// the schedule range from the month calendar's selection; report type
// "Standard" and "Print all"; font size 10; one copy; the starting tab from
// the zoomed and the focused pane (StartingPrintTab).
// Report-type rules (SpTBXComboBox1Change, also run when the To-do tab
// becomes active; other tabs only enable "Pre&view"):
//  type 0 and 2: "Group By" and "Summaries only" disabled, the five print
//   check boxes enabled; type 1: the reverse, and the To-do tab comes
//   forward; type 3: the explanation panel covers the options and
//   "Pre&view" is disabled.
// Print (Button1Click) writes the chosen report to the printer and closes
// the dialog when it was written; Preview (Button3Click) shows it in the
// preview window and leaves the dialog open, unless the preview's Print was
// chosen and printing succeeded. "Nothing to print", a job that cannot start
// or finish (named after the printer or file) and any other failure are
// shown in an error box, and the dialog stays open. F1 and "&Help" open the
// active tab's help context (1440, 1450, 1460, 1470).
// The printer: the system's default printer, else a PDF file
// ("Zelvane.pdf" in the documents folder, else the home folder); "Print
// setup" chooses a printer or a PDF file, the paper and the orientation,
// kept for the rest of the run.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <memory>

#include "data/texts/language_manager.h"
#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace zelvane {

class TzqTBXSpinEdit;

// The tab the dialog starts on: with ZoomPane 1 the To-do tab; else the
// first that holds of: the to-do pane focused (To-do), ZoomPane 2 or the
// schedule pane focused (Schedule), 3 or contacts (Contacts), 4 or notes
// (Quick Notes); otherwise To-do.
int StartingPrintTab(int zoomPane, TPane focusedPane);

class TfrmPrint : public QDialog, public TReportHost {
 public:
  enum TTab : int { kTodoTab = 0, kScheduleTab = 1, kContactsTab = 2, kNotesTab = 3 };
  static constexpr int kHelpContexts[4] = {1440, 1450, 1460, 1470};
  static constexpr QSize kDesignedClientSize{446, 329};

  // The sources are borrowed and must outlive the dialog.
  explicit TfrmPrint(const TPrintSources& sources, QWidget* parent = nullptr);
  ~TfrmPrint() override;

  QPrinter& Printer() { return m_printer; }
  // The printer's name in Edit1 again (after the printer changed).
  void ShowPrinterName();

  // Handlers, as the controls run them.
  void PageControl1Change();
  void SpTBXComboBox1Change();
  void ToolButton8Click();
  void Button1Click();
  void Button3Click();
  void Button4Click();

  // Report writers: true when the report was written (and, for a preview,
  // shown).
  bool PrintTodoStandard(bool preview);
  bool PrintHoursPerTask(bool preview);
  bool PrintTodoCompletion(bool preview);
  bool PrintTreeAsShown();
  bool PrintSchedule(bool preview);
  bool PrintContacts(bool preview);
  bool PrintQuickNotes(bool preview);

  // The choices of the controls.
  TTodoReportType ReportType() const;
  TTodoChoices TodoChoices() const;
  TScheduleChoices ScheduleChoices() const;
  TContactChoices ContactChoices() const;
  TNoteChoices NoteChoices() const;
  int FontSize() const;

  void ShowError(const QString& message) override;
  void UpdateStrings();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* MakeTodoTab();
  QWidget* MakeScheduleTab();
  QWidget* MakeContactsTab();
  QWidget* MakeNotesTab();
  void ApplyDefaults();
  void FitContents();
  bool RunActiveWriter(bool preview);
  bool RunWriter(TReportWriter& writer, bool preview);
  void SetTodoOptionsEnabled(bool printBoxes, bool grouping);

  const TPrintSources& m_sources;
  QPrinter m_printer{QPrinter::HighResolution};

  QLabel* m_label3;
  QLineEdit* m_edit1;
  QToolButton* m_toolButton8;
  QLabel* m_label13;
  QComboBox* m_comboBox2;
  QLabel* m_label4;
  TzqTBXSpinEdit* m_spinEdit1;
  QTabWidget* m_pageControl1;
  // To-do
  QLabel* m_label9;
  QComboBox* m_reportType;  // SpTBXComboBox1
  QStackedWidget* m_todoStack;
  QRadioButton* m_radioButton4;
  QRadioButton* m_todoFiltered;  // SpTBXRadioButton1
  QRadioButton* m_radioButton5;
  QRadioButton* m_radioButton6;
  QLabel* m_label5;
  QLabel* m_label6;
  QDateEdit* m_tasksDTP1;
  QDateEdit* m_tasksDTP2;
  QComboBox* m_comboBox1;
  QCheckBox* m_checkBox3;
  QCheckBox* m_checkBox8;
  QCheckBox* m_checkBox1;
  QCheckBox* m_checkBox4;
  QCheckBox* m_checkBox2;
  QCheckBox* m_summariesOnly;  // SpTBXCheckBox1
  QGroupBox* m_radioGroup1;
  QRadioButton* m_groupByCategory;
  QRadioButton* m_groupByAssignee;
  QFrame* m_panel1;
  QLabel* m_label10;
  // Schedule
  QRadioButton* m_scheduleAll;       // SpTBXRadioButton5
  QRadioButton* m_scheduleFiltered;  // SpTBXRadioButton4
  QLabel* m_label7;
  QLabel* m_label8;
  QDateEdit* m_scheduleDTP1;
  QDateEdit* m_scheduleDTP2;
  QCheckBox* m_checkBox6;
  QCheckBox* m_checkBox7;
  QCheckBox* m_checkBox5;
  // Contacts
  QRadioButton* m_contactsAll;       // SpTBXRadioButton2
  QRadioButton* m_contactsSelected;  // SpTBXRadioButton3
  // Quick Notes
  QRadioButton* m_radioButton1;
  QRadioButton* m_radioButton2;
  QRadioButton* m_radioButton3;
  QLabel* m_label1;
  QLabel* m_label2;
  QDateEdit* m_notesDTP1;
  QDateEdit* m_notesDTP2;
  // Buttons
  QPushButton* m_button3;
  QPushButton* m_button1;
  QPushButton* m_button2;
  QPushButton* m_button4;

  TLanguageObserverLink m_languageLink;
};

// The main window's Print command: the dialog over `sources`, modally. With
// `previewAtOnce` (the Print Preview command) the dialog opens with the
// preview of its starting tab's report over it, as if "Pre&view" had been
// clicked; closing the preview returns to the dialog.
void ShowPrintDialog(const TPrintSources& sources, bool previewAtOnce = false);

// The printer the print dialogs of this run start with, as "Print setup"
// keeps it: a printer by name, or with an empty name the PDF file
// `outputFile`. ForgetPrinterChoice returns to the system's default printer.
void RememberPrinterChoice(const QString& printerName, const QString& outputFile);
void ForgetPrinterChoice();

}  // namespace zelvane
