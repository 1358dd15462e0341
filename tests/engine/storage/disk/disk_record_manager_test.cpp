/*
 * Exercises the record manager of a disk table on a fake page manager, and for index repair on a
 * real database file. Rows go in, change and go through the manager; the results are then read
 * back by position, by stepping, by record number and straight from the page bytes. Page changes
 * belong to the session until ApplyChanges commits them or DiscardChanges drops them, so what a
 * test may expect of stored or free pages depends on which of the two came last. Small pages of
 * 128 bytes, with 88 for data, keep the cases near page boundaries cheap to reach. Expected
 * failures are compared by native error number.
 */
#include "engine/storage/disk/disk_record_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/file/internal_page_pin.h"
#include "tests/engine/storage/disk/disk_table_fixtures.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/engine/storage/file/file_format_fixtures.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disktest::Bytes;
using disktest::kSession;
using disktest::kTableID;
using disktest::MakeFields;
using disktest::NewRecordManager;
using disktest::Walk;
using testutil::NativeErrorOf;

// A row of the table: the null bitmap, then the value bytes.
Bytes RowOf(const TVSXFieldDefs& fields, std::uint8_t fill) {
  // Every table built here has one field, so the null bitmap is a single byte. It is cleared after
  // the fill so that the field does not count as null, whatever the fill value is.
  Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{fill});
  row[0] = std::byte{0};
  return row;
}

// A pair orders by page and then by slot, so it can be a map key and be compared with the order in
// which a walk meets the rows.
std::pair<std::int32_t, std::uint16_t> Key(const TVSXRecordID& id) {
  return {id.PageNo, id.SlotNo};
}

// Record size 100 (bitmap byte and 99 bytes) on 4056 data bytes: 40 rows a page.
class HundredByteRows : public ::testing::Test {
 protected:
  HundredByteRows() {
    MakeFields(fields, {{"B", atBytes, 98}});
    records = NewRecordManager(pm, fields);
  }
  // Each row is filled with one byte value, which Read can return later to tell which row it met.
  TVSXRecordID Insert(std::uint8_t fill) {
    TVSXRecordID id;
    EXPECT_TRUE(records->InsertRecord(kSession, RowOf(fields, fill).data(), id));
    return id;
  }
  // Moves the caller's position on a successful read and leaves it untouched otherwise, so a test
  // can go on from the same place after an edge or a gap. The value comes from row[1], the first
  // byte behind the null bitmap.
  std::uint8_t Read(std::uint8_t mode, TVSXRecordID& at, std::uint8_t* value = nullptr) {
    Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
    TVSXNavigationInfo info{mode, -1, at, row.data(), false, false};
    records->GetRecord(kSession, info);
    if (info.Result == grrRecordRead) {
      at = info.RecordID;
      if (value) *value = std::to_integer<std::uint8_t>(row[1]);
    }
    return info.Result;
  }
  // Lists the row pages in index order. The same variable is both the page to go on from and the
  // place for the next one.
  std::vector<std::int32_t> IndexPages() {
    std::vector<std::int32_t> pages;
    std::int32_t page = -1;
    for (bool more = records->PageIndex().FirstRecordPage(kSession, page); more;
         more = records->PageIndex().NextRecordPage(kSession, page, page))
      pages.push_back(page);
    return pages;
  }

  // Members are destroyed in reverse order, so the record manager goes before the field
  // definitions and the page manager it was built on. Keep it declared last.
  testing::FakePageManager pm{4096};
  TVSXFieldDefs fields;
  std::unique_ptr<TVSXDiskRecordManager> records;
};

