/*
 * Checks a bitmap of a table's rows in its two modes: one bit per record ID, and, in index mode,
 * one bit per position in an index. The RecordBitmapTest cases share a fixture that makes an ID
 * table through a cursor and hands them the table data their bitmaps are built on. They cover
 * growth, staleness against the record manager's change stamp, and numbering and moves that pass
 * from one set bit to the next. The last test fills a real index, walks its entries once and then
 * uses the collected paths as bit addresses.
 */
#include "engine/storage/table/record_bitmap.h"

#include <gtest/gtest.h>

#include <vector>


#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/btree_record_index.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// Members are destroyed in reverse order, so the cursor goes before the kind whose database it was
// opened on. The table pointer is not owned here and is good only while the fixture lives.
class RecordBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cursor = kind.NewCursor("T");
    fakes::CreateIdTable(*cursor);
    // The lookup has to follow CreateIdTable, as it asks for the data of the table just made on
    // this cursor.
    table = kind.Database().FindTableData(*cursor);
  }
  fakes::FakeTableKind kind;
  std::unique_ptr<TVSXCursor> cursor;
  TVSXTableData* table = nullptr;
};

TEST_F(RecordBitmapTest, ATableIsNeeded) {
  EXPECT_EQ(testutil::RaisedBy([] { TVSXRecordBitmap bitmap(nullptr); }).message,
            "Nil pointer occured - Native error: 10425");
}

TEST_F(RecordBitmapTest, RowsAreIncludedByTheirBitGrowingTheBits) {
  TVSXRecordBitmap bitmap(table);
  const TVSXRecordID far{3, 5};
  bitmap.Include(far);
  EXPECT_TRUE(bitmap.IsIncluded(far));
  // Bits count from 0, so a bitmap whose highest bit is b has the size b + 1.
  EXPECT_EQ(bitmap.Size(), table->RecordIDToBitNo(far) + 1);
  EXPECT_EQ(bitmap.Count(), 1);
  bitmap.Exclude({9, 0});  // beyond the bits: nothing to clear, nothing grows
  EXPECT_EQ(bitmap.Size(), table->RecordIDToBitNo(far) + 1);
  bitmap.Exclude(far);
  EXPECT_EQ(bitmap.Count(), 0);
}

// A record ID does not say where the row stands in an index, so a row change in index mode cannot
// be applied to one bit. The bitmap drops all its bits instead (10 here, then 0) and is no longer
// complete, which means it has to be filled again.
TEST_F(RecordBitmapTest, InIndexModeARowChangeClearsTheBitmap) {
  TVSXRecordBitmap bitmap(table);
  bitmap.SetSize(10);
  bitmap.SetAll();
  bitmap.Complete = true;
  bitmap.IndexMode = true;
  bitmap.Include({0, 1});
  EXPECT_FALSE(bitmap.Complete);
  EXPECT_EQ(bitmap.Size(), 0);
}

TEST_F(RecordBitmapTest, ItIsStaleOnceTheTableChanges) {
  TVSXRecordBitmap bitmap(table);
  EXPECT_TRUE(bitmap.IsStale());  // stamp -1 at creation
  // Taking over the table's current stamp marks the bits as up to date; a later change of the
  // stamp makes the two differ again.
  bitmap.Stamp = table->RecordManager()->ChangeStamp();
  EXPECT_FALSE(bitmap.IsStale());
  table->RecordManager()->InvalidateChangeStamp();
  EXPECT_TRUE(bitmap.IsStale());
}


