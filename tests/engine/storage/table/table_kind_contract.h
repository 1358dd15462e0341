// tests/engine/storage/table/table_kind_contract.h
// The contract every table kind keeps (a database file, MEMORY, TEMP, and
// the fake kind of these tests), written once as a typed test suite:
// navigation and its result codes, the record-buffer protocol, counts and
// change counts, structure refusals, and all-or-nothing row operations.
//
// A kind plugs in with a class K that offers
//   static constexpr bool kTransactionsUndoRows;  // Rollback takes a
//                                   // session's rows back (not so in MEMORY)
//   K();                            // a fresh database of the kind with one
//                                   // connected session
//   TVSXDatabaseData& Database();
//   TVSXBaseSession& Session();
//   std::unique_ptr<TVSXCursor> NewCursor(std::string_view tableName);
//                                   // a closed cursor of Session on the table
//   void FailInsideNextRowOperation();
//                                   // the next insert, update or delete of a
//                                   // row raises after changing part of what
//                                   // it changes (a row written, an index
//                                   // entry not yet)
// and one test file that instantiates the suite:
//   #include "engine/storage/table/table_kind_contract.h"
//   using MyKinds = ::testing::Types<MyKind>;
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, TableKindContract, MyKinds);
// The cursors need only the abstract cursor's operations (the contract
// cursor of contract_cursor.h serves until the local cursor does).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/table_data.h"
#include "tests/support/engine_error_util.h"

namespace vsx::contract {

// One row as the tests see it.
struct Person {
  std::int32_t id = 0;
  std::string name;
  // Compares id and name, which lets the tests compare whole vectors of rows with one check.
  friend bool operator==(const Person&, const Person&) = default;
  // GoogleTest finds this function by its argument type and uses it to print rows in failure
  // messages instead of raw bytes.
  friend void PrintTo(const Person& p, std::ostream* os) { *os << "{" << p.id << ", \"" << p.name << "\"}"; }
};

// Each test starts with an empty table People (ID INTEGER, NAME VARCHAR(20)), opened by one cursor
// that has a record buffer attached. Tests change rows through that cursor and check the result
// through a second cursor, the record manager or the table data. A kind must keep its rows
// reachable after the creating cursor has closed the table.
template <class Kind>
class TableKindContract : public ::testing::Test {
 protected:
  static constexpr const char* kTable = "People";

  void SetUp() override {
    auto creator = kind.NewCursor(kTable);
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger, 0);
    AddField(fields, "NAME", atString, 20);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    creator->CreateTable(fields, indexes, constraints);
    // Closed before the working cursor opens, so the fixture's cursor is the one that holds the
    // table open. The structure tests depend on that.
    creator->CloseTable();
    cursor = Open(kTable);
    buffer = cursor->AllocRecordBuffer();
    // The cursor reads into and posts from CurrentRecord, so it needs the buffer before the first
    // test step. The fixture keeps the pointer and frees it in TearDown.
    cursor->CurrentRecord = buffer;
  }
  void TearDown() override {
    // The buffer goes back through the cursor that allocated it, while that cursor still exists.
    // The cursor is null when SetUp raised before the table was open.
    if (cursor) cursor->FreeRecordBuffer(buffer);
  }

