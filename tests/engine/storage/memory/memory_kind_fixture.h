// tests/engine/storage/memory/memory_kind_fixture.h
// The MEMORY kind as the tests take a table kind (tests/engine/storage/
// table/table_kind_contract.h): a MEMORY database of its own with one
// connected session and contract cursors over it. Its tables are MEMORY
// tables that can be made to fail once inside their next row operation,
// after the row changed and before its index entries did.
#pragma once

#include <memory>
#include <string_view>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/memory/memory_table_data.h"
#include "tests/engine/storage/table/contract_cursor.h"

namespace vsx::memorytest {

inline constexpr int kInjectedFault = 20999;

class FailingMemoryTableData final : public TVSXMemoryTableData {
 public:
  FailingMemoryTableData(TVSXDatabaseData& database, bool& failNext)
      : TVSXMemoryTableData(database, kDefaultGrowBy), m_failNext(failNext) {}

 protected:
  void RowChanged(TVSXCursor&) override {
    if (!m_failNext) return;
    m_failNext = false;
    throw EVSXException(kInjectedFault, "injected fault");
  }

 private:
  bool& m_failNext;
};

class FailingMemoryDatabaseData final : public TVSXMemoryDatabaseData {
 public:
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override {
    TVSXDatabaseLock lock(*this);
    auto table = std::make_unique<FailingMemoryTableData>(*this, failNext);
    table->SetTableName(cursor.TableName);
    return AddTableData(std::move(table));
  }

  bool failNext = false;
};

class MemoryTableKind {
 public:
  static constexpr bool kTransactionsUndoRows = false;

  MemoryTableKind() : m_database(std::make_unique<FailingMemoryDatabaseData>()), m_session(*m_database) {
    m_session.SetConnected(true);
  }

  TVSXDatabaseData& Database() { return *m_database; }
  contract::ContractSession& Session() { return m_session; }
  std::unique_ptr<contract::ContractCursor> NewCursor(std::string_view tableName) {
    return std::make_unique<contract::ContractCursor>(m_session, tableName);
  }
  void FailInsideNextRowOperation() { m_database->failNext = true; }

 private:
  std::unique_ptr<FailingMemoryDatabaseData> m_database;
  contract::ContractSession m_session;
};

}  // namespace vsx::memorytest
