// Cursor navigation over table data: the edge cases of moves, record counts
// and numbers, Locate and FindKey, distinct keys, ranges, the record filter,
// what the search reads, and a busy table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "tests/engine/storage/table/memory_table_fixture.h"
#include "tests/engine/storage/table/search_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::searchtest {
namespace {

using memorytest::MemoryKind;
using memorytest::MemoryTableData;

// The id becomes the key, the value of column ID, and not the row's record position. CODE is left
// unset, and A and NAME are NULL when given as nullopt.
ModelRow Row(std::int64_t id, std::optional<std::int64_t> a, std::int64_t b = 0,
             std::optional<std::string> name = std::nullopt) {
  ModelRow row;
  row.key = id;
  row.a = a;
  row.b = b;
  row.name = std::move(name);
  return row;
}

class NavigationTest : public ::testing::Test {
 protected:
  // Rows with IDs 1..n; A = ID mod 3 (NULL for multiples of 5); B = ID.
  void FillRows(int n) {
    // Row 4 gets A = 1 and B = 4, while row 5 gets NULL instead of 2. The expected lists below are
    // worked out from this pattern, so a change here alters nearly all of them.
    for (int id = 1; id <= n; ++id)
      table.Insert(Row(id, id % 5 == 0 ? std::nullopt : std::optional<std::int64_t>(id % 3), id));
  }
  // Returns the IDs in the order visited, so a backward walk starts with the last row and is not
  // reversed. First and Last only put the cursor before or after the rows; the first GetRecord
  // does the reading.
  std::vector<std::int64_t> Ids(TVSXCursor& cursor, bool forward = true) {
    std::vector<std::int64_t> ids;
    forward ? cursor.First() : cursor.Last();
    // The limit of 1000 ends the walk if a search keeps returning rows, so that such a fault shows
    // as a wrong list and not as a hang.
    while (cursor.GetRecord(forward ? grmNext : grmPrior) == grrRecordRead && ids.size() < 1000)
      ids.push_back(table.Current(cursor).key);
    return ids;
  }
  // The caller owns the condition. A cursor takes it over when it is moved into Filter, while
  // Locate borrows it through get(), so it must outlive that call.
  std::unique_ptr<ConditionExpression> Where(TermPtr term) { return table.Condition(std::move(term)); }
  // The cast holds because the fixture builds its table from a MemoryKind. It gives access to the
  // lock hook and to the counts of read scopes.
  MemoryTableData& Data() { return static_cast<MemoryTableData&>(table.Table()); }

  // Declared before the table, which is built from it and is destroyed before it.
  MemoryKind kind;
  SearchTable<MemoryKind> table{kind, true};
};

// Each question has its own answer for no rows: grrEndReached from a move, 0 as the count, -1 as
// the record number. The filtered pass must give the same answers as the plain one.
TEST_F(NavigationTest, AnEmptyTableHasNothingToMoveToCountOrNumber) {
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered);
    OpenCursor cursor = table.Open();
    if (filtered) cursor->Filter = Where(Compare("ID", Op::Greater, 0));
    cursor->First();
    EXPECT_EQ(cursor->GetRecord(grmNext), grrEndReached);
    cursor->Last();
    EXPECT_EQ(cursor->GetRecord(grmPrior), grrEndReached) << "no rows: end reached whatever the direction";
    EXPECT_EQ(cursor->GetRecordCount(), 0);
    EXPECT_EQ(cursor->GetRecNo(), -1);
    cursor->First();
    // With no row to clamp to, the number 3 must leave the cursor at BOF, where First put it.
    cursor->SetRecNo(3);
    EXPECT_TRUE(cursor->Bof) << "no row to go to";
    TVSXRecordID found;
    EXPECT_FALSE(Data().FindRecords(*cursor, nullptr, false, nullptr, found, true, true, nullptr));
  }
}

