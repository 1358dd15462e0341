// The record index's own cases: empty indexes and the ends of an index,
// continuing after a vanished row, the position cache, range scans that
// start at a cursor's row or compare no column, estimates, duplicate
// removal from a record bitmap, the errors of a misused or rootless index,
// and filling a new index from the table's rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/storage/btree/btree_fixtures.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::indexedtest {
namespace {

using testutil::NativeErrorOf;

// T(N INTEGER, S VARCHAR(12)) with an index on N, or on a 3-character
// prefix of S; small pages, so that a few dozen rows take several leaves.
class RecordIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { table = kind.Create("T", {{"N", atInteger}, {"S", atString, 12}}); }

  // The name comes from the number of definitions already there (IX0, then IX1), so several
  // indexes of one test never share a name. The definition is then looked up by that name in the
  // table's own list, because the returned ID must be the one the table knows the index by.
  std::int32_t AddIndex(const std::vector<IndexColumnSpec>& columns, bool unique = false) {
    const std::string name = "IX" + std::to_string(table->Indexes().IndexDefs().GetCount());
    table->Table().AddIndex(*MakeIndex(name, columns, unique), table->Cursor());
    return table->Indexes().IndexDefs().FindByName(name)->ObjectID();
  }
  // Sets the ID for both routes to the index: Index() uses indexID for direct calls, while Move
  // goes through the cursor and its IndexObjectID. If only one were set, a test could check one
  // index and move along another.
  void UseIndex(std::int32_t id) {
    indexID = id;
    table->Cursor().IndexObjectID = id;
  }
  // Looks the index up anew at each call, so nothing is held across table changes. UseIndex must
  // have run first, since indexID starts at -1, and the cast relies on the table's indexes being
  // B-tree record indexes.
  TVSXBTreeRecordIndex& Index() { return static_cast<TVSXBTreeRecordIndex&>(table->Indexes().GetIndex(indexID)); }

  // A field passed as nullopt is left as NewRow made it; only given values are written.
  Bytes Row(std::optional<std::int64_t> n, std::optional<std::string> s = std::nullopt) const {
    Bytes row = table->NewRow();
    if (n) table->SetInt(row, "N", *n);
    if (s) table->SetText(row, "S", *s);
    return row;
  }
  TVSXRecordID Insert(std::optional<std::int64_t> n, std::optional<std::string> s = std::nullopt) {
    return table->Insert(Row(n, s));
  }

  // Moves the cursor as a dataset does: from BOF, EOF or its row.
  std::uint8_t Move(std::uint8_t mode) { return table->Cursor().GetRecord(mode); }
  // Position and buffer have to describe the same row, because a move without a usable cache
  // searches by the values in the buffer together with the position. The row is read here, so
  // tests that delete it must call this first and delete afterwards.
  void PlaceOn(const TVSXRecordID& id) {
    TVSXCursor& cursor = table->Cursor();
    cursor.Bof = false;
    cursor.Eof = false;
    cursor.CurrentPosition = id;
    const Bytes row = table->Read(id);
    std::copy(row.begin(), row.end(), cursor.CurrentRecord);
  }
  // Collects the row IDs in index order from one end to the other, stopping at the first result
  // that is not a row. The cursor is left at the far end, so a test that goes on from a row has to
  // place it again.
  std::vector<TVSXRecordID> WalkFrom(bool forward) {
    table->Cursor().Bof = forward;
    table->Cursor().Eof = !forward;
    std::vector<TVSXRecordID> out;
    while (Move(forward ? grmNext : grmPrior) == grrRecordRead) out.push_back(table->Cursor().CurrentPosition);
    return out;
  }

