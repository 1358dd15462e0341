/*
 * Adds the import and export commands to the main window and answers what the exchange code asks
 * while it works. A menu command picks a file and hands it, with the window's items, to an
 * importer or exporter; a dropped file goes straight to the calendar import or to the window's
 * OpenDataFile. Both run inside RunCommand. The host methods in the second half serve messages,
 * progress, the busy cursor and the current filters, and the Imported methods refresh the views.
 * The object is a child of the window and keeps a reference to it; the File menu must exist before
 * construction.
 */
#include "ui/main/exchange_commands.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "data/items/item_names.h"
#include "data/shared/date_serial.h"
#include "data/texts/localized_texts.h"
#include "exchange/calendar/calendar_export.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/csv/csv_import.h"
#include "exchange/exchange_texts.h"
#include "ui/dialogs/get_date_range.h"
#include "ui/dialogs/import_csv.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/name_question.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/data_file_dialogs.h"
#include "data/filters/filter_state.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// Built on the first call and kept for the rest of the run. The keys are an object's name plus
// ".Caption" or ".Hint", so they must match the names set in the constructor; the contacts and
// iCalendar actions have no hint entry.
TLocalizedTexts& ExchangeCommandTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangExchangeCommands"),
                               {
                                   {"ImportMenu.Caption", "&Import"},
                                   {"ExportMenu.Caption", "&Export"},
                                   {"AImportTodo.Caption", "&To-do..."},
                                   {"AImportTodo.Hint", "Import to-do list from CSV"},
                                   {"AImportScheduled.Caption", "&Scheduled tasks..."},
                                   {"AImportScheduled.Hint", "Import scheduled tasks from CSV"},
                                   {"AImportContacts.Caption", "&Contacts..."},
                                   {"AImportICal.Caption", "iCalendar / vCalendar..."},
                                   {"AExportTodo.Caption", "&To-do..."},
                                   {"AExportTodo.Hint", "Export to-do list to CSV"},
                                   {"AExportScheduled.Caption", "&Scheduled tasks..."},
                                   {"AExportScheduled.Hint", "Export scheduled tasks to CSV"},
                                   {"AExportCombined.Caption", "Co&mbined To-do and Schedule..."},
                                   {"AExportCombined.Hint", "Export both to combined file (with links)"},
                                   {"AExportContacts.Caption", "&Contacts..."},
                                   {"AExportICal.Caption", "iCalendar / vCalendar"},
                               });
  return texts;
}

// Text numbers for MainWindowExchangeText; the two filter texts are in the program's own form and
// pass through QtFilter before a dialog gets them.
constexpr int kCsvFilter = 365;
constexpr int kCalendarFilter = 371;
constexpr int kNotesLoseFormatting = 434;

// "ODImport" or "SDExport": Qt's own file dialog, as the window's others.
QString ChooseExchangeFile(QWidget& parent, bool save, int filterIds, const QString& suffix) {
  QFileDialog dialog(&parent);
  dialog.setObjectName(save ? QStringLiteral("SDExport") : QStringLiteral("ODImport"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFilter(MainWindowExchangeText(filterIds)));
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// The first dropped file, when it is a local file.
QString FirstLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl first = data->urls().constFirst();
  return first.isLocalFile() ? first.toLocalFile() : QString();
}

bool IsDataFileName(const QString& fileName) {
  // Only the last extension counts, in either case: "Plan.ZLV" matches, "plan.zlv.bak" does not.
  return QFileInfo(fileName).suffix().compare(QLatin1String("zlv"), Qt::CaseInsensitive) == 0;
}

// The File menu's first separator, or null.
QAction* FirstSeparator(const QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) return action;
  }
  return nullptr;
}

}  // namespace

