// B-tree pages: golden bytes built from the layout table, the page-level
// primitives, and the edge cases of splitting, merging and navigating.
#include "engine/storage/btree/btree_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/page_key_ref.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/support/engine_error_util.h"

namespace vsx::btreetest {
namespace {

using fixtures::Hex;
using testutil::RaisedBy;

// Page-number keys on pages whose leaves hold `leafEntries` entries.
struct PageTree {
  explicit PageTree(int leafEntries)
      : h(keyRef, static_cast<std::uint16_t>(TVSXPage::kHeaderSize + 18 + 6 * leafEntries)) {}
  void Add(std::int32_t key, std::uint16_t value = 1) { h.Insert(PageKey(key).data(), PageValue(value).data()); }
  bool Remove(std::int32_t key, std::uint16_t value = 1) { return h.Delete(PageKey(key).data(), PageValue(value).data()); }
  // The stored bytes of a page's data area after a commit.
  Bytes Stored(std::int32_t pageNo, std::size_t size) {
    const Bytes& image = h.pm.stored.at(pageNo);
    return Bytes(image.begin() + TVSXPage::kHeaderSize, image.begin() + TVSXPage::kHeaderSize + static_cast<long>(size));
  }
  void Check(const std::vector<std::int32_t>& keys) {
    h.CheckIntegrity();
    EXPECT_EQ(h.CheckShape().entries, static_cast<std::int64_t>(keys.size()));
    EXPECT_EQ(PageKeys(h), keys);
    std::vector<WalkEntry> back = h.Walk(false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, h.Walk(true));
  }

  TVSXPageKeyRef keyRef;
  TreeHarness h;
};

TEST(BTreePageGoldenTest, NewRootLeafAndItsEntries) {
  PageTree t(3);
  t.Add(7, 5);
  t.Add(2, 3);
  t.h.Commit();
  EXPECT_EQ(t.Stored(t.h.rootPageNo, 30), Hex("01 01 ffffffff ffffffff 01 00 0400 0200 0000"
                                               "02000000 0300  07000000 0500"));
  EXPECT_EQ(t.h.pm.stored.at(t.h.rootPageNo)[8], std::byte{12});  // page type TableIndex
}

TEST(BTreePageGoldenTest, RootSplitMovesTheEntriesIntoTwoLinkedLeaves) {
  PageTree t(3);
  for (std::int32_t key : {10, 20, 30, 40}) t.Add(key, static_cast<std::uint16_t>(key / 10));
  t.h.Commit();
  ASSERT_EQ(t.h.rootPageNo, 0);  // the root keeps its page; pages 1 and 2 are new
  EXPECT_EQ(t.Stored(0, 34), Hex("01 00 ffffffff ffffffff 01 00 0400 0200 0000"
                                 "00000000 01000000  1e000000 02000000"));
  EXPECT_EQ(t.Stored(1, 30), Hex("00 01 ffffffff 02000000 01 00 0400 0200 0000"
                                 "0a000000 0100  14000000 0200"));
  EXPECT_EQ(t.Stored(2, 30), Hex("00 01 01000000 ffffffff 01 00 0400 0200 0000"
                                 "1e000000 0300  28000000 0400"));
  t.Check({10, 20, 30, 40});
}

TEST(BTreePageGoldenTest, RecordIndexEntryIsKeyThenRecordID) {
  FakeIndexedTable table;
  table.AddField("N", atInteger);
  table.AddField("T", atString, 8);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"T", false, false, 3}, {"N", true}}), &table);
  keyRef.SetRefSize(TVSXRecordID::kSize);
  TreeHarness h(keyRef, 512);
  Bytes record = table.NewRecord();
  table.SetInt(record, 0, -2);
  table.SetText(record, 1, "zebra");
  const TVSXRecordID id{0x0A0B0C0D, 0x0102};
  table.Store(id, record);
  EngineBuffer key = keyRef.AllocKey();
  keyRef.MakeKey(record.data(), key.data());
  h.Insert(key.data(), RefBytes(id).data());
  h.Commit();
  const Bytes& image = h.pm.stored.at(h.rootPageNo);
  EXPECT_EQ(Bytes(image.begin() + 40, image.begin() + 40 + 18 + 17),
            Hex("01 01 ffffffff ffffffff 01 00 0b00 0100 0000"
                "00 7a6562 0000  00 feffffff  0d0c0b0a 0201"));
}

