// tests/engine/storage/btree/btree_fixtures.h
// A table of rows in memory behind a record key layout, and a B-tree over a
// fake page manager with the helpers the tree tests share: insert, delete,
// walks in both directions, commit (pages written and read back), and a
// shape check of the whole tree that the tests' model relies on.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/btree_path_walker.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/indexed_table.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/record_key_ref.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/file/fake_page_manager.h"

namespace vsx::btreetest {

using Bytes = std::vector<std::byte>;

class FakeIndexedTable : public TVSXIndexedTable {
 public:
  TVSXFieldDef& AddField(std::string_view name, std::uint8_t advancedType, std::int32_t size = 0) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(advancedType, size);
    fields.CalcOffsets();
    return field;
  }
  // A record with every field NULL.
  Bytes NewRecord() const {
    Bytes record(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{0});
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) SetFieldNull(i, record.data(), true);
    return record;
  }
  void Set(Bytes& record, std::int32_t fieldNo, const TVSXVariant& value) const {
    WriteFieldValue(fields.GetFieldDef(fieldNo), fieldNo, record.data(), value);
  }
  void SetInt(Bytes& record, std::int32_t fieldNo, std::int32_t value) const {
    TVSXVariant v;
    v.SetAsInteger(value);
    Set(record, fieldNo, v);
  }
  void SetText(Bytes& record, std::int32_t fieldNo, std::string_view value) const {
    TVSXVariant v;
    v.SetAsString(value);
    Set(record, fieldNo, v);
  }
  void Store(const TVSXRecordID& id, const Bytes& record) { rows[Order(id)] = record; }
  void Remove(const TVSXRecordID& id) { rows.erase(Order(id)); }

  const TVSXFieldDefs* IndexedFieldDefs() const override { return withoutFields ? nullptr : &fields; }
  bool ReadIndexedRecord(std::int32_t, const TVSXRecordID& id, std::byte* buffer) override {
    ++reads;
    auto it = rows.find(Order(id));
    if (it == rows.end()) return false;
    std::memcpy(buffer, it->second.data(), it->second.size());
    return true;
  }

  static std::pair<std::int32_t, std::uint16_t> Order(const TVSXRecordID& id) { return {id.PageNo, id.SlotNo}; }

  TVSXFieldDefs fields;
  std::map<std::pair<std::int32_t, std::uint16_t>, Bytes> rows;
  bool withoutFields = false;
  int reads = 0;
};

// An index definition over the named fields; a prefix length < 0 keeps the
// column whole (MaxIndexedSize far above any field).
struct ColumnSpec {
  std::string field;
  bool descending = false;
  bool caseInsensitive = false;
  std::int32_t prefix = -1;
};

inline std::unique_ptr<TVSXIndexDef> MakeIndexDef(const std::vector<ColumnSpec>& columns) {
  auto def = std::make_unique<TVSXIndexDef>();
  def->SetColumnCount(static_cast<std::int32_t>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TVSXIndexColumn& c = def->GetColumn(static_cast<std::int32_t>(i));
    c.FieldName = columns[i].field;
    c.Descending = columns[i].descending;
    c.CaseInsensitive = columns[i].caseInsensitive;
    c.MaxIndexedSize = columns[i].prefix < 0 ? 1 << 20 : columns[i].prefix;
  }
  return def;
}

inline Bytes RefBytes(const TVSXRecordID& id) {
  Bytes ref(TVSXRecordID::kSize);
  id.Store(std::span<std::byte, TVSXRecordID::kSize>(ref.data(), TVSXRecordID::kSize));
  return ref;
}

inline TVSXRecordID RefID(const std::byte* ref) {
  return TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(ref, TVSXRecordID::kSize));
}
inline TVSXRecordID RefID(const Bytes& ref) {
  return RefID(ref.data());
}

// A test name from a case's description: letters and digits, the rest '_'.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// One row as the model tests see it: a text (or NULL) and an integer (or
// NULL).
struct ModelRow {
  std::optional<std::string> text;
  std::optional<std::int32_t> number;
};

