// engine/storage/table/indexed_table_data.h
// TVSXIndexedTableData: a table data object as the key layouts of its
// indexes see it (engine/storage/table/indexed_table.h): the field manager's
// field list and one row read through the record manager (GetRecord with
// grmCurrent). Owned by the index manager, which hands it to every index it
// opens; borrows the table data, which outlives its index manager.
// Threads: under the table's database lock, like every index operation.
#pragma once

#include "engine/storage/table/indexed_table.h"

namespace vsx {

class TVSXTableData;

class TVSXIndexedTableData final : public TVSXIndexedTable {
 public:
  explicit TVSXIndexedTableData(TVSXTableData& tableData) noexcept : m_tableData(tableData) {}

  // Null while the table has no field manager.
  const TVSXFieldDefs* IndexedFieldDefs() const override;
  // False without a record manager or without a row at recordID.
  bool ReadIndexedRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::byte* buffer) override;

 private:
  TVSXTableData& m_tableData;
};

}  // namespace vsx
