// engine/storage/temp/temp_database_data.h
// TVSXTemporaryDatabaseData: the built-in database "TEMP", where the engine
// keeps intermediate results (query result sets, sorted copies, temporary
// indexes). One object for the process, made at the engine's start-up
// (built_in_databases.h) and never written to a database file.
//
//  CreateTableData(C)  a new TVSXTemporaryTableData (GrowStep 1000, a write
//                      buffer of BufferRecords 10 or kSpillBlockBytes,
//                      whichever holds more, the memory bound below) named after
//                      C's table, in the table list
//  GetNextObjectID     ObjectCounter + 1, under the database lock
//  Commit(S) / Rollback(S)  every table's pages of S applied. Rows of a
//                      temporary table are only appended and cannot be taken
//                      back, so a rollback keeps their index entries too
//                      (index and rows never disagree); the rows' change
//                      stamps move on as for any rollback.
//  The destructor drops every table (DeleteTable, cursors or not).
// MemoryBound: bytes each new table's rows, and its pages, may keep in
// memory before they move to temporary files; TemporaryMemoryBound() (a tenth
// of the available memory, at most the process-wide limit, measured per
// table) unless set.
// Threads: any thread, under the database lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/storage/table/database_data.h"

namespace vsx {

class TVSXTemporaryDatabaseData final : public TVSXDatabaseData {
 public:
  static constexpr std::int32_t kGrowStep = 1000;
  static constexpr std::int32_t kBufferRecords = 10;

  TVSXTemporaryDatabaseData();
  ~TVSXTemporaryDatabaseData() override;

  TVSXTableData& CreateTableData(TVSXCursor& cursor) override;
  std::int32_t GetNextObjectID() override;
  void Commit(std::int32_t sessionID, bool flush) override;
  void Rollback(std::int32_t sessionID) override;

  std::int32_t ObjectCounter() const noexcept { return m_objectCounter; }
  void SetMemoryBound(std::optional<std::int64_t> bytes) noexcept { m_memoryBound = bytes; }
  std::int64_t MemoryBound() const;

  // The maker start-up registers for "TEMP".
  static std::unique_ptr<TVSXDatabaseData> Make();

 private:
  std::int32_t m_objectCounter = 0;
  std::optional<std::int64_t> m_memoryBound;
};

}  // namespace vsx