TEST(BTreePageTest, ReadsTheExtraHeaderAndEntryExtension) {
  PageTree t(3);
  t.Add(5);
  {
    TVSXBTreePagePtr root = t.h.Root();
    EXPECT_EQ(root->HeaderSize(), 18);
    EXPECT_EQ(root->EntrySize(), 6);
    root->SetEntryExtension(1);
    root->SetExtraHeaderSize(4);
    EXPECT_EQ(root->EntrySize(), 12);
    EXPECT_EQ(root->HeaderSize(), 22);
    EXPECT_EQ(root->EntryKey(1) - root->EntryKey(0), 12);
    EXPECT_EQ(root->EntryKey(0) - root->GetData(), 22);
  }
}

TEST(BTreePageTest, UnderfilledUsesIntegerDivision) {
  // A 4096-byte page (data 4056) with entries of 100 bytes: 94 key + 6 reference.
  FakeIndexedTable table;
  table.AddField("T", atString, 92);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"T"}}), &table);
  keyRef.SetRefSize(6);
  TreeHarness h(keyRef, 4096);
  TVSXBTreePagePtr root = h.Root();
  ASSERT_EQ(root->EntrySize(), 100);
  root->SetEntryCount(20);
  EXPECT_TRUE(root->Controller().IsUnderfilled());  // 2000 < (4056 - 18) div 2 = 2019
  root->SetEntryCount(21);
  EXPECT_FALSE(root->Controller().IsUnderfilled());
  root->SetEntryCount(39);
  EXPECT_TRUE(root->Controller().HasRoomForEntry());  // 40 x 100 + 18 <= 4056
  root->SetEntryCount(40);
  EXPECT_FALSE(root->Controller().HasRoomForEntry());
  EXPECT_FALSE(root->Controller().IsOverfilled());
  root->SetEntryCount(41);
  EXPECT_TRUE(root->Controller().IsOverfilled());
  root->SetEntryCount(0);
}

TEST(BTreePageTest, EmptyPageSearchesFindNothing) {
  PageTree t(3);
  TVSXBTreePagePtr root = t.h.Root();
  std::uint8_t code = 0;
  EXPECT_EQ(root->Controller().BinarySearch(true, 1, kSearchAnyEqual, code, 0, nullptr, PageKey(1).data()), 0);
  EXPECT_EQ(code, kSearchEmptyPage);
  TVSXKeyPath path;
  EXPECT_FALSE(root->FirstEntry(1, path));
  EXPECT_FALSE(root->LastEntry(1, path));
  EXPECT_FALSE(root->LocateEntry(1, true, path, sckNone, nullptr));
  EXPECT_EQ(path.LevelCount(), 0);
  EXPECT_EQ(RaisedBy([&] { root->Controller().DeleteEntry(0); }).message,
            "Index error: page is empty - Native error: 20025");
  EXPECT_EQ(RaisedBy([&] { root->InsertSeparator(1, nullptr, path, 3); }).code, 20020);
  EXPECT_EQ(RaisedBy([&] { root->DeleteSeparator(1, path, true, nullptr); }).code, 20024);
}