  // The key is a whole record, as Row makes it, and columns says how many leading index columns of
  // it count. The condition is tied to the index chosen last with UseIndex.
  std::unique_ptr<TVSXScanSearchCondition> Condition(std::uint8_t kind, const Bytes& key, std::int32_t columns,
                                                     bool partial = false) {
    auto condition = std::make_unique<TVSXScanSearchCondition>();
    condition->IndexID = indexID;
    condition->Kind = kind;
    condition->KeyFieldCount = columns;
    condition->PartialKey = partial;
    std::byte* at = condition->NewKey(static_cast<std::int32_t>(key.size()));
    std::copy(key.begin(), key.end(), at);
    return condition;
  }
  // Runs a whole scan with a state of its own, as a state can be started only once. ScanNext takes
  // stop before start, the reverse of this helper's parameters.
  std::vector<TVSXRecordID> Scan(const TVSXScanSearchCondition* start, const TVSXScanSearchCondition* stop,
                                 bool forward) {
    auto state = Index().CreateScanState();
    std::vector<TVSXRecordID> out;
    TVSXRecordID id;
    // Only the first call passes first as true. The ID found is handed back in with the next call,
    // and no row buffer is given, so the scan begins at the range's end and not at a cursor's row.
    for (bool first = true; Index().ScanNext(table->SessionID(), first, state.get(), id, nullptr, stop, start, forward);
         first = false)
      out.push_back(id);
    return out;
  }

  // Declared before table so that it is destroyed after it: the table handle was created by this
  // object.
  IndexedKind kind{256};
  std::unique_ptr<TableHandle> table;
  std::int32_t indexID = -1;
};

// An empty index has no error for a move or a scan, only a "nothing there" result; asking for the
// row with a given number is what raises an error.
TEST_F(RecordIndexTest, AnEmptyIndexHasNoRowsToReachCountOrNumber) {
  UseIndex(AddIndex({{"N"}}));
  TVSXNavigationInfo fromStart{grmNext, indexID, {}, table->CurrentRecord(), /*Bof=*/true};
  Index().GetRecord(table->SessionID(), fromStart, -1, nullptr);
  EXPECT_EQ(fromStart.Result, grrNoRecord);
  EXPECT_EQ(Move(grmNext), grrEndReached) << "the table has no row to ask its index for";
  TVSXRecordID id;
  EXPECT_EQ(NativeErrorOf([&] { Index().GetRecordIDByRecNo(table->SessionID(), id, 1); }), 20074);
  // A row that is not in the index has the number -1, which cannot be mistaken for a real one, as
  // those start at 1.
  EXPECT_EQ(Index().GetRecNo(table->SessionID(), {0, 0}, Row(1).data()), -1);
  EXPECT_TRUE(Scan(nullptr, nullptr, true).empty());
}

// The rows go in as 20, then 10, so index order is the reverse of insertion order and a walk by
// row position would give other answers.
TEST_F(RecordIndexTest, TheEndsOfTheIndexAnswerEndAndBeginning) {
  UseIndex(AddIndex({{"N"}}));
  const TVSXRecordID second = Insert(20);
  const TVSXRecordID first = Insert(10);
  PlaceOn(second);
  EXPECT_EQ(Move(grmNext), grrEndReached);
  EXPECT_TRUE(table->Cursor().Eof);
  EXPECT_FALSE(table->Cursor().Bof);
  PlaceOn(first);
  EXPECT_EQ(Move(grmPrior), grrBeginningReached);
  EXPECT_TRUE(table->Cursor().Bof);
  PlaceOn(first);
  EXPECT_EQ(Move(grmNext), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, second);
  // The move must also load the row into the cursor's buffer, which held the values of the row
  // with 10 before it.
  EXPECT_EQ(table->GetInt(Bytes(table->CurrentRecord(), table->CurrentRecord() + table->NewRow().size()), "N"), 20);
  // The index only moves; rereading the current row is not one of its modes and is refused by
  // name.
  TVSXNavigationInfo current{grmCurrent, indexID, first, table->CurrentRecord()};
  EXPECT_EQ(testutil::MessageOf([&] { Index().GetRecord(table->SessionID(), current, -1, nullptr); }),
            "Invalid 'get record' mode for index: grmCurrent - Native error: 20053");
}