  static void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }

  // Returns an open cursor without a record buffer, and the caller must allocate and attach one
  // before reading values. The three lists merely satisfy OpenTable and are dropped on return.
  std::unique_ptr<TVSXCursor> Open(const char* table) {
    auto opened = kind.NewCursor(table);
    TVSXFieldDefs fields;
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    opened->OpenTable(fields, indexes, constraints);
    opened->InitFieldDefs();
    return opened;
  }

  // Looked up anew on each call and used unchecked, so the table must exist under the cursor's
  // name.
  TVSXTableData& Table() { return *kind.Database().FindTableData(*cursor); }
  TVSXBaseRecordManager& Records() { return *Table().RecordManager(); }

  // Clears the row and then sets both fields, writing to the row passed in. It must leave the
  // bookmark area alone: the update tests call At, then Fill, then Post, and the position stored
  // by At has to survive in between.
  void Fill(TVSXCursor& c, std::byte* row, const Person& person) {
    c.InitRecord(row, false);
    TVSXVariant id;
    id.SetAsInteger(person.id);
    c.SetFieldValue(id, 0, false, row);
    TVSXVariant name;
    name.SetAsString(person.name);
    c.SetFieldValue(name, 1, false, row);
  }
  // Posts a new row through the cursor; its position comes back in the
  // buffer's bookmark area.
  TVSXRecordID Insert(const Person& person) {
    // Uses the shared buffer, so whatever an earlier At or Insert left there is overwritten.
    Fill(*cursor, buffer, person);
    cursor->Post(true);
    EXPECT_EQ(cursor->LastResult, kCursorResultOK);
    return PositionIn(buffer);
  }
  void InsertMany(std::int32_t count) {
    // Row i gets the id i * 10 and the name P followed by i, so the third is {30, "P3"}. The gaps
    // leave room for ids that tests add later, such as 21 or 31.
    for (std::int32_t i = 1; i <= count; ++i) Insert({i * 10, "P" + std::to_string(i)});
  }
  // The position lies directly behind the record data, at RecordPositionOffset, and the bookmark
  // flag follows it.
  TVSXRecordID PositionIn(const std::byte* row) const {
    return TVSXRecordID::Load(
        std::span<const std::byte, TVSXRecordID::kSize>(row + cursor->RecordPositionOffset, TVSXRecordID::kSize));
  }
  // Writes the position and leaves the bookmark flag behind it untouched. Tests use it to aim an
  // update or delete at a chosen row.
  void StorePosition(std::byte* row, const TVSXRecordID& id) const {
    id.Store(std::span<std::byte, TVSXRecordID::kSize>(row + cursor->RecordPositionOffset, TVSXRecordID::kSize));
  }
  // Reads from the cursor's CurrentRecord without moving. A null name comes back as an empty
  // string, so a Person cannot tell the two apart.
  Person Current(TVSXCursor& c) const {
    TVSXVariant id;
    c.GetFieldValue(id, 0, false);
    TVSXVariant name;
    c.GetFieldValue(name, 1, false);
    return {id.GetAsInteger(), name.IsNull() ? std::string() : name.GetAsString()};
  }

  // Every row in the cursor's order, from BOF forward or from EOF backward,
  // with the result that ended the walk.
  std::pair<std::vector<Person>, std::uint8_t> Walk(TVSXCursor& c, bool forward) {
    std::vector<Person> rows;
    if (forward) {
      c.First();
    } else {
      c.Last();
    }
    std::uint8_t result = grrRecordRead;
    // Each call both moves and reads. First and Last stand outside the rows, so the first step
    // already delivers a row and none is skipped.
    while ((result = c.GetRecord(forward ? grmNext : grmPrior)) == grrRecordRead) {
      rows.push_back(Current(c));
      // Leaving here returns grrRecordRead as the result, which is neither of the end results a
      // caller expects, so an endless walk shows up as a failure and not as a hang.
      if (rows.size() > 10000) break;  // a walk that never ends
    }
    return {rows, result};
  }
  // Reads the table with a cursor and buffer of its own, so the position and the buffer of the
  // fixture's cursor stay as the test left them. The new cursor belongs to the same session.
  std::vector<Person> Rows() {
    auto reader = Open(kTable);
    std::byte* row = reader->AllocRecordBuffer();
    reader->CurrentRecord = row;
    auto [rows, result] = Walk(*reader, true);
    reader->FreeRecordBuffer(row);
    return rows;
  }
  // Moves the cursor onto the row at recNo (1-based) and reads it.
  Person At(std::int64_t recNo) {
    cursor->SetRecNo(recNo);
    EXPECT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
    // A read does not fill the bookmark area, yet Post(false) and Delete take their target from
    // it. Without this step they would act on whatever row was stored there before.
    StorePosition(buffer, cursor->CurrentPosition);
    return Current(*cursor);
  }

  // Declared before the cursor and therefore destroyed after it, since the cursor works on this
  // kind's database and session.
  Kind kind;
  std::unique_ptr<TVSXCursor> cursor;
  std::byte* buffer = nullptr;
};