TEST_F(NavigationTest, OneRowIsFirstLastAndNumberOne) {
  table.Insert(Row(7, 1));
  for (const char* index : {"", "BY_A"}) {
    for (bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(index) + (filtered ? " filtered" : ""));
      OpenCursor cursor = table.Open();
      cursor->SetIndexName(index);
      if (filtered) cursor->Filter = Where(Compare("ID", Op::Equal, 7));
      EXPECT_EQ(Ids(*cursor), std::vector<std::int64_t>{7});
      EXPECT_EQ(Ids(*cursor, false), std::vector<std::int64_t>{7});
      cursor->First();
      ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
      EXPECT_EQ(cursor->GetRecNo(), 1);
      EXPECT_EQ(cursor->GetRecord(grmNext), grrEndReached);
      // First leaves the cursor before row 1 and not on it, so it has no record number until a row
      // is reached.
      cursor->First();
      EXPECT_EQ(cursor->GetRecNo(), -1) << "at BOF";
      // 100 is cut to the count of 1, which puts the cursor on the only row and clears Bof.
      cursor->SetRecNo(100);
      EXPECT_FALSE(cursor->Bof);
      ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
      EXPECT_EQ(table.Current(*cursor).key, 7);
    }
  }
}

// A number above the count goes to the last row the cursor sees, in each
// of its orders, restricted or not.
TEST_F(NavigationTest, SetRecNoPastTheEndLandsOnTheLastVisibleRow) {
  FillRows(30);
  // Rows() counts from 0, so element 29 is the row with ID 30. 29 rows remain, and the last one in
  // physical order is 29.
  table.Delete(table.Rows()[29].id);  // a gap at the end of the rows
  struct Case {
    const char* index;
    bool filtered;
    // In BY_A the last rows are those with A = 2: 2, 8, 11, 14, 17, 23, 26, 29. The unfiltered
    // order therefore ends at 29, and B < 20 cuts it at 17. Descending B ends at 1 with or without
    // the filter.
    std::int64_t last;
  };
  // BY_A orders NULL first, then 0, 1, 2 with ties in row order; the filter
  // keeps B < 20.
  for (const Case& c : {Case{"", false, 29}, Case{"", true, 19}, Case{"BY_A", false, 29},
                        Case{"BY_A", true, 17}, Case{"BY_B_DESC", false, 1}, Case{"BY_B_DESC", true, 1}}) {
    SCOPED_TRACE(std::string(c.index) + (c.filtered ? " filtered" : ""));
    OpenCursor cursor = table.Open();
    cursor->SetIndexName(c.index);
    if (c.filtered) cursor->Filter = Where(Compare("B", Op::Less, 20));
    const std::int64_t count = c.filtered ? 19 : 29;
    ASSERT_EQ(cursor->GetRecordCount(), count);
    // Asks for 59 with the filter and 69 without it; both must be cut to the number of visible
    // rows.
    cursor->SetRecNo(count + 40);
    ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
    EXPECT_EQ(table.Current(*cursor).key, c.last);
    EXPECT_EQ(cursor->GetRecNo(), count);
    cursor->SetRecNo(0);  // below 1: stays
    EXPECT_EQ(cursor->GetRecNo(), count);
    EXPECT_EQ(cursor->GetRecord(grmNext), grrEndReached);
    // Last puts the cursor behind the last row, so the number it had a moment ago is gone.
    cursor->Last();
    EXPECT_EQ(cursor->GetRecNo(), -1) << "at EOF";
  }
}

// The walk and the record numbers must agree: whatever row the walk gives at place i, SetRecNo(i +
// 1) must reach, and GetRecNo must return i + 1 from there.
TEST_F(NavigationTest, ARecordNumberIsTheRowsPlaceInTheCursorsOrder) {
  FillRows(12);
  OpenCursor cursor = table.Open();
  cursor->SetIndexName("BY_A");
  // Leaves out the rows whose A is NULL, here 5 and 10. The ten others come as A = 0 (3, 6, 9,
  // 12), A = 1 (1, 4, 7) and A = 2 (2, 8, 11).
  cursor->Filter = Where(NullTest("A", false));
  const std::vector<std::int64_t> ids = Ids(*cursor);
  ASSERT_EQ(ids, (std::vector<std::int64_t>{3, 6, 9, 12, 1, 4, 7, 2, 8, 11}));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    cursor->SetRecNo(static_cast<std::int64_t>(i) + 1);
    ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
    EXPECT_EQ(table.Current(*cursor).key, ids[i]);
    EXPECT_EQ(cursor->GetRecNo(), static_cast<std::int64_t>(i) + 1);
  }
}

