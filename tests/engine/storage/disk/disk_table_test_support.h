// tests/engine/storage/disk/disk_table_test_support.h
// What the disk table tests share: the table "Items" (ID INTEGER with a
// primary key, GRP INTEGER with a non-unique index, NAME STRING(16) with a
// unique index when asked, NOTE MEMO when asked), rows posted through a
// cursor, and a snapshot of everything a table stores (rows, each index's
// order, BLOB pages, the file's used pages, the counters) to compare.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/local_blob_stream.h"
#include "tests/engine/storage/disk/disk_table_kind.h"

namespace vsx::disktable {

// The numbers follow the order in which CreateItems adds the fields. NOTE comes last, so a table
// made without it keeps the other three positions.
inline constexpr const char* kItems = "Items";
inline constexpr std::int32_t kIdField = 0;
inline constexpr std::int32_t kGroupField = 1;
inline constexpr std::int32_t kNameField = 2;
inline constexpr std::int32_t kNoteField = 3;

struct ItemsShape {
  bool uniqueName = false;
  bool note = false;
  bool keyConstraints = false;  // the PRIMARY KEY and UNIQUE constraints of the keys, as SQL makes them
};

inline void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size = 0) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

// Builds an index over a single column, so each of the three lists handed to SetColumnsFromLists
// has exactly one entry.
inline void AddIndex(TVSXIndexDefs& indexes, const char* name, const char* field, bool unique, bool primary) {
  TVSXIndexDef& index = indexes.AddCreated();
  index.SetName(name);
  const std::string fields[] = {field};
  const std::string directions[] = {""};
  const std::string cases[] = {""};
  index.SetColumnsFromLists(fields, directions, cases);
  index.SetUnique(unique);
  index.SetPrimary(primary);
}

inline void CreateItems(DiskDatabase& file, ItemsShape shape = {}) {
  TVSXFieldDefs fields;
  AddField(fields, "ID", atInteger);
  AddField(fields, "GRP", atInteger);
  AddField(fields, "NAME", atString, 16);
  if (shape.note) AddField(fields, "NOTE", atMemo);
  TVSXIndexDefs indexes;
  AddIndex(indexes, "PK_ID", "ID", true, true);
  AddIndex(indexes, "IX_GRP", "GRP", false, false);
  if (shape.uniqueName) AddIndex(indexes, "UX_NAME", "NAME", true, false);
  TVSXConstraintDefs constraints;
  // The loop hands over every index, the non-unique IX_GRP included; what becomes of each is left
  // to CreateConstraintFromIndexDef.
  if (shape.keyConstraints)
    for (std::int32_t i = 0; i < indexes.GetCount(); ++i) CreateConstraintFromIndexDef(indexes.GetIndexDef(i), constraints);
  // The cursor is a temporary that is gone after this statement, so a test opens its own
  // ItemsCursor afterwards.
  file.NewCursor(kItems)->CreateTable(fields, indexes, constraints);
}

// The defaulted comparison goes member by member in declaration order, so sorting puts id 2 before
// id 10 whatever their groups are. Moving a member changes the order that Take sorts by.
struct Item {
  std::int32_t id = 0;
  std::int32_t group = 0;
  std::string name{};
  std::string note{};
  friend auto operator<=>(const Item&, const Item&) = default;
};

// An open cursor on Items with its own record buffer.
class ItemsCursor {
 public:
  // Declare it after its DiskDatabase, so that it is destroyed first: the cursor works on that
  // object's session. The two flags are set before Open, and the buffer is allocated from the
  // opened cursor.
  explicit ItemsCursor(DiskDatabase& file, bool exclusive = false, bool repair = false)
      : cursor(file.NewCursor(kItems)) {
    cursor->Exclusive = exclusive;
    cursor->RepairTable = repair;
    cursor->Open();
    buffer = cursor->AllocRecordBuffer();
    cursor->CurrentRecord = buffer;
  }
  ~ItemsCursor() {
    // A test may have pointed CurrentRecord elsewhere. The table lets go of the buffer before its
    // memory is freed, and the cursor, being a member, outlives both calls.
    cursor->CurrentRecord = buffer;
    Table().ReleaseRecordBuffer(buffer);
    cursor->FreeRecordBuffer(buffer);
  }

