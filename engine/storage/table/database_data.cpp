/*
 * Keeps a database's session and table lists and passes commits and rollbacks on to its page
 * manager and tables. Most methods take the database lock themselves and call one another while
 * holding it, which works only because the lock is re-entrant. Tables are found by upper-cased
 * name and created on first request.
 */
#include "engine/storage/table/database_data.h"

#include <algorithm>

#include "engine/storage/file/page_manager.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/open_database_list.h"
#include "engine/storage/table/table_data.h"
#include "platform/collation.h"

namespace vsx {

TVSXDatabaseData::TVSXDatabaseData() = default;

// The loop ends only because each deleted table removes its own entry through ForgetTable. The
// page manager goes last, so it still exists while the tables are destroyed.
TVSXDatabaseData::~TVSXDatabaseData() {
  // Each table data takes itself out of the list as it goes.
  while (!m_tables.empty()) delete m_tables.back();
  OpenDatabaseDataList().Remove(this);
  m_pageManager.reset();
}

void TVSXDatabaseData::AddSession(TVSXBaseSession& session) {
  // A session is entered once however often it connects, so a single RemoveSession is enough to
  // take it out.
  if (std::find(m_sessions.begin(), m_sessions.end(), &session) == m_sessions.end()) m_sessions.push_back(&session);
}

void TVSXDatabaseData::RemoveSession(TVSXBaseSession& session) noexcept {
  auto it = std::find(m_sessions.begin(), m_sessions.end(), &session);
  if (it != m_sessions.end()) m_sessions.erase(it);
}

void TVSXDatabaseData::ConnectSession(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  AddSession(session);
  session.SessionID = 0;
}

void TVSXDatabaseData::DisconnectSession(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  RemoveSession(session);
}

bool TVSXDatabaseData::FreeIfUnused() {
  bool unused = false;
  {
    // The inner block releases the lock before the delete, since the guard would otherwise unlock
    // a destroyed object. After a true result the caller must not touch this object again.
    TVSXDatabaseLock lock(*this);
    unused = m_sessions.empty();
  }
  if (unused) delete this;
  return unused;
}

// Names are appended; whatever the list already holds stays.
void TVSXDatabaseData::GetTableNames(std::vector<std::string>& list) {
  TVSXDatabaseLock lock(*this);
  for (const TVSXTableData* table : m_tables) list.push_back(table->TableName());
}

TVSXTableData* TVSXDatabaseData::FindTableData(const TVSXCursor& cursor) {
  TVSXDatabaseLock lock(*this);
  const std::string wanted = platform::AnsiUpperCase(cursor.TableName);
  for (TVSXTableData* table : m_tables)
    if (platform::AnsiUpperCase(table->TableName()) == wanted) return table;
  return nullptr;
}

TVSXTableData& TVSXDatabaseData::GetTableData(TVSXCursor& cursor) {
  // One lock spans the search and the creation, so two threads asking for the same missing table
  // can't both create it.
  TVSXDatabaseLock lock(*this);
  if (TVSXTableData* found = FindTableData(cursor)) return *found;
  return CreateTableData(cursor);
}

TVSXTableData& TVSXDatabaseData::AddTableData(std::unique_ptr<TVSXTableData> table) {
  TVSXDatabaseLock lock(*this);
  // The pointer is released only after push_back succeeds; if that throws, the unique_ptr still
  // frees the table.
  m_tables.push_back(table.get());
  return *table.release();
}

// Only the list entry goes, the object is not deleted here. A table that isn't listed is ignored.
void TVSXDatabaseData::ForgetTable(const TVSXTableData* table) noexcept {
  TVSXDatabaseLock lock(*this);
  auto it = std::find(m_tables.begin(), m_tables.end(), table);
  if (it != m_tables.end()) m_tables.erase(it);
}

void TVSXDatabaseData::SetPageManager(std::unique_ptr<TVSXPageManager> pageManager) {
  m_pageManager = std::move(pageManager);
}

// Leaves no page manager behind, after which Commit does nothing and SessionHasChanges answers
// true.
std::unique_ptr<TVSXPageManager> TVSXDatabaseData::ReleasePageManager() noexcept {
  return std::move(m_pageManager);
}

void TVSXDatabaseData::Commit(std::int32_t sessionID, bool /*flush*/) {
  TVSXDatabaseLock lock(*this);
  if (m_pageManager) m_pageManager->ApplyChanges(sessionID);
}

// A false answer lets Rollback return early, so the tables' own page managers are asked as well as
// the database's.
bool TVSXDatabaseData::SessionHasChanges(std::int32_t sessionID) {
  if (!m_pageManager) return true;  // kinds without pages keep their own account
  if (m_pageManager->HasSessionChanges(sessionID)) return true;
  for (TVSXTableData* table : m_tables)
    for (TVSXPageManager* pages : table->OperationPageManagers())
      if (pages && pages->HasSessionChanges(sessionID)) return true;
  return false;
}

void TVSXDatabaseData::Rollback(std::int32_t sessionID) {
  TVSXDatabaseLock lock(*this);
  // A session that wrote nothing takes nothing back: every cache built on
  // the stored rows stays current (a temporary index over a large table
  // would otherwise be rebuilt after each cancelled edit).
  if (!SessionHasChanges(sessionID)) return;
  if (m_pageManager) m_pageManager->DiscardChanges(sessionID);
  // Rows went back to older versions: no cache built on the discarded ones
  // may pass for current, even when the counters return to values it saw.
  for (TVSXTableData* table : m_tables)
    if (TVSXBaseRecordManager* records = table->RecordManager()) records->InvalidateChangeStamp();
  // Walks a copy, so a change to m_tables during RefreshSession can't invalidate the iteration. By
  // now the pages are discarded and every stamp has moved on.
  for (TVSXTableData* table : std::vector<TVSXTableData*>(m_tables)) table->RefreshSession(sessionID);
}

// Asks the virtual GetTableNames instead of m_tables, so a kind that overrides it decides which
// names count as existing.
bool TVSXDatabaseData::TableExists(std::string_view name) {
  TVSXDatabaseLock lock(*this);
  std::vector<std::string> names;
  GetTableNames(names);
  const std::string wanted = platform::AnsiUpperCase(name);
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return platform::AnsiUpperCase(n) == wanted; });
}

}  // namespace vsx
