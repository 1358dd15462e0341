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
//   LockTimer       the exclusive-access poll (exclusive_lock.cpp), every
//                   LockTimings().PollMs; started with the module when an
//                   application object exists (tests without one call
//                   LockTimerTimer themselves).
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
// Exclusive access between instances (exclusive_lock.cpp). States of an
// instance: normal (shared connection, LockTimer polling); requesting
// (inside RequestExclusiveLock); holding (exclusive connection, timer
// stopped) until ReleaseExclusiveLock; waiting (connection closed, overlay
// shown, a retry every WaitRetryMs from a timer, so the window repaints and
// the program can still be quit) until the file opens again. From its
// request to its release (or withdrawal) the requester also holds the hold
// mark (platform/hold_mark.h) on the file: while another instance's mark
// stands, a waiting instance does not look into the file, and the request
// counts as live whatever its age (a long copy or repair).
//
// Dataset errors (error_handlers.cpp): every dataset of the module but
// Q_CreateTables, T_Temp and Q_Note has its edit, post and delete errors
// answered by the three handlers below; a row another process changed is
// read again and the operation retried; what needs the main window's
// refresh gets it once the operation has returned and nothing is edited.
//
// Upgrade (upgrade_data_file.cpp): UpgradeDataFile brings an older file to
// the current schema when it opens; a restructure a killed process left
// half done is undone first, so no row is lost.
//
// Errors: the engine's exceptions (vsx::EVSXException, the platform's
//  database errors) pass to the caller of every operation here.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/dm/lock_timings.h"
#include "data/texts/language_manager.h"
#include "platform/data_access/data_set_types.h"
#include "platform/hold_mark.h"

class QElapsedTimer;
class QTimer;

namespace platform {
class EDatabaseError;
class TFileHandle;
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

  // --- Exclusive access between instances (exclusive_lock.cpp)
  // Asks the other instances to let go (the request in the TSystem row),
  // waits at most timeoutSeconds (cut to LockTimings().RequesterWaitSeconds)
  // for this instance's session to be the only one and opens the file
  // exclusively; true when it holds the file alone. Every other way out
  // (refused, timed out, Abort, an error, which then passes on) withdraws
  // the request and restores the shared connection, the datasets that were
  // open, the poll and the window.
  bool RequestExclusiveLock(const QString& reason, int timeoutSeconds);
  // Withdraws the request, returns to shared mode and, with refreshAll,
  // reopens the shared datasets and has the main window reload its lists.
  void ReleaseExclusiveLock(bool refreshAll);
  // The poll: an idle instance that finds a live request closes the file and
  // waits (WaitWhileLocked); a stale request is cleared.
  void LockTimerTimer();
  // Closes the file, shows the overlay and tries to come back every
  // WaitRetryMs; returns at once.
  void WaitWhileLocked(const QString& reason);
  // One attempt of the waiting instance to come back (its timer's tick).
  void WaitRetryTimer();
  // No transaction, and no dataset of the module or of the database
  // component is being edited or inserted.
  bool IsDatabaseIdle() const;
  // Requests the lock until it is granted or the user, asked with
  // strErrExclusive, aborts (platform::EAbort).
  void LockExclusivelyOrAbort(const QString& reason);
  // Restructures table under the exclusive lock (reason IDS_93 and the
  // table's name); while the lock is refused the user may retry or abort
  // (platform::EAbort). A restructure that does not complete raises.
  void RestructureExclusive(vsx::TVSXTable& table);
  // Closes the data file for work that needs it closed (a copy, a repair, a
  // rewrite of its settings) and opens it again afterwards, whatever the
  // work does (its error then passes on). While this instance holds the
  // exclusive lock the others stay out for the whole work, whatever its
  // length: with ReadThroughGuard a handle that shares the file with nobody
  // (the guard, passed to work) keeps every opener out, and work reads the
  // file through it or through a reader that ignores share modes (QFile);
  // with OpenedByWork the work opens the file itself (the engine's repair)
  // and gets no guard: the hold mark keeps the waiting instances from
  // looking in, and it is taken again afterwards on the file the work may
  // have put in the old one's place. Taking the guard and the exclusive
  // reopen wait out
  // another opener's brief look (a sharing violation) for at most
  // RequesterWaitSeconds. Without the lock the file is closed and opened
  // again as it was, and work gets no guard.
  enum class TClosedFileUse { ReadThroughGuard, OpenedByWork };
  void WorkOnClosedFile(TClosedFileUse use, const std::function<void(platform::TFileHandle* guard)>& work);
  bool HoldsExclusiveLock() const noexcept { return m_lockState == TLockState::Holding; }
  bool WaitingWhileLocked() const noexcept { return m_lockState == TLockState::Waiting; }
  // Stops polling and waiting (the overlay goes): the program is ending. A
  // request still counting gives up at its next pause and leaves the file
  // closed.
  void StopLockWork();
  const TLockTimings& LockTimings() const noexcept { return m_lockTimings; }
  void SetLockTimings(const TLockTimings& timings);