TEST(BTreePageTest, EqualKeysStandInReferenceOrder) {
  FakeIndexedTable table;
  table.AddField("N", atInteger);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"N"}}), &table);
  keyRef.SetRefSize(6);
  TreeHarness h(keyRef, 40 + 18 + 11 * 3);  // three leaf entries a page
  Bytes record = table.NewRecord();
  table.SetInt(record, 0, 5);
  EngineBuffer key = keyRef.AllocKey();
  keyRef.MakeKey(record.data(), key.data());
  std::vector<std::uint16_t> slots(20);
  std::iota(slots.begin(), slots.end(), std::uint16_t{1});
  std::vector<std::uint16_t> shuffled = slots;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
  for (std::uint16_t slot : shuffled) h.Insert(key.data(), RefBytes({4, slot}).data());
  ASSERT_GE(h.CheckShape().depth, 3);
  std::vector<std::uint16_t> walked;
  for (const WalkEntry& e : h.Walk(true)) walked.push_back(RefID(e.ref).SlotNo);
  EXPECT_EQ(walked, slots);
  // Each pair has its one position, found from the node before the first
  // equal separator on.
  for (std::uint16_t slot : slots) {
    TVSXKeyPath path;
    ASSERT_TRUE(h.Find(key.data(), RefBytes({4, slot}).data(), path)) << slot;
    EXPECT_EQ(RefID(h.At(path).ref).SlotNo, slot);
  }
  TVSXKeyPath path;
  EXPECT_FALSE(h.Find(key.data(), RefBytes({4, 99}).data(), path));
  // Without a reference a first-equal search steps to the start of the run.
  ASSERT_TRUE(h.Locate(true, sckEqual, key.data(), path));
  EXPECT_EQ(RefID(h.At(path).ref).SlotNo, 1);
  ASSERT_TRUE(h.Locate(false, sckEqual, key.data(), path));
  EXPECT_EQ(RefID(h.At(path).ref).SlotNo, 20);
}

// The leaves of a page-map tree, left to right: (page number, keys).
std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> Leaves(TreeHarness& h) {
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> out;
  TVSXKeyPath path;
  if (!h.Walker().PathFirst(h.session, h.rootPageNo, path)) return out;
  for (std::int32_t pageNo = path.Deepest().PageNo; pageNo != -1;) {
    TVSXBTreePagePtr leaf = h.Page(pageNo);
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < leaf->EntryCount(); ++i) keys.push_back(codec::LoadI32LE(leaf->EntryKey(i)));
    out.emplace_back(pageNo, keys);
    pageNo = leaf->NextPageNo();
  }
  return out;
}

TEST(BTreeSplitTest, AppendSplitLeavesFullPagesAndMiddleSplitRelinks) {
  PageTree t(4);  // leaves of 4 entries, nodes of 3
  // Keys in order: the last leaf, overfilled at its end, keeps three of its
  // five entries and the new last page takes two.
  for (std::int32_t key : {10, 20, 30, 40, 50, 60, 70}) t.Add(key);
  auto leaves = Leaves(t.h);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0].second, (std::vector<std::int32_t>{10, 20, 30}));
  EXPECT_EQ(leaves[1].second, (std::vector<std::int32_t>{40, 50, 60, 70}));
  EXPECT_EQ(t.h.Page(leaves[1].first)->NextPageNo(), -1);
  EXPECT_EQ(t.h.Page(leaves[1].first)->PrevPageNo(), leaves[0].first);

  // A leaf with a right neighbour splits evenly, even when the entry went in
  // last, and the new page goes between it and its old next.
  for (std::int32_t key : {31, 32, 33, 34}) t.Add(key);
  auto after = Leaves(t.h);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].first, leaves[0].first);
  EXPECT_EQ(after[0].second, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(after[1].second, (std::vector<std::int32_t>{30, 31}));
  EXPECT_EQ(after[2].second, (std::vector<std::int32_t>{32, 33, 34}));
  EXPECT_EQ(after[3].first, leaves[1].first);
  EXPECT_EQ(t.h.Page(after[3].first)->PrevPageNo(), after[2].first);
  EXPECT_EQ(t.h.CheckShape().depth, 3);  // four leaves made the root node split too
  t.Check({10, 20, 30, 31, 32, 33, 34, 40, 50, 60, 70});
}

