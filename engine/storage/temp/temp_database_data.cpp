/*
 * Creates the temporary database's tables, numbers its objects and ends its sessions' work, with
 * each operation that touches the table list or the counter holding the database lock. Commit and
 * rollback both apply a session's changes table by table; rollback then also runs the base class's
 * own.
 */
#include "engine/storage/temp/temp_database_data.h"

#include <vector>

#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/temp/temp_memory_bound.h"
#include "engine/storage/temp/temp_table_data.h"

namespace vsx {

TVSXTemporaryDatabaseData::TVSXTemporaryDatabaseData() {
  SetFileName(kTempDatabaseName);
}

TVSXTemporaryDatabaseData::~TVSXTemporaryDatabaseData() {
  TVSXDatabaseLock lock(*this);
  // Each table frees itself and leaves the list; its files go with it.
  while (!Tables().empty()) {
    TVSXTableData* table = Tables().back();
    try {
      table->DeleteTable(nullptr, false);
    } catch (...) {
      delete table;  // open cursors or not: the database is going
    }
  }
}

std::unique_ptr<TVSXDatabaseData> TVSXTemporaryDatabaseData::Make() {
  return std::make_unique<TVSXTemporaryDatabaseData>();
}

std::int64_t TVSXTemporaryDatabaseData::MemoryBound() const {
  // Tests whether a bound was set, not its value, so an explicit 0 is used as 0.
  return m_memoryBound ? *m_memoryBound : TemporaryMemoryBound();
}

TVSXTableData& TVSXTemporaryDatabaseData::CreateTableData(TVSXCursor& cursor) {
  TVSXDatabaseLock lock(*this);
  // The unique_ptr owns the table until AddTableData takes it, so a throw while naming it frees
  // it.
  auto table = std::make_unique<TVSXTemporaryTableData>(*this, kGrowStep, kBufferRecords, MemoryBound());
  table->SetTableName(cursor.TableName);
  return AddTableData(std::move(table));
}

std::int32_t TVSXTemporaryDatabaseData::GetNextObjectID() {
  TVSXDatabaseLock lock(*this);
  // Increments first: the counter starts at 0, so the first ID is 1.
  return ++m_objectCounter;
}

void TVSXTemporaryDatabaseData::Commit(std::int32_t sessionID, bool /*flush*/) {
  TVSXDatabaseLock lock(*this);
  // Loops over a copy, so a change to Tables() during a call cannot invalidate the iteration.
  for (TVSXTableData* table : std::vector<TVSXTableData*>(Tables())) table->CommitChanges(sessionID, false);
}

void TVSXTemporaryDatabaseData::Rollback(std::int32_t sessionID) {
  TVSXDatabaseLock lock(*this);
  for (TVSXTableData* table : std::vector<TVSXTableData*>(Tables())) table->CommitChanges(sessionID, false);
  TVSXDatabaseData::Rollback(sessionID);
}

}  // namespace vsx