  // --- Dataset errors and the password (error_handlers.cpp)
  void Q_TaskEditError(platform::TDataSet& dataSet, platform::EDatabaseError& error, platform::TDataAction& action);
  void Q_TaskDeleteError(platform::TDataSet& dataSet, platform::EDatabaseError& error, platform::TDataAction& action);
  void Q_TaskPostError(platform::TDataSet& dataSet, platform::EDatabaseError& error, platform::TDataAction& action);
  // OnPassword of DB: asks through the registered prompt; a password with
  // characters outside Windows-1252 is refused with a message and asked
  // again; the typed text is wiped once DB has it.
  void DBPassword(bool& continueOpen);
  // OnNeedRepair of DB: the question IDS_86; on Yes the main window's
  // ARepair runs once the open has returned. doRepair stays false.
  void DBNeedRepair(bool& doRepair);
  // While one exists, an edit whose row another process deleted (-6) is
  // not answered by the handler but passes to the code that edits, which
  // writes the item as a new row (the item model's save).
  class TRowGoneHandledByCaller {
   public:
    explicit TRowGoneHandledByCaller(TDM* dm) : m_dm(dm) {
      if (m_dm) ++m_dm->m_rowGoneHandledByCaller;
    }
    ~TRowGoneHandledByCaller() {
      if (m_dm) --m_dm->m_rowGoneHandledByCaller;
    }
    TRowGoneHandledByCaller(const TRowGoneHandledByCaller&) = delete;
    TRowGoneHandledByCaller& operator=(const TRowGoneHandledByCaller&) = delete;

   private:
    TDM* m_dm;
  };
  // Whether the main window's refresh is due once the module is idle.
  bool RefreshPending() const noexcept { return m_refreshPending; }
  // Runs the due refresh now when the module is idle (else it stays due).
  void RunPendingRefresh();

  // --- Upgrade of older data files (upgrade_data_file.cpp)
  // Opens the database and brings it to the current schema (see the file);
  // shows IDS_112 and IDS_113 when anything but the page size changed. A
  // current file is only opened.
  void UpgradeDataFile();
  // Tests: called with each step's number (1 to 6) before it runs.
  std::function<void(int step)> UpgradeStepHook;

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
  enum class TLockState { Normal, Requesting, Holding, Waiting };

  void MakeComponents();
  void BindEvents();
  void BindErrorHandlers();
  void StartLockTimer();
  // Every dataset the module owns.
  std::array<platform::TDataSet*, 13> OwnDataSets() const;
  // Requesting's steps and ways out (exclusive_lock.cpp).
  bool OpenForCounting();
  bool WaitForSoleSession(std::int64_t deadlineMs, const QElapsedTimer& clock);
  void RestoreAfterRefusal(const std::vector<platform::TDataSet*>& wereOpen);
  void ComeBackFromWaiting();
  // Whether another instance holds the hold mark on the data file: its
  // request is live, and it may have the file closed for a copy.
  bool AnotherInstanceHoldsFile() const;
  // Work on the closed file (closed_file_work.cpp).
  void KeepOthersOut(platform::TFileHandle& guard, const std::string& file);
  void ReopenAfterClosedWork();
  // The shared datasets were reopened, not refreshed: what their refresh
  // events tell the main window is told now.
  void NotifyDatasetsReopened();
  // The main window's refresh, once the current operation has returned.
  void RefreshLater();
  void RepairLater();
  // A row another process changed (-4, -5): read again and the operation
  // retried, the main window's refresh due afterwards; false (action left
  // alone) when the row is gone by now.
  bool RetryWithRowReread(platform::TDataSet& dataSet, platform::TDataAction& action);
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
  TLockTimings m_lockTimings;
  TLockState m_lockState = TLockState::Normal;
  std::unique_ptr<QTimer> m_waitTimer;
  QString m_waitReason;
  // The request this instance wrote (LockTime), to withdraw only its own.
  double m_requestTime = 0;
  // Held from the request to the release or the withdrawal.
  platform::THoldMark m_holdMark;
  std::unique_ptr<QTimer> m_laterTimer;
  bool m_refreshPending = false;
  bool m_repairPending = false;
  int m_rowGoneHandledByCaller = 0;
  bool m_stopping = false;
};

// The program's data module: set by the program's main block, null in tests
// unless a test sets it.
extern TDM* DM;

}  // namespace zelvane