TEST_F(NavigationTest, AFilteredCountIsScannedOnceUntilTheTableChanges) {
  FillRows(40);
  OpenCursor cursor = table.Open();
  // An OR no index serves: every row is tested.
  auto filter = Where(Any(Compare("B", Op::Greater, 10), Compare("B", Op::Equal, 0)));
  // The reference stays good after the move below, because moving a unique_ptr passes on ownership
  // and leaves the object where it is. It lasts as long as the cursor keeps this filter.
  ConditionExpression& expression = *filter;
  cursor->Filter = std::move(filter);
  EXPECT_EQ(cursor->GetRecordCount(), 30);
  // Taken after the first count, so that any later rise means rows were tested again.
  const int evaluations = expression.Evaluations;
  EXPECT_GT(evaluations, 0);
  EXPECT_EQ(cursor->GetRecordCount(), 30);
  cursor->SetRecNo(5);
  EXPECT_EQ(cursor->GetRecNo(), 5);
  EXPECT_EQ(expression.Evaluations, evaluations) << "counts and numbers come from the bitmap";
  // The new row has B = 41 and passes the filter. A count kept from before the insert would still
  // say 30.
  table.Insert(Row(41, 1, 41));
  EXPECT_EQ(cursor->GetRecordCount(), 31);
  EXPECT_GT(expression.Evaluations, evaluations);
}

TEST_F(NavigationTest, ALocateThatFindsNothingLeavesTheCursorWhereItWas) {
  FillRows(10);
  OpenCursor cursor = table.Open();
  cursor->SetRecNo(4);
  ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
  // A copy to compare with, as the failed Locate must leave CurrentPosition and Bof untouched.
  const TVSXRecordID before = cursor->CurrentPosition;
  auto nothing = Where(Compare("B", Op::Greater, 99));
  EXPECT_FALSE(cursor->Table().Locate(*cursor, nothing.get()));
  EXPECT_EQ(cursor->CurrentPosition, before);
  EXPECT_FALSE(cursor->Bof);
  auto nine = Where(Compare("ID", Op::Equal, 9));
  EXPECT_TRUE(cursor->Table().Locate(*cursor, nine.get()));
  // No GetRecord stands between Locate and this line: a successful Locate both moves the cursor
  // and fills its record.
  EXPECT_EQ(table.Current(*cursor).key, 9) << "the row is read";
  EXPECT_EQ(testutil::RaisedBy([&] { cursor->Table().Locate(*cursor, nullptr); }).message,
            "Nil pointer occured - Native error: 10272");
}

// A cursor made from field names shows one row for each run of equal keys.
TEST_F(NavigationTest, ADistinctKeyPassesOverRowsOfTheSameKey) {
  // In BY_A order the rows form four runs: NULL (5, 10, 15), 0 (3, 6, 9, 12), 1 (1, 4, 7, 13) and
  // 2 (2, 8, 11, 14).
  FillRows(15);
  OpenCursor cursor = table.Open();
  cursor->SetIndexName("BY_A");
  // One field makes up the distinct key, so rows that share A count as one, and the NULL rows form
  // a run of their own.
  cursor->IndexFieldNameCount = 1;
  // The first row of each key in index order: NULL (5), 0 (3), 1 (1), 2 (2).
  EXPECT_EQ(Ids(*cursor), (std::vector<std::int64_t>{5, 3, 1, 2}));
  EXPECT_EQ(Ids(*cursor, false), (std::vector<std::int64_t>{14, 13, 12, 15})) << "backward: the last of each run";
  // The count comes between two forward walks on purpose: it builds the bitmap, and the second
  // walk must give the same rows from it as the search gave without it.
  EXPECT_EQ(cursor->GetRecordCount(), 4);
  EXPECT_EQ(Ids(*cursor), (std::vector<std::int64_t>{5, 3, 1, 2})) << "from the bitmap";
  auto located = Where(Compare("A", Op::Equal, 1));
  ASSERT_TRUE(cursor->Table().Locate(*cursor, located.get()));
  EXPECT_EQ(table.Current(*cursor).key, 1) << "a search from the start has no key to pass";
}