// 40 rows take 4000 bytes and their slot bitmap 5, 4005 in all; a 41st row would need 4100 bytes
// for the rows alone, more than the 4056 there are.
TEST_F(HundredByteRows, FortyRowsFillAPageAndTheFortyFirstAddsOne) {
  ASSERT_EQ(records->RecordSize(), 100);
  ASSERT_EQ(records->RecordsPerPage(), 40);
  for (int i = 0; i < 40; ++i) Insert(static_cast<std::uint8_t>(i));
  EXPECT_EQ(IndexPages().size(), 1u);
  const TVSXRecordID extra = Insert(40);
  EXPECT_EQ(IndexPages().size(), 2u);
  EXPECT_EQ(extra.SlotNo, 0);
  EXPECT_EQ(records->RecordCount(), 41);
  // One change per insert: adding a page for the 41st row does not count as a change of its own.
  EXPECT_EQ(records->ChangeCount(), 41);
  // The new page carries the table's id and type.
  TVSXPagePin pin(pm, pm.GetPage(kSession, extra.PageNo, true, 10));
  EXPECT_EQ(pin.Page().PageType(), 10);
  EXPECT_EQ(PageOwnerObjectId(pin.Bytes()), kTableID);
  records->CheckRecordCount(kSession);
}

// 41 rows leave a full first page and a second page with a single row in slot 0. Deleting that row
// must take the page out of the index at once, and out of the used pages with the commit.
TEST_F(HundredByteRows, TheLastRowOfAPageTakesThePageWithIt) {
  for (int i = 0; i < 41; ++i) Insert(static_cast<std::uint8_t>(i));
  const std::vector<std::int32_t> pages = IndexPages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_TRUE(records->DeleteRecord(kSession, {pages[1], 0}));
  // A slot that is already empty, on a page already given up, is answered with false and not with
  // an error.
  EXPECT_FALSE(records->DeleteRecord(kSession, {pages[1], 0}));
  EXPECT_EQ(IndexPages(), std::vector<std::int32_t>{pages[0]});
  pm.ApplyChanges(kSession);
  EXPECT_EQ(pm.freePages.count(pages[1]), 1u);
  // The first page is full, so the next row needs a new page; once that is
  // gone again, the one after goes into a slot freed on the first page.
  const TVSXRecordID next = Insert(50);
  EXPECT_NE(next.PageNo, pages[0]);
  ASSERT_TRUE(records->DeleteRecord(kSession, next));
  ASSERT_TRUE(records->DeleteRecord(kSession, {pages[0], 7}));
  EXPECT_EQ(Insert(51), (TVSXRecordID{pages[0], 7}));
  // 41 rows, less one, plus one, less two, plus one: 40.
  EXPECT_EQ(records->RecordCount(), 40);
  records->CheckRecordCount(kSession);
}

// With slots 0 to 2 filled, covers a move past either edge, a read of a deleted row, a move away
// from it and a position on no page at all.
TEST_F(HundredByteRows, EdgesAndGapsAnswerWithTheirResults) {
  for (int i = 0; i < 3; ++i) Insert(static_cast<std::uint8_t>(i));
  TVSXRecordID at{IndexPages()[0], 2};
  std::uint8_t value = 0;
  EXPECT_EQ(Read(grmNext, at), grrEndReached);
  at = {IndexPages()[0], 0};
  EXPECT_EQ(Read(grmPrior, at), grrBeginningReached);
  ASSERT_TRUE(records->DeleteRecord(kSession, {IndexPages()[0], 1}));
  at = {IndexPages()[0], 1};
  EXPECT_EQ(Read(grmCurrent, at), grrNoRecord);
  // The failed read left the position at the deleted slot 1; a move from a gap still finds the
  // next used slot, 2.
  EXPECT_EQ(Read(grmNext, at, &value), grrRecordRead);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(at.SlotNo, 2);
  at = {-1, 0};
  EXPECT_EQ(Read(grmCurrent, at), grrNoRecord);
}