TExchangeCommands::TExchangeCommands(TfrmZLVMain& window)
    : QObject(&window), m_window(window), m_hostRegistration(this) {
  setObjectName(QStringLiteral("ExchangeCommands"));
  QMenu* fileMenu = window.FileMenu;
  ImportMenu = new QMenu(fileMenu);
  ImportMenu->setObjectName(QStringLiteral("ImportMenu"));
  ExportMenu = new QMenu(fileMenu);
  ExportMenu->setObjectName(QStringLiteral("ExportMenu"));
  // Both menus go ahead of the first separator, and a new separator then goes ahead of Import:
  // New, Save | Exit becomes New, Save | Import, Export | Exit. With no separator in the menu,
  // before is null, insertMenu appends, and no separator is added.
  QAction* before = FirstSeparator(*fileMenu);
  fileMenu->insertMenu(before, ImportMenu);
  fileMenu->insertMenu(before, ExportMenu);
  if (before != nullptr) fileMenu->insertSeparator(ImportMenu->menuAction());

  AImportTodo = MakeAction("AImportTodo", *ImportMenu, [this] { ImportCsv(TCsvImportMode::Todo); });
  AImportScheduled = MakeAction("AImportScheduled", *ImportMenu, [this] { ImportCsv(TCsvImportMode::Scheduled); });
  AImportContacts = MakeAction("AImportContacts", *ImportMenu, [this] { ImportCsv(TCsvImportMode::Contacts); });
  ImportMenu->addSeparator();
  AImportICal = MakeAction("AImportICal", *ImportMenu, [this] { ImportCalendar(); });
  AExportTodo = MakeAction("AExportTodo", *ExportMenu, [this] { ExportCsv(TCsvExportKind::Todo); });
  AExportScheduled = MakeAction("AExportScheduled", *ExportMenu, [this] { ExportCsv(TCsvExportKind::Scheduled); });
  AExportCombined = MakeAction("AExportCombined", *ExportMenu, [this] { ExportCsv(TCsvExportKind::Combined); });
  AExportContacts = MakeAction("AExportContacts", *ExportMenu, [this] { ExportCsv(TCsvExportKind::Contacts); });
  ExportMenu->addSeparator();
  AExportICal = MakeAction("AExportICal", *ExportMenu, [this] { ExportCalendar(); });

  // The exchange layer's texts are the window's where its table has them.
  SetExchangeTextProvider([](int ids) { return MainWindowTexts().Text(ids); });
  window.setAcceptDrops(true);
  window.installEventFilter(this);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

// Takes back the text provider set in the constructor. Work cut short may leave the wait cursor
// on; Qt stacks override cursors for the whole application, so each one put on here has to be
// taken off.
TExchangeCommands::~TExchangeCommands() {
  SetExchangeTextProvider({});
  while (m_busyDepth > 0) SetBusyCursor(false);
}

// The name doubles as the text key for UpdateStrings. The window owns the action, while the
// connection is bound to this object and ends with it. Adding the action to the window as well as
// the menu lets a shortcut work while the menu is closed.
QAction* TExchangeCommands::MakeAction(const char* name, QMenu& menu, std::function<void()> command) {
  auto* action = new QAction(&m_window);
  action->setObjectName(QLatin1String(name));
  connect(action, &QAction::triggered, this, [command = std::move(command)] { RunCommand(command); });
  m_window.addAction(action);
  menu.addAction(action);
  return action;
}

// Runs at the end of construction and again whenever the language manager notifies, looking texts
// up by object name: ImportMenu reads "ImportMenu.Caption". An action added to the class must also
// join the list below to get its texts.
void TExchangeCommands::UpdateStrings() {
  const TLocalizedTexts& texts = ExchangeCommandTexts();
  for (QMenu* menu : {ImportMenu, ExportMenu}) {
    menu->setTitle(texts.Text(menu->objectName() + QStringLiteral(".Caption")));
  }
  for (QAction* action : {AImportTodo, AImportScheduled, AImportContacts, AImportICal, AExportTodo, AExportScheduled,
                          AExportCombined, AExportContacts, AExportICal}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
    action->setStatusTip(texts.Text(action->objectName() + QStringLiteral(".Hint")));
  }
}

// --- Commands ---------------------------------------------------------------------

void TExchangeCommands::ImportCsv(TCsvImportMode mode) {
  const QString fileName = ChooseExchangeFile(m_window, false, kCsvFilter, QStringLiteral("csv"));
  if (fileName.isEmpty()) return;
  // A named object, so it lasts until the method returns; an unnamed temporary would end before
  // the import began.
  const TNameQuestionWhile names;
  ImportCSVFile(mode, fileName, m_window.Appointments());
  if (mode == TCsvImportMode::Todo) m_window.ApplyTaskFilter();
  if (mode == TCsvImportMode::Scheduled) m_window.FilterScheduleItems();
  m_window.update();
}

void TExchangeCommands::ExportCsv(TCsvExportKind kind) {
  if (MessageDlg(MainWindowExchangeText(kNotesLoseFormatting), TMsgDlgType::mtWarning,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
    return;
  }
  const QString fileName = ChooseExchangeFile(m_window, true, kCsvFilter, QStringLiteral("csv"));
  if (fileName.isEmpty()) return;
  ExportCsvFile(kind, fileName, m_window.Appointments());
}

void TExchangeCommands::ImportCalendar() {
  const QString fileName = ChooseExchangeFile(m_window, false, kCalendarFilter, QStringLiteral("ics"));
  if (fileName.isEmpty()) return;
  ImportCalendarFile(fileName, m_window.Appointments());
}

void TExchangeCommands::ExportCalendar() {
  QDate from;
  QDate to;
  // Both dates are null until the dialog fills them, so a cancelled dialog must end here before
  // they are converted.
  if (!InputDateRange(from, to)) return;
  const QString fileName = ChooseExchangeFile(m_window, true, kCalendarFilter, QStringLiteral("ics"));
  if (fileName.isEmpty()) return;
  // The To day counts whole: an item at 15:00 on it is in the range.
  const double fromSerial = DateTimeToSerial(QDateTime(from, QTime(0, 0), Qt::UTC));
  // From and To both on 10 March give 00:00:00 to 23:59:59 of that day. UTC has no clock changes,
  // so both times exist on every date.
  const double toSerial = DateTimeToSerial(QDateTime(to, QTime(23, 59, 59), Qt::UTC));
  ExportCalendarFile(fileName, m_window.Appointments(), fromSerial, toSerial);
}

// Judges the first name alone: for a.zlv and b.zlv, a.zlv is opened and b.zlv ignored. True means
// that the kind of file was recognised and its command started, not that the command succeeded.
bool TExchangeCommands::FilesDropped(const QStringList& fileNames) {
  if (fileNames.isEmpty()) return false;
  const QString fileName = fileNames.constFirst();
  if (IsDataFileName(fileName)) {
    RunCommand([this, fileName] { m_window.OpenDataFile(fileName); });
    return true;
  }
  if (IsCalendarFileName(fileName)) {
    RunCommand([this, fileName] { ImportCalendarFile(fileName, m_window.Appointments()); });
    return true;
  }
  return false;
}

// Sits in front of the window's own event handling: true ends the event here, false lets the
// window have it.
bool TExchangeCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_window) return false;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (FirstLocalFile(drag->mimeData()).isEmpty()) return false;
    drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    QStringList fileNames;
    // Copied out now because the mime data need not outlive the event. A drop without a local file
    // leaves the list empty, and FilesDropped then does nothing.
    if (const QString first = FirstLocalFile(drop->mimeData()); !first.isEmpty()) fileNames << first;
    drop->acceptProposedAction();
    // After the drop has ended: the import asks questions.
    QTimer::singleShot(0, this, [this, fileNames] { FilesDropped(fileNames); });
    return true;
  }
  return false;
}

