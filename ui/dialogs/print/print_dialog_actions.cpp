// What the print dialog's controls do: its defaults, the report-type rules,
// the printer's set-up, and running the report writers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <optional>

#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/folders.h"
#include "ui/controls/application.h"
#include "ui/controls/centring.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/controls/wait_cursor.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/print/completion_report.h"
#include "ui/dialogs/print/contacts_report.h"
#include "ui/dialogs/print/hours_report.h"
#include "ui/dialogs/print/notes_report.h"
#include "ui/dialogs/print/print_dialog.h"
#include "ui/dialogs/print/print_preview_form.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/printer_target.h"
#include "ui/dialogs/print/schedule_report.h"
#include "ui/dialogs/print/task_selection.h"
#include "ui/dialogs/print/todo_standard_report.h"
#include "ui/dialogs/print/tree_report.h"

namespace zelvane {
namespace {

// The printer chosen with "Print setup", kept for the rest of the run as the
// class library's one printer object would keep it.
struct TPrinterChoice {
  QString PrinterName;
  // Empty when the job goes to a printer: QPrinter takes an empty file name as an order to print
  // natively, and a name ending in .pdf as an order to write PDF.
  QString OutputFile;
  std::optional<QPageLayout> Layout;
};

// Empty until a choice is made. The reference goes to the one static object, so callers assign to
// it or reset it and the next dialog sees the change.
std::optional<TPrinterChoice>& RememberedPrinter() {
  static std::optional<TPrinterChoice> choice;
  return choice;
}

// Takes the first that exists of four: the remembered choice, the printer that QPrinter already
// names (the system's default), the first printer installed, and a PDF file.
void ChooseStartingPrinter(QPrinter& printer) {
  if (const std::optional<TPrinterChoice>& choice = RememberedPrinter()) {
    printer.setPrinterName(choice->PrinterName);
    printer.setOutputFileName(choice->OutputFile);
    if (choice->Layout) printer.setPageLayout(*choice->Layout);
    return;
  }
  if (!printer.printerName().isEmpty()) return;
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (!printers.isEmpty()) {
    printer.setPrinterName(printers.front().printerName());
    return;
  }
  // No printer: a PDF file in the documents folder, or in the home folder
  // where the documents folder was never made, so that the job can start.
  QString folder = GetDocumentsFolder();
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Zelvane.pdf")));
}

QDate OrToday(const QDate& date) {
  return date.isValid() ? date : DayOf(ClockToday());
}

}  // namespace

// The tests run from top to bottom and each asks for the zoomed pane or the focused one, so the
// first match wins: zoomPane 0 with the focus on Contacts gives kContactsTab, and neither zoom nor
// focus gives kTodoTab.
int StartingPrintTab(int zoomPane, TPane focusedPane) {
  if (zoomPane == 1 || focusedPane == TPane::Todo) return TfrmPrint::kTodoTab;
  if (zoomPane == 2 || focusedPane == TPane::Schedule) return TfrmPrint::kScheduleTab;
  if (zoomPane == 3 || focusedPane == TPane::Contacts) return TfrmPrint::kContactsTab;
  if (zoomPane == 4 || focusedPane == TPane::Notes) return TfrmPrint::kNotesTab;
  return TfrmPrint::kTodoTab;
}

void TfrmPrint::ApplyDefaults() {
  ChooseStartingPrinter(m_printer);
  m_comboBox2->setCurrentIndex(4);  // "10"
  const QDate today = DayOf(ClockToday());
  m_tasksDTP1->setDate(today);
  m_tasksDTP2->setDate(today);
  const auto [notesFrom, notesTo] = NotesRangeDefaults(m_sources.QuickNotes, today);
  m_notesDTP1->setDate(notesFrom);
  m_notesDTP2->setDate(notesTo);

  // Filtered only when there is a filter to apply.
  m_todoFiltered->setEnabled(!m_sources.FilterEmpty);
  (m_sources.FilterEmpty ? m_radioButton4 : m_todoFiltered)->setChecked(true);
  m_scheduleDTP1->setDate(OrToday(m_sources.CalendarDate));
  // An end date that is not valid falls back on the start date, and that on today: with only 3 May
  // set the range is 3 May to 3 May, and with nothing set it is today alone.
  m_scheduleDTP2->setDate(OrToday(m_sources.CalendarEndDate.isValid() ? m_sources.CalendarEndDate
                                                                      : m_sources.CalendarDate));
  if (Settings().Values().GetBool(QStringLiteral("ApplyFilterToSchedule"), true)) {
    m_scheduleFiltered->setEnabled(!m_sources.FilterEmpty);
    (m_sources.FilterEmpty ? m_scheduleAll : m_scheduleFiltered)->setChecked(true);
  } else {
    m_scheduleAll->setChecked(true);
  }
  m_contactsAll->setChecked(true);
  m_radioButton1->setChecked(true);
  // The date fields start disabled because neither date-range button is the one checked here;
  // their dates are filled in above all the same.
  for (QWidget* w : std::initializer_list<QWidget*>{m_label5, m_label6, m_tasksDTP1, m_tasksDTP2, m_label1, m_label2,
                                                    m_notesDTP1, m_notesDTP2}) {
    w->setEnabled(false);
  }
  for (QCheckBox* box : {m_checkBox3, m_checkBox8, m_checkBox1, m_checkBox4, m_checkBox2, m_checkBox6, m_checkBox7,
                         m_checkBox5}) {
    box->setChecked(true);
  }
  m_groupByCategory->setChecked(true);
  // The same state that SpTBXComboBox1Change sets for the standard report, set here directly since
  // a combo box signals only when its index really changes, and index 0 may be current already.
  SetTodoOptionsEnabled(true, false);
  m_reportType->setCurrentIndex(0);
  m_comboBox1->setCurrentIndex(0);
  m_todoStack->setCurrentWidget(m_todoStack->widget(0));
  m_pageControl1->setCurrentIndex(StartingPrintTab(m_sources.ZoomPane, m_sources.FocusedPane));
}

void TfrmPrint::ShowPrinterName() {
  m_edit1->setText(PrintsToFile(m_printer)
                       ? PrintTexts().Text(QStringLiteral("strPdfFile")).arg(m_printer.outputFileName())
                       : m_printer.printerName());
  m_edit1->setCursorPosition(0);
  m_edit1->setToolTip(m_edit1->text());
}

void TfrmPrint::SetTodoOptionsEnabled(bool printBoxes, bool grouping) {
  for (QCheckBox* box : {m_checkBox3, m_checkBox8, m_checkBox1, m_checkBox4, m_checkBox2}) box->setEnabled(printBoxes);
  m_summariesOnly->setEnabled(grouping);
  m_radioGroup1->setEnabled(grouping);
}

// Only the to-do tab has a report without a preview, so coming to that tab works out the button
// again from the report type, and the other tabs just enable it.
void TfrmPrint::PageControl1Change() {
  if (m_pageControl1->currentIndex() == kTodoTab) {
    SpTBXComboBox1Change();
  } else {
    m_button3->setEnabled(true);
  }
}

void TfrmPrint::SpTBXComboBox1Change() {
  m_button3->setEnabled(true);
  switch (ReportType()) {
    case TTodoReportType::Standard:
    case TTodoReportType::Completion:
      SetTodoOptionsEnabled(true, false);
      m_todoStack->setCurrentIndex(0);
      break;
    case TTodoReportType::HoursPerTask:
      SetTodoOptionsEnabled(false, true);
      m_todoStack->setCurrentIndex(0);
      // No loop with PageControl1Change: that calls in here only when the to-do tab is current,
      // and QTabWidget signals only a real change of tab.
      m_pageControl1->setCurrentIndex(kTodoTab);
      break;
    case TTodoReportType::TreeAsShown:
      m_todoStack->setCurrentWidget(m_panel1);
      // PrintTreeAsShown always prints straight to the printer, so there is nothing for the
      // preview button to do. The enabling at the top brings the button back for the other types.
      m_button3->setEnabled(false);
      break;
  }
}

void TfrmPrint::ToolButton8Click() {
  QPrintDialog setup(&m_printer, this);
  setup.setOption(QAbstractPrintDialog::PrintToFile, true);
  setup.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  setup.setOption(QAbstractPrintDialog::PrintPageRange, false);
  setup.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  setup.setOption(QAbstractPrintDialog::PrintSelection, false);
  if (setup.exec() != QDialog::Accepted) return;
  // Stored only after the set-up is accepted, so a cancelled one leaves the last choice. The
  // number of copies is not kept here, as RunWriter sets it from the spin edit before each run.
  RememberedPrinter() = TPrinterChoice{m_printer.printerName(), m_printer.outputFileName(), m_printer.pageLayout()};
  ShowPrinterName();
}

void TfrmPrint::Button1Click() {
  if (RunActiveWriter(false)) accept();
}

void TfrmPrint::Button3Click() {
  RunActiveWriter(true);
}

void TfrmPrint::Button4Click() {
  // currentIndex is -1 when there is no current tab, which would index before the table; the clamp
  // makes it 0.
  ShowHelpTopic(kHelpContexts[std::clamp(m_pageControl1->currentIndex(), 0, 3)]);
}

// Picks by tab first, and by report type only on the to-do tab, which is the default case. Each
// Print method then builds its writer and hands it to RunWriter; true means written or, for a
// preview, shown.
bool TfrmPrint::RunActiveWriter(bool preview) {
  switch (m_pageControl1->currentIndex()) {
    case kScheduleTab:
      return PrintSchedule(preview);
    case kContactsTab:
      return PrintContacts(preview);
    case kNotesTab:
      return PrintQuickNotes(preview);
    default:
      break;
  }
  switch (ReportType()) {
    case TTodoReportType::HoursPerTask:
      return PrintHoursPerTask(preview);
    case TTodoReportType::Completion:
      return PrintTodoCompletion(preview);
    case TTodoReportType::TreeAsShown:
      return PrintTreeAsShown();
    case TTodoReportType::Standard:
      break;
  }
  return PrintTodoStandard(preview);
}

bool TfrmPrint::RunWriter(TReportWriter& writer, bool preview) {
  m_printer.setCopyCount(m_spinEdit1->Value());
  if (!preview) {
    TPrinterTarget target(m_printer);
    TWaitCursor wait;
    return WriteReport(writer, target, *this) == TReportResult::Written;
  }
  TfrmPrintPreview form;
  // Must come before the writing: the pages are recorded at the printer's page size in screen
  // pixels, which is the size the form later shows as actual size.
  form.Preview().SetPageSize(TPreview::PageSizeFor(m_printer, TPreview::ScreenDpi()));
  {
    TWaitCursor wait;
    if (WriteReport(writer, form.Preview(), *this) != TReportResult::Written) return false;
  }
  // The preview's Print writes the report again, to the printer, as the
  // dialog's Print does; that closes the dialog when it succeeds.
  if (form.exec() == mrOk) Button1Click();
  // True says that the preview was shown, not that anything was printed; Button3Click ignores it,
  // and printing from the preview closes the dialog through Button1Click.
  return true;
}

bool TfrmPrint::PrintTodoStandard(bool preview) {
  TTodoStandardReport report(m_sources, TodoChoices());
  return RunWriter(report, preview);
}

bool TfrmPrint::PrintHoursPerTask(bool preview) {
  THoursPerTaskReport report(m_sources, TodoChoices());
  return RunWriter(report, preview);
}

bool TfrmPrint::PrintTodoCompletion(bool preview) {
  TTodoCompletionReport report(m_sources, TodoChoices());
  return RunWriter(report, preview);
}

bool TfrmPrint::PrintTreeAsShown() {
  TTreeAsShownReport report(m_sources, FontSize());
  return RunWriter(report, false);
}

bool TfrmPrint::PrintSchedule(bool preview) {
  TScheduleReport report(m_sources, ScheduleChoices());
  return RunWriter(report, preview);
}

bool TfrmPrint::PrintContacts(bool preview) {
  TContactsReport report(m_sources, ContactChoices());
  return RunWriter(report, preview);
}

bool TfrmPrint::PrintQuickNotes(bool preview) {
  TQuickNotesReport report(m_sources, NoteChoices());
  return RunWriter(report, preview);
}

// The combo's entries must stand in the order of the enum's values. The clamp turns -1, no
// selection, into the first type.
TTodoReportType TfrmPrint::ReportType() const {
  return static_cast<TTodoReportType>(std::clamp(m_reportType->currentIndex(), 0, 3));
}

int TfrmPrint::FontSize() const {
  return FontSizeFromText(m_comboBox2->currentText());
}

// The three tests are independent, the last checked button winning; with none checked Which keeps
// the default of TTodoChoices. The dates are copied in any case, so Which alone tells whether a
// range was asked for.
TTodoChoices TfrmPrint::TodoChoices() const {
  TTodoChoices choices;
  if (m_todoFiltered->isChecked()) choices.Which = TWhichTasks::Filtered;
  if (m_radioButton5->isChecked()) choices.Which = TWhichTasks::Selected;
  if (m_radioButton6->isChecked()) choices.Which = TWhichTasks::DateRange;
  choices.From = m_tasksDTP1->date();
  choices.To = m_tasksDTP2->date();
  choices.Completion = static_cast<TCompletionChoice>(std::clamp(m_comboBox1->currentIndex(), 0, 2));
  choices.Checkboxes = m_checkBox3->isChecked();
  choices.Priorities = m_checkBox8->isChecked();
  choices.Categories = m_checkBox1->isChecked();
  choices.Assignees = m_checkBox4->isChecked();
  choices.Notes = m_checkBox2->isChecked();
  choices.GroupBy =
      m_groupByAssignee->isChecked() ? THoursGrouping::AssigneeThenCategory : THoursGrouping::CategoryThenAssignee;
  choices.SummariesOnly = m_summariesOnly->isChecked();
  choices.FontSize = FontSize();
  return choices;
}

TScheduleChoices TfrmPrint::ScheduleChoices() const {
  TScheduleChoices choices;
  choices.Filtered = m_scheduleFiltered->isChecked();
  choices.From = m_scheduleDTP1->date();
  choices.To = m_scheduleDTP2->date();
  choices.Categories = m_checkBox6->isChecked();
  choices.Assignees = m_checkBox7->isChecked();
  choices.Notes = m_checkBox5->isChecked();
  choices.FontSize = FontSize();
  return choices;
}

TContactChoices TfrmPrint::ContactChoices() const {
  // The braces fill the fields by position, so their order in TContactChoices must stay
  // selected-only, then font size.
  return {m_contactsSelected->isChecked(), FontSize()};
}

TNoteChoices TfrmPrint::NoteChoices() const {
  TNoteChoices choices;
  if (m_radioButton2->isChecked()) choices.Which = TWhichNotes::Selected;
  if (m_radioButton3->isChecked()) choices.Which = TWhichNotes::DateRange;
  choices.From = m_notesDTP1->date();
  choices.To = m_notesDTP2->date();
  choices.FontSize = FontSize();
  return choices;
}

void TfrmPrint::ShowError(const QString& message) {
  // The arrow, not the hourglass, over the box.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  TMessageWin box;
  box.Execute(message, ApplicationTitle(), 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtError);
  // Takes off only the arrow pushed above, as Qt keeps override cursors on a stack; without it the
  // arrow would stay and hide the cursor set before.
  QApplication::restoreOverrideCursor();
}

void ShowPrintDialog(const TPrintSources& sources, bool previewAtOnce) {
  TfrmPrint form(sources);
  CenterOnMainWindow(form);
  if (previewAtOnce) {
    // Once the dialog runs, so that the preview comes over it and returns to it.
    QTimer::singleShot(0, &form, [&form] {
      // Looked up by object name, so the button must keep the name Button3. Its enabled state
      // tells whether the report on show has a preview.
      if (form.findChild<QPushButton*>(QStringLiteral("Button3"))->isEnabled()) form.Button3Click();
    });
  }
  form.exec();
}

void RememberPrinterChoice(const QString& printerName, const QString& outputFile) {
  RememberedPrinter() = TPrinterChoice{printerName, outputFile, std::nullopt};
}

void ForgetPrinterChoice() {
  RememberedPrinter().reset();
}

}  // namespace zelvane
