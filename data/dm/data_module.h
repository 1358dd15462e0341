// data/dm/data_module.h
// TDM: the data module, the one place where the organiser meets its data
// file. One instance, DM, is made at start-up before the main window and
// lives for the whole run. It owns the database component DB (named "db",
// multi-user, handle shared, silent, 500 connections, session "Default"),
// the shared datasets over the organiser's tables, the query Q_CreateTables
// that holds the schema script (schema_script.h), and the lock-poll timer.
// Every other part reaches the data file through these components, or
// through short-lived queries bound to the database name "db" (names compare
// without regard to case, so "DB" serves too).
//
// Components (all owned by the module; the pointers stay valid for its life)
//   DB              the data file; closed at creation, opened by the main
//                   window's data-file commands.
//   Q_Task          live: every undeleted row of TTask (tasks and scheduled
//                   items) in manual order; calculated CalcBeginTime and
//                   CalcEndTime; opening it opens Q_LinkedNumber.
//   Q_App           live: the undeleted scheduled items, restricted by the
//                   date window (SetAppDateWindow); the same 32 fields as
//                   Q_Task, with the whole-day end at 23:59.
//   Q_Contact, Q_Note, Q_Category, Q_TaskContact, Q_TaskCategory   live
//                   queries over their tables.
//   Q_LinkedNumber  how many rows of TTask carry each ID_Linked.
//   Q_Attachment    the attachments of one item (OpenAttachments), with the
//                   calculated Size.
//   Q_Temp, T_Temp  free for any part to load SQL or a table name into.
//   T_System        the one-row system table; opening it on an empty table
//                   adds the row, and every post of it flushes the file.
//   LockTimer       2000 ms; made with its interval and not started: the
//                   exclusive-access poll connects its tick and runs it.
// Posting a row of Q_Task, Q_App, Q_Contact or Q_Note stamps LastChanged
// with now and gives a row without UID a new one (a UID once given is kept).
// Deleting a category through Q_Category first removes its TTaskCategory
// links. The module reaches the main window only through the registered
// TDMHost (data_module_host.h); with none it does nothing there.
//
// Date window of Q_App (date_window.h): the cached bounds start at 0 and 0
// (no window). SetAppDateWindow with the cached bounds does nothing; other
// bounds rebuild the SQL (closing Q_App and reopening it only when it was
// open) and cache them; InvalidateAppDateWindow forgets the cache without
// touching the SQL; RemoveAppDateWindow selects every scheduled item again
// and reopens Q_App.
//
// Errors: the engine's exceptions (vsx::EVSXException, the platform's
//  database errors) pass to the caller of every operation here.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "data/texts/language_manager.h"

class QTimer;

namespace platform {
class TComponent;
class TDataSet;
class TDataSource;
}  // namespace platform

namespace vsx {
class TVSXDatabase;
class TVSXQuery;
class TVSXTable;
}  // namespace vsx

namespace zelvane {

class TDM {
 public:
  // The module's start: texts loaded (UpdateStrings), DB closed.
  TDM();
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // --- Components
  vsx::TVSXDatabase* DB = nullptr;
  vsx::TVSXQuery* Q_Task = nullptr;
  vsx::TVSXQuery* Q_App = nullptr;
  vsx::TVSXQuery* Q_Contact = nullptr;
  vsx::TVSXQuery* Q_Category = nullptr;
  vsx::TVSXQuery* Q_Note = nullptr;
  vsx::TVSXQuery* Q_TaskContact = nullptr;
  vsx::TVSXQuery* Q_TaskCategory = nullptr;
  vsx::TVSXQuery* Q_LinkedNumber = nullptr;
  vsx::TVSXQuery* Q_Attachment = nullptr;
  vsx::TVSXQuery* Q_Temp = nullptr;
  vsx::TVSXQuery* Q_CreateTables = nullptr;
  vsx::TVSXTable* T_System = nullptr;
  vsx::TVSXTable* T_Temp = nullptr;
  // Data sources over the datasets of the same names, for data links that
  // follow them.
  platform::TDataSource* DSQ_Task = nullptr;
  platform::TDataSource* DSQ_App = nullptr;
  platform::TDataSource* DSQ_Contact = nullptr;
  platform::TDataSource* DSQ_Category = nullptr;
  platform::TDataSource* DSQ_LinkedNumber = nullptr;
  platform::TDataSource* DSQ_Temp = nullptr;
  platform::TDataSource* DSQ_Attachment = nullptr;
  QTimer* LockTimer = nullptr;