// Record numbers and moves count set bits: a row's number is one more than
// the set bits before its own, whether its bit is set or not.
TEST_F(RecordBitmapTest, RecordNumbersAndMovesCountTheSetBits) {
  TVSXRecordBitmap bitmap(table);
  TVSXRecordID at[4];
  for (int i = 0; i < 4; ++i) table->BitNoToRecordID(at[i], std::int64_t{3} + 3 * i);  // bits 3, 6, 9, 12
  // Bits 3, 6 and 12 are set; bit 9 stays clear, so the row at[2] is known but not included.
  for (int i : {0, 1, 3}) bitmap.Include(at[i]);
  EXPECT_EQ(bitmap.GetRecNoOfRecord(at[0]), 1);
  // Two set bits (3 and 6) lie before bit 9, which gives 3, the same number as the next set row at
  // bit 12.
  EXPECT_EQ(bitmap.GetRecNoOfRecord(at[2]), 3);  // not set itself
  EXPECT_EQ(bitmap.GetRecNoOfRecord(at[3]), 3);
  TVSXRecordID beyond;
  // The highest set bit is 12, so the size is 13 and bit 40 lies outside; the answer is then -1
  // and not a count.
  table->BitNoToRecordID(beyond, 40);
  EXPECT_EQ(bitmap.GetRecNoOfRecord(beyond), -1);
  TVSXRecordID id;
  bitmap.GetRecordIDByRecNo(id, 3);
  EXPECT_EQ(id, at[3]);
  // Record numbers run from 1 to Count(), here 3, so both 4 and 0 are refused with the same error.
  EXPECT_EQ(testutil::NativeErrorOf([&] { bitmap.GetRecordIDByRecNo(id, 4); }), 10428);
  EXPECT_EQ(testutil::NativeErrorOf([&] { bitmap.GetRecordIDByRecNo(id, 0); }), 10428);

  // The first flag starts from an end of the bitmap, whatever start row is given; the second
  // chooses forward. True, true therefore lands on the first set bit, and true, false on the last.
  ASSERT_TRUE(bitmap.FindNext(true, true, id, {}));
  EXPECT_EQ(id, at[0]);
  ASSERT_TRUE(bitmap.FindNext(true, false, id, {}));
  EXPECT_EQ(id, at[3]);
  // Going forward from bit 6 passes over the clear bit 9 and stops at 12. The start row itself is
  // not returned, and it need not be set, as the backward move from bit 9 to 6 below shows.
  ASSERT_TRUE(bitmap.FindNext(false, true, id, at[1]));
  EXPECT_EQ(id, at[3]);
  ASSERT_TRUE(bitmap.FindNext(false, false, id, at[2]));
  EXPECT_EQ(id, at[1]);
  EXPECT_FALSE(bitmap.FindNext(false, true, id, at[3]));
  EXPECT_FALSE(bitmap.FindNext(false, true, id, beyond));
  ASSERT_TRUE(bitmap.FindNext(false, false, id, beyond));  // from past the bits: the last one
  EXPECT_EQ(id, at[3]);
}