// A row deleted under the cursor: the walk goes on from where the row stood
// in (key, position) order, so rows of an equal key on either side of it
// are neither skipped nor met twice.
TEST_F(RecordIndexTest, AfterAVanishedRowTheWalkGoesOnFromItsPlace) {
  // Entries in order are 1, 2 (a), 2 (b), 2 (c), 3. With b gone, next has to give c: a search by
  // key alone would land on a again or pass over c to 3.
  UseIndex(AddIndex({{"N"}}));
  Insert(1);
  const TVSXRecordID a = Insert(2);
  const TVSXRecordID b = Insert(2);
  const TVSXRecordID c = Insert(2);
  const TVSXRecordID three = Insert(3);
  PlaceOn(b);
  table->Delete(b);  // the cursor's buffer keeps the vanished row's values
  EXPECT_EQ(Move(grmNext), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, c);
  const TVSXRecordID b2 = Insert(2);  // a later position, after c
  PlaceOn(b2);
  table->Delete(b2);
  EXPECT_EQ(Move(grmPrior), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, c);
  PlaceOn(c);
  table->Delete(c);
  EXPECT_EQ(Move(grmNext), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, three);
  PlaceOn(three);
  table->Delete(three);
  EXPECT_EQ(Move(grmNext), grrEndReached);
  EXPECT_TRUE(table->Cursor().Eof);
  // The failed move set Eof, so the flag and the position are put back by hand; PlaceOn cannot be
  // used, as it would read the deleted row. Of all rows only 1 and a remain, so a is the nearest
  // one before 3.
  table->Cursor().Eof = false;
  table->Cursor().CurrentPosition = three;
  EXPECT_EQ(Move(grmPrior), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, a);
}

TEST_F(RecordIndexTest, AfterAVanishedRowRowsSharingItsPrefixAreReachedByTheirWholeValues) {
  // The index keeps three characters, so all four rows have the key "abc" and the entry alone
  // cannot tell where "abcd2" stood. The neighbours expected are "abcd3" going forward and "abcd1"
  // going back.
  UseIndex(AddIndex({{"S", false, false, 3}}));
  const TVSXRecordID one = Insert(1, "abcd1");
  const TVSXRecordID two = Insert(2, "abcd2");
  const TVSXRecordID three = Insert(3, "abcd3");
  Insert(4, "abce");
  PlaceOn(two);
  table->Delete(two);
  EXPECT_EQ(Move(grmNext), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, three);
  PlaceOn(three);
  table->Delete(three);
  EXPECT_EQ(Move(grmPrior), grrRecordRead);
  EXPECT_EQ(table->Cursor().CurrentPosition, one);
}

// With a position cache that holds the row at the table's stamp the index
// moves without a search: even a buffer whose values are not the row's
// does not mislead it. Any change of the table makes the cache stale.
TEST_F(RecordIndexTest, APositionCacheSparesTheSearchUntilTheTableChanges) {
  UseIndex(AddIndex({{"N"}}));
  for (int n = 1; n <= 40; ++n) Insert(n);
  table->Cursor().Bof = true;
  ASSERT_EQ(Move(grmNext), grrRecordRead);
  const TVSXRecordID first = table->Cursor().CurrentPosition;
  // The cursor owns the cache and the first move has filled it. The index ID, row ID and stamp
  // checked below are what ties a cached position to one index, one row and one state of the
  // table.
  const TVSXIndexPositionCache& cache = *table->Cursor().IndexPositionCache;
  EXPECT_EQ(cache.IndexID, indexID);
  EXPECT_EQ(cache.RecordID, first);
  EXPECT_EQ(cache.Stamp, table->Records().ChangeStamp());

  // The position is that of the row with 1 while the buffer says 35. Only the cached position can
  // lead from here to the row with 2, so that result proves that no search by values took place.
  TVSXNavigationInfo next{grmNext, indexID, first, nullptr};
  Bytes misleading = Row(35);
  next.RecordBuffer = misleading.data();
  const std::int64_t stamp = table->Records().ChangeStamp();
  Index().GetRecord(table->SessionID(), next, stamp, table->Cursor().IndexPositionCache.get());
  EXPECT_EQ(next.Result, grrRecordRead);
  EXPECT_EQ(table->GetInt(misleading, "N"), 2) << "the row reached is read into the buffer";

  // Without the cache, the buffer's values lead the search astray.
  TVSXNavigationInfo searched{grmNext, indexID, first, nullptr};
  Bytes wrong = Row(35);
  searched.RecordBuffer = wrong.data();
  Index().GetRecord(table->SessionID(), searched, -1, nullptr);
  EXPECT_EQ(searched.Result, grrNoRecord);

  // The new row lands at the far end of the index, well away from the cached entry, and still the
  // cache may not be used: the stamp stands for the whole table.
  Insert(100);  // the table changes: the stamp the cache holds is old
  TVSXNavigationInfo stale{grmNext, indexID, next.RecordID, nullptr};
  Bytes stillWrong = Row(35);
  stale.RecordBuffer = stillWrong.data();
  Index().GetRecord(table->SessionID(), stale, table->Records().ChangeStamp(),
                    table->Cursor().IndexPositionCache.get());
  EXPECT_EQ(stale.Result, grrNoRecord);
}