TEST(BTreeSplitTest, KeysInOrderFillPagesFurtherThanKeysInReverse) {
  // Reversed keys go in first on the first page, which splits evenly; keys
  // in order leave pages nearly full behind the last one.
  PageTree up(16);
  PageTree down(16);
  std::vector<std::int32_t> keys;
  for (std::int32_t key = 0; key < 400; ++key) {
    up.Add(key);
    down.Add(399 - key);
    keys.push_back(key);
  }
  up.Check(keys);
  down.Check(keys);
  EXPECT_LT(up.h.CheckShape().pages * 4, down.h.CheckShape().pages * 3);
}

TEST(BTreeMergeTest, UnderfilledLeafMergesIntoPreviousElseNextElseStays) {
  {
    PageTree t(4);
    BuildPageTree(t.h, {{10, 20}, {40, 50}, {60, 70, 80}}, {{3}});
    ASSERT_TRUE(t.Remove(50));  // 1 + 2 fit: into the previous leaf
    auto leaves = Leaves(t.h);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].second, (std::vector<std::int32_t>{10, 20, 40}));
    t.Check({10, 20, 40, 60, 70, 80});
  }
  {
    PageTree t(4);
    BuildPageTree(t.h, {{10, 20, 30}, {40, 50}, {60, 70}}, {{3}});
    ASSERT_TRUE(t.Remove(50));  // 1 + 3 do not fit, 1 + 2 into the next do
    auto leaves = Leaves(t.h);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[1].second, (std::vector<std::int32_t>{40, 60, 70}));
    EXPECT_EQ(codec::LoadI32LE(t.h.Root()->EntryKey(1)), 40);  // its separator follows
    t.Check({10, 20, 30, 40, 60, 70});
  }
  {
    PageTree t(4);
    BuildPageTree(t.h, {{10, 20, 30}, {40, 50}, {60, 70, 80}}, {{3}});
    ASSERT_TRUE(t.Remove(50));  // neither fits: it stays, underfilled
    EXPECT_EQ(Leaves(t.h).size(), 3u);
    t.Check({10, 20, 30, 40, 60, 70, 80});
    EXPECT_FALSE(t.Remove(50));  // a pair that is not there changes nothing
    t.Check({10, 20, 30, 40, 60, 70, 80});
  }
}

TEST(BTreeMergeTest, RootLeafIsNeverMerged) {
  PageTree t(4);
  t.Add(1);
  ASSERT_TRUE(t.Remove(1));
  EXPECT_TRUE(t.h.Root()->IsLeaf());
  EXPECT_EQ(t.h.Root()->EntryCount(), 0);
}

TEST(BTreeMergeTest, MergeThatEmptiesEntryZeroRaisesTheAncestorSeparator) {
  PageTree t(4);
  // Root over two nodes; the second node's first leaf goes into the last leaf
  // of the first node, so the root's separator must rise to 60.
  const auto levels = BuildPageTree(t.h, {{10, 20}, {30, 40}, {50}, {60, 70, 80}}, {{2, 2}, {2}});
  ASSERT_TRUE(t.Remove(50));
  TVSXBTreePagePtr root = t.h.Root();
  EXPECT_EQ(codec::LoadI32LE(root->EntryKey(1)), 60);
  EXPECT_EQ(Leaves(t.h)[1].second, (std::vector<std::int32_t>{30, 40}));
  t.Check({10, 20, 30, 40, 60, 70, 80});
  TVSXKeyPath path;
  ASSERT_TRUE(t.h.Locate(true, sckGreaterOrEqual, PageKey(45).data(), path));
  EXPECT_EQ(codec::LoadI32LE(t.h.At(path).key.data()), 60);
  (void)levels;
}

TEST(BTreeMergeTest, RootWithOneChildLeftTakesTheChildsPlace) {
  PageTree t(4);
  const auto levels = BuildPageTree(t.h, {{10, 20}, {30}}, {{2}});
  ASSERT_TRUE(t.Remove(30));
  TVSXBTreePagePtr root = t.h.Root();
  EXPECT_TRUE(root->IsLeaf());
  EXPECT_TRUE(root->IsRoot());
  EXPECT_EQ(root->PrevPageNo(), -1);
  EXPECT_EQ(root->NextPageNo(), -1);
  root.reset();
  t.h.Commit();
  std::vector<std::int32_t> freed = t.h.pm.freed;
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<std::int32_t>{levels[0][0], levels[0][1]}));
  t.Check({10, 20});
}