  TVSXDiskTableData& Table() const { return static_cast<TVSXDiskTableData&>(cursor->Table()); }
  std::int32_t Session() const { return cursor->SessionID(); }

  // Fills the buffer without posting the row; Insert does that. An empty note leaves field 3
  // untouched, so the same code serves tables without NOTE, while a non-empty one needs a table
  // created with it.
  void Fill(const Item& item) {
    cursor->InitRecord(buffer, false);
    TVSXVariant id, group, name;
    id.SetAsInteger(item.id);
    cursor->SetFieldValue(id, kIdField, true, buffer);
    group.SetAsInteger(item.group);
    cursor->SetFieldValue(group, kGroupField, true, buffer);
    name.SetAsString(item.name);
    cursor->SetFieldValue(name, kNameField, true, buffer);
    if (!item.note.empty()) {
      auto stream = Table().OpenBLOB(*cursor, true, kNoteField, TVSXLocalBLOBStream::kModeWrite);
      stream->Write(item.note.data(), static_cast<std::int32_t>(item.note.size()));
      Table().StoreBLOBStream(*cursor, kNoteField, *stream);
    }
  }
  // Returns the new row's position, which Delete accepts later. The check is an EXPECT because
  // gtest's ASSERT macros can't be used in a function that returns a value.
  TVSXRecordID Insert(const Item& item) {
    Fill(item);
    cursor->Post(true);
    EXPECT_EQ(cursor->LastResult, kCursorResultOK);
    return cursor->CurrentPosition;
  }
  void Delete(const TVSXRecordID& position) {
    // The position is set by hand without reading the row, and both end flags are cleared in case
    // an earlier walk left one set. A failed ASSERT leaves only this method, not the calling test.
    cursor->CurrentPosition = position;
    cursor->Bof = cursor->Eof = false;
    ASSERT_TRUE(Table().DeleteRecord(*cursor));
  }
  Item Current() {
    Item item;
    TVSXVariant id, group, name;
    cursor->GetFieldValue(id, kIdField, true);
    // NULL reads back as 0 or an empty string, so an Item can't tell the two apart.
    item.id = id.IsNull() ? 0 : id.GetAsInteger();
    cursor->GetFieldValue(group, kGroupField, true);
    item.group = group.IsNull() ? 0 : group.GetAsInteger();
    cursor->GetFieldValue(name, kNameField, true);
    item.name = name.IsNull() ? std::string() : name.GetAsString();
    // With NOTE the table has 4 fields and 4 > 3 holds; without it there are 3 and the note stays
    // empty.
    if (cursor->TableFieldDefs->GetCount() > kNoteField) {
      auto stream = Table().OpenBLOB(*cursor, false, kNoteField, TVSXLocalBLOBStream::kModeRead);
      item.note.resize(static_cast<std::size_t>(stream->GetSize()));
      if (!item.note.empty()) stream->Read(item.note.data(), static_cast<std::int32_t>(item.note.size()));
      // The stream is closed before the BLOB is released. The release happens for each row because
      // a walk reads every row into this same buffer.
      stream.reset();
      Table().ReleaseBLOB(buffer, kNoteField);
    }
    return item;
  }
  // Every row in the order of an index ("" for physical order).
  std::vector<Item> Walk(const std::string& indexName = "") {
    cursor->SetIndexName(indexName);
    std::vector<Item> rows;
    // After First, the first grmNext delivers the first row. Any result but grrRecordRead ends the
    // loop, so callers compare the size with the record count when completeness matters.
    cursor->First();
    while (cursor->GetRecord(grmNext) == grrRecordRead) rows.push_back(Current());
    cursor->SetIndexName("");
    return rows;
  }
  void CheckIndexIntegrity() {
    TVSXBaseIndexManager& indexes = *Table().IndexManager();
    for (std::int32_t i = 0; i < indexes.IndexDefs().GetCount(); ++i) {
      // The index is looked up by its definition's object ID, not by its place in the list. The
      // cast relies on the table's indexes being B-trees.
      auto& index = static_cast<TVSXBTreeRecordIndex&>(indexes.GetIndex(indexes.IndexDefs().GetIndexDef(i).ObjectID()));
      index.CheckIntegrity(Session());
    }
  }