// Stepping through the rows with one call (a page's rows under one pin)
// meets the same rows, in the same order and with the same bytes, as a step
// at a time does: from either edge and from a row, both ways, over pages
// with gaps and a page emptied, and it stops at the row its visitor stops on.
TEST_F(HundredByteRows, SteppingMeetsTheRowsSingleStepsMeet) {
  // 130 rows fill three pages and put 10 on a fourth. The deletes below leave 36, 40, 0 and 9 rows
  // on them, 85 in all.
  for (int i = 0; i < 130; ++i) Insert(static_cast<std::uint8_t>(i));
  const std::vector<std::int32_t> pages = IndexPages();
  ASSERT_EQ(pages.size(), 4u);
  // Slots 0 and 39 are the edges of the page, so a walk that enters it from either side meets a
  // gap first.
  for (std::uint16_t slot : {0, 1, 17, 39}) ASSERT_TRUE(records->DeleteRecord(kSession, {pages[0], slot}));
  for (std::uint16_t slot = 0; slot < 40; ++slot) ASSERT_TRUE(records->DeleteRecord(kSession, {pages[2], slot}));
  ASSERT_TRUE(records->DeleteRecord(kSession, {pages[3], 9}));
  using Seen = std::vector<std::pair<std::pair<std::int32_t, std::uint16_t>, std::uint8_t>>;
  struct Start {
    std::uint8_t mode;
    bool bof;
    bool eof;
    TVSXRecordID at;
  };
  // The starts meet 85, 85, 70, 39, 0 and 76 rows in turn. The third and the fifth begin at
  // deleted slots, and the fifth has nothing behind it, so it must end without one visit.
  const Start starts[] = {{grmNext, true, false, {}},          {grmPrior, false, true, {}},
                          {grmNext, false, false, {pages[0], 17}}, {grmPrior, false, false, {pages[1], 3}},
                          {grmNext, false, false, {pages[3], 9}},  {grmPrior, false, false, {pages[3], 0}}};
  for (const Start& start : starts) {
    Seen single;
    Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
    TVSXNavigationInfo info{start.mode, -1, start.at, row.data(), start.bof, start.eof};
    // The request goes back unchanged after each read, so GetRecord itself has to carry on from
    // the row it found, also when the first call started from an edge flag.
    for (;;) {
      records->GetRecord(kSession, info);
      if (info.Result != grrRecordRead) break;
      single.push_back({Key(info.RecordID), std::to_integer<std::uint8_t>(row[1])});
    }
    const std::uint8_t endResult = info.Result;
    Seen stepped;
    TVSXNavigationInfo all{start.mode, -1, start.at, row.data(), start.bof, start.eof};
    // The visitor looks at the request and the row buffer, so StepRows must have set both for the
    // current row before it calls.
    records->StepRows(kSession, all, [&] {
      stepped.push_back({Key(all.RecordID), std::to_integer<std::uint8_t>(row[1])});
      return true;
    });
    EXPECT_EQ(stepped, single) << int(start.mode) << " from " << start.at.PageNo << "/" << start.at.SlotNo;
    EXPECT_EQ(all.Result, endResult);
    // The starts with 39 and 0 rows have no 45th row to stop at.
    if (single.size() < 50) continue;
    // Stopped at the 45th row: the request stays there, and stepping on
    // from it meets the rest.
    std::size_t visits = 0;
    TVSXNavigationInfo part{start.mode, -1, start.at, row.data(), start.bof, start.eof};
    // The visitor returns true for visits 1 to 44 and false at the 45th, so the request must rest
    // on single[44].
    records->StepRows(kSession, part, [&] { return ++visits < 45; });
    ASSERT_EQ(part.Result, grrRecordRead);
    EXPECT_EQ(Key(part.RecordID), single[44].first);
    EXPECT_EQ(std::to_integer<std::uint8_t>(row[1]), single[44].second);
    Seen rest;
    records->StepRows(kSession, part, [&] {
      rest.push_back({Key(part.RecordID), std::to_integer<std::uint8_t>(row[1])});
      return true;
    });
    // Going on from the 45th row must not visit it again: the first row of the rest is the 46th,
    // single[45].
    EXPECT_EQ(rest, Seen(single.begin() + 45, single.end()));
  }
}