// Bit numbers past 2^31 (rows far into a large table, deep index positions)
// address their own bits, and a bitmap holding a few of them stays small.
TEST_F(RecordBitmapTest, BitNumbersBeyondThirtyTwoBitsKeepTheBitmapSmall) {
  TVSXRecordBitmap bitmap(table);
  std::vector<TVSXRecordID> rows;
  for (std::int32_t page : {5, 300'000'000, 2'000'000'000}) rows.push_back({page, 3});
  for (const TVSXRecordID& row : rows) bitmap.Include(row);
  // Guards the premise of the test: without a bit number this large, nothing below would go past
  // 32 bits.
  ASSERT_GT(table->RecordIDToBitNo(rows[2]), std::int64_t{1} << 33);
  EXPECT_EQ(bitmap.Count(), 3);
  EXPECT_EQ(bitmap.Size(), table->RecordIDToBitNo(rows[2]) + 1);
  // A flat array for more than 2^33 bits would take over a gigabyte, so this bound holds only if
  // long runs of clear bits cost next to nothing.
  EXPECT_LT(bitmap.Bits().MemoryUse(), 4096u);
  EXPECT_EQ(bitmap.GetRecNoOfRecord(rows[2]), 3);
  TVSXRecordID id;
  bitmap.GetRecordIDByRecNo(id, 2);
  EXPECT_EQ(id, rows[1]);
  ASSERT_TRUE(bitmap.FindNext(false, true, id, rows[1]));
  EXPECT_EQ(id, rows[2]);
  // A size of b keeps the bits 0 to b - 1, so the bit of rows[1] itself goes too, along with that
  // of rows[2], and only rows[0] is left.
  bitmap.SetSize(table->RecordIDToBitNo(rows[1]));  // shrinking drops the bits above
  EXPECT_EQ(bitmap.Count(), 1);
  EXPECT_EQ(testutil::NativeErrorOf([&] { bitmap.SetSize(-1); }), 10395);
}

// In index mode the bits are the position numbers of the entries' paths.
TEST(RecordBitmapPathTest, PathsAddressTheirEntriesBits) {
  indexedtest::IndexedKind kind(256);
  auto table = kind.Create("T", {{"N", atInteger}});
  // The index exists before the first insert, so the inserts below fill it.
  table->Table().AddIndex(*indexedtest::MakeIndex("BY_N", {{"N"}}), table->Cursor());
  const std::int32_t indexID = table->Indexes().IndexDefs().FindByName("BY_N")->ObjectID();
  for (int n = 0; n < 50; ++n) {
    indexedtest::Bytes row = table->NewRow();
    table->SetInt(row, "N", n);
    table->Insert(row);
  }
  auto& index = static_cast<TVSXBTreeRecordIndex&>(table->Indexes().GetIndex(indexID));
  TVSXBTreePathWalker walker(*kind.Database().PageManager(), index.KeyRef(), btreetest::kTestWalkErrors);
  std::vector<TVSXKeyPath> paths;
  TVSXKeyPath path;
  // The walk goes in key order and N rises from 0 to 49, so paths[i] leads to the row with N = i.
  // The numbers checked below rest on that.
  for (bool more = walker.PathFirst(table->SessionID(), index.RootPageNo(), path); more;
       more = walker.PathNext(table->SessionID(), path))
    paths.push_back(path);
  ASSERT_EQ(paths.size(), 50u);
  // With a single leaf the positions would be plain slot numbers; several levels make the bitmap
  // number entries across pages.
  ASSERT_GT(paths[0].LevelCount(), 1) << "several leaves";

  TVSXRecordBitmap bitmap(&table->Table());
  bitmap.IndexMode = true;
  for (std::size_t i = 0; i < paths.size(); i += 7) bitmap.IncludePath(indexID, paths[i]);  // N = 0, 7, ..., 49
  EXPECT_EQ(bitmap.Count(), 8);
  EXPECT_TRUE(bitmap.IsPathSet(indexID, paths[14]));
  EXPECT_FALSE(bitmap.IsPathSet(indexID, paths[15]));
  // Entries 0, 7 and 14 are set before 21, so 21 has record number 4. The other way round, number
  // 5 below is the entry with N = 28.
  EXPECT_EQ(bitmap.GetRecNoByPath(indexID, paths[21]), 4);
  TVSXKeyPath found;
  bitmap.GetPathByRecNo(indexID, found, 5);
  TVSXRecordID id;
  index.GetRecordIDAtPath(table->SessionID(), found, id);
  EXPECT_EQ(table->GetInt(table->Read(id), "N"), 28);
  // Entry 30 is not set; the next set one after it is 35.
  ASSERT_TRUE(bitmap.FindNextPath(false, true, indexID, found, paths[30]));
  index.GetRecordIDAtPath(table->SessionID(), found, id);
  EXPECT_EQ(table->GetInt(table->Read(id), "N"), 35);
  ASSERT_TRUE(bitmap.FindNextPath(true, false, indexID, found, {}));
  index.GetRecordIDAtPath(table->SessionID(), found, id);
  EXPECT_EQ(table->GetInt(table->Read(id), "N"), 49);
  // A path names one exact position, so excluding by path clears a single bit, unlike the Include
  // by record ID below, which empties the bitmap.
  bitmap.ExcludePath(indexID, paths[49]);
  EXPECT_EQ(bitmap.Count(), 7);
  bitmap.Include({0, 0});  // a row change the bitmap cannot place
  EXPECT_EQ(bitmap.Size(), 0);
}

}  // namespace
}  // namespace vsx