// Of the numbers 0 to 29, those with remainder 5 are 5, 12, 19 and 26, so four rows match. They
// share one key and therefore come in the order of their positions, here the order of insertion.
TEST_F(RecordIndexTest, AnEqualScanStopsAfterTheLastMatchInEitherDirection) {
  UseIndex(AddIndex({{"N"}}));
  std::vector<TVSXRecordID> fives;
  for (int i = 0; i < 30; ++i) {
    const TVSXRecordID id = Insert(i % 7);
    if (i % 7 == 5) fives.push_back(id);
  }
  auto five = Condition(sckEqual, Row(5), 1);
  // There is no stop condition: an equal start condition ends the scan by itself at the first row
  // with another key.
  EXPECT_EQ(Scan(five.get(), nullptr, true), fives);
  std::vector<TVSXRecordID> backward(fives.rbegin(), fives.rend());
  EXPECT_EQ(Scan(five.get(), nullptr, false), backward);
  auto nine = Condition(sckEqual, Row(9), 1);
  EXPECT_TRUE(Scan(nine.get(), nullptr, true).empty());
}

// The key (99, "zzz") equals no row, so a scan that compared even one column would come back
// empty. With a column count of 0 it has to give what a plain walk gives.
TEST_F(RecordIndexTest, NoColumnComparedMeansEveryRowMatches) {
  UseIndex(AddIndex({{"N"}, {"S"}}));
  for (int i = 0; i < 12; ++i) Insert(i % 4, std::string(1, static_cast<char>('a' + i)));
  auto all = Condition(sckEqual, Row(99, "zzz"), 0);
  const std::vector<TVSXRecordID> forward = WalkFrom(true);
  EXPECT_EQ(Scan(all.get(), nullptr, true), forward);
  EXPECT_EQ(Scan(all.get(), nullptr, false), std::vector<TVSXRecordID>(forward.rbegin(), forward.rend()));
  // The count limits the comparison to leading columns: (1, "a") and (1, "b") are equal on one
  // column and differ on two.
  EXPECT_EQ(Index().CompareKeys(Row(1, "a").data(), Row(2, "b").data(), 0), 0);
  EXPECT_EQ(Index().CompareKeys(Row(1, "a").data(), Row(1, "b").data(), 1), 0);
  EXPECT_LT(Index().CompareKeys(Row(1, "a").data(), Row(1, "b").data(), 2), 0);
}

// With PartialKey "ap" stands for each text that starts with it; without it, the same key matches
// only the text "ap", which no row holds. N is not a column of this index, so the 0 in the key has
// no effect.
TEST_F(RecordIndexTest, APartialKeyMatchesEveryTextItBegins) {
  UseIndex(AddIndex({{"S"}}));
  const TVSXRecordID apple = Insert(1, "apple");
  const TVSXRecordID apricot = Insert(2, "apricot");
  Insert(3, "banana");
  auto ap = Condition(sckEqual, Row(0, "ap"), 1, /*partial=*/true);
  EXPECT_EQ(Scan(ap.get(), nullptr, true), (std::vector<TVSXRecordID>{apple, apricot}));
  auto whole = Condition(sckEqual, Row(0, "ap"), 1);
  EXPECT_TRUE(Scan(whole.get(), nullptr, true).empty());
}