TEST_F(HundredByteRows, RecordNumbersCountAcrossPages) {
  for (int i = 0; i < 90; ++i) Insert(static_cast<std::uint8_t>(i));
  // 90 rows less these three leave 87. The gaps at the start, in the middle and at the end of the
  // first page must not be counted.
  for (std::uint16_t slot : {0, 5, 39}) ASSERT_TRUE(records->DeleteRecord(kSession, {IndexPages()[0], slot}));
  const std::vector<disktest::WalkedRow> rows = Walk(*records, fields.GetMemoryRecordSize(), true).first;
  ASSERT_EQ(rows.size(), 87u);
  // Record numbers start at 1, so number n is the row at index n - 1 of a forward walk; each is
  // checked in both directions.
  for (std::int64_t n = 1; n <= 87; ++n) {
    TVSXRecordID id;
    records->LocateRecNo(kSession, id, n);
    EXPECT_EQ(id, rows[static_cast<std::size_t>(n - 1)].id) << n;
    EXPECT_EQ(records->GetRecNo(kSession, id), n);
  }
  TVSXRecordID id;
  // Numbers just past either end, 88 and 0, are refused with one error; a position on an unlisted
  // page has another.
  EXPECT_EQ(NativeErrorOf([&] { records->LocateRecNo(kSession, id, 88); }), 20113);
  EXPECT_EQ(NativeErrorOf([&] { records->LocateRecNo(kSession, id, 0); }), 20113);
  EXPECT_EQ(NativeErrorOf([&] { (void)records->GetRecNo(kSession, {9999, 0}); }), 20114);
  // The exact number of this row is 4; the approximate one is 43, which is 87 / 2 without its
  // remainder.
  EXPECT_EQ(records->GetApproxRecNo(kSession, rows[3].id), 43);
}

// The row alone would take all 4056 data bytes and leave none for the slot bitmap. The manager is
// built by hand here so that the refusal can be caught from InitRecordManager.
TEST_F(HundredByteRows, ARecordSizeThatLeavesNoRoomForOneRowIsRefused) {
  TVSXFieldDefs wide;
  MakeFields(wide, {{"B", atBytes, 4054}});  // 4056 bytes stored
  TVSXDiskRecordManager manager(pm, wide, kTableID);
  EXPECT_EQ(NativeErrorOf([&] {
              manager.InitRecordManager(wide.GetMemoryRecordSize(), wide.GetStoredRecordSize(), 1);
            }),
            20174);
}

TEST_F(HundredByteRows, CountersTravelAsChangeCountThenTheLowHalfOfRecordCount) {
  // 0x100000005 does not fit in 32 bits; its low half is 5, the value expected in the block.
  records->LoadCounters(0x100000005LL, -7, kSession);
  // The byte already in the block shows that the counters are appended: 1 + 4 + 4 gives 9.
  std::vector<std::byte> block{std::byte{0xAA}};
  records->SaveCounters(block);
  ASSERT_EQ(block.size(), 9u);
  EXPECT_EQ(codec::LoadI32LE(block.data() + 1), -7);
  EXPECT_EQ(codec::LoadI32LE(block.data() + 5), 5);

  // The record count is read back as a signed value: four bytes of 0xFF give -1, not 4294967295.
  codec::StoreI32LE(block.data() + 5, -1);
  std::size_t pos = 1;
  records->LoadCounters(block, pos, kSession);
  EXPECT_EQ(pos, 9u);
  EXPECT_EQ(records->RecordCount(), -1);
  EXPECT_EQ(records->ChangeCount(), -7);
  // From position 2 there are 7 bytes left where the counters need 8. The load is refused and the
  // position must stay where it was.
  pos = 2;
  EXPECT_EQ(NativeErrorOf([&] { records->LoadCounters(block, pos, kSession); }), 20185);
  EXPECT_EQ(pos, 2u);
}

TEST_F(HundredByteRows, TheIndexRootTravelsInTheMetadata) {
  TVSXMemoryStream stream;
  records->SaveToStream(stream);
  TVSXDiskRecordManager reopened(pm, fields, kTableID);
  // Saving leaves the stream at its end, so a load finds nothing until the position is set back.
  EXPECT_EQ(NativeErrorOf([&] { reopened.LoadFromStream(stream); }), 20163);  // at its end
  stream.SetPosition(0);
  reopened.LoadFromStream(stream);
  EXPECT_EQ(reopened.PageIndex().RootPageNo(), records->PageIndex().RootPageNo());
}