// The faults a delete used to leave behind.
TEST(BTreeMergeTest, AnEmptiedPageLeavesItsLevelBesideFullNeighbours) {
  // 673 entries of 6 bytes fill a 4056-byte data area to the last byte.
  TVSXPageKeyRef keyRef;
  TreeHarness h(keyRef, 4096);
  std::vector<std::int32_t> left(673), right(673);
  std::iota(left.begin(), left.end(), 1000);
  std::iota(right.begin(), right.end(), 3000);
  BuildPageTree(h, {left, {2000}, right}, {{3}});
  ASSERT_TRUE(h.Delete(PageKey(2000).data(), PageValue(1).data()));
  EXPECT_EQ(h.CheckShape().entries, 1346);  // and no empty page (CheckShape)
  EXPECT_EQ(h.Root()->EntryCount(), 2);
  h.CheckIntegrity();
  // Every descent still lands on entries.
  TVSXKeyPath path;
  ASSERT_TRUE(h.Locate(true, sckGreater, PageKey(1672).data(), path));
  EXPECT_EQ(codec::LoadI32LE(h.At(path).key.data()), 3000);
  ASSERT_TRUE(h.Locate(false, sckLess, PageKey(2500).data(), path));
  EXPECT_EQ(codec::LoadI32LE(h.At(path).key.data()), 1672);
  h.Insert(PageKey(2000).data(), PageValue(1).data());
  h.CheckIntegrity();
}

TEST(BTreeMergeTest, ANodeWithOneChildLeftEmptyLeavesItsLevelToo) {
  PageTree t(4);  // nodes of 3 entries are full
  // The middle node has one child of one entry; its neighbours are full.
  BuildPageTree(t.h, {{1, 2}, {3, 4}, {5, 6}, {10}, {20, 21}, {22, 23}, {24, 25}}, {{3, 1, 3}, {3}});
  ASSERT_TRUE(t.Remove(10));
  EXPECT_EQ(t.h.Root()->EntryCount(), 2);
  t.Check({1, 2, 3, 4, 5, 6, 20, 21, 22, 23, 24, 25});
}

