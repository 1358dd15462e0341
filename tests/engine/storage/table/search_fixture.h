// tests/engine/storage/table/search_fixture.h
// A table for the tests of the table search and of cursor navigation, over
// any table kind with a Database() and a Session() (indexed_table_fixture.h,
// memory_table_fixture.h): fields ID, A, B (integers, A may be NULL) and
// NAME (a string of up to 8 characters, may be NULL) and CODE (BYTES of 3,
// may be NULL: compared by the collation up to the first zero byte, so
// "a\0x" equals "a\0y"), with or without
// indexes, rows written through the abstract cursor, and a model of the
// rows the table holds in physical order.
//
// Indexes (when asked for): PK_ID (primary, ID), BY_A (A), BY_NAME (NAME),
// BY_A_B (A, B), BY_B_DESC (B descending), BY_CODE (CODE).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/record_field_value.h"
#include "tests/engine/storage/table/condition_expression.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"

namespace vsx::searchtest {

struct ModelRow {
  TVSXRecordID id;
  std::int64_t key = 0;  // ID
  std::optional<std::int64_t> a;
  std::int64_t b = 0;
  std::optional<std::string> name;
  std::optional<std::string> code;  // kCodeSize raw bytes
  friend bool operator==(const ModelRow&, const ModelRow&) = default;
  friend void PrintTo(const ModelRow& r, std::ostream* os) {
    *os << "{ID " << r.key << ", A " << (r.a ? std::to_string(*r.a) : "NULL") << ", B " << r.b << ", NAME "
        << (r.name ? "'" + *r.name + "'" : std::string("NULL")) << ", CODE "
        << (r.code ? ::testing::PrintToString(*r.code) : std::string("NULL")) << " @" << r.id.PageNo << ":" << r.id.SlotNo << "}";
  }
};

// A cursor with a record buffer of its own.
struct OpenCursor {
  EngineBuffer buffer;
  std::unique_ptr<contract::ContractCursor> cursor;
  contract::ContractCursor* operator->() const { return cursor.get(); }
  contract::ContractCursor& operator*() const { return *cursor; }
};

template <class Kind>
class SearchTable {
 public:
  static constexpr const char* kName = "T";
  static constexpr std::int32_t kCodeSize = 3;

  SearchTable(Kind& kind, bool indexed) : m_kind(kind) {
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger, 0);
    AddField(fields, "A", atInteger, 0);
    AddField(fields, "B", atInteger, 0);
    AddField(fields, "NAME", atString, 8);
    AddField(fields, "CODE", atBytes, kCodeSize);
    TVSXIndexDefs indexes;
    if (indexed) {
      indexes.Add(indexedtest::MakeIndex("PK_ID", {{"ID"}}, true, true));
      indexes.Add(indexedtest::MakeIndex("BY_A", {{"A"}}));
      indexes.Add(indexedtest::MakeIndex("BY_NAME", {{"NAME"}}));
      indexes.Add(indexedtest::MakeIndex("BY_A_B", {{"A"}, {"B"}}));
      indexes.Add(indexedtest::MakeIndex("BY_B_DESC", {{"B", true}}));
      indexes.Add(indexedtest::MakeIndex("BY_CODE", {{"CODE"}}));
    }
    TVSXConstraintDefs constraints;
    contract::ContractCursor creator(kind.Session(), kName);
    creator.CreateTable(fields, indexes, constraints);
    creator.CloseTable();
    m_writer = Open();
  }

  OpenCursor Open() {
    OpenCursor open;
    open.cursor = std::make_unique<contract::ContractCursor>(m_kind.Session(), kName);
    open.cursor->Open();
    open.buffer = EngineBuffer(open.cursor->RecordBufferSize, /*zeroed=*/true);
    open.cursor->CurrentRecord = open.buffer.data();
    return open;
  }
  TVSXTableData& Table() const { return m_writer->Table(); }
  const TVSXFieldDefs& Fields() const { return *m_writer->TableFieldDefs; }
  std::int32_t IndexID(std::string_view name) const {
    const TVSXIndexDef* def = Table().IndexManager()->IndexDefs().FindByName(name);
    return def ? def->ObjectID() : -1;
  }