// Pages the check refuses hold no row of the table; a page the index lists
// that is no row page raises instead of being read as one.
TEST_F(HundredByteRows, PagesThatFailTheCheckHoldNoRow) {
  const TVSXRecordID first = Insert(1);
  Insert(2);
  // Commits the sound page, so that DiscardChanges can bring it back after each damage below.
  pm.ApplyChanges(kSession);
  auto rewrite = [&](auto change) {
    // Asks for the page whatever its type, and marks it modified so that the damage counts as a
    // change of the session.
    TVSXPagePin pin(pm, pm.GetPage(kSession, first.PageNo, true, TVSXPage::kAnyPageType));
    change(pin);
    pin.Page().SetModified(true);
  };
  TVSXRecordID at = first;
  // The unary plus turns each lambda into a plain function pointer; two lambdas have different
  // types and could not share one list otherwise.
  for (auto damage : {+[](TVSXPagePin& pin) { SetPageOwnerObjectId(pin.ChangeBytes(), kTableID + 1); },
                      +[](TVSXPagePin& pin) { pin.Page().SetChangeCounter(2147483646); }}) {
    rewrite(damage);
    at = first;
    EXPECT_EQ(Read(grmCurrent, at), grrNoRecord);
    // No row is expected, so no buffer is given. The index still lists the page, yet the answer is
    // grrNoRecord and not the end of the table.
    TVSXNavigationInfo fromStart{grmNext, -1, {}, nullptr, true, false};
    records->GetRecord(kSession, fromStart);
    EXPECT_EQ(fromStart.Result, grrNoRecord);
    EXPECT_FALSE(records->UpdateRecord(kSession, RowOf(fields, 9).data(), first));
    EXPECT_FALSE(records->DeleteRecord(kSession, first));
    pm.DiscardChanges(kSession);
  }
  // Type 11 in place of the row page type 10. Update and GetRecNo raise on it, while an insert
  // answers false and must leave the record count at 2.
  rewrite([](TVSXPagePin& pin) { pin.Page().SetPageType(11); });
  EXPECT_EQ(NativeErrorOf([&] { records->UpdateRecord(kSession, RowOf(fields, 9).data(), first); }), 20153);
  EXPECT_EQ(NativeErrorOf([&] { (void)records->GetRecNo(kSession, first); }), 20153);
  TVSXRecordID id;
  EXPECT_FALSE(records->InsertRecord(kSession, RowOf(fields, 9).data(), id));
  EXPECT_EQ(records->RecordCount(), 2);
}

// Rows of 4 bytes on 88 data bytes: 21 slots, a 3-byte bitmap, the rows
// behind it; the header names the table. Written from the layout table.
TEST(DiskRecordManagerTest, RowPageBytes) {
  testing::FakePageManager pm(128);
  TVSXFieldDefs fields;
  MakeFields(fields, {{"B", atBytes, 2}});
  auto records = NewRecordManager(pm, fields);
  ASSERT_EQ(records->RecordsPerPage(), 21);
  TVSXRecordID id;
  for (const char* row : {"00 11 22 33", "01 44 55 66", "00 77 88 99"})
    ASSERT_TRUE(records->InsertRecord(kSession, fixtures::Hex(row).data(), id));
  // All three rows share a page, so the id of the last insert supplies the page number for slot 1.
  ASSERT_TRUE(records->DeleteRecord(kSession, {id.PageNo, 1}));
  pm.ApplyChanges(kSession);
  // Slots 0 and 2 are used, which sets bits 0 and 2 of the bitmap: 1 + 4 = 05. The deleted row in
  // slot 1 keeps its bytes; the fourth slot was never filled. 3 bitmap bytes and 4 rows of 4 make
  // the 19 compared.
  const Bytes expected = fixtures::Hex("05 00 00  00 11 22 33  01 44 55 66  00 77 88 99  00 00 00 00");
  const Bytes& image = pm.stored.at(id.PageNo);
  EXPECT_EQ(Bytes(image.begin() + TVSXPage::kHeaderSize, image.begin() + TVSXPage::kHeaderSize + 19), expected);
  // The page type, 10, low byte first.
  EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 10), fixtures::Hex("0A 00"));
  EXPECT_EQ(Bytes(image.begin() + 22, image.begin() + 26), fixtures::Hex("67 12 00 00"));  // 4711
}

