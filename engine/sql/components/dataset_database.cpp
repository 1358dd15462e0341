// The dataset's use of its database component: finding and opening it by
// DatabaseName in the session named by SessionName, the component's dataset
// list, and the provider transactions that run through it.
#include "engine/sql/components/database.h"
#include "engine/sql/components/dataset.h"
#include "engine/sql/components/session.h"
#include "engine/sql/components/session_list.h"
#include "platform/critical_section.h"
#include "platform/data_access/database_error.h"

namespace vsx {
namespace {

constexpr int kDatabaseUseProvider = 10;

}  // namespace

TVSXLocalSession* TVSXDataSet::EngineSession() const noexcept {
  return m_database != nullptr ? m_database->LocalSession() : nullptr;
}

TVSXDatabase* TVSXDataSet::GetDatabase() {
  TVSXSession* session = SessionList().GetSession(m_sessionName);
  // Any spelling of MEMORY means the engine's in-memory database, whose
  // engine session answers only to the exact name.
  return session->OpenDatabase(m_inMemory ? std::string_view("MEMORY") : std::string_view(m_databaseName), Owner());
}

void TVSXDataSet::ReleaseDatabaseComponent(TVSXDatabase* database) {
  if (database != nullptr && database->Session() != nullptr) database->Session()->ReleaseDatabase(database);
}

void TVSXDataSet::BindSession() {
  if (m_sessionName.empty()) return;
  TVSXSession* named = SessionList().FindSession(m_sessionName);
  if (named == nullptr || named == &DefaultSession() || named->FindDatabase(m_databaseName) != nullptr) return;
  if (TVSXDatabase* loaded = DefaultSession().FindDatabase(m_databaseName)) loaded->BindSession(true);
}

void TVSXDataSet::AcquireDatabase() {
  BindSession();
  TVSXDatabase* database = GetDatabase();
  {
    platform::CriticalSectionGuard hold(GlobalSessionLock());
    database->AddDataSet(this);
  }
  m_database = database;
}

void TVSXDataSet::ReleaseDatabase() {
  TVSXDatabase* database = m_database;
  if (database == nullptr) return;
  {
    platform::CriticalSectionGuard hold(GlobalSessionLock());
    database->RemoveDataSet(this);
  }
  m_database = nullptr;
  ReleaseDatabaseComponent(database);
}

void TVSXDataSet::PSStartTransaction() {
  SetDatabaseFlag(kDatabaseUseProvider, true);
  try {
    if (m_database == nullptr) platform::DatabaseError("Cannot perform this operation on a closed database", this);
    m_database->StartTransaction();
  } catch (...) {
    SetDatabaseFlag(kDatabaseUseProvider, false);
    throw;
  }
}

void TVSXDataSet::PSEndTransaction(bool commit) {
  try {
    if (m_database != nullptr) {
      if (commit)
        m_database->Commit(true);
      else
        m_database->Rollback();
    }
  } catch (...) {
    SetDatabaseFlag(kDatabaseUseProvider, false);
    throw;
  }
  SetDatabaseFlag(kDatabaseUseProvider, false);
}

}  // namespace vsx