// -1, 0, 1 of two optional values, NULL first.
template <class T>
int CompareNullable(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Whether an entry that compares c (-1, 0, 1) with a condition's key meets
// a condition of that kind (scan_search_condition.h).
inline bool MatchesKind(std::uint8_t kind, int c) {
  switch (kind) {
    case sckEqual: return c == 0;
    case sckLess: return c < 0;
    case sckGreater: return c > 0;
    case sckLessOrEqual: return c <= 0;
    default: return c >= 0;
  }
}

// One leaf entry as a walk sees it.
struct WalkEntry {
  Bytes key;
  Bytes ref;
  friend bool operator==(const WalkEntry&, const WalkEntry&) = default;
};

inline constexpr TVSXPathWalkErrors kTestWalkErrors{
    {1, "first"}, {2, "last"}, {3, "next empty"}, {4, "prior empty"}, {5, "next end"}, {6, "prior end"},
};

// A tree whose root page the harness creates; every operation loads the root
// as a caller does. Pages live in a FakePageManager of the given page size.
class TreeHarness {
 public:
  TreeHarness(TVSXBTreeKeyRef& keyRef, std::uint16_t pageSize) : pm(pageSize), keyRef(keyRef) {
    TVSXBTreePagePtr root = TVSXBTreePage::New(pm, keyRef, session);
    root->InitRootLeaf();
    rootPageNo = root->GetPageNo();
  }

  TVSXBTreePagePtr Root() { return TVSXBTreePage::Load(pm, keyRef, session, rootPageNo); }
  TVSXBTreePagePtr Page(std::int32_t pageNo) { return TVSXBTreePage::Load(pm, keyRef, session, pageNo); }
  TVSXBTreePathWalker Walker() { return TVSXBTreePathWalker(pm, keyRef, kTestWalkErrors); }

  void Insert(const std::byte* key, const std::byte* ref) {
    TVSXKeyPath path;
    Root()->InsertKey(session, key, path, ref);
  }
  bool Delete(const std::byte* key, const std::byte* ref) {
    TVSXKeyPath path;
    return Root()->DeleteKey(session, key, path, ref);
  }
  bool Find(const std::byte* key, const std::byte* ref, TVSXKeyPath& path) {
    path.Clear();
    return Root()->FindEntry(session, key, path, ref);
  }
  bool Locate(bool forward, std::uint8_t kind, const std::byte* key, TVSXKeyPath& path) {
    path.Clear();
    return Root()->LocateEntry(session, forward, path, kind, key);
  }
  // The entry the path rests on.
  WalkEntry At(const TVSXKeyPath& path) {
    TVSXBTreePagePtr leaf = Page(path.Deepest().PageNo);
    const std::int32_t i = path.Deepest().EntryNo;
    return {Bytes(leaf->EntryKey(i), leaf->EntryKey(i) + leaf->KeySize()),
            Bytes(leaf->EntryRef(i), leaf->EntryRef(i) + leaf->RefSize())};
  }
  // Every entry by PathFirst and PathNext (forward) or PathLast and PathPrior.
  std::vector<WalkEntry> Walk(bool forward) {
    std::vector<WalkEntry> out;
    TVSXBTreePathWalker walker = Walker();
    TVSXKeyPath path;
    bool more = forward ? walker.PathFirst(session, rootPageNo, path) : walker.PathLast(session, rootPageNo, path);
    while (more) {
      out.push_back(At(path));
      more = forward ? walker.PathNext(session, path) : walker.PathPrior(session, path);
    }
    return out;
  }
  // Writes the session's pages and drops every cached copy, so what follows
  // reads the stored bytes: a change not marked modified would be lost here.
  void Commit() {
    pm.ApplyChanges(session);
    pm.ReleaseAll();
  }
  void Rollback() {
    pm.DiscardChanges(session);
    pm.ReleaseAll();
  }
  void CheckIntegrity() {
    TVSXKeyPath path;
    Root()->CheckIntegrity(session, path);
  }

  // The shape every tree keeps: levels chained left to right, one kind of
  // page per level, no empty page but the root, a root node with two
  // children at least, the layout's KeySize everywhere. Returns the number
  // of leaf entries and the depth.
  struct Shape {
    std::int64_t entries = 0;
    std::int32_t depth = 0;
    std::int32_t pages = 0;
  };
  Shape CheckShape() {
    Shape shape;
    std::vector<std::int32_t> level{rootPageNo};
    bool leafLevel = false;
    while (!leafLevel) {
      std::vector<std::int32_t> below;
      for (std::size_t i = 0; i < level.size(); ++i) {
        TVSXBTreePagePtr page = Page(level[i]);
        ++shape.pages;
        EXPECT_EQ(page->KeySize(), keyRef.KeySize());
        EXPECT_EQ(page->IsRoot(), level[i] == rootPageNo);
        EXPECT_EQ(page->PrevPageNo(), i == 0 ? -1 : level[i - 1]) << "page " << level[i];
        EXPECT_EQ(page->NextPageNo(), i + 1 == level.size() ? -1 : level[i + 1]) << "page " << level[i];
        if (i == 0) leafLevel = page->IsLeaf();
        EXPECT_EQ(page->IsLeaf(), leafLevel) << "page " << level[i];
        if (level[i] != rootPageNo) {
          EXPECT_GT(page->EntryCount(), 0) << "empty page " << level[i];
        }
        if (level[i] == rootPageNo && !page->IsLeaf()) {
          EXPECT_GE(page->EntryCount(), 2) << "root node";
        }
        if (page->IsLeaf()) {
          shape.entries += page->EntryCount();
        } else {
          for (std::int32_t e = 0; e < page->EntryCount(); ++e) below.push_back(page->ChildPageNo(e));
        }
      }
      ++shape.depth;
      level = std::move(below);
    }
    return shape;
  }

  std::int32_t session = 1;
  testing::FakePageManager pm;
  TVSXBTreeKeyRef& keyRef;
  std::int32_t rootPageNo = -1;
};

// Key and value bytes of a page map entry.
inline Bytes PageKey(std::int32_t pageNo) {
  Bytes key(4);
  codec::StoreI32LE(key.data(), pageNo);
  return key;
}
inline Bytes PageValue(std::uint16_t value) {
  Bytes ref(2);
  codec::StoreU16LE(ref.data(), value);
  return ref;
}

// Builds a tree of the page-number layout by hand over the harness's root,
// bottom up: leaves[i] holds the keys of leaf i (value 1 each); groups[k]
// says how many pages of level k (0 = the leaves) each page of the level
// above takes, the last entry of groups being the single root. A node's
// entry 0 keeps an all-zero key, as after a root split; its other keys are
// the first keys of their subtrees. Returns the pages of every level, the
// leaves first.
inline std::vector<std::vector<std::int32_t>> BuildPageTree(TreeHarness& h,
                                                            const std::vector<std::vector<std::int32_t>>& leaves,
                                                            const std::vector<std::vector<int>>& groups) {
  struct Built {
    std::int32_t pageNo;
    std::int32_t firstKey;
  };
  std::vector<std::vector<std::int32_t>> levels;
  auto make = [&](bool root) { return root ? h.Root() : TVSXBTreePage::New(h.pm, h.keyRef, h.session); };
  auto link = [&](const std::vector<Built>& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
      TVSXBTreePagePtr page = h.Page(level[i].pageNo);
      page->SetPrevPageNo(i == 0 ? -1 : level[i - 1].pageNo);
      page->SetNextPageNo(i + 1 == level.size() ? -1 : level[i + 1].pageNo);
    }
    std::vector<std::int32_t> numbers;
    for (const Built& b : level) numbers.push_back(b.pageNo);
    levels.push_back(numbers);
  };
  std::vector<Built> current;
  for (const std::vector<std::int32_t>& keys : leaves) {
    TVSXBTreePagePtr page = make(groups.empty() && leaves.size() == 1);
    page->Init();
    page->SetIsRoot(groups.empty());
    page->SetIsLeaf(true);
    page->SetKeySize(h.keyRef.KeySize());
    page->SetEntryCount(static_cast<std::int32_t>(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      page->SetEntryKey(static_cast<std::int32_t>(i), PageKey(keys[i]).data());
      page->SetEntryRef(static_cast<std::int32_t>(i), PageValue(1).data());
    }
    current.push_back({page->GetPageNo(), keys.empty() ? 0 : keys.front()});
  }
  link(current);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const bool rootLevel = g + 1 == groups.size();
    std::vector<Built> above;
    std::size_t next = 0;
    for (int count : groups[g]) {
      TVSXBTreePagePtr page = make(rootLevel);
      page->Init();
      page->SetIsRoot(rootLevel);
      page->SetKeySize(h.keyRef.KeySize());
      page->SetEntryCount(count);
      for (int i = 0; i < count; ++i, ++next) {
        Bytes child(4);
        codec::StoreI32LE(child.data(), current.at(next).pageNo);
        page->SetEntryKey(i, PageKey(i == 0 ? 0 : current.at(next).firstKey).data());
        page->SetEntryRef(i, child.data());
      }
      above.push_back({page->GetPageNo(), current.at(next - static_cast<std::size_t>(count)).firstKey});
    }
    EXPECT_EQ(next, current.size()) << "groups must take every page below";
    current = above;
    link(current);
  }
  return levels;
}

// The keys of a page-map tree in walk order.
inline std::vector<std::int32_t> PageKeys(TreeHarness& h) {
  std::vector<std::int32_t> out;
  for (const WalkEntry& e : h.Walk(true)) out.push_back(codec::LoadI32LE(e.key.data()));
  return out;
}

}  // namespace vsx::btreetest