// --- The exchange host --------------------------------------------------------------

void TExchangeCommands::ShowInformation(const QString& text) {
  MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

bool TExchangeCommands::ConfirmYesNo(const QString& text) {
  return MessageDlg(text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

void TExchangeCommands::ShowBackupDialog(bool automatic, bool lockDatabase) {
  m_window.ShowBackupDialog(automatic, lockDatabase);
}

// The qualified name reaches the free function; without it the call would find this method and
// recurse without end.
bool TExchangeCommands::EditCsvFieldLinks(TCsvFieldLinksModel& links) { return ::zelvane::EditCsvFieldLinks(links); }

// Counts nested requests: on, on, off leaves a depth of 1 and the wait cursor showing. An off at
// depth 0 is ignored, so an override cursor set elsewhere is not removed.
void TExchangeCommands::SetBusyCursor(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_busyDepth;
  } else if (m_busyDepth > 0) {
    QApplication::restoreOverrideCursor();
    --m_busyDepth;
  }
}

void TExchangeCommands::ShowProgress(const QString& caption, const QString& message, int max, bool canCancel) {
  ShowProgressDialog(caption, message, max, canCancel);
}

void TExchangeCommands::StepProgress() { ::zelvane::StepProgress(); }
bool TExchangeCommands::ProgressCancelled() { return ::zelvane::ProgressCancelled(); }
void TExchangeCommands::CloseProgress() { CloseProgressDialog(); }

void TExchangeCommands::TasksImported() {
  m_window.RebuildTaskTree();
  m_window.RequerySchedule();
  m_window.UpdateStatusBar();
}

// Differs from TasksImported in rebuilding the alarm queue instead of the task tree; both requery
// the schedule.
void TExchangeCommands::ScheduledItemsImported() {
  m_window.RebuildAlarmQueue();
  m_window.RequerySchedule();
  m_window.UpdateStatusBar();
}

void TExchangeCommands::ContactsImported() {
  m_window.RedrawContactCards();
  m_window.UpdateStatusBar();
}

// Read from the window's filters at each call, so a filter changed between two calls is seen at
// once.
int TExchangeCommands::CategoryFilterID() {
  return m_window.Filters().State().GetCategoryFilterID();
}

int TExchangeCommands::AssigneeFilterID() {
  return m_window.Filters().State().GetAssigneeFilterID();
}

}  // namespace zelvane