// Continuing a scan from the cursor's row: inside the range the next row
// follows it, before the range the scan starts at the range's first row.
TEST_F(RecordIndexTest, AScanContinuesFromTheCursorsRowButNeverBeforeTheRange) {
  UseIndex(AddIndex({{"N"}}));
  std::vector<TVSXRecordID> ids;
  for (int n = 1; n <= 10; ++n) ids.push_back(Insert(n));
  auto atLeast4 = Condition(sckGreaterOrEqual, Row(4), 1);
  auto atMost8 = Condition(sckLessOrEqual, Row(8), 1);
  // The row with value n is ids[n - 1]. The first argument to ScanNext is false from the outset
  // although the state is new, which is what makes the scan continue from id and row instead of
  // starting at the range's end.
  const auto continueFrom = [&](int n, bool forward) {
    auto state = Index().CreateScanState();
    const TVSXRecordID& from = ids[static_cast<std::size_t>(n - 1)];
    const Bytes row = table->Read(from);
    std::vector<std::int64_t> out;
    TVSXRecordID id = from;
    // The two bounds change places with the direction: going forward the scan enters the range at
    // 4 and leaves it after 8, going back it enters at 8 and leaves after 4.
    const TVSXScanSearchCondition* start = forward ? atLeast4.get() : atMost8.get();
    const TVSXScanSearchCondition* stop = forward ? atMost8.get() : atLeast4.get();
    // The ID moves on with each call while row keeps the starting row's values for the whole loop.
    while (Index().ScanNext(table->SessionID(), false, state.get(), id, row.data(), stop, start, forward))
      out.push_back(*table->GetInt(table->Read(id), "N"));
    return out;
  };
  // Row 2 lies before the range, so the scan starts at 4 and not at 3. From 6, inside the range,
  // the row itself is not given again and 7 comes first. Going back from 10 likewise begins at 8.
  EXPECT_EQ(continueFrom(2, true), (std::vector<std::int64_t>{4, 5, 6, 7, 8}));
  EXPECT_EQ(continueFrom(6, true), (std::vector<std::int64_t>{7, 8}));
  EXPECT_EQ(continueFrom(10, false), (std::vector<std::int64_t>{8, 7, 6, 5, 4}));
  EXPECT_EQ(continueFrom(5, false), (std::vector<std::int64_t>{4}));
}

// The state carries the scan from call to call, so a missing one is refused. So is a second call
// with first set to true on a state already started; a new scan needs a new state.
TEST_F(RecordIndexTest, AScanStateIsNeededAndStartsOnce) {
  UseIndex(AddIndex({{"N"}}));
  Insert(1);
  Insert(2);
  TVSXRecordID id;
  EXPECT_EQ(testutil::MessageOf([&] { Index().ScanNext(table->SessionID(), true, nullptr, id, nullptr, nullptr, nullptr, true); }),
            "Pointer is nil - Native error: 20077");
  auto state = Index().CreateScanState();
  ASSERT_TRUE(Index().ScanNext(table->SessionID(), true, state.get(), id, nullptr, nullptr, nullptr, true));
  EXPECT_TRUE(state->Started);
  EXPECT_TRUE(state->Forward);
  EXPECT_EQ(testutil::MessageOf([&] {
              Index().ScanNext(table->SessionID(), true, state.get(), id, nullptr, nullptr, nullptr, true);
            }),
            "Index error: invalid params - Native error: 20078");
}

