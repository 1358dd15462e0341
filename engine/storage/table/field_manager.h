// engine/storage/table/field_manager.h
// TVSXBaseFieldManager: a table's field list and its autoincrement counters,
// owned by the table data; the same for every table kind.
//
//  * FieldDefs: the table's fields, owned, laid out by CalcOffsets.
//  * AutoincValues: one signed 64-bit counter per field in field order; the
//    counter of an AUTOINC field (advanced types 12-19), 0 for the others.
//    ResetAutoincValues sizes the array to the fields and sets each AUTOINC
//    counter to its field's initial value, so the first value drawn is the
//    initial value plus the increment.
//  * HasBLOBFields: at the first field of a BLOB base type, true when its
//    BLOB block size is not 0, else 10421 "BLOB block size should be > 0 for
//    field %s"; false when there is none.
// Threads: under the table's database lock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/table/field_defs.h"

namespace vsx {

class TVSXTableData;

class TVSXBaseFieldManager {
 public:
  explicit TVSXBaseFieldManager(TVSXTableData& tableData) noexcept : m_tableData(tableData) {}
  virtual ~TVSXBaseFieldManager() = default;
  TVSXBaseFieldManager(const TVSXBaseFieldManager&) = delete;
  TVSXBaseFieldManager& operator=(const TVSXBaseFieldManager&) = delete;

  TVSXFieldDefs& FieldDefs() noexcept { return m_fieldDefs; }
  const TVSXFieldDefs& FieldDefs() const noexcept { return m_fieldDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }

  void CalcOffsets() { m_fieldDefs.CalcOffsets(); }
  void ResetAutoincValues();
  std::vector<std::int64_t>& AutoincValues() noexcept { return m_autoincValues; }
  bool HasBLOBFields() const;

 private:
  TVSXTableData& m_tableData;
  TVSXFieldDefs m_fieldDefs;
  std::vector<std::int64_t> m_autoincValues;
};

}  // namespace vsx
