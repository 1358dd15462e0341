/*
 * Tests of B-tree maps from a page number to a value: the rows on a record page or the bytes used
 * on a blob page. The record tests share a fixture with a fake page manager whose pages are so
 * small that a dozen entries spread over several leaves. Fill adds record pages, Pages walks them
 * in order, and the tests check counts, positions and the search for a page with room. That search
 * remembers the page last taken in or answered, so the order of calls matters to what it finds.
 * Failures are told apart by their engine error codes.
 */
#include "engine/storage/btree/page_index.h"

#include <gtest/gtest.h>

#include "engine/storage/table/blob_page_index.h"
#include "engine/storage/table/record_page_index.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

constexpr std::int32_t kSession = 1;
// Leaves of four entries and nodes of three, so small maps have several levels.
constexpr std::uint16_t kTinyPage = 40 + 18 + 4 * 6;

class RecordPageIndexTest : public ::testing::Test {
 protected:
  explicit RecordPageIndexTest(std::uint16_t pageSize = kTinyPage) : pm(pageSize), index(pm) {
    // Ten rows make a page full, which is why counts of 10 stand for full pages below. The tree
    // must exist before entries are added, or AddRecords raises 20118.
    index.SetMaxRecordsPerPage(10);
    index.CreateTree(kSession);
  }
  // Pages 10, 20, ... with the given row counts.
  void Fill(const std::vector<std::int32_t>& counts) {
    for (std::size_t i = 0; i < counts.size(); ++i)
      index.AddRecords(kSession, static_cast<std::int32_t>(10 * (i + 1)), counts[i]);
  }
  std::vector<std::int32_t> Pages() {
    std::vector<std::int32_t> out;
    std::int32_t page = -1;
    for (bool more = index.FirstRecordPage(kSession, page); more; more = index.NextRecordPage(kSession, page, page))
      out.push_back(page);
    return out;
  }

  // Declared ahead of index, which is constructed from it: members are built in this order and
  // destroyed in reverse, so the page manager outlives the index.
  testing::FakePageManager pm;
  TVSXBTreeRecordPageIndex index;
};

TEST_F(RecordPageIndexTest, AnEmptyMapHasNoPagesAndNoPositions) {
  std::int32_t page = -1;
  std::int32_t slot = -1;
  EXPECT_FALSE(index.FirstRecordPage(kSession, page));
  EXPECT_FALSE(index.LastRecordPage(kSession, page));
  // Positions run from 0 to the row count less one, so with no rows even position 0 is refused.
  EXPECT_EQ(RaisedBy([&] { index.LocatePosition(kSession, page, slot, 0); }).message,
            "Cannot set RecNo greater than RecordCount - Native error: 20113");
  EXPECT_EQ(index.VerifyRecordCount(kSession, 0), 0);
  EXPECT_FALSE(index.FindPageWithFreeSlot(kSession, page));
}

TEST_F(RecordPageIndexTest, WithoutATreeEveryOperationNamesItsSite) {
  index.SetRootPageNo(-1);
  TVSXKeyPath path;
  std::int32_t page = 0;
  EXPECT_EQ(RaisedBy([&] { (void)index.PathFirst(kSession, path); }).code, 20115);
  EXPECT_EQ(RaisedBy([&] { (void)index.PathLast(kSession, path); }).code, 20116);
  EXPECT_EQ(RaisedBy([&] { (void)index.FindPage(kSession, 1, path); }).code, 20117);
  EXPECT_EQ(RaisedBy([&] { index.AddRecords(kSession, 1, 1); }).code, 20118);
  EXPECT_EQ(RaisedBy([&] { index.SetRecordCount(kSession, 1, 0); }).code, 20110);
  EXPECT_EQ(RaisedBy([&] { (void)index.PathNext(kSession, path); }).code, 20099);
  EXPECT_EQ(RaisedBy([&] { (void)index.PathPrior(kSession, path); }).code, 20101);
  EXPECT_EQ(RaisedBy([&] { (void)index.GetPageValue(kSession, path); }).code, 20107);
  EXPECT_EQ(RaisedBy([&] { index.SetPageValue(kSession, path, 1); }).code, 20108);
  EXPECT_EQ(RaisedBy([&] { (void)index.GetPageNo(kSession, path); }).code, 20103);
  (void)page;
}

