#include "engine/storage/memory/memory_database_data.h"

#include <vector>

#include "engine/storage/memory/memory_table_data.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

TVSXMemoryDatabaseData::TVSXMemoryDatabaseData() {
  SetFileName(kMemoryDatabaseName);
}

void TVSXMemoryDatabaseData::ConnectSession(TVSXBaseSession& session) {
  TVSXDatabaseLock lock(*this);
  session.SessionID = 0;
  TVSXDatabaseData::ConnectSession(session);
}

TVSXTableData& TVSXMemoryDatabaseData::CreateTableData(TVSXCursor& cursor) {
  TVSXDatabaseLock lock(*this);
  auto table = std::make_unique<TVSXMemoryTableData>(*this, TVSXMemoryTableData::kDefaultGrowBy);
  table->SetTableName(cursor.TableName);
  return AddTableData(std::move(table));
}

std::int32_t TVSXMemoryDatabaseData::GetNextObjectID() {
  TVSXDatabaseLock lock(*this);
  return ++m_nextObjectID;
}

void TVSXMemoryDatabaseData::ApplyAll(std::int32_t sessionID) {
  for (TVSXTableData* table : std::vector<TVSXTableData*>(Tables())) table->CommitChanges(sessionID, false);
}

void TVSXMemoryDatabaseData::Commit(std::int32_t sessionID, bool /*flush*/) {
  TVSXDatabaseLock lock(*this);
  ApplyAll(sessionID);
}

void TVSXMemoryDatabaseData::Rollback(std::int32_t sessionID) {
  TVSXDatabaseLock lock(*this);
  ApplyAll(sessionID);
  TVSXDatabaseData::Rollback(sessionID);
}

std::unique_ptr<TVSXDatabaseData> MakeMemoryDatabaseData() {
  return std::make_unique<TVSXMemoryDatabaseData>();
}

}  // namespace vsx