TYPED_TEST_SUITE_P(TableKindContract);

TYPED_TEST_P(TableKindContract, AnEmptyTableAnswersEndOfTableToEveryMove) {
  auto& c = *this->cursor;
  for (std::uint8_t mode : {grmNext, grmPrior, grmCurrent}) {
    c.First();
    // On an empty table even a step back from the beginning answers with the end, whereas a table
    // with rows answers grrBeginningReached there. Code that tells the ends apart must allow for
    // this.
    EXPECT_EQ(c.GetRecord(mode), grrEndReached) << "mode " << int(mode);
    c.Last();
    EXPECT_EQ(c.GetRecord(mode), grrEndReached) << "mode " << int(mode);
  }
  EXPECT_EQ(c.GetRecordCount(), 0);
  // No row is current, so there is no record number; -1 stands for that.
  EXPECT_EQ(c.GetRecNo(), -1);
}

TYPED_TEST_P(TableKindContract, RowsWalkForwardAndBackwardInOppositeOrders) {
  this->InsertMany(40);
  auto [forward, endResult] = this->Walk(*this->cursor, true);
  EXPECT_EQ(endResult, grrEndReached);
  auto [backward, beginResult] = this->Walk(*this->cursor, false);
  EXPECT_EQ(beginResult, grrBeginningReached);
  ASSERT_EQ(forward.size(), 40u);
  // Turned round so both walks can be compared row by row. The test asks that the two orders
  // mirror each other, not that they follow the order of insertion.
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
  std::set<std::int32_t> ids;
  for (const Person& p : forward) ids.insert(p.id);
  // A set drops duplicates, so 40 entries mean that no row was visited twice. The smallest and
  // largest ids, 1 * 10 and 40 * 10, show that neither end was missed.
  EXPECT_EQ(ids.size(), 40u);
  EXPECT_EQ(*ids.begin(), 10);
  EXPECT_EQ(*ids.rbegin(), 400);
}

TYPED_TEST_P(TableKindContract, AtBeginningAndEndTheOtherMovesDoNotRead) {
  this->InsertMany(3);
  auto& c = *this->cursor;
  c.First();
  EXPECT_EQ(c.GetRecord(grmPrior), grrBeginningReached);
  // The cursor is put back before each try, because every GetRecord may change the position or the
  // flags.
  c.First();
  EXPECT_EQ(c.GetRecord(grmCurrent), grrNoRecord);
  c.Last();
  EXPECT_EQ(c.GetRecord(grmNext), grrEndReached);
  c.Last();
  EXPECT_EQ(c.GetRecord(grmCurrent), grrNoRecord);
  c.First();
  EXPECT_EQ(c.GetRecord(grmNext), grrRecordRead);
  // Reaching a row must clear both flags; as long as one is set, the cursor counts as standing
  // outside the rows and its position is not used.
  EXPECT_FALSE(c.Bof);
  EXPECT_FALSE(c.Eof);
}