TEST_F(RecordPageIndexTest, PagesComeInPageNumberOrderAcrossLeaves) {
  for (std::int32_t p : {70, 10, 50, 30, 90, 20, 80, 40, 60, 100, 110, 120}) index.AddRecords(kSession, p, 1);
  EXPECT_EQ(Pages(), (std::vector<std::int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
  std::int32_t page = 0;
  ASSERT_TRUE(index.LastRecordPage(kSession, page));
  EXPECT_EQ(page, 120);
  ASSERT_TRUE(index.PriorRecordPage(kSession, 40, page));
  EXPECT_EQ(page, 30);
  EXPECT_FALSE(index.PriorRecordPage(kSession, 10, page));
  EXPECT_FALSE(index.NextRecordPage(kSession, 120, page));
  // Page 35 is not in the map: stepping from an unknown page raises, while stepping past either
  // end just answers false.
  EXPECT_EQ(RaisedBy([&] { (void)index.NextRecordPage(kSession, 35, page); }).code, 20104);
  EXPECT_EQ(RaisedBy([&] { (void)index.PriorRecordPage(kSession, 35, page); }).code, 20105);
}

TEST_F(RecordPageIndexTest, ACountOfZeroTakesThePageOut) {
  Fill({3, 4, 5, 6, 7, 8});
  index.SetRecordCount(kSession, 30, 0);
  std::int32_t next = 0;
  ASSERT_TRUE(index.NextRecordPage(kSession, 20, next));
  EXPECT_EQ(next, 40);
  // A negative count is a change, not a total: 6 - 1 = 5. The 9 further down replaces the total
  // instead.
  index.SetRecordCount(kSession, 40, -1);  // one row less
  TVSXKeyPath path;
  ASSERT_TRUE(index.FindPage(kSession, 40, path));
  EXPECT_EQ(index.GetPageValue(kSession, path), 5);
  index.SetRecordCount(kSession, 40, 9);
  ASSERT_TRUE(index.FindPage(kSession, 40, path));
  EXPECT_EQ(index.GetPageValue(kSession, path), 9);
  // Page 30 left the map above, and setting a count does not bring it back; AddRecords does that.
  EXPECT_EQ(RaisedBy([&] { index.SetRecordCount(kSession, 30, 1); }).code, 20111);
  EXPECT_EQ(index.VerifyRecordCount(kSession, 3 + 4 + 9 + 7 + 8), 31);
}

TEST_F(RecordPageIndexTest, AFullPageTakesNoMoreRowsButANewPageTakesAnyCount) {
  index.AddRecords(kSession, 5, 10);  // not in the map yet: no room test
  EXPECT_EQ(RaisedBy([&] { index.AddRecords(kSession, 5, 1); }).message,
            "Cannot add data item to page. Page is full - Native error: 20106");
  // 12 is above the limit of 10 yet accepted, because page 6 is new to the map; the next row on it
  // is tested and refused.
  index.AddRecords(kSession, 6, 12);
  EXPECT_EQ(RaisedBy([&] { index.AddRecords(kSession, 6, 1); }).code, 20106);
  index.SetRecordCount(kSession, 5, 9);
  index.AddRecords(kSession, 5, 1);
  EXPECT_EQ(index.VerifyRecordCount(kSession, 22), 22);
}

TEST_F(RecordPageIndexTest, RemovingMoreRowsThanAPageHoldsIsRefused) {
  Fill({1});
  index.SetRecordCount(kSession, 10, -1);  // the last row: the page leaves
  std::int32_t page = 0;
  EXPECT_FALSE(index.FirstRecordPage(kSession, page));
  TVSXBTreeBlobPageIndex blobs(pm);
  blobs.CreateTree(kSession);
  // The byte count comes before the page here, the reverse of AddRecords. Taking 101 of 100 bytes
  // is refused and leaves the count as it was.
  blobs.AddUsedSpace(kSession, 100, 7);
  EXPECT_EQ(RaisedBy([&] { blobs.RemoveUsedSpace(kSession, 101, 7); }).message,
            "Index error: page is empty - Native error: 20112");
  EXPECT_EQ(blobs.GetUsedSpace(kSession, 7), 100);
}

TEST_F(RecordPageIndexTest, PositionsCountRowsInPhysicalOrder) {
  Fill({3, 4, 5, 6, 7, 8, 9});  // pages 10..70
  std::int32_t page = 0;
  std::int32_t slot = 0;
  index.LocatePosition(kSession, page, slot, 0);
  EXPECT_EQ(page, 10);
  EXPECT_EQ(slot, 0);
  // Pages 10 and 20 hold 3 + 4 = 7 rows, so position 9 is slot 2 of page 30. The 42 rows end at
  // position 41, slot 8 of page 70, which starts at 33.
  index.LocatePosition(kSession, page, slot, 3 + 4 + 2);
  EXPECT_EQ(page, 30);
  EXPECT_EQ(slot, 2);
  index.LocatePosition(kSession, page, slot, 41);
  EXPECT_EQ(page, 70);
  EXPECT_EQ(slot, 8);
  EXPECT_EQ(RaisedBy([&] { index.LocatePosition(kSession, page, slot, 42); }).code, 20113);
  EXPECT_EQ(RaisedBy([&] { index.LocatePosition(kSession, page, slot, -1); }).code, 20113);
  std::int64_t position = -1;
  index.GetPosition(kSession, 60, 5, position);
  EXPECT_EQ(position, 3 + 4 + 5 + 6 + 7 + 5);
  index.GetPosition(kSession, 10, 1, position);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(RaisedBy([&] { index.GetPosition(kSession, 65, 0, position); }).code, 20114);
  EXPECT_EQ(RaisedBy([&] { (void)index.VerifyRecordCount(kSession, 41); }).message,
            "Invalid table RecordPageIndex or MostUpdated. RecordPageIndex.RecordCount=42, "
            "MostUpdated.RecordCount=41 - Native error: 20292");
}

TEST_F(RecordPageIndexTest, RoomIsLookedForInTheFirstAndLastLeavesOnly) {
  // Twelve full pages over three leaves and more; then free slots appear.
  std::vector<std::int32_t> counts(12, 10);
  Fill(counts);
  std::int32_t page = 0;
  EXPECT_FALSE(index.FindPageWithFreeSlot(kSession, page));
  TVSXKeyPath path;
  ASSERT_TRUE(index.PathLast(kSession, path));
  ASSERT_GE(path.LevelCount(), 2);
  // A page in a leaf between the first and the last is not considered.
  index.SetRecordCount(kSession, 60, 9);
  // SetRecordCount does not make page 60 the one tried first, as AddRecords would, so its free
  // slot stays unseen in a middle leaf.
  EXPECT_FALSE(index.FindPageWithFreeSlot(kSession, page));
  // The first entry of the last leaf is.
  ASSERT_TRUE(index.PathLast(kSession, path));
  path.Deepest().EntryNo = 0;
  const std::int32_t lastLeafFirst = index.GetPageNo(kSession, path);
  index.SetRecordCount(kSession, lastLeafFirst, 9);
  ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page));
  EXPECT_EQ(page, lastLeafFirst);
  // Made full again, or this page, answered last, would be answered once more before the first
  // leaf is looked at.
  index.SetRecordCount(kSession, lastLeafFirst, 10);
  // So is the last entry of the first leaf.
  ASSERT_TRUE(index.PathFirst(kSession, path));
  path.Deepest().EntryNo = path.Deepest().EntryCount - 1;
  const std::int32_t firstLeafLast = index.GetPageNo(kSession, path);
  index.SetRecordCount(kSession, firstLeafLast, 2);
  ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page));
  EXPECT_EQ(page, firstLeafLast);
}

