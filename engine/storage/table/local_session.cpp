/*
 * Attaches a session to the database data shared through the process's open list, and carries its
 * transactions and questions there. Connecting finds or creates the entry, registers the session
 * and then takes over the file's settings; disconnecting goes the other way and lets an unused
 * file go. Both run under the list's lock from start to end, so two sessions opening one file at
 * once cannot each add an entry for it. The m_databaseData pointer is the connected state itself:
 * it is set only after registration succeeds and cleared on each way out.
 */
#include "engine/storage/table/local_session.h"

#include <exception>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/open_database_list.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr int kErrPasswordInvalid = 20298;
constexpr int kErrNotInTransaction = 20229;
constexpr int kErrAlreadyOpen = 20092;
constexpr int kErrNotConnected = 20351;

// Keeps the open-database list locked for a scope, also when an exception leaves it. Objects
// declared after the hold are destroyed before it, so they still go under the lock.
class ListHold {
 public:
  ListHold() { OpenDatabaseDataList().Lock(); }
  ~ListHold() { OpenDatabaseDataList().Unlock(); }
  ListHold(const ListHold&) = delete;
  ListHold& operator=(const ListHold&) = delete;
};

bool IsBuiltInName(std::string_view name) {
  return name == kMemoryDatabaseName || name == kTempDatabaseName;
}

// Null for null and for a database that is not a disk file, so callers can pass m_databaseData
// without testing for a connection.
TVSXDiskDatabaseData* AsDisk(TVSXDatabaseData* database) {
  return dynamic_cast<TVSXDiskDatabaseData*>(database);
}

// A database file nobody uses any more is closed and forgotten; the built-in
// databases stay. Runs under the list's lock.
void FreeIfUnusedFile(TVSXDatabaseData* database) {
  if (AsDisk(database)) database->FreeIfUnused();
}

}  // namespace

TVSXLocalSession::TVSXLocalSession() = default;

TVSXLocalSession::~TVSXLocalSession() {
  try {
    // The virtual calls made from here reach this class's own versions, since a derived part is
    // already destroyed by now.
    SetConnected(false);
  } catch (...) {
    // The session is gone either way; its database data forgot it.
  }
}

// The caller must hold the list's lock, because the loop walks the shared list and the result
// stays valid only while nobody can free it.
TVSXDatabaseData* TVSXLocalSession::FindDatabaseData() {
  if (IsBuiltInName(DatabaseName)) {
    StartUpEngineStorage();
    return BuiltInDatabase(DatabaseName);
  }
  // Folded once before the loop; each entry's name is folded as it is compared, so Sales and SALES
  // share one entry for the same file.
  const std::string sessionName = platform::AnsiUpperCase(SessionName);
  // A file that happens to be called MEMORY is still a file.
  const TVSXDatabaseData* memory = BuiltInDatabase(kMemoryDatabaseName);
  const TVSXDatabaseData* temp = BuiltInDatabase(kTempDatabaseName);
  for (TVSXDatabaseData* database : OpenDatabaseDataList().Items()) {
    if (database == memory || database == temp) continue;
    // File names are compared as the file system does: exactly. Names that
    // differ in case are different files here.
    if (database->FileName() == DatabaseFileName &&
        platform::AnsiUpperCase(database->SessionName()) == sessionName)
      return database;
  }
  return nullptr;
}

TVSXDatabaseData& TVSXLocalSession::CreateDiskDatabaseData() {
  TVSXDiskDatabaseSettings settings;
  settings.FileName = DatabaseFileName;
  settings.SessionName = SessionName;
  settings.Password = Password;
  settings.ReadOnly = ReadOnly;
  settings.MaxConnections = MaxConnections;
  settings.PageSize = PageSize;
  settings.PagesPerExtent = PagesPerExtent;
  auto database = std::make_unique<TVSXDiskDatabaseData>(settings);
  // If adding throws, the unique_ptr still frees the object. After release the caller has to see
  // to its end, either through FreeIfUnusedFile or by taking it into a unique_ptr.
  OpenDatabaseDataList().Add(database.get());
  return *database.release();
}

void TVSXLocalSession::SetConnected(bool value) {
  // Asking for the present state does nothing, which also guarantees Disconnect a non-null
  // database.
  if (value == GetConnected()) return;
  if (value) {
    Connect();
  } else {
    Disconnect();
  }
}

void TVSXLocalSession::Connect() {
  ListHold hold;
  TVSXDatabaseData* database = FindDatabaseData();
  if (!database) database = &CreateDiskDatabaseData();
  try {
    database->ConnectSession(*this);
    // Must come before TakeFileSettings, which reads the database through this member.
    m_databaseData = database;
    ReadOnly = database->ReadOnly();
    TakeFileSettings();
  } catch (...) {
    // Undone in reverse: unregister first, while SessionID still has its value, and only then free
    // the file, which may have no session left. Unregistering is tried even when ConnectSession
    // itself failed.
    m_databaseData = nullptr;
    try {
      database->DisconnectSession(*this);
    } catch (...) {
      // The first failure is the one to report.
    }
    SessionID = -1;
    FreeIfUnusedFile(database);
    throw;
  }
}