TYPED_TEST_P(TableKindContract, TheRecordManagerReadsOnlyWhenItReachesARow) {
  this->InsertMany(3);
  // The record manager is called directly here, not through a cursor, so the test holds the table
  // lock itself for as long as it does so.
  TVSXTableLock lock(this->Table());
  TVSXBaseRecordManager& records = this->Records();
  const std::int32_t session = this->kind.Session().SessionID;
  const std::size_t size = static_cast<std::size_t>(this->cursor->RecordDataSize);
  // A fixed pattern fills the row beforehand, so a single byte written by a move that finds no row
  // would show in the comparison.
  std::vector<std::byte> guard(size, std::byte{0xA5});
  std::vector<std::byte> row = guard;
  struct Case {
    std::uint8_t mode;
    bool bof, eof;
    std::uint8_t result;
  };
  // Each case starts at one end and either moves further out or asks for the current row. None of
  // them can reach a row, and the answer names the end or says that there is no record.
  for (const Case& c : {Case{grmPrior, true, false, grrBeginningReached}, Case{grmCurrent, true, false, grrNoRecord},
                        Case{grmNext, false, true, grrEndReached}, Case{grmCurrent, false, true, grrNoRecord}}) {
    TVSXNavigationInfo nav{c.mode, -1, {}, row.data(), c.bof, c.eof};
    records.GetRecord(session, nav);
    EXPECT_EQ(nav.Result, c.result) << "mode " << int(c.mode) << " bof " << c.bof;
    EXPECT_EQ(row, guard);  // nothing read
  }
  TVSXNavigationInfo first{grmNext, -1, {}, row.data(), true, false};
  // With the beginning flag set the empty record id is not looked at, so the move lands on the
  // first row.
  records.GetRecord(session, first);
  ASSERT_EQ(first.Result, grrRecordRead);
  EXPECT_FALSE(first.Bof);
  EXPECT_NE(row, guard);
  // Without a buffer only the position moves.
  TVSXNavigationInfo second{grmNext, -1, first.RecordID, nullptr, false, false};
  records.GetRecord(session, second);
  ASSERT_EQ(second.Result, grrRecordRead);
  // The comparison answers -1, 0 or 1 by the order in which rows are walked. Swapping the
  // arguments must swap the sign.
  EXPECT_EQ(records.CompareRecordIDs(first.RecordID, second.RecordID), -1);
  EXPECT_EQ(records.CompareRecordIDs(second.RecordID, first.RecordID), 1);
  EXPECT_EQ(records.CompareRecordIDs(second.RecordID, second.RecordID), 0);
  const std::int64_t approx = records.GetApproxRecNo(session, second.RecordID);
  // The number is an approximation, so the test asks only that it lies within the three existing
  // rows.
  EXPECT_GE(approx, 1);
  EXPECT_LE(approx, 3);
}

TYPED_TEST_P(TableKindContract, AVanishedRowIsNoRowButItsNeighboursAreReached) {
  this->InsertMany(3);
  const Person first = this->At(1);
  const Person second = this->At(2);
  // Saved before the delete, because Delete moves the cursor on to another row.
  const TVSXRecordID gone = this->cursor->CurrentPosition;
  this->cursor->Delete();
  ASSERT_EQ(this->cursor->LastResult, kCursorResultOK);
  // A delete reads nothing: the buffer still shows the deleted row.
  EXPECT_EQ(this->Current(*this->cursor), second);

  auto& c = *this->cursor;
  // A flag still set would take precedence over the position assigned next.
  c.Bof = c.Eof = false;
  c.CurrentPosition = gone;
  EXPECT_EQ(c.GetRecord(grmCurrent), grrNoRecord);
  // Set again before every read, since the previous read may have moved the cursor. The neighbours
  // must be found from a position that no longer holds a row.
  c.CurrentPosition = gone;
  ASSERT_EQ(c.GetRecord(grmNext), grrRecordRead);
  // Row 20 was deleted, so the one after it is 30 and the one before it is 10.
  EXPECT_EQ(this->Current(c).id, 30);
  c.CurrentPosition = gone;
  ASSERT_EQ(c.GetRecord(grmPrior), grrRecordRead);
  EXPECT_EQ(this->Current(c), first);
}