// One row per page (record size 50 on 88 data bytes): when a row's page
// leaves the index, moves from it still reach the rows beside it.
TEST(DiskRecordManagerTest, MovesFromAPageThatLeftTheIndexReachItsNeighbours) {
  testing::FakePageManager pm(128);
  TVSXFieldDefs fields;
  MakeFields(fields, {{"B", atBytes, 48}});
  auto records = NewRecordManager(pm, fields);
  ASSERT_EQ(records->RecordsPerPage(), 1);
  std::vector<TVSXRecordID> ids(3);
  for (std::size_t i = 0; i < ids.size(); ++i)
    ASSERT_TRUE(records->InsertRecord(kSession, RowOf(fields, static_cast<std::uint8_t>(i)).data(), ids[i]));
  pm.ApplyChanges(kSession);
  ASSERT_TRUE(records->DeleteRecord(kSession, ids[1]));
  // Before the commit the page is still the session's; after it, given back
  // (its counter invalid), and then gone from the storage altogether.
  for (int stage = 0; stage < 3; ++stage) {
    if (stage == 1) pm.ApplyChanges(kSession);
    // With the page's image gone from the storage, its place between the neighbours can no longer
    // be learnt from the page itself.
    if (stage == 2) {
      pm.stored.erase(ids[1].PageNo);
      pm.ReleaseAll();
    }
    Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
    // The read of the row itself finds nothing and keeps the position; the moves land on the third
    // and the first row, the same in all three stages.
    for (auto [mode, result, reached] :
         {std::tuple{grmCurrent, grrNoRecord, ids[1]}, std::tuple{grmNext, grrRecordRead, ids[2]},
          std::tuple{grmPrior, grrRecordRead, ids[0]}}) {
      TVSXNavigationInfo info{mode, -1, ids[1], row.data(), false, false};
      records->GetRecord(kSession, info);
      EXPECT_EQ(info.Result, result) << "mode " << int(mode) << " stage " << stage;
      EXPECT_EQ(info.RecordID, reached);
    }
  }
}

TEST(DiskRecordManagerTest, EmptyingGivesEveryPageBackAndMovesTheChangeCountOn) {
  testing::FakePageManager pm(128);
  TVSXFieldDefs fields;
  // Rows of 22 bytes go three to a page (66 bytes and a bitmap byte), so 30 rows spread over ten
  // pages.
  MakeFields(fields, {{"B", atBytes, 20}});
  auto records = NewRecordManager(pm, fields);
  std::set<std::int32_t> pages;
  for (int i = 0; i < 30; ++i) {
    TVSXRecordID id;
    ASSERT_TRUE(records->InsertRecord(kSession, RowOf(fields, 1).data(), id));
    pages.insert(id.PageNo);
  }
  pm.ApplyChanges(kSession);
  const std::int32_t changeCount = records->ChangeCount();
  const std::int64_t stamp = records->ChangeStamp();
  records->DeleteAllRecords(kSession);
  EXPECT_EQ(records->RecordCount(), 0);
  // Emptying counts as one change however many rows go, while the stamp must not simply land one
  // past its old value.
  EXPECT_EQ(records->ChangeCount(), changeCount + 1);
  EXPECT_NE(records->ChangeStamp(), stamp + 1);
  EXPECT_EQ(Walk(*records, fields.GetMemoryRecordSize(), true).second, grrEndReached);
  // Read before the drop, which resets it to -1; the root has to be among the pages given back
  // too.
  const std::int32_t root = records->PageIndex().RootPageNo();
  records->DropPageIndex(kSession);
  pm.ApplyChanges(kSession);
  pages.insert(root);
  for (std::int32_t page : pages) EXPECT_EQ(pm.freePages.count(page), 1u) << page;
  EXPECT_EQ(records->PageIndex().RootPageNo(), -1);
}