TEST_F(RecordPageIndexTest, ThePageTakenInOrAnsweredLastIsTriedFirst) {
  // Rows keep arriving on the page they went to last, wherever it lies.
  std::vector<std::int32_t> counts(12, 10);
  Fill(counts);
  index.AddRecords(kSession, 65, 1);  // a new page in a middle leaf
  std::int32_t page = 0;
  ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page));
  EXPECT_EQ(page, 65);
  // 1 + 9 fills page 65, so the remembered page has no room and the search goes on to the last
  // leaf.
  index.AddRecords(kSession, 65, 9);
  index.SetRecordCount(kSession, 120, 9);
  ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page));
  EXPECT_EQ(page, 120);
  // A page freed in the middle is found again only when taken in anew; the
  // page answered last, gone from the map, is no answer either.
  index.SetRecordCount(kSession, 65, 5);
  // The page remembered is 120, so the room on 65 in a middle leaf is not seen. With 120 gone and
  // the other pages full, the search has nothing to answer.
  index.SetRecordCount(kSession, 120, 0);
  EXPECT_FALSE(index.FindPageWithFreeSlot(kSession, page));
  index.AddRecords(kSession, 120, 10);
  EXPECT_FALSE(index.FindPageWithFreeSlot(kSession, page));
  EXPECT_EQ(index.VerifyRecordCount(kSession, 12 * 10 - 10 + 5 + 10), 125);
}