TYPED_TEST_P(TableKindContract, DeletingMovesToTheNextRowElseThePriorElseBeginning) {
  this->InsertMany(3);
  this->At(1);
  this->cursor->Delete();
  ASSERT_EQ(this->cursor->LastResult, kCursorResultOK);
  ASSERT_EQ(this->cursor->GetRecord(grmCurrent), grrRecordRead);
  EXPECT_EQ(this->Current(*this->cursor).id, 20);  // the next one

  // Rows 20 and 30 are left, and number 2 is 30. There is no next row after it, so the cursor
  // falls back to 20.
  this->At(2);  // now the last row
  this->cursor->Delete();
  ASSERT_EQ(this->cursor->GetRecord(grmCurrent), grrRecordRead);
  EXPECT_EQ(this->Current(*this->cursor).id, 20);  // the prior one

  this->At(1);  // the only row
  this->cursor->Delete();
  // With no row left the cursor stands at the beginning and not at the end. A caller that checks
  // only Eof would miss that the table is empty.
  EXPECT_TRUE(this->cursor->Bof);
  EXPECT_FALSE(this->cursor->Eof);
  EXPECT_EQ(this->cursor->GetRecordCount(), 0);
}

TYPED_TEST_P(TableKindContract, CountsAndChangeCountFollowEveryChange) {
  auto& records = this->Records();
  // Later checks are relative to this value, because creating the table may already have counted.
  const std::int32_t changes = records.ChangeCount();
  std::set<std::int64_t> stamps{records.ChangeStamp()};

  this->InsertMany(2);
  EXPECT_EQ(records.RecordCount(), 2);
  EXPECT_EQ(this->cursor->GetRecordCount(), 2);
  EXPECT_EQ(records.ChangeCount(), changes + 2);
  // insert reports true only for a value not yet in the set, so every stamp must differ from all
  // earlier ones and not just from the last.
  EXPECT_TRUE(stamps.insert(records.ChangeStamp()).second);

  Person p = this->At(1);
  this->Fill(*this->cursor, this->buffer, {p.id, "renamed"});
  this->cursor->Post(false);
  ASSERT_EQ(this->cursor->LastResult, kCursorResultOK);
  EXPECT_EQ(records.RecordCount(), 2);
  EXPECT_EQ(records.ChangeCount(), changes + 3);
  EXPECT_TRUE(stamps.insert(records.ChangeStamp()).second);

  // The update left the cursor on its row, so this is the position about to be deleted. It is kept
  // for the refused operations below.
  const TVSXRecordID deleted = this->cursor->CurrentPosition;
  this->cursor->Delete();
  EXPECT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.ChangeCount(), changes + 4);
  EXPECT_TRUE(stamps.insert(records.ChangeStamp()).second);

  // A row that is gone can be neither updated nor deleted: nothing counts.
  this->StorePosition(this->buffer, deleted);
  this->cursor->Post(false);
  // The refusal is reported in LastResult and no error is raised, so callers have to look at it
  // after each Post or Delete.
  EXPECT_EQ(this->cursor->LastResult, kCursorErrorUpdating);
  this->StorePosition(this->buffer, deleted);
  this->cursor->Delete();
  EXPECT_EQ(this->cursor->LastResult, kCursorErrorDeleting);
  EXPECT_EQ(records.RecordCount(), 1);
  // Two inserts, one update and one delete make four. The two refused operations add nothing.
  EXPECT_EQ(records.ChangeCount(), changes + 4);
}