void TVSXLocalSession::TakeFileSettings() {
  TVSXDiskDatabaseData* disk = AsDisk(m_databaseData);
  if (!disk) return;
  const TVSXPassword& filePassword = disk->GetPasswordRec();
  // The first session's password was checked against the file; later ones
  // must offer the same.
  if (disk->IsEncrypted() && !filePassword.Password.empty() &&
      !SecretsEqual(Password.Password, filePassword.Password))
    throw EVSXException(kErrPasswordInvalid, "Database password is invalid.");
  // Copied only after the check, so a refused session keeps the password it offered.
  Password = filePassword;
  PageSize = disk->PageSize();
  PagesPerExtent = disk->PagesPerExtent();
  MaxConnections = disk->MaxConnections();
}

void TVSXLocalSession::Disconnect() {
  ListHold hold;
  TVSXDatabaseData* database = m_databaseData;
  std::exception_ptr failure;
  if (InTransaction) {
    try {
      // Needs m_databaseData and SessionID, so it runs before either is cleared. Rollback leaves
      // InTransaction set when it fails, hence the reset in the handler.
      Rollback();
    } catch (...) {
      failure = std::current_exception();
      InTransaction = false;
    }
  }
  try {
    database->DisconnectSession(*this);
  } catch (...) {
    // A failed rollback is reported in preference to a failed unregistering. Either way the steps
    // below still run, and the error leaves with the session disconnected.
    if (!failure) failure = std::current_exception();
  }
  m_databaseData = nullptr;
  SessionID = -1;
  FreeIfUnusedFile(database);
  if (failure) std::rethrow_exception(failure);
}

TVSXDatabaseData& TVSXLocalSession::Connected() {
  if (!m_databaseData) throw EVSXException(kErrNotConnected, "Session is not connected");
  return *m_databaseData;
}

bool TVSXLocalSession::GetRepairMode() {
  TVSXDiskDatabaseData* disk = AsDisk(m_databaseData);
  return disk && disk->GetRepairMode();
}

void TVSXLocalSession::SetRepairMode(bool value) {
  if (TVSXDiskDatabaseData* disk = AsDisk(m_databaseData)) disk->SetRepairMode(value);
}

void TVSXLocalSession::CreateDatabase() {
  ListHold hold;
  // A built-in name finds its built-in database here, so it is refused in the same way as an open
  // file.
  if (FindDatabaseData())
    throw EVSXException(kErrAlreadyOpen, "Cannot create database. Database is already open");
  std::unique_ptr<TVSXDatabaseData> database(&CreateDiskDatabaseData());
  // Freed with its file closed, success or not; it leaves the list as it goes.
  database->CreateDatabase();
}

template <class Ask>
auto TVSXLocalSession::AskDatabaseData(Ask&& ask) {
  // A connected session asks directly, without the list's lock. Otherwise the lock is held until
  // the answer is in, so the entry found cannot be freed meanwhile.
  if (m_databaseData) return ask(*m_databaseData);
  ListHold hold;
  TVSXDatabaseData* database = FindDatabaseData();
  if (database) return ask(*database);
  // A database of this process's nobody has open: asked once, then let go.
  std::unique_ptr<TVSXDatabaseData> temporary(&CreateDiskDatabaseData());
  // The temporary object is destroyed before the hold, so it leaves the list while the lock is
  // still on.
  return ask(*temporary);
}

void TVSXLocalSession::GetTableNames(std::vector<std::string>& list) {
  AskDatabaseData([&](TVSXDatabaseData& database) { database.GetTableNames(list); });
}

bool TVSXLocalSession::TableExists(std::string_view tableName) {
  return AskDatabaseData([&](TVSXDatabaseData& database) { return database.TableExists(tableName); });
}

void TVSXLocalSession::StartTransaction() {
  // Only marks the session; the database data is not told here, and a missing connection shows up
  // at Commit or Rollback.
  InTransaction = true;
}

void TVSXLocalSession::Commit(bool flush) {
  if (!InTransaction)
    throw EVSXException(kErrNotInTransaction, "Database is not within a transaction. Cannot perform operation");
  Connected().Commit(SessionID, flush);
  // Reached only when the commit succeeded, so after a failure the session can try again or roll
  // back.
  InTransaction = false;
}

void TVSXLocalSession::Rollback() {
  if (!InTransaction)
    throw EVSXException(kErrNotInTransaction, "Database is not within a transaction. Cannot perform operation");
  Connected().Rollback(SessionID);
  InTransaction = false;
}

void TVSXLocalSession::FlushBuffers() {
  Connected().FlushBuffers();
}

void TVSXLocalSession::TruncateDatabaseFile() {
  if (TVSXDiskDatabaseData* disk = AsDisk(m_databaseData)) disk->TruncateDatabaseFile();
}

std::int32_t TVSXLocalSession::GetActiveSessionCount() {
  TVSXDiskDatabaseData* disk = AsDisk(m_databaseData);
  return disk ? disk->GetActiveSessionCount() : 0;
}

}  // namespace vsx
