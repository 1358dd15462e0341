// tests/engine/storage/memory/memory_table_fixture.h
// A MEMORY table "T" (ID INTEGER, NAME VARCHAR(20), DATA BLOB) with a
// primary key on ID and a non-unique index BYNAME on NAME, one open contract
// cursor with its record buffer, and the helpers the MEMORY tests share:
// posting rows, BLOB values read and written whole, walks in index order and
// the indexes' integrity check.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/key_path.h"
#include "engine/storage/table/btree_record_index.h"
#include "tests/engine/storage/memory/memory_kind_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::memorytest {

// These positions must match the order in which CreateAndOpen adds the fields, since every field
// access here goes by number.
inline constexpr std::int32_t kIdField = 0;
inline constexpr std::int32_t kNameField = 1;
inline constexpr std::int32_t kDataField = 2;

struct Row {
  std::int32_t id = 0;
  std::string name;
  friend bool operator==(const Row&, const Row&) = default;
  friend void PrintTo(const Row& row, std::ostream* os) { *os << "{" << row.id << ", \"" << row.name << "\"}"; }
};

inline void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

// Builds a single-column index. One flag sets both primary and unique, so an index added with
// primary false, such as BYNAME, takes repeated keys.
inline void AddIndex(TVSXIndexDefs& indexes, const char* name, const std::string& field, bool primary) {
  TVSXIndexDef& index = indexes.AddCreated();
  index.SetName(name);
  const std::string names[] = {field};
  const std::string empty[] = {std::string()};
  index.SetColumnsFromLists(names, empty, empty);
  index.SetPrimary(primary);
  index.SetUnique(primary);
}

class MemoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateAndOpen(); }
  void TearDown() override { CloseCursor(); }

  // The creating cursor is released once the table exists, and the tests work through a second one
  // from OpenCursor. Both come from the same kind, which is how the second cursor finds the table.
  void CreateAndOpen() {
    auto creator = kind.NewCursor("T");
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger, 0);
    AddField(fields, "NAME", atString, 20);
    AddField(fields, "DATA", atBlob, 0);
    TVSXIndexDefs indexes;
    AddIndex(indexes, "PK", "ID", true);
    AddIndex(indexes, "BYNAME", "NAME", false);
    TVSXConstraintDefs constraints;
    creator->CreateTable(fields, indexes, constraints);
    creator.reset();
    OpenCursor();
  }
  // Overwrites cursor and buffer, so an open cursor has to go through CloseCursor first or its
  // record buffer is never freed. CurrentRecord is pointed at the buffer because Current reads
  // fields without passing one.
  void OpenCursor() {
    cursor = kind.NewCursor("T");
    cursor->Open();
    buffer = cursor->AllocRecordBuffer();
    cursor->CurrentRecord = buffer;
  }
  // The buffer goes back through the cursor that allocated it, so it must be freed before the
  // reset. With no cursor this does nothing, which lets a test close early and still pass through
  // TearDown.
  void CloseCursor() {
    if (!cursor) return;
    cursor->FreeRecordBuffer(buffer);
    cursor.reset();
  }

  TVSXMemoryTableData& Table() { return static_cast<TVSXMemoryTableData&>(cursor->Table()); }
  TVSXMemoryRecordManager& Records() { return *Table().MemoryRecords(); }
  // The lookup result is dereferenced unchecked, so the name has to be one the table has: PK or
  // BYNAME.
  std::int32_t IndexID(const char* name) { return Table().IndexManager()->IndexDefs().FindByName(name)->ObjectID(); }

  // Starts from a freshly initialised record, so nothing of the previous row stays behind. Without
  // a blob, DATA is left as InitRecord made it. Nothing is stored until the cursor posts.
  void Fill(const Row& row, const std::string* blob = nullptr) {
    cursor->InitRecord(buffer, false);
    TVSXVariant id;
    id.SetAsInteger(row.id);
    cursor->SetFieldValue(id, kIdField, true, buffer);
    TVSXVariant name;
    name.SetAsString(row.name);
    cursor->SetFieldValue(name, kNameField, true, buffer);
    if (blob) WriteBlob(*blob);
  }
  // The whole value into the buffer's DATA field, as one uncompressed block.
  void WriteBlob(const std::string& value) {
    // Both lengths are the value's size because nothing is compressed: a value of 2000 bytes gives
    // 1, 2000, 2000.
    TVSXBlobHeader header{1, static_cast<std::int64_t>(value.size()), static_cast<std::int64_t>(value.size())};
    Table().WriteBLOB(*cursor, kDataField, reinterpret_cast<const std::byte*>(value.data()), header, buffer);
  }
  std::string ReadBlob(const std::byte* row) {
    EngineBuffer data;
    TVSXBlobHeader header;
    Table().ReadBLOB(*cursor, kDataField, data, header, row);
    // The length comes from the header, not from the size of the buffer that was filled.
    return std::string(reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(header.StoredLength));
  }
  // Returns the position of the new row, which ReadRow accepts later. A bad result is only
  // recorded as a failure, so the caller still gets a position and goes on.
  TVSXRecordID Insert(const Row& row, const std::string* blob = nullptr) {
    Fill(row, blob);
    cursor->Post(true);
    EXPECT_EQ(cursor->LastResult, kCursorResultOK);
    return cursor->CurrentPosition;
  }
  // Puts the stored row at recordID into the cursor's buffer and position.
  void ReadRow(const TVSXRecordID& recordID) {
    // The row is fetched by position alone, so no index is active. The cursor is left that way,
    // and a test that wants index order afterwards must select the index again.
    cursor->IndexObjectID = -1;
    cursor->Bof = cursor->Eof = false;
    cursor->CurrentPosition = recordID;
    // A failed assertion leaves only this helper; the calling test continues.
    ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
    // The position is also written into the buffer, so the record itself says which row it holds.
    recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(buffer + cursor->RecordPositionOffset, TVSXRecordID::kSize));
  }
  Row Current() {
    TVSXVariant id;
    cursor->GetFieldValue(id, kIdField, true);
    TVSXVariant name;
    cursor->GetFieldValue(name, kNameField, true);
    // A NULL name becomes an empty string, so comparing Row values cannot tell the two apart.
    return {id.GetAsInteger(), name.IsNull() ? std::string() : name.GetAsString()};
  }
  // Every row in the order of an index (none: physical order), read into a
  // scratch buffer of a cursor of its own.
  std::vector<Row> Walk(const char* indexName = nullptr) {
    auto walker = kind.NewCursor("T");
    walker->Open();
    std::byte* row = walker->AllocRecordBuffer();
    walker->CurrentRecord = row;
    // The index is selected before First, so that First places the walker in that index's order.
    if (indexName) walker->SetIndexName(indexName);
    std::vector<Row> rows;
    walker->First();
    // Any result but a row that was read ends the loop, so an early stop shows up as missing rows
    // in the caller's comparison.
    while (walker->GetRecord(grmNext) == grrRecordRead) {
      TVSXVariant id;
      walker->GetFieldValue(id, kIdField, true);
      TVSXVariant name;
      walker->GetFieldValue(name, kNameField, true);
      rows.push_back({id.GetAsInteger(), name.IsNull() ? std::string() : name.GetAsString()});
    }
    walker->FreeRecordBuffer(row);
    return rows;
  }
  void CheckIntegrity() {
    EXPECT_NO_THROW(Records().CheckInvariants());
    TVSXBaseIndexManager& indexes = *Table().IndexManager();
    for (std::int32_t i = 0; i < indexes.IndexDefs().GetCount(); ++i) {
      auto& index = static_cast<TVSXBTreeRecordIndex&>(indexes.GetIndex(indexes.IndexDefs().GetIndexDef(i).ObjectID()));
      TVSXKeyPath path;
      TVSXBTreePage::Load(Table().Pages(), index.KeyRef(), cursor->SessionID(), index.RootPageNo())
          ->CheckIntegrity(cursor->SessionID(), path);
    }
  }
  // The stored bytes of every allocated index page.
  std::vector<std::vector<std::byte>> PageImages() {
    // The position in the result is the page number. An unused page adds an empty entry, which
    // keeps later pages in place and makes a page allocated or freed between two snapshots show as
    // a difference.
    std::vector<std::vector<std::byte>> images;
    TVSXMemoryPageManager& pages = Table().Pages();
    for (std::int32_t p = 0; p <= pages.HighestPageNo() && p < pages.PageCapacity(); ++p) {
      if (!pages.IsPageUsed(p)) {
        images.emplace_back();
        continue;
      }
      const std::byte* at = pages.StoredPage(p);
      images.emplace_back(at, at + TVSXMemoryPageManager::kPageSize);
    }
    return images;
  }

  // Declared before the cursor so that it is destroyed after it.
  MemoryTableKind kind;
  std::unique_ptr<contract::ContractCursor> cursor;
  std::byte* buffer = nullptr;
};

}  // namespace vsx::memorytest
