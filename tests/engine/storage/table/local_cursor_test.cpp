// The local cursor over MEMORY tables: tables made, renamed, opened and
// dropped; rows read, posted and deleted with the check against changes by
// another session; BLOB streams and whole BLOB values.
#include "engine/storage/table/local_cursor.h"

#include <gtest/gtest.h>

#include "engine/storage/base/stream_exact.h"
#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_blob_stream.h"
#include "tests/engine/storage/table/local_cursor_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::localtest {
namespace {

// Sessions a and b are two separate sessions of the same MEMORY database, so a test can change a
// table through one and see the effect through a cursor of the other.
class LocalCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The maker has to be registered before the sessions below connect under that name; it is done
    // for each test because TearDown shuts the storage down again.
    RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, MakeMemoryDatabaseData);
    a = Builtin("MEMORY");
    b = Builtin("MEMORY");
  }
  void TearDown() override {
    // Both sessions go before the storage they are attached to is shut down. Cursors are locals of
    // the test bodies and are already gone by then.
    a.reset();
    b.reset();
    ShutDownEngineStorage();
  }
  static std::unique_ptr<TVSXLocalSession> Builtin(const char* name) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = name;
    session->SetConnected(true);
    return session;
  }

  std::unique_ptr<TVSXLocalSession> a;
  std::unique_ptr<TVSXLocalSession> b;
};

TEST_F(LocalCursorTest, RowsGoInChangeAndGoThroughTheCursor) {
  OpenCursor t(*a, "T", /*create=*/true);
  for (int id : {5, 6, 7}) ASSERT_EQ(t.Insert(id), kCursorResultOK);
  EXPECT_EQ(t.cursor.CurrentRecord[t.cursor.RecordPositionOffset + 6], std::byte{TVSXCursor::kBookmarkInserted});
  EXPECT_EQ(t.cursor.GetRecordCount(), 3);
  EXPECT_EQ(t.Update(6, 60), kCursorResultOK);
  EXPECT_EQ(t.Remove(5), kCursorResultOK);
  // The table was created as "T" and is opened as "t", so table names match without regard to
  // letter case. Of 5, 6 and 7, row 5 is deleted and 6 becomes 60; the expected list is by value,
  // since 6 was inserted before 7 but its new value comes after it.
  OpenCursor other(*b, "t");
  EXPECT_EQ(other.Ids(), (std::vector<std::int32_t>{7, 60}));
}

TEST_F(LocalCursorTest, APostOverARowAnotherSessionChangedOrDeletedWritesNothing) {
  OpenCursor mine(*a, "T", /*create=*/true);
  for (int id : {1, 2}) ASSERT_EQ(mine.Insert(id), kCursorResultOK);
  OpenCursor theirs(*b, "T");
  ASSERT_TRUE(mine.Find(1));
  // Edit does not keep other sessions out: the update through theirs succeeds while this edit is
  // open. The conflict shows only when Post compares the rows.
  mine.cursor.Edit();
  ASSERT_EQ(mine.cursor.LastResult, kCursorResultOK);
  ASSERT_EQ(theirs.Update(1, 10), kCursorResultOK);
  mine.SetId(100);
  mine.cursor.Post(false);
  EXPECT_EQ(mine.cursor.LastResult, kCursorUpdateModifiedByOther);
  // The refused Post leaves the caller's new value in the record buffer.
  EXPECT_EQ(mine.Id(), 100);
  ASSERT_TRUE(mine.Find(2));
  ASSERT_EQ(theirs.Remove(2), kCursorResultOK);
  mine.SetId(200);
  // No Edit comes before this Post, and the check still runs. The row is gone rather than changed,
  // which gives a different result code.
  mine.cursor.Post(false);
  EXPECT_EQ(mine.cursor.LastResult, kCursorUpdateDeletedByOther);
  // Only the other session's 10 is left: neither 100 nor 200 was written, and the deleted row 2
  // did not come back.
  EXPECT_EQ(theirs.Ids(), (std::vector<std::int32_t>{10}));
}

