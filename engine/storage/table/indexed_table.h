// engine/storage/table/indexed_table.h
// TVSXIndexedTable: what a record key layout (record_key_ref.h) needs of the
// table whose rows it indexes: the table's field list and a way to read one
// row. The table data implements it over its field manager and its record
// manager (a GetRecord with grmCurrent, navigation_info.h).
//
// Contract
//  * IndexedFieldDefs: the table's fields, laid out (CalcOffsets done); null
//    when the table has no field definitions.
//  * ReadIndexedRecord: reads the row at RecordID in the given session into
//    Buffer (memory form, the field list's GetMemoryRecordSize bytes); false
//    when no row can be read there.
// Threads: called under the database's lock, like every index operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXFieldDefs;

class TVSXIndexedTable {
 public:
  virtual ~TVSXIndexedTable() = default;
  virtual const TVSXFieldDefs* IndexedFieldDefs() const = 0;
  virtual bool ReadIndexedRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::byte* buffer) = 0;
};

}  // namespace vsx
