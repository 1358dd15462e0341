// Transactions of a database component: commit with and without flush and
// rollback, seen from this process and from a second one sharing the file.
#include <gtest/gtest.h>

#include "engine/sql/components/query.h"
#include "engine/storage/table/local_session.h"
#include "platform/file_faults.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/engine/storage/table/local_cursor_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

using localtest::OpenCursor;
using testing_support::ChildChannel;
using testing_support::ChildProcess;

class DatabaseTransactionTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("tx.zdb");
    Create(file);
    auto creator = SharedDatabase("creator");
    creator->Open();
    OpenCursor table(*creator->LocalSession(), "T", /*create=*/true);
    ASSERT_EQ(table.Insert(1), kCursorResultOK);
  }
  std::unique_ptr<TVSXDatabase> SharedDatabase(const std::string& name) {
    auto db = Database(file, name);
    db->SetMultiUser(true);
    return db;
  }
  // The rows of T another process sees now, each time it is asked ('r').
  static int Reader(const std::string& file, ChildChannel& ch) {
    auto db = std::make_unique<TVSXDatabase>(nullptr);
    db->SetDatabaseName("reader");
    db->SetDatabaseFileName(file);
    db->SetMultiUser(true);
    db->Open();
    while (ch.Receive() == 'r') {
      OpenCursor table(*db->LocalSession(), "T");
      ch.Send(static_cast<char>('0' + table.Ids().size()));
    }
    return 0;
  }
  int RowsSeenBy(ChildProcess& reader) {
    reader.Send('r');
    return reader.Receive() - '0';
  }

  std::string file;
};

TEST_F(DatabaseTransactionTest, CommitAndRollbackAsSeenHereAndByAnotherProcess) {
  const std::string path = file;
  ChildProcess reader([path](ChildChannel& ch) { return Reader(path, ch); });
  auto db = SharedDatabase("db");
  db->Open();
  EXPECT_EQ(RowsSeenBy(reader), 1);

  for (bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "commit with flush" : "commit without flush");
    db->StartTransaction();
    EXPECT_TRUE(db->InTransaction());
    const int before = RowsSeenBy(reader);
    {
      OpenCursor table(*db->LocalSession(), "T");
      ASSERT_EQ(table.Insert(before + 1), kCursorResultOK);
      EXPECT_EQ(static_cast<int>(table.Ids().size()), before + 1) << "the session sees its own change";
    }
    EXPECT_EQ(RowsSeenBy(reader), before) << "nobody else sees it before the commit";
    db->Commit(flush);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(RowsSeenBy(reader), before + 1);
  }

  db->StartTransaction();
  {
    OpenCursor table(*db->LocalSession(), "T");
    ASSERT_EQ(table.Insert(50), kCursorResultOK);
  }
  db->Rollback();
  EXPECT_FALSE(db->InTransaction());
  {
    OpenCursor table(*db->LocalSession(), "T");
    EXPECT_EQ(table.Ids(), (std::vector<std::int32_t>{1, 2, 3}));
  }
  EXPECT_EQ(RowsSeenBy(reader), 3);
  reader.Send('q');
  EXPECT_EQ(reader.Wait(), 0);
}

// A commit waits on the disk only when asked to: the implicit commit of a
// statement outside a transaction, a transaction that grows the file (runs
// of pages taken ahead) and Commit(false) never flush; Commit(true) flushes
// the journal once before the first overwrite and the file after its pages
// (before its commit point) and after its commit point, and one with
// nothing written since the last flush has nothing to wait for.
TEST_F(DatabaseTransactionTest, OnlyACommitAskedToFlushWaitsOnTheDisk) {
  using platform::FileFaults;
  using platform::TFileOp;
  auto db = SharedDatabase("db");
  db->Open();
  TVSXQuery query(nullptr);
  query.SetDatabaseName("db");
  const std::string journal = file + "-journal";
  struct Case {
    const char* what;
    int transactionRows;  // 0: one INSERT outside a transaction
    int commit;           // 0 without flush, 1 with
    int fileFlushes;
    int journalFlushes;
  };
  const Case cases[] = {
      {"implicit commit", 0, 0, 0, 0},
      {"transaction growing the file, Commit(false)", 3000, 0, 0, 0},
      {"transaction growing the file, Commit(true)", 3000, 1, 2, 1},
      {"one row, Commit(true)", 1, 1, 2, 1},
      {"nothing changed, Commit(true)", -1, 1, 0, 0},
      {"a Commit(false), then nothing changed, Commit(true)", 1, 0, 0, 0},
      {"nothing changed after it, Commit(true)", -1, 1, 1, 0},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileFaults::Reset();
    query.SetSQLText("INSERT INTO T (ID) VALUES (:ID)");
    if (c.transactionRows == 0) {
      query.ParamByName("ID")->SetAsInteger(id++);
      query.ExecSQL();
    } else {
      db->StartTransaction();
      for (int i = 0; i < c.transactionRows; ++i) {
        query.ParamByName("ID")->SetAsInteger(id++);
        query.ExecSQL();
      }
      db->Commit(c.commit != 0);
    }
    EXPECT_EQ(FileFaults::Calls(file, TFileOp::Flush), c.fileFlushes);
    EXPECT_EQ(FileFaults::Calls(journal, TFileOp::Flush), c.journalFlushes);
  }
  FileFaults::Reset();
  query.Close();
  db->Close();
  auto check = SharedDatabase("check");
  check->Open();
  OpenCursor table(*check->LocalSession(), "T");
  EXPECT_EQ(static_cast<int>(table.Ids().size()), 1 + id - 100);
}

TEST_F(DatabaseTransactionTest, TransactionMisuseRaisesTheQuotedErrors) {
  auto db = SharedDatabase("db");
  db->Open();
  EXPECT_FALSE(db->InTransaction());
  db->StartTransaction();
  EXPECT_EQ(DatabaseErrorOf([&] { db->StartTransaction(); }), "Database is already within a transaction");
  db->Commit(true);
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Commit(true); }), 20229);
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Rollback(); }), 20229);
  db->Close();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(DatabaseErrorOf([&] { db->Commit(true); }), "Cannot perform this operation on a closed database");
  EXPECT_EQ(DatabaseErrorOf([&] { db->Rollback(); }), "Cannot perform this operation on a closed database");
}

TEST_F(DatabaseTransactionTest, ClosingInsideATransactionDiscardsItsChanges) {
  auto db = SharedDatabase("db");
  db->Open();
  db->StartTransaction();
  {
    OpenCursor table(*db->LocalSession(), "T");
    ASSERT_EQ(table.Insert(7), kCursorResultOK);
  }
  db->Close();
  db->Open();
  OpenCursor table(*db->LocalSession(), "T");
  EXPECT_EQ(table.Ids(), std::vector<std::int32_t>{1});
}

}  // namespace
}  // namespace vsx::componenttest