TEST_F(NavigationTest, ARowThatNoLongerPassesIsNoRowForTheFilteredCursor) {
  FillRows(6);
  OpenCursor cursor = table.Open();
  cursor->Filter = Where(Compare("B", Op::Less, 100));
  cursor->SetRecNo(3);
  ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
  const TVSXRecordID at = cursor->CurrentPosition;
  ModelRow changed = table.Current(*cursor);
  // 500 breaks B < 100 while the cursor stands on the row, so the row exists but is no longer
  // visible to this cursor.
  changed.b = 500;
  table.Update(changed);
  EXPECT_EQ(cursor->GetRecord(grmCurrent), grrNoRecord);
  // The position must survive the failed read, since the next move starts from it: from row 3 the
  // cursor goes on to row 4.
  EXPECT_EQ(cursor->CurrentPosition, at);
  EXPECT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  EXPECT_EQ(table.Current(*cursor).key, 4);
}

TEST_F(NavigationTest, ARangeOnTheActiveIndexBoundsTheRows) {
  FillRows(20);
  OpenCursor cursor = table.Open();
  cursor->SetIndexName("BY_B_DESC");
  // Both bounds are whole key buffers of the cursor's own size. Only B matters in the rows encoded
  // into them, because the range uses one key field.
  std::vector<std::byte> start(static_cast<std::size_t>(cursor->KeyBufferSize));
  std::vector<std::byte> end(start.size());
  table.Encode(Row(0, 0, 15), start.data());
  table.Encode(Row(0, 0, 11), end.data());
  // On a descending index the start is the larger value. 15 is left out by the exclusive start and
  // 11 is kept by the inclusive end.
  cursor->SetRange(start.data(), end.data(), 1, 1, /*startExclusive=*/true, /*endExclusive=*/false);
  EXPECT_EQ(Ids(*cursor), (std::vector<std::int64_t>{14, 13, 12, 11})) << "descending: after 15, up to 11";
  EXPECT_EQ(cursor->GetRecordCount(), 4);
  // Filter and range apply together: of 14, 13, 12 and 11, only 14 and 11 leave 2 when divided by
  // 3.
  cursor->Filter = Where(Compare("A", Op::Equal, 2));
  cursor->ResetRecordBitmap();  // as a cursor does when its filter changes
  EXPECT_EQ(Ids(*cursor), (std::vector<std::int64_t>{14, 11}));
  cursor->CancelRange();
  cursor->Filter.reset();
  EXPECT_EQ(cursor->GetRecordCount(), 20);
}

TEST_F(NavigationTest, TheRecordFilterSeesTheRowAndItsPosition) {
  FillRows(10);
  OpenCursor cursor = table.Open();
  // A set, so that a row asked about more than once, by a walk or by the count, still appears
  // once.
  std::set<std::int32_t> positions;
  // The handler gets the raw record buffer, where the row's position is stored at
  // RecordPositionOffset. In this memory table PageNo holds the row number counted from 0, so ID 1
  // has position 0.
  cursor->OnFilterRecord = [&](std::byte* buffer) {
    const ModelRow row = table.Decode(buffer, {});
    positions.insert(TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(
                                            buffer + cursor->RecordPositionOffset, TVSXRecordID::kSize))
                         .PageNo);
    return row.key % 4 == 0;
  };
  // Row 10 fails this condition, and its position 9 must be missing from the set: the handler is
  // asked only about rows that have passed the filter expression.
  cursor->Filter = Where(Compare("ID", Op::LessOrEqual, 9));
  EXPECT_EQ(Ids(*cursor), (std::vector<std::int64_t>{4, 8}));
  EXPECT_EQ(positions, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "row numbers of the rows asked about";
  EXPECT_EQ(cursor->GetRecordCount(), 2);
}