TYPED_TEST_P(TableKindContract, TheRecordBufferKeepsTheRowItsPositionAndTheBookmarkFlag) {
  auto& c = *this->cursor;
  TVSXRecordSizes sizes;
  this->Table().GetRecordSizes(sizes);
  EXPECT_EQ(sizes.RecordBufferSize, c.RecordDataSize);
  EXPECT_EQ(sizes.FirstFieldOffset, c.FirstValueOffset);
  EXPECT_EQ(c.RecordPositionOffset, c.RecordDataSize);
  // The 7 bytes beyond the record data are the bookmark area, which holds the position and the
  // flag.
  EXPECT_EQ(c.RecordBufferSize, c.RecordDataSize + 7);

  const TVSXRecordID id = this->Insert({7, "Seven"});
  EXPECT_EQ(id, c.CurrentPosition);
  EXPECT_EQ(this->buffer[c.RecordPositionOffset + TVSXRecordID::kSize], std::byte{TVSXCursor::kBookmarkInserted});
  // Copies the record data without the bookmark area, since a later read is expected to reproduce
  // just that part.
  std::vector<std::byte> posted(this->buffer, this->buffer + c.RecordDataSize);

  // A read writes the memory record only: the bookmark area stays the caller's.
  std::vector<std::byte> row(static_cast<std::size_t>(c.RecordBufferSize), std::byte{0xA5});
  c.CurrentRecord = row.data();
  c.First();
  ASSERT_EQ(c.GetRecord(grmNext), grrRecordRead);
  EXPECT_EQ(c.CurrentPosition, id);
  EXPECT_TRUE(std::equal(posted.begin(), posted.end(), row.begin()));
  for (std::int32_t i = c.RecordDataSize; i < c.RecordBufferSize; ++i)
    EXPECT_EQ(row[static_cast<std::size_t>(i)], std::byte{0xA5}) << "byte " << i;
  // The fixture's buffer is attached again because row ends with this test body while the cursor
  // lives on until after TearDown.
  c.CurrentRecord = this->buffer;
}

TYPED_TEST_P(TableKindContract, AnUpdateReplacesTheStoredRow) {
  this->InsertMany(3);
  this->At(2);
  this->Fill(*this->cursor, this->buffer, {21, "Twenty-one"});
  this->cursor->Post(false);
  ASSERT_EQ(this->cursor->LastResult, kCursorResultOK);
  const std::vector<Person> rows = this->Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The row is looked up by value and not by place, so a kind may store an updated row somewhere
  // else. The old value must be gone and the count unchanged, which rules out an update that only
  // adds a row.
  EXPECT_NE(std::find(rows.begin(), rows.end(), Person{21, "Twenty-one"}), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), Person{20, "P2"}), rows.end());
}

TYPED_TEST_P(TableKindContract, RecordNumbersCountFromOneAndStopAtTheLastRow) {
  this->InsertMany(5);
  for (std::int64_t n = 1; n <= 5; ++n) {
    this->At(n);
    EXPECT_EQ(this->cursor->GetRecNo(), n);
  }
  // A number past the end stops at the last row, 5, and raises no error.
  this->cursor->SetRecNo(100);
  EXPECT_EQ(this->cursor->GetRecNo(), 5);
  this->cursor->First();
  // Before the first row the cursor is on no row, so the number is -1 even though the table has
  // rows.
  EXPECT_EQ(this->cursor->GetRecNo(), -1);
}

// Each row operation fails half-way once; nothing of it may stay, in the
// table or in the session's pending changes.
TYPED_TEST_P(TableKindContract, ARowOperationThatFailsHalfWayLeavesNothingBehind) {
  this->InsertMany(4);
  auto& records = this->Records();
  enum Op { kInsert, kUpdate, kDelete };
  for (Op op : {kInsert, kUpdate, kDelete}) {
    SCOPED_TRACE(op == kInsert ? "insert" : op == kUpdate ? "update" : "delete");
    // Taken anew in each pass, so every operation is measured against the state right before it.
    // If the previous pass left something behind, that pass has already failed.
    const std::vector<Person> before = this->Rows();
    const std::int64_t count = records.RecordCount();
    const std::int32_t changes = records.ChangeCount();
    const std::int64_t stamp = records.ChangeStamp();
    // An update or delete needs a row to work on, and an insert brings its own.
    if (op != kInsert) this->At(2);
    // Armed last, after the reads and the positioning, so that the failure hits the operation
    // under test.
    this->kind.FailInsideNextRowOperation();
    // Runs the operation and returns the native code of the error it raised. A result of 0 means
    // nothing was raised, and the pass would prove nothing.
    const int code = testutil::NativeErrorOf([&] {
      if (op == kInsert) {
        this->Fill(*this->cursor, this->buffer, {999, "Half"});
        this->cursor->Post(true);
      } else if (op == kUpdate) {
        this->Fill(*this->cursor, this->buffer, {998, "Half"});
        this->cursor->Post(false);
      } else {
        this->cursor->Delete();
      }
    });
    EXPECT_NE(code, 0) << "the operation did not fail";
    EXPECT_EQ(this->Rows(), before);
    EXPECT_EQ(records.RecordCount(), count);
    // The count goes back to its old value while the stamp below must not, so a cache has to
    // compare stamps: the next successful change will reach a count that the failed one may
    // already have used.
    EXPECT_EQ(records.ChangeCount(), changes);
    EXPECT_NE(records.ChangeStamp(), stamp);  // caches built meanwhile are not current
  }
  // The table goes on working and its next commit is whole.
  this->Insert({50, "P5"});
  // Four rows from the start plus this one. Anything left over from the three failed operations
  // would show here at the latest.
  EXPECT_EQ(this->Rows().size(), 5u);
  EXPECT_EQ(records.RecordCount(), 5);
}