// Rows of every width an 88-byte data area takes (2 to 86 bytes), inserted,
// updated and deleted at random against a model, with commits and rollbacks
// between.
TEST(DiskRecordManagerTest, RowsOfEveryWidthFollowAModel) {
  std::vector<std::vector<disktest::FieldSpec>> layouts{{{"S", atShortint}}};
  for (std::int32_t size = 1; size <= 84; ++size) layouts.push_back({{"B", atBytes, size}});
  for (std::size_t layout = 0; layout < layouts.size(); ++layout) {
    // A fixed seed per layout makes a failure repeatable; the trace names both.
    const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(layout);
    SCOPED_TRACE(::testing::Message() << "layout " << layout << " seed " << seed);
    testing::FakePageManager pm(128);
    TVSXFieldDefs fields;
    for (const disktest::FieldSpec& spec : layouts[layout]) MakeFields(fields, {spec});
    auto records = NewRecordManager(pm, fields);
    const auto width = static_cast<std::size_t>(fields.GetMemoryRecordSize());
    ASSERT_EQ(records->RecordSize(), static_cast<std::int32_t>(width));

    std::mt19937 random(seed);
    // The model is ordered by page and slot, the order a forward walk must follow. The committed
    // copy starts empty with zero counters, so a rollback before the first commit expects an empty
    // table.
    std::map<std::pair<std::int32_t, std::uint16_t>, Bytes> model, committed;
    std::int64_t committedCount = 0;
    std::int32_t committedChanges = 0;
    auto randomRow = [&] {
      Bytes row(width);
      for (std::byte& b : row) b = std::byte{static_cast<std::uint8_t>(random())};
      row[0] &= std::byte{1};  // one field: one bitmap bit
      return row;
    };
    auto randomExisting = [&] {
      auto it = model.begin();
      std::advance(it, static_cast<long>(random() % model.size()));
      return it;
    };
    // Compares counters, walks both ways and one random record number with the model. An ASSERT in
    // here leaves just the lambda, so the step loop has to test for fatal failures itself.
    auto check = [&] {
      ASSERT_EQ(records->RecordCount(), static_cast<std::int64_t>(model.size()));
      records->CheckRecordCount(kSession);
      auto [forward, end] = Walk(*records, static_cast<std::int32_t>(width), true);
      auto [backward, begin] = Walk(*records, static_cast<std::int32_t>(width), false);
      ASSERT_EQ(forward.size(), model.size());
      ASSERT_EQ(backward.size(), model.size());
      EXPECT_EQ(end, grrEndReached);
      std::size_t n = 0;
      for (const auto& [key, row] : model) {
        EXPECT_EQ(Key(forward[n].id), key);
        EXPECT_EQ(forward[n].row, row);
        EXPECT_EQ(Key(backward[model.size() - 1 - n].id), key);
        ++n;
      }
      if (!model.empty()) {
        const std::int64_t recNo = 1 + static_cast<std::int64_t>(random() % model.size());
        TVSXRecordID id;
        records->LocateRecNo(kSession, id, recNo);
        EXPECT_EQ(Key(id), Key(forward[static_cast<std::size_t>(recNo - 1)].id));
        EXPECT_EQ(records->GetRecNo(kSession, id), recNo);
      }
      pm.CheckInvariants();
    };

    for (int step = 0; step < 160; ++step) {
      // Of 100 draws, 45 insert, 20 update, 27 delete, 5 commit and 3 roll back. An empty model
      // turns any draw into an insert, since the others need a row or would do nothing new.
      const std::uint32_t action = random() % 100;
      if (action < 45 || model.empty()) {
        const Bytes row = randomRow();
        TVSXRecordID id;
        ASSERT_TRUE(records->InsertRecord(kSession, row.data(), id));
        // A new row must not land in a slot that still holds one.
        ASSERT_EQ(model.count(Key(id)), 0u);
        model[Key(id)] = row;
      } else if (action < 65) {
        auto it = randomExisting();
        const Bytes row = randomRow();
        ASSERT_TRUE(records->UpdateRecord(kSession, row.data(), {it->first.first, it->first.second}));
        it->second = row;
      } else if (action < 92) {
        auto it = randomExisting();
        ASSERT_TRUE(records->DeleteRecord(kSession, {it->first.first, it->first.second}));
        model.erase(it);
      } else if (action < 97) {
        pm.ApplyChanges(kSession);
        committed = model;
        committedCount = records->RecordCount();
        committedChanges = records->ChangeCount();
      } else {
        pm.DiscardChanges(kSession);
        model = committed;
        // Discarding the pages is not enough: the record manager's counters are put back
        // separately, to their values at the last commit.
        records->RestoreCounters(committedCount, committedChanges);
      }
      if (step % 16 == 0) check();
      if (::testing::Test::HasFatalFailure()) return;
    }
    check();
    // Every row deleted: every row page goes back.
    while (!model.empty()) {
      auto it = model.begin();
      ASSERT_TRUE(records->DeleteRecord(kSession, {it->first.first, it->first.second}));
      model.erase(it);
    }
    pm.ApplyChanges(kSession);
    check();
    // A page given back can keep its stored bytes, so it still shows type 10 here; what counts is
    // that the free pages list it.
    for (const auto& [pageNo, image] : pm.stored) {
      if (codec::LoadU16LE(image.data() + page_header::kPageType) != 10) continue;
      EXPECT_EQ(pm.freePages.count(pageNo), 1u) << "row page " << pageNo << " kept";
    }
  }
}

