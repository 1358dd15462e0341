// engine/storage/memory/memory_database_data.h
// TVSXMemoryDatabaseData: the in-memory database "MEMORY", made once at the
// engine's start-up (built_in_databases.h) and shared by every session whose
// database name is "MEMORY". Its tables (memory_table_data.h) live only in
// the memory of the process. No page manager of its own: each table keeps
// its index pages in its own.
//
//  ConnectSession(S)   S gets id 0, then the base behaviour.
//  CreateTableData(C)  a new table data (GrowBy 1000) named as C's table,
//                      appended to the table list.
//  GetNextObjectID     under the lock, NextObjectID + 1 (the first id is 1).
//  Commit(S, Flush)    every table applies S's index pages.
//  Rollback(S)         rows changed in a transaction stay changed (the record
//                      array keeps no versions), so their index entries
//                      must stay as well: every table applies S's index
//                      pages, then the base behaviour (change stamps move
//                      on, temporary indexes refresh).
//  The destructor frees every table, with its rows, values and pages.
// Threads: every operation under the database lock.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/table/database_data.h"

namespace vsx {

class TVSXMemoryDatabaseData : public TVSXDatabaseData {
 public:
  TVSXMemoryDatabaseData();

  void ConnectSession(TVSXBaseSession& session) override;
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override;
  std::int32_t GetNextObjectID() override;
  void Commit(std::int32_t sessionID, bool flush) override;
  void Rollback(std::int32_t sessionID) override;

 private:
  void ApplyAll(std::int32_t sessionID);

  std::int32_t m_nextObjectID = 0;
};

// The maker start-up registers for "MEMORY" (built_in_databases.h).
std::unique_ptr<TVSXDatabaseData> MakeMemoryDatabaseData();

}  // namespace vsx