  std::unique_ptr<contract::ContractCursor> cursor;
  std::byte* buffer = nullptr;
};

// Everything the table stores, as one session sees it.
struct Snapshot {
  std::vector<Item> rows;
  std::map<std::string, std::vector<std::int32_t>> indexOrders;
  // Page number to the value the BLOB page index keeps for it; empty for a table without BLOB
  // fields.
  std::map<std::int32_t, std::uint16_t> blobPages;
  std::set<std::int32_t> usedPages;
  std::int64_t recordCount = 0;
  std::int32_t changeCount = 0;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Compared part by part, so that a failure names the part.
inline void ExpectSame(const Snapshot& actual, const Snapshot& expected) {
  // Compared as a bool because Item has no printer, and gtest would dump its raw bytes on failure.
  EXPECT_EQ(actual.rows == expected.rows, true) << "rows";
  EXPECT_EQ(actual.indexOrders, expected.indexOrders);
  EXPECT_EQ(actual.blobPages, expected.blobPages);
  EXPECT_EQ(actual.usedPages, expected.usedPages);
  EXPECT_EQ(actual.recordCount, expected.recordCount);
  EXPECT_EQ(actual.changeCount, expected.changeCount);
}

inline Snapshot Take(DiskDatabase& file, ItemsCursor& items) {
  Snapshot snap;
  snap.rows = items.Walk();
  // Sorting takes physical placement out of the comparison: rows stored as 3, 1, 2 equal rows
  // stored as 1, 2, 3.
  std::sort(snap.rows.begin(), snap.rows.end());
  const TVSXIndexDefs& defs = *items.cursor->IndexDefs;
  for (std::int32_t i = 0; i < defs.GetCount(); ++i) {
    std::vector<std::int32_t>& order = snap.indexOrders[defs.GetIndexDef(i).Name()];
    // Not sorted, since the order itself is compared, including that of rows sharing a GRP value.
    // The ids are enough because the contents are already in rows.
    for (const Item& item : items.Walk(defs.GetIndexDef(i).Name())) order.push_back(item.id);
  }
  if (TVSXDiskBlobManager* blobs = items.Table().BlobManager(); blobs && blobs->HasBlobFields()) {
    TVSXBTreeBlobPageIndex& index = blobs->PageIndex();
    TVSXKeyPath path;
    for (bool more = index.PathFirst(items.Session(), path); more; more = index.PathNext(items.Session(), path))
      snap.blobPages[index.GetPageNo(items.Session(), path)] = index.GetPageValue(items.Session(), path);
  }
  TVSXDiskPageManager& pages = *file.database->DiskPageManager();
  // Pages in the reserve are marked used as well, so they are left out: with pages 0 to 9 marked
  // and 8 and 9 reserved, the set holds 0 to 7.
  for (std::int32_t page = 0; page < pages.FreeSpace()->PageCount(); ++page)
    if (pages.FreeSpace()->IsPageUsed(page) && !pages.Reserve().IsReserved(page)) snap.usedPages.insert(page);
  // Taken from the record manager rather than from rows.size(), so a counter that drifts from the
  // rows shows up as a difference.
  snap.recordCount = items.Table().RecordManager()->RecordCount();
  snap.changeCount = items.Table().RecordManager()->ChangeCount();
  return snap;
}

}  // namespace vsx::disktable