TEST_F(RecordPageIndexTest, ARowCountedThroughTheEntryFoundMatchesACountBySearch) {
  // Each way the room is found (the last page answered, the last leaf, the
  // first leaf) gives a path the count goes through; a path whose entry
  // holds another page by then (the map changed in between) is searched
  // again instead of counting the wrong page.
  std::vector<std::int32_t> counts{10, 7, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9};
  Fill(counts);
  std::int64_t expected = 0;
  for (std::int32_t n : counts) expected += n;
  // Page 120 takes one row and is full; page 20 then goes from 7 to 8 in step 1 and to 9 in step
  // 2, hence 7 + step.
  for (int step = 0; step < 3; ++step) {
    std::int32_t page = 0;
    TVSXKeyPath found;
    ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page, &found));
    index.AddRecordAt(kSession, page, found);
    ++expected;
    TVSXKeyPath path;
    ASSERT_TRUE(index.FindPage(kSession, page, path));
    EXPECT_EQ(index.GetPageValue(kSession, path), page == 120 ? 10 : 7 + step) << "page " << page;
  }
  EXPECT_EQ(index.VerifyRecordCount(kSession, expected), expected);
  std::int32_t page = 0;
  TVSXKeyPath stale;
  ASSERT_TRUE(index.FindPageWithFreeSlot(kSession, page, &stale));
  EXPECT_EQ(page, 20);
  index.SetRecordCount(kSession, 10, 0);  // the entry before goes: 20 moves down a place
  // The stale path points at entry 1, where page 30 now stands. The row must still be counted on
  // page 20, taking it from 9 to 10.
  index.AddRecordAt(kSession, 20, stale);
  TVSXKeyPath path;
  ASSERT_TRUE(index.FindPage(kSession, 20, path));
  EXPECT_EQ(index.GetPageValue(kSession, path), 10);
  EXPECT_EQ(index.VerifyRecordCount(kSession, expected - 10 + 1), expected - 10 + 1);
}