TEST_F(LocalCursorTest, RenamingChecksTheNames) {
  OpenCursor orders(*a, "Orders", /*create=*/true);
  // The temporary cursor is gone at the end of this statement, but its table stays and serves as
  // the name clash below.
  OpenCursor(*a, "Items", /*create=*/true);
  orders.cursor.RenameTable("ORDERS");  // letter case only
  EXPECT_EQ(orders.cursor.TableName, "ORDERS");
  // A new name identical to the present one is refused with its own code, while a change of letter
  // case alone passed above. "items" then collides with "Items", because other tables' names are
  // compared ignoring case.
  EXPECT_EQ(testutil::NativeErrorOf([&] { orders.cursor.RenameTable("ORDERS"); }), 30452);
  EXPECT_EQ(testutil::NativeErrorOf([&] { orders.cursor.RenameTable("items"); }), 30451);
  // This cursor is never opened and names a table that does not exist; rename, delete and empty
  // each report that with a code of their own.
  TVSXLocalCursor missing;
  missing.Session = a.get();
  missing.TableName = "Nothing";
  EXPECT_EQ(testutil::NativeErrorOf([&] { missing.RenameTable("X"); }), 20134);
  EXPECT_EQ(testutil::NativeErrorOf([&] { missing.DeleteTable(); }), 20132);
  EXPECT_EQ(testutil::NativeErrorOf([&] { missing.EmptyTable(); }), 20133);
}

TEST_F(LocalCursorTest, AMissingMemoryTableIsMadeOnlyWhenAskedAndDroppedOnClose) {
  TVSXLocalCursor cursor;
  cursor.Session = a.get();
  cursor.TableName = "SCRATCH";
  cursor.InMemory = true;
  TVSXFieldDefs fields;
  AddField(fields, "ID", atInteger);
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  EXPECT_EQ(testutil::NativeErrorOf([&] { cursor.OpenTable(fields, indexes, constraints); }), 10028);
  cursor.CreateIfMissing = true;
  cursor.OpenTable(fields, indexes, constraints);
  EXPECT_TRUE(a->TableExists("SCRATCH"));
  // Closing the cursor is enough to drop the table here; there is no DeleteTable call.
  cursor.CloseTable();
  EXPECT_FALSE(a->TableExists("SCRATCH"));
}

TEST_F(LocalCursorTest, CreatingOverAnExistingTableReplacesIt) {
  {
    // The inner scope closes this cursor before the table is created again, so the test covers
    // replacing a table that this cursor no longer holds open.
    OpenCursor t(*a, "T", /*create=*/true);
    ASSERT_EQ(t.Insert(1), kCursorResultOK);
  }
  OpenCursor again(*a, "T", /*create=*/true);
  EXPECT_TRUE(again.Ids().empty());
}

TEST_F(LocalCursorTest, TempTablesRefuseEditAndDelete) {
  // Declared before the cursor, so that the cursor is destroyed first and never outlives its
  // session.
  auto temp = Builtin("TEMP");
  OpenCursor t(*temp, "R", /*create=*/true);
  ASSERT_TRUE(t.cursor.IsTempTable());
  ASSERT_EQ(t.Insert(1), kCursorResultOK);
  ASSERT_TRUE(t.Find(1));
  // Edit and Delete report the refusal through LastResult and do not throw. Dropping the whole
  // table is still allowed once it is closed.
  t.cursor.Edit();
  EXPECT_EQ(t.cursor.LastResult, kCursorUpdateInTemporaryMode);
  t.cursor.Delete();
  EXPECT_EQ(t.cursor.LastResult, kCursorDeleteInTemporaryMode);
  t.cursor.CloseTable();
  t.cursor.DeleteTable();
}

TEST_F(LocalCursorTest, ImplicitTransactionsWaitForTheSessionsOwn) {
  OpenCursor t(*a, "T", /*create=*/true);
  a->StartTransaction();
  // With the session's own transaction open this call starts nothing and leaves the flag false;
  // after the Commit the same call takes effect.
  t.cursor.StartImplicitTransaction();
  EXPECT_FALSE(t.cursor.ImplicitTransaction);
  a->Commit(false);
  t.cursor.StartImplicitTransaction();
  EXPECT_TRUE(t.cursor.ImplicitTransaction);
  t.cursor.CommitImplicitTransaction();
  EXPECT_FALSE(t.cursor.ImplicitTransaction);
}

// A table with a MEMO field beside the ID.
class LocalCursorBlobTest : public LocalCursorTest {
 protected:
  void SetUp() override {
    LocalCursorTest::SetUp();
    TVSXLocalCursor maker;
    maker.Session = a.get();
    maker.TableName = "NOTES";
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger);
    AddField(fields, "TEXT", atMemo);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    // The order of the definitions fixes the field numbers used below: ID is 0 and TEXT is 1.
    maker.CreateTable(fields, indexes, constraints);
    notes = std::make_unique<OpenCursor>(*a, "NOTES");
  }
  void TearDown() override {
    // The cursor works on session a, which the base TearDown destroys, so it has to go first.
    notes.reset();
    LocalCursorTest::TearDown();
  }
  // Fills a new row, writes the memo through a stream, closes the stream and only then posts. The
  // ASSERT lines return from this helper alone, so the calling test runs on after a failure here.
  void InsertNote(std::int32_t id, const std::string& text) {
    TVSXLocalCursor& c = notes->cursor;
    c.InitRecord(notes->record, true);
    notes->SetId(id);
    TVSXStream* stream = c.OpenBLOB(true, false, 1, TVSXLocalBLOBStream::kModeWrite, false);
    ASSERT_NE(stream, nullptr);
    WriteStreamExact(text.data(), static_cast<std::int32_t>(text.size()), *stream, 1);
    c.CloseBLOB(1);
    c.Post(true);
    ASSERT_EQ(c.LastResult, kCursorResultOK);
  }
  std::unique_ptr<OpenCursor> notes;
};