TYPED_TEST_P(TableKindContract, AFailedOperationInsideATransactionKeepsTheOthers) {
  this->InsertMany(2);
  auto& session = this->kind.Session();
  session.StartTransaction();
  this->Insert({31, "A"});
  // The failure comes between two good inserts of the same open transaction. It must take back its
  // own work without touching row 31 and without ending the transaction, so that 33 can still be
  // added.
  this->kind.FailInsideNextRowOperation();
  EXPECT_NE(testutil::NativeErrorOf([&] {
              this->Fill(*this->cursor, this->buffer, {32, "B"});
              this->cursor->Post(true);
            }),
            0);
  this->Insert({33, "C"});
  session.Commit(true);
  std::vector<std::int32_t> ids;
  for (const Person& p : this->Rows()) ids.push_back(p.id);
  // Sorted because the order in which a kind walks its rows is not part of this check.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{10, 20, 31, 33}));
  EXPECT_EQ(this->Records().RecordCount(), 4);
}

TYPED_TEST_P(TableKindContract, ARolledBackTransactionLeavesNoStampACacheHasSeen) {
  // Whether rollback restores rows is a constant of the kind. One that keeps its rows is skipped
  // here, as the checks below would not hold for it.
  if (!TypeParam::kTransactionsUndoRows) GTEST_SKIP() << "this kind keeps rows through a rollback";
  this->InsertMany(2);
  auto& records = this->Records();
  const std::vector<Person> before = this->Rows();
  const std::int32_t changes = records.ChangeCount();
  std::set<std::int64_t> seen{records.ChangeStamp()};
  auto& session = this->kind.Session();
  session.StartTransaction();
  for (std::int32_t i = 0; i < 3; ++i) {
    this->Insert({100 + i, "T"});
    seen.insert(records.ChangeStamp());
  }
  session.Rollback();
  EXPECT_EQ(this->Rows(), before);
  EXPECT_EQ(records.RecordCount(), 2);
  // The count returns to its old value. Starting from 5, say, the transaction goes to 8, the
  // rollback back to 5, and the inserts below through 6, 7 and 8 again. Equal counts can thus
  // stand for different rows, which is why the stamps must stay distinct.
  EXPECT_EQ(records.ChangeCount(), changes);
  EXPECT_FALSE(seen.count(records.ChangeStamp()));
  // Counting on again passes the values the transaction used, never its stamps.
  for (std::int32_t i = 0; i < 3; ++i) {
    this->Insert({200 + i, "U"});
    EXPECT_FALSE(seen.count(records.ChangeStamp()));
  }
  EXPECT_EQ(records.ChangeCount(), changes + 3);
}