TEST(BTreeMergeTest, NoAllZeroKeyReachesAnAncestor) {
  PageTree t(4);
  // The first node has one child whose entry-0 key is all zero; its leaf
  // empties into the next leaf, across the root's first separator.
  BuildPageTree(t.h, {{-5}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}, {{1, 3, 3}, {3}});
  ASSERT_TRUE(t.Remove(-5));
  t.Check({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  TVSXBTreePagePtr root = t.h.Root();
  ASSERT_EQ(root->EntryCount(), 2);
  EXPECT_EQ(codec::LoadI32LE(root->EntryKey(1)), 7);
  root.reset();
  // Keys below every other one still find their place.
  t.Add(-100);
  t.Add(0);
  t.Check({-100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

TEST(BTreeNavigationTest, ANodeWithOneEntryDescendsIntoChildZero) {
  PageTree t(4);
  BuildPageTree(t.h, {{10, 20}}, {{1}});
  TVSXKeyPath path;
  ASSERT_TRUE(t.h.Find(PageKey(20).data(), PageValue(1).data(), path));
  EXPECT_EQ(path.LevelCount(), 2);
  t.Add(15);
  t.h.CheckIntegrity();
  EXPECT_EQ(PageKeys(t.h), (std::vector<std::int32_t>{10, 15, 20}));
}

TEST(BTreeNavigationTest, BackwardGreaterThanTheLargestKeyFails) {
  PageTree t(4);
  for (std::int32_t key = 1; key <= 30; ++key) t.Add(key);
  TVSXKeyPath path;
  EXPECT_FALSE(t.h.Locate(false, sckGreater, PageKey(30).data(), path));
  EXPECT_EQ(path.LevelCount(), 0);
  ASSERT_TRUE(t.h.Locate(false, sckGreater, PageKey(29).data(), path));
  EXPECT_EQ(codec::LoadI32LE(t.h.At(path).key.data()), 30);
  EXPECT_FALSE(t.h.Locate(true, sckLess, PageKey(1).data(), path));
  ASSERT_TRUE(t.h.Locate(true, sckLessOrEqual, PageKey(1).data(), path));
  EXPECT_EQ(codec::LoadI32LE(t.h.At(path).key.data()), 1);
}

TEST(BTreeNavigationTest, GetChildRangeFollowsTheConditionTable) {
  PageTree t(6);  // nodes of 4 entries
  // Separators 0 (entry 0), 20, 20, 40 over four leaves.
  BuildPageTree(t.h, {{10, 15}, {20, 20}, {20, 30}, {40, 50}}, {{4}});
  TVSXBTreePagePtr root = t.h.Root();
  struct Row {
    std::uint8_t kind;
    std::int32_t key;
    std::int32_t first, last;
  };
  const Row rows[] = {
      {sckNone, 20, 0, 3},
      {sckEqual, 20, 0, 2},           // first-equal 1, minus 1; last-equal 2
      {sckEqual, 25, 2, 2},           // not found at 3, minus 1, for both
      {sckLess, 20, 0, 0},            // first-equal 1 minus 1
      {sckGreater, 20, 2, 3},         // last-equal 2
      {sckGreater, 25, 2, 3},         // not found at 3, minus 1
      {sckLessOrEqual, 20, 0, 2},     // last-equal 2
      {sckLessOrEqual, 35, 0, 2},     // not found at 3, minus 1
      {sckGreaterOrEqual, 20, 0, 3},  // first-equal 1 minus 1
  };
  for (const Row& row : rows) {
    std::int32_t first = -9, last = -9;
    root->NodeController().GetChildRange(1, PageKey(row.key).data(), last, first, row.kind);
    EXPECT_EQ(first, row.first) << "kind " << int(row.kind) << " key " << row.key;
    EXPECT_EQ(last, row.last) << "kind " << int(row.kind) << " key " << row.key;
  }
}

TEST(BTreeFreeTest, FreeingWithKeepRootLeavesOnlyTheRoot) {
  PageTree t(4);
  for (std::int32_t key = 1; key <= 60; ++key) t.Add(key);
  t.h.Commit();
  const std::int32_t pages = t.h.CheckShape().pages;
  ASSERT_GE(pages, 10);
  {
    TVSXBTreePagePtr root = t.h.Root();
    root->FreePages(t.h.session, /*keepRoot=*/true);
    root->InitRootLeaf();
  }
  t.h.Commit();
  EXPECT_EQ(static_cast<std::int32_t>(t.h.pm.freed.size()), pages - 1);
  EXPECT_EQ(std::count(t.h.pm.freed.begin(), t.h.pm.freed.end(), t.h.rootPageNo), 0);
  t.h.Root()->FreePages(t.h.session, /*keepRoot=*/false);
  t.h.Commit();
  EXPECT_EQ(static_cast<std::int32_t>(t.h.pm.freed.size()), pages);
}

TEST(BTreePageTest, AKeyTwoEntriesCannotShareAPageWithIsRefused) {
  FakeIndexedTable table;
  table.AddField("T", atString, 200);
  TVSXRecordKeyRef keyRef;
  keyRef.Setup(*MakeIndexDef({{"T"}}), &table);
  keyRef.SetRefSize(6);
  testing::FakePageManager pm(256);
  TVSXBTreePagePtr root = TVSXBTreePage::New(pm, keyRef, 1);
  EXPECT_EQ(RaisedBy([&] { root->InitRootLeaf(); }).code, 20301);
}

}  // namespace
}  // namespace vsx::btreetest
