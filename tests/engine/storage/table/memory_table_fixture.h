// tests/engine/storage/table/memory_table_fixture.h
// A table kind over the in-memory stores (engine/storage/memory/
// memory_record_manager.h, engine/storage/btree/memory_page_manager.h), for the tests and the
// benchmarks of the table search: rows in the memory record manager (a row
// is {row number, 0}), index pages in a memory page manager of the table's
// own, the engine's field, index and constraint managers. Row operations
// keep every index in step and are all or nothing; navigation, searches and
// record numbers are the table data's own; physical record numbers come
// from the record manager. No BLOBs. The database has no page manager. A
// test can make the table's read lock unobtainable (readLock).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/storage/btree/memory_page_manager.h"
#include "engine/storage/memory/memory_record_manager.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/table_operation.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/no_blob_table_data.h"

namespace vsx::memorytest {

inline constexpr std::int32_t kEngineSession = -2;
inline constexpr std::int32_t kGrowBy = 1000;

class MemoryTableData final : public NoBlobTableData {
 public:
  using NoBlobTableData::NoBlobTableData;
  // The indexes go before the pages they were opened on.
  ~MemoryTableData() override { m_indexManager.reset(); }

  TVSXMemoryRecordManager& Records() const { return static_cast<TVSXMemoryRecordManager&>(*m_recordManager); }
  TVSXMemoryPageManager& Pages() { return m_pages; }

  void CreateRecordManager() override {
    m_recordManager = std::make_unique<TVSXMemoryRecordManager>(GetRecordBufferSize(), kGrowBy);
  }
  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override {
    TVSXTableLock lock(*this);
    SetTableName(cursor.TableName);
    m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
    m_indexManager = std::make_unique<TVSXBaseIndexManager>(*this, &m_pages, &m_pages);
    m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
    SetFieldDefs(fieldDefs);
    SetIndexDefs(indexDefs);
    SetConstraintDefs(constraintDefs);
    CreateRecordManager();
    m_indexManager->OpenAllIndexes(nullptr);
    m_pages.ApplyChanges(kEngineSession);
  }
  void CommitChanges(std::int32_t sessionID, bool inTransaction) override {
    if (!inTransaction) m_pages.ApplyChanges(sessionID);
  }
  void RollbackChanges(std::int32_t sessionID, bool inTransaction) override {
    if (inTransaction) return;
    m_pages.DiscardChanges(sessionID);
    m_recordManager->InvalidateChangeStamp();
  }
  std::vector<TVSXPageManager*> OperationPageManagers() override { return {&m_pages}; }

  bool InsertRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    TVSXRecordID id;
    if (!Records().InsertRecord(cursor.SessionID(), cursor.CurrentRecord, id)) return false;
    operation.OnUndo([this, id] { Records().DeleteRecord(kEngineSession, id); });
    cursor.CurrentPosition = id;
    cursor.Bof = false;
    cursor.Eof = false;
    Indexes().InsertIntoIndexes(cursor);
    return Finish(cursor, operation);
  }
  bool UpdateRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    const TVSXRecordID id = cursor.CurrentPosition;
    std::vector<std::byte> before(static_cast<std::size_t>(Records().RecordBufferSize()));
    TVSXNavigationInfo stored{grmCurrent, -1, id, before.data()};
    Records().GetRecord(cursor.SessionID(), stored);
    if (stored.Result != grrRecordRead) return false;
    operation.OnUndo([this, id, before] { Records().UpdateRecord(kEngineSession, before.data(), id); });
    Indexes().UpdateIndexes(cursor, true);
    if (!Records().UpdateRecord(cursor.SessionID(), cursor.CurrentRecord, id)) return false;
    Indexes().UpdateIndexes(cursor, false);
    return Finish(cursor, operation);
  }
  bool DeleteRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    Indexes().DeleteFromIndexes(cursor);
    if (!Records().DeleteRecord(cursor.SessionID(), cursor.CurrentPosition)) return false;
    if (cursor.RecordBitmap && cursor.RecordBitmap->Complete) cursor.RecordBitmap->Exclude(cursor.CurrentPosition);
    return Finish(cursor, operation);
  }

  std::int64_t GetBitmapSize(std::int32_t) override { return std::int64_t{Records().MaxRecNo()} + 1; }
  std::int64_t RecordIDToBitNo(const TVSXRecordID& id) const override { return id.PageNo; }
  void BitNoToRecordID(TVSXRecordID& id, std::int64_t bitNo) const override {
    id = {static_cast<std::int32_t>(bitNo), 0};
  }
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override {
    const std::int64_t row = Records().RecordNumberAt(recNo - 1);
    if (row != -1) cursor.CurrentPosition = {static_cast<std::int32_t>(row), 0};
  }
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override {
    return Records().RecNoOf(cursor.CurrentPosition.PageNo);
  }
  std::int64_t GetPhysicalRecordCount(TVSXCursor&) override { return Records().RecordCount(); }

  // A stand-in for a table shared between processes: readLock says whether
  // the read lock can be had; reads and ends count the scopes.
  std::function<bool()> readLock;
  int reads = 0;
  int ends = 0;

 protected:
  bool BeginRead(TVSXCursor&) override {
    if (readLock && !readLock()) return false;
    ++reads;
    return true;
  }
  void EndRead(TVSXCursor&) noexcept override { ++ends; }

 private:
  bool Finish(TVSXCursor& cursor, TVSXTableOperation& operation) {
    operation.Complete();
    CommitChanges(cursor.SessionID(), cursor.Session && cursor.Session->InTransaction);
    return true;
  }

  TVSXMemoryPageManager m_pages;
};

class MemoryDatabaseData final : public TVSXDatabaseData {
 public:
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override {
    TVSXDatabaseLock lock(*this);
    auto table = std::make_unique<MemoryTableData>(*this);
    table->SetTableName(cursor.TableName);
    return AddTableData(std::move(table));
  }
  std::int32_t GetNextObjectID() override { return ++m_lastObjectID; }

 private:
  std::int32_t m_lastObjectID = 0;
};

// A database of the kind with one connected session.
class MemoryKind {
 public:
  MemoryKind() : m_database(std::make_unique<MemoryDatabaseData>()), m_session(*m_database) {
    m_session.SetConnected(true);
  }
  TVSXDatabaseData& Database() const { return *m_database; }
  contract::ContractSession& Session() { return m_session; }

 private:
  std::unique_ptr<MemoryDatabaseData> m_database;
  contract::ContractSession m_session;
};

}  // namespace vsx::memorytest