TYPED_TEST_P(TableKindContract, StructureChangesWaitForOtherCursorsToClose) {
  // This cursor never opens the table. It is the fixture's own cursor that has People open and so
  // blocks the change.
  auto other = this->kind.NewCursor("People");
  const auto renamed = testutil::RaisedBy([&] { other->RenameTable("Staff"); });
  EXPECT_EQ(renamed.code, 10150);
  EXPECT_EQ(renamed.message, "Cannot rename table 'People'. Table is open by another dataset - Native error: 10150");
  EXPECT_TRUE(this->kind.Database().TableExists("PEOPLE"));
  // Checking the old and the new name together shows that the refusal came before anything was
  // renamed.
  EXPECT_FALSE(this->kind.Database().TableExists("Staff"));

  auto deleter = this->kind.NewCursor("People");
  const auto deleted = testutil::RaisedBy([&] { deleter->DeleteTable(); });
  EXPECT_EQ(deleted.code, 20017);
  EXPECT_EQ(deleted.message, "Cannot delete table 'People'. Table is open by another dataset - Native error: 20017");
  // Deleting has its own error code, 20017 against 10150 for renaming, so a caller can tell which
  // of the two was refused.
  EXPECT_TRUE(this->kind.Database().TableExists("people"));
}

TYPED_TEST_P(TableKindContract, TablesAreFoundWhateverTheCaseOfTheirName) {
  auto upper = this->kind.NewCursor("PEOPLE");
  // The addresses are compared: another spelling must lead to the very same table data and not to
  // a second one beside it.
  EXPECT_EQ(this->kind.Database().FindTableData(*upper), &this->Table());
  EXPECT_TRUE(this->kind.Database().TableExists("people"));
  EXPECT_FALSE(this->kind.Database().TableExists("nobody"));
  auto nobody = this->kind.NewCursor("nobody");
  // An unknown name gives a null pointer and no error, so callers must check the result before
  // using it.
  EXPECT_EQ(this->kind.Database().FindTableData(*nobody), nullptr);
}

TYPED_TEST_P(TableKindContract, FieldRenamesKeepNamesApart) {
  auto& c = *this->cursor;
  EXPECT_EQ(testutil::RaisedBy([&] { c.RenameField("Missing", "X"); }).message,
            "Field 'Missing' not found - Native error: 30343");
  // The new name differs from NAME only in case and still counts as taken. The message repeats the
  // spelling the caller used.
  EXPECT_EQ(testutil::RaisedBy([&] { c.RenameField("ID", "name"); }).message,
            "Cannot rename field 'ID'. Field 'name' already exists - Native error: 30344");
  c.RenameField("NAME", "FullName");
  const TVSXFieldDefs& fields = this->Table().FieldManager()->FieldDefs();
  EXPECT_EQ(fields.GetFieldDef(1).Name(), "FullName");
  // Both refused renames must have left the ID field as it was, and the successful one touches its
  // own field alone.
  EXPECT_EQ(fields.GetFieldDef(0).Name(), "ID");
}

// Every TYPED_TEST_P above has to be listed here by name, and GoogleTest complains about one that
// is left out. The tests run only once a kind's test file instantiates the suite.
REGISTER_TYPED_TEST_SUITE_P(TableKindContract, AnEmptyTableAnswersEndOfTableToEveryMove,
                            RowsWalkForwardAndBackwardInOppositeOrders, AtBeginningAndEndTheOtherMovesDoNotRead,
                            TheRecordManagerReadsOnlyWhenItReachesARow,
                            AVanishedRowIsNoRowButItsNeighboursAreReached,
                            DeletingMovesToTheNextRowElseThePriorElseBeginning,
                            CountsAndChangeCountFollowEveryChange,
                            TheRecordBufferKeepsTheRowItsPositionAndTheBookmarkFlag, AnUpdateReplacesTheStoredRow,
                            RecordNumbersCountFromOneAndStopAtTheLastRow,
                            ARowOperationThatFailsHalfWayLeavesNothingBehind,
                            AFailedOperationInsideATransactionKeepsTheOthers,
                            ARolledBackTransactionLeavesNoStampACacheHasSeen,
                            StructureChangesWaitForOtherCursorsToClose, TablesAreFoundWhateverTheCaseOfTheirName,
                            FieldRenamesKeepNamesApart);

}  // namespace vsx::contract
