// ui/main/exchange_commands.h
// TExchangeCommands: the main window's CSV and calendar commands, and the
// window's side of the exchange layer (exchange/exchange_host.h).
//
// Menus: "&Import" and "&Export" submenus of the File menu (the menu named
// "FileMenu"), placed before its first separator, so they stand below the
// data-file commands:
//   Import: AImportTodo "&To-do...", AImportScheduled "&Scheduled tasks...",
//           AImportContacts "&Contacts...", AImportICal "iCalendar /
//           vCalendar...";
//   Export: AExportTodo "&To-do...", AExportScheduled "&Scheduled tasks...",
//           AExportCombined "Co&mbined To-do and Schedule...",
//           AExportContacts "&Contacts...", AExportICal "iCalendar /
//           vCalendar".
// Commands (each run through RunCommand, so an error is shown, never lost):
//  * CSV import: the open dialog "ODImport" (CSV filter), then ImportCSVFile
//    (advice, backup dialog, the field-link dialog TfrmImportCSV, the run
//    under the progress window); afterwards the task filter (to-do) or the
//    planners' filter (scheduled items) is applied again and the window
//    repainted.
//  * CSV export: the question that notes lose their formatting (Yes/No),
//    the save dialog "SDExport", then ExportCsvFile.
//  * Calendar import: "ODImport" with the calendar filter, then
//    ImportCalendarFile. Calendar export: the date range (InputDateRange,
//    the To day included whole), "SDExport", then ExportCalendarFile.
//  * Dropping files on the window: only the first counts; ".zlv" opens it
//    as the data file, ".ics" or ".vcs" (any case) imports it as a calendar
//    file, anything else is ignored. The command runs after the drop has
//    ended, so the dragging program is not held by the questions.
// As the exchange host it shows the messages and questions, the backup
// dialog (the window's), the field-link dialog, the busy cursor and the
// progress window, and refreshes the window after an import. It puts the
// window's text table in front of the exchange texts. Both registrations
// end with it.
// Captions come from the table "siLangExchangeCommands" and follow the
// language.
// Ownership: a child of the window. Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "data/texts/language_manager.h"
#include "exchange/csv/csv_export.h"
#include "exchange/csv/csv_import_fields.h"
#include "exchange/exchange_host.h"

class QAction;
class QMenu;

namespace zelvane {

class TfrmZLVMain;

class TExchangeCommands : public QObject, public TExchangeHost {
 public:
  explicit TExchangeCommands(TfrmZLVMain& window);
  ~TExchangeCommands() override;

  QMenu* ImportMenu;
  QMenu* ExportMenu;
  QAction* AImportTodo;
  QAction* AImportScheduled;
  QAction* AImportContacts;
  QAction* AImportICal;
  QAction* AExportTodo;
  QAction* AExportScheduled;
  QAction* AExportCombined;
  QAction* AExportContacts;
  QAction* AExportICal;

  // The commands, as the actions run them.
  void ImportCsv(TCsvImportMode mode);
  void ExportCsv(TCsvExportKind kind);
  void ImportCalendar();
  void ExportCalendar();
  // Dropped files: what the first one names is done; false when it is
  // neither a data file nor a calendar file (nothing happens then).
  bool FilesDropped(const QStringList& fileNames);
  void UpdateStrings();

  // --- TExchangeHost
  void ShowInformation(const QString& text) override;
  bool ConfirmYesNo(const QString& text) override;
  void ShowBackupDialog(bool automatic, bool lockDatabase) override;
  bool EditCsvFieldLinks(TCsvFieldLinksModel& links) override;
  void SetBusyCursor(bool busy) override;
  void ShowProgress(const QString& caption, const QString& message, int max, bool canCancel) override;
  void StepProgress() override;
  bool ProgressCancelled() override;
  void CloseProgress() override;
  void TasksImported() override;
  void ScheduledItemsImported() override;
  void ContactsImported() override;
  // The filter pane's category and assignee for imported items.
  int CategoryFilterID() override;
  int AssigneeFilterID() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(const char* name, QMenu& menu, std::function<void()> command);

  TfrmZLVMain& m_window;
  TScopedExchangeHost m_hostRegistration;
  int m_busyDepth = 0;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
