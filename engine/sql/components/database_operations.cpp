// The database component's operations on its database: creating, deleting
// and truncating the file, flushing, counting sessions, table names and
// transactions.
#include <memory>

#include "engine/sql/components/database.h"
#include "engine/sql/components/exclusive_open.h"
#include "engine/sql/components/session.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/database_error.h"
#include "platform/file_system.h"

namespace vsx {
namespace {

constexpr const char* kAlreadyInTransaction = "Database is already within a transaction";

}  // namespace

// Works through a temporary engine session that is never put in m_localSession, so the component
// is still closed afterwards and Open must follow to use the file.
void TVSXDatabase::CreateDatabase() {
  CheckDatabaseNameSet();
  BindSession(true);
  CheckInactive();
  TVSXSessionLockHold hold(*m_session);
  std::shared_ptr<TVSXLocalSession> session = CreateLocalSession();
  try {
    session->CreateDatabase();
  } catch (...) {
    WipeSecret(session->Password.Password);
    throw;
  }
  WipeSecret(session->Password.Password);
}

// The deletion's result is dropped, so a false answer raises nothing.
void TVSXDatabase::DeleteDatabaseFile() {
  CheckDatabaseNameSet();
  BindSession(true);
  CheckInactive();
  static_cast<void>(platform::DeleteFile(m_databaseFileName));
}

void TVSXDatabase::TruncateDatabaseFile() {
  CheckDatabaseNameSet();
  BindSession(true);
  CheckInactive();
  RunOpenedExclusively(*this, m_exclusive, [&] {
    if (m_localSession) m_localSession->TruncateDatabaseFile();
  });
}

// Does not open a closed database, unlike TableExists: CheckActive guards the use of
// m_localSession, here and in FlushBuffers and the transaction calls.
std::int32_t TVSXDatabase::GetActiveSessionCount() {
  CheckDatabaseNameSet();
  BindSession(true);
  CheckActive();
  return m_localSession->GetActiveSessionCount();
}

void TVSXDatabase::FlushBuffers() {
  CheckDatabaseNameSet();
  BindSession(true);
  CheckActive();
  m_localSession->FlushBuffers();
}

// A database opened only for the listing is closed again; one already open stays open. The inner
// handler swallows a listing error so that Close is still reached.
void TVSXDatabase::GetTableNames(std::vector<std::string>& list) noexcept {
  try {
    const bool openedHere = !Connected();
    if (openedHere) Open();
    try {
      if (m_localSession) m_localSession->GetTableNames(list);
    } catch (...) {
      // Never raises: the list keeps what was added.
    }
    if (openedHere) Close();
  } catch (...) {
    // As above.
  }
}

// Opens the database if needed and leaves it open. At design time Open shows its error and
// returns, so the session can still be null and the answer is then false.
bool TVSXDatabase::TableExists(std::string_view tableName) {
  if (!Connected()) Open();
  return m_localSession ? m_localSession->TableExists(tableName) : false;
}

void TVSXDatabase::StartTransaction() {
  CheckActive();
  // Transactions do not nest.
  if (InTransaction()) platform::DatabaseError(kAlreadyInTransaction);
  m_localSession->StartTransaction();
}

void TVSXDatabase::Commit(bool flush) {
  CheckActive();
  m_localSession->Commit(flush);
}

void TVSXDatabase::Rollback() {
  CheckActive();
  m_localSession->Rollback();
}

}  // namespace vsx