  // --- Texts (UpdateStrings)
  QString strErrExclusive;

  // --- Services
  // Makes a new, empty data file with the organiser's tables and leaves DB
  // connected to it: closes DB, creates the file with password (none when
  // empty) and cipher, 4096-byte pages, 8 pages per extent and 500
  // connections, opens it and runs the schema script. An existing file is
  // never replaced (an error naming it), and when a step fails nothing of
  // the new file is left. The TSystem row is added when T_System first opens.
  void CreateDataFile(const QString& fileName, const QString& password = QString(), std::uint8_t cipher = 0);
  // Opens T_System when closed; then, with the controls of the seven shared
  // datasets disabled, refreshes each of Q_TaskContact, Q_TaskCategory,
  // Q_Task, Q_App, Q_Contact, Q_Category, Q_Note when open and opens it
  // otherwise.
  void RefreshAllDatasets();
  // fromDate, toDate: class-library date-time numbers (data/shared/date_serial.h);
  // only their days count.
  void SetAppDateWindow(double fromDate, double toDate);
  void RemoveAppDateWindow();
  void InvalidateAppDateWindow();
  // The cached window bounds; both 0 when no window is set.
  double AppWindowFrom() const noexcept { return m_appWindowFrom; }
  double AppWindowTo() const noexcept { return m_appWindowTo; }
  // Reopens Q_Attachment on the attachments of one item (itemType 1 task or
  // scheduled item, 2 contact, 3 note).
  void OpenAttachments(int itemType, int itemId);
  // Reopens query and moves back to the row whose keyField holds the text
  // value the current row held; false when the query has no such field or
  // the row is gone.
  bool ReopenKeepingRecord(vsx::TVSXQuery& query, const QString& keyField);
  // Enables or disables the data-aware controls of the seven shared
  // datasets (those RefreshAllDatasets refreshes), in that order.
  void SetControlsEnabled(bool enabled);
  // Reloads the module's texts and the status names from siLang_DM.
  void UpdateStrings();

  // --- Event handlers bound to the components, public because the main
  // window calls Q_ContactAfterScroll itself when the contact cards change.
  void Q_TaskAfterOpen();
  void Q_TaskAfterRefresh();
  void Q_AppAfterRefresh();
  void Q_ContactAfterRefresh();
  void Q_ContactAfterScroll();
  void TablesBeforePost(platform::TDataSet& dataSet);
  void Q_CategoryBeforeDelete();
  void T_SystemAfterOpen();
  void T_SystemAfterPost();
  void Q_TaskCalcFields();
  void Q_AppCalcFields();
  void Q_AttachmentCalcFields();
  void DBBeforeCompact();
  void DBBeforeRepair();
  void DBCompactProgress(int percentDone);
  void DBChangeDatabaseSettingsProgress(int percentDone);
  void siLang_DMChangeLanguage();

 private:
  void MakeComponents();
  void BindEvents();
  // Q_TaskContact, Q_TaskCategory, Q_Task, Q_App, Q_Contact, Q_Category,
  // Q_Note: the order of refreshing and of enabling their controls.
  std::array<vsx::TVSXQuery*, 7> SharedDatasets() const;

  // Owner of every component above; freed last first, so the datasets go
  // before DB.
  std::unique_ptr<platform::TComponent> m_components;
  std::unique_ptr<QTimer> m_lockTimer;
  TLanguageObserverLink m_languageLink;
  double m_appWindowFrom = 0;
  double m_appWindowTo = 0;
};

// The program's data module: set by the program's main block, null in tests
// unless a test sets it.
extern TDM* DM;

}  // namespace zelvane