// Taking a slot chooses the page a search for room would and counts the row
// on it, through each way the room is found (the page answered last, the
// last leaf, the first leaf); with no room anywhere it changes nothing.
TEST_F(RecordPageIndexTest, TakingASlotCountsTheRowOnThePageASearchForRoomFinds) {
  std::vector<std::int32_t> counts{10, 7, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9};
  Fill(counts);
  // The model has a page manager of its own, so its tree and the tested one share no pages. It
  // finds and counts in two calls what TakeFreeSlot does in one.
  testing::FakePageManager modelPages(kTinyPage);
  TVSXBTreeRecordPageIndex model(modelPages);
  model.SetMaxRecordsPerPage(10);
  model.CreateTree(kSession);
  for (std::size_t i = 0; i < counts.size(); ++i)
    model.AddRecords(kSession, static_cast<std::int32_t>(10 * (i + 1)), counts[i]);
  std::int64_t rows = 10 * 10 + 7 + 9;
  // One slot is free on page 120 and three on page 20, so four steps take a row and the fifth
  // finds no room and ends the loop.
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::int32_t expected = -1;
    const bool room = model.FindPageWithFreeSlot(kSession, expected);
    if (room) model.AddRecords(kSession, expected, 1);
    std::int32_t page = -1;
    ASSERT_EQ(index.TakeFreeSlot(kSession, page), room);
    if (!room) break;
    EXPECT_EQ(page, expected);
    ++rows;
    // Compares page by page, since a row counted on the wrong page would leave the total right.
    for (std::int32_t p = 10; p <= 120; p += 10) {
      TVSXKeyPath a, b;
      ASSERT_TRUE(index.FindPage(kSession, p, a));
      ASSERT_TRUE(model.FindPage(kSession, p, b));
      EXPECT_EQ(index.GetPageValue(kSession, a), model.GetPageValue(kSession, b)) << "page " << p;
    }
  }
  EXPECT_EQ(index.VerifyRecordCount(kSession, rows), 120);
  std::int32_t page = -1;
  EXPECT_FALSE(index.TakeFreeSlot(kSession, page));
  EXPECT_EQ(index.VerifyRecordCount(kSession, 120), 120);
}

TEST_F(RecordPageIndexTest, EmptyAndDropGiveThePagesBack) {
  Fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3});
  pm.ApplyChanges(kSession);
  const std::int32_t root = index.RootPageNo();
  index.EmptyTree(kSession);
  EXPECT_EQ(index.RootPageNo(), root);
  EXPECT_EQ(index.VerifyRecordCount(kSession, 0), 0);
  pm.ApplyChanges(kSession);
  // Taken once the changes are applied, this is the base for the check on DropTree, which gives
  // back one page more, the root.
  const std::size_t freed = pm.freed.size();
  EXPECT_GE(freed, 4u);
  index.DropTree(kSession);
  EXPECT_EQ(index.RootPageNo(), -1);
  pm.ApplyChanges(kSession);
  EXPECT_EQ(pm.freed.size(), freed + 1);
  EXPECT_EQ(pm.freed.back(), root);
}

TEST(BlobPageIndexTest, APageTakesBytesWhileTwoRemainFree) {
  testing::FakePageManager pm(4096);  // page data 4056
  TVSXBTreeBlobPageIndex index(pm);
  index.CreateTree(kSession);
  index.AddUsedSpace(kSession, 4000, 3);
  std::int32_t page = -1;
  ASSERT_TRUE(index.FindPageWithRoom(kSession, 53, page));  // 4053 < 4054
  EXPECT_EQ(page, 3);
  // 4000 + 54 = 4054 is not below 4054, so the page is passed over; the add of the same size
  // raises instead of answering false.
  EXPECT_FALSE(index.FindPageWithRoom(kSession, 54, page));
  EXPECT_EQ(RaisedBy([&] { index.AddUsedSpace(kSession, 54, 3); }).code, 20106);
  index.AddUsedSpace(kSession, 53, 3);
  EXPECT_EQ(index.GetUsedSpace(kSession, 3), 4053);
  // -1 means the page is not in the map. Page 4 was never added, and page 3 leaves below when its
  // last 4053 bytes go.
  EXPECT_EQ(index.GetUsedSpace(kSession, 4), -1);
  index.RemoveUsedSpace(kSession, 4053, 3);
  EXPECT_EQ(index.GetUsedSpace(kSession, 3), -1);
}

}  // namespace
}  // namespace vsx