// Estimates need not be exact, so the checks allow 20 rows either way; for 50 <= N < 150 the true
// count is 100. Firm rules are that the result stays within 0 and the row count passed in.
TEST_F(RecordIndexTest, EstimatesLieBetweenNoRowAndEveryRow) {
  UseIndex(AddIndex({{"N"}}));
  for (int n = 1; n <= 200; ++n) Insert(n);
  const auto estimate = [&](const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b) {
    return Index().EstimateRowsInRange(table->SessionID(), a, b, 200);
  };
  auto from50 = Condition(sckGreaterOrEqual, Row(50), 1);
  auto below150 = Condition(sckLess, Row(150), 1);
  const std::int64_t middle = estimate(*below150, *from50);  // either order
  EXPECT_EQ(middle, estimate(*from50, *below150));
  EXPECT_NEAR(static_cast<double>(middle), 100.0, 20.0);
  // Passing one condition twice asks for a range with a single bound. N > 0 takes in all 200 rows,
  // and the estimate may not exceed that number.
  auto above0 = Condition(sckGreater, Row(0), 1);
  EXPECT_NEAR(static_cast<double>(estimate(*above0, *above0)), 200.0, 20.0);
  EXPECT_LE(estimate(*above0, *above0), 200);
  auto above500 = Condition(sckGreater, Row(500), 1);
  EXPECT_EQ(estimate(*above500, *above500), 0);  // nothing found
  auto below100 = Condition(sckLess, Row(100), 1);
  auto above120 = Condition(sckGreater, Row(120), 1);
  EXPECT_EQ(estimate(*above120, *below100), 0);  // crossed bounds never go negative
}

// A distinct key over the first column: among the rows a bitmap holds, only
// the first of each run of equal keys stays; rows the bitmap does not hold
// neither stay nor break a run.
TEST_F(RecordIndexTest, DuplicatesLeaveABitmapAllButTheFirstOfEachRun) {
  // Without the third entry the bitmap holds 1a 1b, 2b 2c, 3a and 4a 4b. On the first column these
  // are four runs, and their first rows 1a, 2b, 3a and 4a stay; 2b takes the lead of its run
  // because 2a is not in the bitmap.
  UseIndex(AddIndex({{"N"}, {"S"}}));
  for (const auto& [n, s] : std::vector<std::pair<int, const char*>>{
           {1, "a"}, {1, "b"}, {2, "a"}, {2, "b"}, {2, "c"}, {3, "a"}, {4, "a"}, {4, "b"}})
    Insert(n, s);
  TVSXRecordBitmap bitmap(&table->Table());
  bitmap.IndexMode = true;
  // The walker gives the path of each entry in key order, so paths[i] belongs to the i-th row of
  // the list above.
  TVSXBTreePathWalker walker(*kind.Database().PageManager(), Index().KeyRef(), btreetest::kTestWalkErrors);
  TVSXKeyPath path;
  std::vector<TVSXKeyPath> paths;
  for (bool more = walker.PathFirst(table->SessionID(), Index().RootPageNo(), path); more;
       more = walker.PathNext(table->SessionID(), path))
    paths.push_back(path);
  ASSERT_EQ(paths.size(), 8u);
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (i != 2) bitmap.IncludePath(indexID, paths[i]);  // (2, "a") is filtered out
  Index().RemoveDuplicates(table->SessionID(), &bitmap, 1);
  std::vector<std::string> kept;
  // Goes over all the paths, not just those put in, so a path set by mistake would show up too.
  // Each remaining path is turned back into its row to name it by its values.
  for (const TVSXKeyPath& p : paths) {
    if (!bitmap.IsPathSet(indexID, p)) continue;
    TVSXRecordID id;
    Index().GetRecordIDAtPath(table->SessionID(), p, id);
    const Bytes row = table->Read(id);
    kept.push_back(std::to_string(*table->GetInt(row, "N")) + *table->GetText(row, "S"));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"1a", "2b", "3a", "4a"}));
  EXPECT_EQ(bitmap.Count(), 4);
  EXPECT_EQ(testutil::MessageOf([&] { Index().RemoveDuplicates(table->SessionID(), nullptr, 1); }),
            "Pointer is nil - Native error: 20076");
}