TEST_F(LocalCursorBlobTest, AValueWrittenThroughAStreamReadsBackWhole) {
  // With "end" the value is 70003 bytes, more than a 16-bit length can count, and the different
  // tail shows a cut or repeated end.
  const std::string text(70000, 'x');
  InsertNote(1, text + "end");
  ASSERT_TRUE(notes->Find(1));
  std::string value;
  notes->cursor.ReadBLOBValue(1, notes->record, value);
  EXPECT_EQ(value, text + "end");
  EXPECT_TRUE(notes->cursor.BLOBStreams->empty());
}

TEST_F(LocalCursorBlobTest, OnlyOneWritableStreamPerField) {
  InsertNote(1, "hello");
  ASSERT_TRUE(notes->Find(1));
  TVSXLocalCursor& c = notes->cursor;
  c.Edit();
  TVSXStream* writer = c.OpenBLOB(false, true, 1, TVSXLocalBLOBStream::kModeReadWrite, false);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(testutil::NativeErrorOf([&] { c.OpenBLOB(false, true, 1, TVSXLocalBLOBStream::kModeWrite, false); }),
            10115);
  // A reader may be open beside the writer, but its Write and SetSize are refused, each with its
  // own code.
  TVSXStream* reader = c.OpenBLOB(false, true, 1, TVSXLocalBLOBStream::kModeRead, false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(testutil::NativeErrorOf([&] { reader->Write("x", 1); }), 10115);
  EXPECT_EQ(testutil::NativeErrorOf([&] { reader->SetSize(0); }), 10116);
  // Neither stream was closed by hand; Cancel closes both and empties the list.
  c.Cancel(false);
  EXPECT_TRUE(c.BLOBStreams->empty());
  EXPECT_EQ(testutil::NativeErrorOf([&] { c.CloseBLOB(2); }), 10118);
}

TEST_F(LocalCursorBlobTest, ACopiedMemoTravelsWhole) {
  InsertNote(1, "copied text");
  ASSERT_TRUE(notes->Find(1));
  OpenCursor target(*a, "NOTES");
  target.cursor.InitRecord(target.record, true);
  // This also copies the ID, 1; SetId(2) below replaces it so that Find(2) can only reach the new
  // row.
  notes->cursor.CopyFieldValueTo(0, true, 0, target.cursor);
  notes->cursor.CopyFieldValueTo(1, false, 1, target.cursor);
  target.SetId(2);
  target.cursor.Post(true);
  ASSERT_EQ(target.cursor.LastResult, kCursorResultOK);
  ASSERT_TRUE(target.Find(2));
  std::string value;
  target.cursor.ReadBLOBValue(1, target.record, value);
  EXPECT_EQ(value, "copied text");
  // Field numbers are checked on both sides: 5 does not exist in the source and 9 does not exist
  // in the target, and the codes differ.
  EXPECT_EQ(testutil::NativeErrorOf([&] { notes->cursor.CopyFieldValueTo(5, true, 0, target.cursor); }), 10501);
  EXPECT_EQ(testutil::NativeErrorOf([&] { notes->cursor.CopyFieldValueTo(0, true, 9, target.cursor); }), 10502);
}

// Two equal rows are equal whatever BLOB cache handles their buffers carry:
// the handle only says where this process keeps a loaded value.
TEST_F(LocalCursorBlobTest, ACacheHandleInTheBufferIsNoChangeOfTheRow) {
  InsertNote(1, "kept");
  InsertNote(2, "gone");
  ASSERT_TRUE(notes->Find(2));
  const TVSXFieldDef& memo = notes->cursor.TableFieldDefs->GetFieldDef(1);
  // Changes only the handle inside the buffer. If Delete compared the buffers byte for byte, it
  // would take this for another session's change and refuse.
  SetBlobCacheHandle(memo, notes->record, GetBlobCacheHandle(memo, notes->record) + 4711);
  notes->cursor.Delete();
  EXPECT_EQ(notes->cursor.LastResult, kCursorResultOK);
  EXPECT_EQ(notes->Ids(), (std::vector<std::int32_t>{1}));
}

}  // namespace
}  // namespace vsx::localtest