TEST_F(NavigationTest, FindKeySearchesTheActiveIndexForTheKeyInTheBuffer) {
  FillRows(12);
  OpenCursor cursor = table.Open();
  table.Encode(Row(0, 2), cursor->CurrentRecord);
  // No index is active yet, so there is no key order to search in, and FindKey raises an error
  // instead of returning false.
  EXPECT_EQ(testutil::NativeErrorOf([&] { cursor->Table().FindKey(*cursor, sckEqual); }), 20258);
  cursor->SetIndexName("BY_A_B");
  // The key state: one key field (A), after the memory record.
  codec::StoreI32LE(cursor->CurrentRecord + cursor->RecordDataSize + 2, 1);
  ASSERT_TRUE(cursor->Table().FindKey(*cursor, sckEqual));
  ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
  EXPECT_EQ(table.Current(*cursor).key, 2) << "the first row of A = 2 in index order";
  const TVSXRecordID at = cursor->CurrentPosition;
  // No row has A = 7 or more, as A goes no higher than 2, so even a greater-or-equal search finds
  // nothing.
  table.Encode(Row(0, 7), cursor->CurrentRecord);
  codec::StoreI32LE(cursor->CurrentRecord + cursor->RecordDataSize + 2, 1);
  EXPECT_FALSE(cursor->Table().FindKey(*cursor, sckGreaterOrEqual));
  EXPECT_EQ(cursor->CurrentPosition, at) << "not found: the cursor stays";
  // Key A = 1, B = 7 matches row 7 alone. With a count of 1 the search would stop at row 1, the
  // first with A = 1.
  table.Encode(Row(0, 1, 7), cursor->CurrentRecord);
  codec::StoreI32LE(cursor->CurrentRecord + cursor->RecordDataSize + 2, 0);  // no count: both columns
  ASSERT_TRUE(cursor->Table().FindKey(*cursor, sckEqual));
  ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
  EXPECT_EQ(table.Current(*cursor).key, 7);
}

// A table that cannot be locked in time is busy: every navigation raises the
// lock error rather than answering with no row, nothing found or nothing
// counted.
TEST_F(NavigationTest, ABusyTableRaisesTheLockErrorInsteadOfAnsweringEmpty) {
  FillRows(5);
  OpenCursor cursor = table.Open();
  cursor->Filter = Where(Compare("ID", Op::Greater, 1));
  auto locate = Where(Compare("ID", Op::Equal, 3));
  // Puts the cursor on a row while the table can still be locked, so that GetRecNo below has a row
  // to number.
  cursor->SetRecNo(2);
  // Makes each attempt to take the read lock fail, as if the wait had run out.
  Data().readLock = [] { return false; };
  // FindKey needs an active index; without one it raises 20258, as the test above shows.
  cursor->SetIndexName("BY_A");
  // Each operation reports the same text with its own code, so the code tells which call met the
  // lock.
  const struct {
    const char* what;
    std::function<void()> call;
    int code;
  } calls[] = {
      {"GetRecord", [&] { cursor->GetRecord(grmNext); }, 20341},
      {"Locate", [&] { cursor->Table().Locate(*cursor, locate.get()); }, 20214},
      {"FindKey", [&] { cursor->Table().FindKey(*cursor, sckEqual); }, 20215},
      {"SetRecNo", [&] { cursor->SetRecNo(1); }, 20216},
      {"GetRecNo", [&] { cursor->GetRecNo(); }, 20217},
      {"record count", [&] { cursor->GetRecordCount(); }, 20342},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    const testutil::Raised raised = testutil::RaisedBy(c.call);
    EXPECT_EQ(raised.code, c.code);
    EXPECT_EQ(raised.message, "Table is locked - Native error: " + std::to_string(c.code));
  }
  EXPECT_EQ(Data().reads, Data().ends) << "every read scope that began ended";
  Data().readLock = nullptr;
  // Taken after the hook is removed, so the difference covers SetRecNo alone. A second scope for
  // the inner count would make it 2.
  const int before = Data().reads;
  cursor->SetRecNo(3);  // counts the rows inside: one lock for both
  EXPECT_EQ(Data().reads, before + 1);
  EXPECT_EQ(cursor->GetRecNo(), 3);
}

// What the search reads, counted by the indexed test kind's record manager.
class SearchReadsTest : public ::testing::Test {
 protected:
  // A runs from 0 to 6 and B equals ID, so a range on B or ID holds as many rows as it has whole
  // numbers. NAME is NULL in all 200 rows.
  void SetUp() override {
    for (int id = 1; id <= 200; ++id) table.Insert(Row(id, id % 7, id));
  }
  // Returns the running counter itself, which is not reset between steps. Tests keep its value
  // before a search and compare the difference.
  int& Reads() { return static_cast<indexedtest::IndexedTableData&>(table.Table()).Records().reads; }
  indexedtest::IndexedKind kind{256};
  SearchTable<indexedtest::IndexedKind> table{kind, true};
};