// Goes full circle: row to path, path to position number, number to a second path, and from that
// to a row, which must be the one it began with. The rows tried are the first, one from the middle
// and the last.
TEST_F(RecordIndexTest, APathMadeFromAPositionNumberLeadsToItsRow) {
  UseIndex(AddIndex({{"N"}}));
  std::vector<TVSXRecordID> ids;
  for (int n = 0; n < 60; ++n) ids.push_back(Insert(n));
  for (std::int64_t recNo : {1, 17, 60}) {
    const TVSXRecordID& want = ids[static_cast<std::size_t>(recNo - 1)];
    TVSXKeyPath found;
    ASSERT_TRUE(Index().FindRecordPath(table->SessionID(), want, found, table->Read(want).data()));
    TVSXKeyPath numbered;
    table->Table().PathOfIndexPosition(indexID, numbered, table->Table().IndexPositionOfPath(indexID, found));
    TVSXRecordID id;
    Index().GetRecordIDAtPath(table->SessionID(), numbered, id);
    EXPECT_EQ(id, want) << "record number " << recNo;
  }
  TVSXKeyPath nowhere;
  // A path that leads to no entry and an empty path end in the same error, and neither gives a
  // row.
  nowhere.Push(-1, 999, 0);
  TVSXRecordID id;
  EXPECT_EQ(NativeErrorOf([&] { Index().GetRecordIDAtPath(table->SessionID(), nowhere, id); }), 20313);
  EXPECT_EQ(NativeErrorOf([&] { Index().GetRecordIDAtPath(table->SessionID(), TVSXKeyPath(), id); }), 20313);
}

TEST_F(RecordIndexTest, EntriesThatAreNotThereCannotBeRemoved) {
  UseIndex(AddIndex({{"N"}}));
  const TVSXRecordID id = Insert(1);
  TVSXCursor& cursor = table->Cursor();
  // The key 1 is in the index, but for another row. An entry is found by key and position
  // together, so deleting for this position must fail and must leave the real row's entry alone.
  cursor.CurrentPosition = {999, 1};
  std::copy_n(Row(1).data(), Row(1).size(), cursor.CurrentRecord);
  EXPECT_EQ(NativeErrorOf([&] { Index().DeleteRecord(cursor); }), 20027);
  // The old record decides which entry an update looks for: key 5 is not in the index, which gives
  // 20250, while no old record at all gives 20312.
  Bytes old = Row(5);
  cursor.OldRecord = old.data();
  EXPECT_EQ(NativeErrorOf([&] { Index().UpdateRecord(cursor, true); }), 20250);
  cursor.OldRecord = nullptr;
  EXPECT_EQ(NativeErrorOf([&] { Index().UpdateRecord(cursor, true); }), 20312);
  std::byte* buffer = cursor.CurrentRecord;
  cursor.CurrentRecord = nullptr;
  EXPECT_EQ(NativeErrorOf([&] { Index().InsertRecord(cursor); }), 20311);
  // The buffer must be back before WalkFrom, whose moves read rows into it. The walk then shows
  // that none of the failed calls changed the index.
  cursor.CurrentRecord = buffer;
  EXPECT_EQ(WalkFrom(true), std::vector<TVSXRecordID>{id});
}