// Repair: the index rebuilt from the pages that carry the table's id, pass
// the check and are marked used in the file's free-space map.
TEST(DiskRecordManagerTest, ARebuiltIndexListsExactlyTheTablesLivePages) {
  disktest::DiskFile file;
  TVSXFieldDefs fields;
  MakeFields(fields, {{"B", atBytes, 998}});  // 1000 bytes: 4 rows a page
  auto records = NewRecordManager(file.pm, fields);
  // A second table inserts in turn with the first, so the file also holds live row pages that
  // carry another table's id and must stay out of the rebuilt index.
  auto other = NewRecordManager(file.pm, fields, kTableID + 1);
  // 14 rows at 4 a page lie on four pages: indexes 0 to 3, 4 to 7, 8 to 11, and 12 and 13.
  std::vector<TVSXRecordID> ids(14);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_TRUE(records->InsertRecord(kSession, RowOf(fields, static_cast<std::uint8_t>(i)).data(), ids[i]));
    TVSXRecordID ignored;
    ASSERT_TRUE(other->InsertRecord(kSession, RowOf(fields, 0xEE).data(), ignored));
  }
  file.pm.ApplyChanges(kSession);
  // The second and third pages' rows go: the pages are given back, their
  // stored bytes stay as they were, rows and table id included. As a commit
  // cut short could leave them, their counters are live again, so that only
  // the free-space map tells them from the table's pages.
  for (std::size_t i = 4; i < 12; ++i) ASSERT_TRUE(records->DeleteRecord(kSession, ids[i]));
  file.pm.ApplyChanges(kSession);
  // Rows 4 and 8 are the first on the two pages given back, so each page is handled once.
  for (std::size_t i : {4, 8}) {
    ASSERT_FALSE(file.IsUsed(ids[i].PageNo));
    file.pm.WritePageCounter(ids[i].PageNo, 5);
  }
  const auto before = Walk(*records, fields.GetMemoryRecordSize(), true).first;
  ASSERT_EQ(before.size(), 6u);

  // Were the two freed pages taken back in, their old rows would raise the count from 6 to 14.
  records->RebuildPageIndex(kSession);
  EXPECT_EQ(records->RecordCount(), 6);
  records->CheckRecordCount(kSession);
  const auto after = Walk(*records, fields.GetMemoryRecordSize(), true).first;
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].id, before[i].id);
    EXPECT_EQ(after[i].row, before[i].row);
  }
  file.pm.ApplyChanges(kSession);
}

}  // namespace
}  // namespace vsx
