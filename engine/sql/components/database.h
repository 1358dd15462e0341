// engine/sql/components/database.h
// TVSXDatabase: the connection to one database. It names the database
// (DatabaseName, by which datasets of its session find it), says where its
// file is and with which settings it is opened or created, and owns the
// engine session (local_session.h) through which its datasets reach their
// tables.
//
// States
//   closed --Open--> connected with its own engine session
//                  | connected with a borrowed one (HandleShared: another
//                    connected component of the session with the same
//                    DatabaseName and HandleShared lends its engine session)
//   connected --Close / destruction--> closed
//  While connected DatabaseName and SessionName refuse changes ("Cannot
//  perform this operation on an open database"), a new DatabaseFileName
//  closes the component first, and CreateDatabase, DeleteDatabaseFile and
//  TruncateDatabaseFile are refused.
//
// Open (under the global session lock of session_list.h, released also on
//  failure); a failed Open leaves the component closed:
//  1. "Database name missing" without a DatabaseName (unless the session
//     made the component); the session is found and activated (20002).
//  2. HandleShared: borrow a shared engine session when there is one; done.
//  3. "Database file '%s' does not exist" (unless made by the session).
//  4. A new engine session with the component's settings connects. A wrong
//     password (30445) asks DoPassword: OnPassword when assigned; else none
//     in SilentMode; else the password dialog (password_dialog.h). True
//     tries again with the (new) Password; false lets 30445 pass.
//  5. A file that needs repair, with SilentMode off and DesignTimeMode
//     clear: the question (an old format: the conversion notice; else
//     OnNeedRepair or the confirmation box, database_prompts.h); on yes the
//     installed repair (SetRepairProc) runs with prompts off, its failure
//     becoming 20238, and the engine session connects again.
//  6. ReadOnly, CryptoAlgorithm, PageSize, PagesPerExtent and MaxConnections
//     are read back from the engine session; session notification 0.
//
// Passwords: Password is the secret of the file. It is never logged or put
//  in a message; the component wipes its copy when it is replaced and when
//  the component goes, and the engine session's copy is wiped once the file
//  is open (the session needs it only to connect).
//
// Errors: the platform's database errors (EDatabaseError, prefixed with the
//  component's Name when it has one) with the texts quoted above and
//  "Cannot perform this operation on a closed database", "Database open
//  error", "Cannot create database", "Database is already within a
//  transaction", "Duplicate database name '%s'"; the engine's errors pass
//  through (30445, 20298, 20229, 20002, 20238, the file's lock errors).
// Ownership: a component created by a session is owned by it; datasets are
//  only listed (database_client.h).
// Threads: components belong to one thread; the global session lock keeps
//  two components of different threads from connecting at the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/components/database_events.h"
#include "platform/component.h"

namespace vsx {

class TVSXDatabaseClient;
class TVSXLocalSession;
class TVSXSession;

class TVSXDatabase : public platform::TComponent {
 public:
  static constexpr std::string_view kCurrentVersion = "5.18 ";
  static constexpr std::int32_t kDefaultMaxConnections = 500;

  // The repair that Open runs for a file that needs one (installed by the
  // maintenance operations); true when it succeeded, with its problems
  // written into log.
  using TRepairProc = std::function<bool(TVSXDatabase& database, std::string& log)>;
  static void SetRepairProc(TRepairProc proc);

  explicit TVSXDatabase(platform::TComponent* owner);
  ~TVSXDatabase() override;
  std::string ClassName() const override { return "TVSXDatabase"; }

  // Connection.
  bool Connected() const noexcept { return m_localSession != nullptr; }
  void SetConnected(bool value);
  void Open();
  void Close();
  void CloseDataSets();
  void CreateDatabase();
  void DeleteDatabaseFile();
  void TruncateDatabaseFile();
  std::int32_t GetActiveSessionCount();
  void FlushBuffers();
  // Fills list with the table names; never raises (list keeps what was
  // added before a failure).
  void GetTableNames(std::vector<std::string>& list) noexcept;
  bool TableExists(std::string_view tableName);

  // Maintenance: the file rebuilt through a copy into FileName (by default
  // DatabaseFileName + ".tmp") that then takes the file's place
  // (database_maintenance.h).
  bool CompactDatabase();
  bool CompactDatabaseToFile(const std::string& fileName);
  bool RepairDatabase(std::string& log);
  bool RepairDatabaseToFile(const std::string& fileName, std::string& log);
  bool ChangeDatabaseSettings(std::string& log, bool repairTables, std::string_view password,
                              std::uint8_t cryptoAlgorithm, std::int32_t pageSize, std::int32_t pagesPerExtent,
                              std::int32_t maxConnections);
  bool CopyToNewDatabase(const std::string& fileName, std::string& log, bool repairTables, std::string_view password,
                         std::uint8_t cryptoAlgorithm, std::int32_t pageSize, std::int32_t pagesPerExtent,
                         std::int32_t maxConnections, const platform::TNotifyEvent& beforeEvent,
                         const TVSXProgressEvent& progressEvent, const platform::TNotifyEvent& afterEvent);

  // Transactions.
  void StartTransaction();
  void Commit(bool flush);
  void Rollback();
  bool InTransaction() const noexcept;