// Each operation that needs the tree names itself when the index has none.
TEST_F(RecordIndexTest, AnIndexWithoutARootSaysWhichOperationFoundNone) {
  UseIndex(AddIndex({{"N"}}));
  // A copy of the definition loses its root page and is opened in a second index object, so the
  // table's own index keeps its tree.
  TVSXIndexDef rootless;
  rootless.Assign(Index().IndexDef());
  rootless.SetRootPage(-1);
  TVSXBTreeRecordIndex index(table->Indexes());
  index.OpenIndex(rootless);
  const std::int32_t s = table->SessionID();
  const Bytes row = Row(1);
  auto any = Condition(sckGreater, row, 1);
  TVSXNavigationInfo fromBof{grmNext, indexID, {}, nullptr, true};
  TVSXNavigationInfo fromRow{grmNext, indexID, {}, table->CurrentRecord()};
  TVSXKeyPath path;
  TVSXRecordID id;
  table->Cursor().CurrentPosition = {0, 0};
  // The bodies capture by reference and run only in the loop below, while everything they refer to
  // still exists. The message text is the same for each; the native error number alone tells the
  // operations apart.
  const std::vector<std::pair<int, std::function<void()>>> cases{
      {20119, [&] { index.DropIndex(s); }},
      {20120, [&] { index.EmptyIndex(s); }},
      {20121, [&] { index.GetRecordIDByRecNo(s, id, 1); }},
      {20123, [&] { index.GetRecord(s, fromBof, -1, nullptr); }},
      {20124, [&] { index.FindRecordPath(s, {}, path, row.data()); }},
      {20125, [&] { index.EstimateRowsInRange(s, *any, *any, 10); }},
      {20126, [&] { index.KeyIsFree(s, row.data()); }},
      {20127, [&] { index.InsertRecord(table->Cursor()); }},
      {20293, [&] { index.GetRecordFromKey(s, fromRow, -1, nullptr); }},
  };
  for (const auto& [code, body] : cases)
    EXPECT_EQ(testutil::MessageOf(body), "Invalid page number - Native error: " + std::to_string(code));
}

// The rows exist before the index does, so their entries can come only from the fill. In
// descending order the values are 9, 7, 5, 3, 1, which puts ids[1], with value 3, at number 4.
TEST_F(RecordIndexTest, ANewIndexIsFilledFromTheRowsThereAre) {
  std::vector<TVSXRecordID> ids;
  for (int n : {5, 3, 9, 1, 7}) ids.push_back(Insert(n));
  UseIndex(AddIndex({{"N", /*descending=*/true}}));
  EXPECT_EQ(WalkFrom(true), (std::vector<TVSXRecordID>{ids[2], ids[4], ids[0], ids[1], ids[3]}));
  EXPECT_EQ(Index().GetRecNo(table->SessionID(), ids[1], table->Read(ids[1]).data()), 4);
}

// The count is compared with the one taken before, so a definition left behind by the failed build
// would be noticed.
TEST_F(RecordIndexTest, AnIndexThatCannotBeBuiltLeavesNoDefinition) {
  const std::int32_t before = table->Indexes().IndexDefs().GetCount();
  EXPECT_EQ(testutil::MessageOf([&] { AddIndex({{"MISSING"}}); }),
            "Cannot find index field 'MISSING' - Native error: 20043");
  EXPECT_EQ(table->Indexes().IndexDefs().GetCount(), before);
}

// A row operation that fails after its index entries were made takes them
// back with the row.
TEST_F(RecordIndexTest, AFailedRowOperationLeavesTheIndexAsItWas) {
  UseIndex(AddIndex({{"N"}}));
  const TVSXRecordID kept = Insert(1);
  // While the hook is set, insert, update and delete each end in error 10469. The index must
  // afterwards still hold key 1, with neither 2 nor 3 added.
  table->Table().failPoint = [] { throw EVSXException(10469, "write failed"); };
  EXPECT_EQ(NativeErrorOf([&] { Insert(2); }), 10469);
  EXPECT_EQ(NativeErrorOf([&] { table->Update(kept, Row(3)); }), 10469);
  EXPECT_EQ(NativeErrorOf([&] { table->Delete(kept); }), 10469);
  table->Table().failPoint = nullptr;
  EXPECT_EQ(WalkFrom(true), std::vector<TVSXRecordID>{kept});
  EXPECT_EQ(Index().GetRecNo(table->SessionID(), kept, Row(1).data()), 1);
  // With the hook cleared the index has to be usable again: key 0 goes in ahead of the row that
  // was kept.
  const TVSXRecordID next = Insert(0);
  EXPECT_EQ(WalkFrom(true), (std::vector<TVSXRecordID>{next, kept}));
}

}  // namespace
}  // namespace vsx::indexedtest