  // Writes row into the table and the model; row.id is set.
  TVSXRecordID Insert(ModelRow row) {
    TVSXCursor& cursor = *m_writer;
    Encode(row, cursor.CurrentRecord);
    cursor.Post(true);
    if (cursor.LastResult != kCursorResultOK) throw std::logic_error("SearchTable: insert refused");
    row.id = cursor.CurrentPosition;
    m_rows.push_back(row);
    return row.id;
  }
  void Delete(const TVSXRecordID& id) {
    TVSXCursor& cursor = *m_writer;
    id.Store(std::span<std::byte, TVSXRecordID::kSize>(cursor.CurrentRecord + cursor.RecordPositionOffset,
                                                       TVSXRecordID::kSize));
    cursor.Delete();
    if (cursor.LastResult != kCursorResultOK) throw std::logic_error("SearchTable: delete refused");
    std::erase_if(m_rows, [&](const ModelRow& r) { return r.id == id; });
  }
  void Update(const ModelRow& row) {
    TVSXCursor& cursor = *m_writer;
    Encode(row, cursor.CurrentRecord);
    row.id.Store(std::span<std::byte, TVSXRecordID::kSize>(cursor.CurrentRecord + cursor.RecordPositionOffset,
                                                           TVSXRecordID::kSize));
    std::vector<std::byte> old(static_cast<std::size_t>(cursor.RecordBufferSize));
    const auto stored = std::find_if(m_rows.begin(), m_rows.end(), [&](const ModelRow& r) { return r.id == row.id; });
    Encode(*stored, old.data());
    cursor.OldRecord = old.data();
    cursor.Post(false);
    cursor.OldRecord = nullptr;
    if (cursor.LastResult != kCursorResultOK) throw std::logic_error("SearchTable: update refused");
    *stored = row;
  }

  void Encode(const ModelRow& row, std::byte* record) const {
    std::memset(record, 0, static_cast<std::size_t>(Fields().GetMemoryRecordSize()));
    WriteInt(record, 0, row.key);
    WriteInt(record, 1, row.a);
    WriteInt(record, 2, row.b);
    TVSXVariant name;
    if (row.name) name.SetAsString(*row.name);
    Write(record, 3, name);
    const TVSXFieldDef& code = Fields().GetFieldDef(4);
    SetFieldNull(4, record, !row.code);
    if (row.code) std::memcpy(record + code.MemoryOffset(), row.code->data(), static_cast<std::size_t>(kCodeSize));
  }
  ModelRow Decode(const std::byte* record, const TVSXRecordID& id) const {
    ModelRow row;
    row.id = id;
    TVSXVariant v;
    ReadFieldValue(Fields().GetFieldDef(0), 0, record, v);
    row.key = v.GetAsLargeint();
    ReadFieldValue(Fields().GetFieldDef(1), 1, record, v);
    if (!v.IsNull()) row.a = v.GetAsLargeint();
    ReadFieldValue(Fields().GetFieldDef(2), 2, record, v);
    row.b = v.GetAsLargeint();
    ReadFieldValue(Fields().GetFieldDef(3), 3, record, v);
    if (!v.IsNull()) row.name = v.GetAsString();
    if (!IsFieldNull(4, record))
      row.code = std::string(reinterpret_cast<const char*>(record + Fields().GetFieldDef(4).MemoryOffset()),
                             static_cast<std::size_t>(kCodeSize));
    return row;
  }
  ModelRow Current(const TVSXCursor& cursor) const { return Decode(cursor.CurrentRecord, cursor.CurrentPosition); }

  // The model rows in physical order (the order of their insertion).
  const std::vector<ModelRow>& Rows() const { return m_rows; }

  std::unique_ptr<ConditionExpression> Condition(TermPtr root) const {
    return std::make_unique<ConditionExpression>(Fields(), std::move(root));
  }

 private:
  static void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  void WriteInt(std::byte* record, std::int32_t no, std::optional<std::int64_t> value) const {
    TVSXVariant v;
    if (value) v.SetAsLargeint(*value);
    Write(record, no, v);
  }
  void Write(std::byte* record, std::int32_t no, const TVSXVariant& value) const {
    if (value.IsNull()) {
      SetFieldNull(no, record, true);
      return;
    }
    WriteFieldValue(Fields().GetFieldDef(no), no, record, value);
  }

  Kind& m_kind;
  OpenCursor m_writer;
  std::vector<ModelRow> m_rows;
};

}  // namespace vsx::searchtest