  // Published properties.
  std::string CurrentVersion() const { return std::string(kCurrentVersion); }
  void SetCurrentVersion(const std::string&) noexcept {}
  const std::string& DatabaseFileName() const noexcept { return m_databaseFileName; }
  void SetDatabaseFileName(const std::string& value);
  const std::string& DatabaseName() const noexcept { return m_databaseName; }
  void SetDatabaseName(const std::string& value);
  bool Exclusive() const noexcept { return m_exclusive; }
  void SetExclusive(bool value) noexcept { m_exclusive = value; }
  const std::string& Password() const noexcept { return m_password; }
  void SetPassword(std::string_view value);
  bool ReadOnly() const noexcept { return m_readOnly; }
  void SetReadOnly(bool value) noexcept { m_readOnly = value; }
  bool HandleShared() const noexcept { return m_handleShared; }
  void SetHandleShared(bool value) noexcept { m_handleShared = value; }
  bool KeepConnection() const noexcept { return m_keepConnection; }
  void SetKeepConnection(bool value);
  std::int32_t MaxConnections() const noexcept { return m_maxConnections; }
  void SetMaxConnections(std::int32_t value) noexcept { m_maxConnections = value; }
  bool MultiUser() const noexcept { return m_multiUser; }
  void SetMultiUser(bool value) noexcept { m_multiUser = value; }
  const std::string& SessionName() const noexcept { return m_sessionName; }
  void SetSessionName(const std::string& value);
  bool SilentMode() const noexcept { return m_silentMode; }
  void SetSilentMode(bool value) noexcept { m_silentMode = value; }
  bool DisableTempFiles() const noexcept { return m_disableTempFiles; }
  void SetDisableTempFiles(bool value) noexcept { m_disableTempFiles = value; }

  // Public, not published: set before CreateDatabase, read back on connect.
  std::int32_t PageSize = 4096;
  std::int32_t PagesPerExtent = 8;
  std::uint8_t CryptoAlgorithm = 0;

  TVSXPasswordEvent OnPassword;
  TVSXOnNeedRepairEvent OnNeedRepair;
  platform::TNotifyEvent BeforeRepair, AfterRepair, BeforeCompact, AfterCompact;
  platform::TNotifyEvent BeforeChangePassword, AfterChangePassword;
  platform::TNotifyEvent BeforeChangeDatabaseSettings, AfterChangeDatabaseSettings;
  TVSXProgressEvent OnRepairProgress, OnCompactProgress, OnChangePasswordProgress;
  TVSXProgressEvent OnChangeDatabaseSettingsProgress;
  // Called by compact, repair and a settings change with their finished
  // copy just before it takes the file's name: what must hold for the file
  // under that name from its first moment (a process's mark on it) is taken
  // on the copy here. Nothing else may open the copy. An exception leaves
  // the file as it was and the copy deleted.
  TVSXFileReplaceEvent BeforeFileReplace;

  // The datasets using the component, in the order they started.
  int DataSetCount() const noexcept { return static_cast<int>(m_dataSets.size()); }
  TVSXDatabaseClient* DataSets(int index) const { return m_dataSets.at(static_cast<std::size_t>(index)); }
  void AddDataSet(TVSXDatabaseClient* dataSet);
  void RemoveDataSet(TVSXDatabaseClient* dataSet) noexcept;

  // The session bound, the engine session while connected (else null), and
  // whether it is borrowed.
  TVSXSession* Session() const noexcept { return m_session; }
  TVSXLocalSession* LocalSession() const noexcept { return m_localSession.get(); }
  bool HandleBorrowed() const noexcept { return m_borrowed; }
  bool CreatedBySession() const noexcept { return m_createdBySession; }
  int UseCount() const noexcept { return m_useCount; }

  // Finds SessionName's session (Activate: GetSession, 20002 when unknown;
  // else FindSession, nothing when unknown) and binds to it; Activate then
  // activates it.
  void BindSession(bool activate);
  void CheckDatabaseName(const std::string& name);
  void CheckDatabaseNameSet() const;
  void CheckActive() const;
  void CheckInactive() const;

 protected:
  void Loaded() override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 private:
  friend class TVSXSession;

  std::shared_ptr<TVSXLocalSession> CreateLocalSession();
  void FreeLocalSession();
  void ConnectLocalSession();
  bool DoPassword();
  bool DoNeedRepair();
  bool DoConvertOldFormat();
  void RepairInsideOpen();
  void ReadBackSettings();
  // A component that never opened its file knows only the password: the
  // file's own cipher, page size and limits are read from it (a silent
  // exclusive open and close) before a rebuild copies them. A file that
  // cannot be opened keeps the component's values.
  void ReadSettingsFromFile() noexcept;
  void CheckClosedOrClose();
  // The finished copy put in place of the file (database_file_replace.h),
  // BeforeFileReplace called on the way.
  void ReplaceFileWithCopy(const std::string& copyName, std::string_view operation);
  // Joins session's list under name without the name checks.
  void BindTo(TVSXSession* session, const std::string& name);
  // The bound session is being destroyed: close, then move to the default
  // session (or none when the default session itself goes).
  void SessionGoing(TVSXSession* session) noexcept;
  void UnbindSession() noexcept;
  void LeaveDataSetsAndSession() noexcept;

  TVSXSession* m_session = nullptr;
  // Shared with the components that borrow it: a lender that closes first
  // leaves a working session to its borrowers; the last holder disconnects.
  std::shared_ptr<TVSXLocalSession> m_localSession;
  std::vector<TVSXDatabaseClient*> m_dataSets;
  std::string m_databaseFileName;
  std::string m_databaseName;
  std::string m_password;
  std::string m_sessionName;
  bool m_exclusive = false;
  bool m_readOnly = false;
  bool m_handleShared = false;
  bool m_keepConnection = true;
  bool m_multiUser = false;
  bool m_silentMode = false;
  bool m_disableTempFiles = false;
  std::int32_t m_maxConnections = kDefaultMaxConnections;
  bool m_borrowed = false;
  bool m_createdBySession = false;
  bool m_streamedConnected = false;
  bool m_noPrompts = false;
  int m_useCount = 0;
};

}  // namespace vsx