TEST_F(SearchReadsTest, ARedundantBoundCountsRightAndAContradictionReadsNothing) {
  OpenCursor cursor = table.Open();
  // The tighter bound wins: IDs 10 to 200 pass, which is 191 rows. Using the first bound alone
  // would give 195.
  cursor->Filter = table.Condition(All(Compare("ID", Op::Greater, 5), Compare("ID", Op::Greater, 9)));
  EXPECT_EQ(cursor->GetRecordCount(), 191);
  OpenCursor none = table.Open();
  // An ID cannot be 3 and above 5, so the merged range is empty. The count and the move must both
  // learn this without reading a record.
  none->Filter = table.Condition(All(Compare("ID", Op::Equal, 3), Compare("ID", Op::Greater, 5)));
  const int reads = Reads();
  EXPECT_EQ(none->GetRecordCount(), 0);
  none->First();
  EXPECT_EQ(none->GetRecord(grmNext), grrEndReached);
  EXPECT_EQ(Reads(), reads) << "the merge leaves no row to read";
}

TEST_F(SearchReadsTest, AUniqueKeyIsOneIndexDescentNotAScan) {
  OpenCursor cursor = table.Open();
  // The equality on the unique ID picks one row; the term on B is then tested on that row.
  auto locate = table.Condition(All(Compare("ID", Op::Equal, 150), Compare("B", Op::GreaterOrEqual, 0)));
  const int reads = Reads();
  ASSERT_TRUE(cursor->Table().Locate(*cursor, locate.get()));
  EXPECT_EQ(table.Current(*cursor).key, 150);
  EXPECT_LE(Reads() - reads, 3) << "the row checked and read, not 200 rows";
}

TEST_F(SearchReadsTest, ANarrowRangeIsReadThroughItsIndex) {
  OpenCursor cursor = table.Open();
  // Two bounds on one column merge into a single range holding 101, 102, 103 and 104.
  cursor->Filter = table.Condition(All(Compare("B", Op::Greater, 100), Compare("B", Op::LessOrEqual, 104)));
  const int reads = Reads();
  EXPECT_EQ(cursor->GetRecordCount(), 4);
  EXPECT_LT(Reads() - reads, 20) << "about the rows in range";
}

// Texts are collated level by level over the whole text, so the rows that
// begin with "ab" are no run of the index on NAME: "Ab", "aB" and "\xE1b"
// sort among them. The search reads the range ["ab", "ac") and leaves the
// prefix test to the expression.
TEST_F(SearchReadsTest, APrefixSearchReadsItsRangeAndKeepsOnlyTheRowsOfThePrefix) {
  // The literal "\xE1" "b" is split because b is a hex digit and would otherwise become part of
  // the escape. With 16 names over 64 rows, each name is used four times.
  const std::vector<std::string> names = {"ab", "Ab", "abc", "\xE1" "b", "aB", "abz", "b",   "c",
                                          "dd", "ba", "ca",  "zz",       "ac", "bcd", "cab", "dab"};
  std::set<std::int64_t> expected;
  for (int i = 0; i < 64; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i) % names.size()];
    table.Insert(Row(300 + i, 1, 300 + i, name));
    // A byte comparison, so "Ab", "aB" and the accented word do not count. "ab", "abc" and "abz"
    // do, which makes 12 rows.
    if (name.starts_with("ab")) expected.insert(300 + i);
  }
  for (const char* index : {"", "BY_NAME"}) {
    SCOPED_TRACE(index);
    OpenCursor cursor = table.Open();
    cursor->SetIndexName(index);
    cursor->Filter = table.Condition(Like("NAME", "ab"));
    const int reads = Reads();
    EXPECT_EQ(cursor->GetRecordCount(), static_cast<std::int64_t>(expected.size()));
    // The range takes in six of the names, the three of the prefix and the three that sort among
    // them, so 24 rows are candidates for the 12 kept.
    EXPECT_LT(Reads() - reads, 40) << "the rows of the range, not all 264";
    std::set<std::int64_t> seen;
    // The walk comes after the reads are measured, so it does not add to them. It checks which
    // rows pass, where the count checked only how many.
    cursor->First();
    while (cursor->GetRecord(grmNext) == grrRecordRead) seen.insert(table.Current(*cursor).key);
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace vsx::searchtest
