// The database component: creating, opening, closing and reopening a file,
// the errors the organiser relies on with their exact texts, names within a
// session, shared engine sessions and the properties read back on connect.
#include "engine/sql/components/database.h"

#include <gtest/gtest.h>

#include "engine/storage/table/local_session.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

using DatabaseTest = ComponentLayerTest;

// The sizes and limit set before CreateDatabase (8192, 16, 20) differ from the defaults checked
// first (4096, 8, 500). When a second component reports them after Open, they can only have come
// from the file.
TEST_F(DatabaseTest, CreateOpenCloseAndReopen) {
  const std::string file = dir.File("data.zdb");
  auto db = Database(file);
  EXPECT_EQ(db->PageSize, 4096);
  EXPECT_EQ(db->PagesPerExtent, 8);
  EXPECT_EQ(db->CryptoAlgorithm, 0);
  EXPECT_EQ(db->MaxConnections(), 500);
  EXPECT_FALSE(db->Exclusive());
  EXPECT_FALSE(db->MultiUser());
  EXPECT_EQ(db->SessionName(), "Default");
  db->PageSize = 8192;
  db->PagesPerExtent = 16;
  db->SetMaxConnections(20);
  db->CreateDatabase();
  EXPECT_FALSE(db->Connected()) << "creating leaves the component closed";

  // A fresh component learns the file's own settings on connect.
  auto reader = Database(file, "reader");
  reader->SetMultiUser(true);
  reader->Open();
  ASSERT_TRUE(reader->Connected());
  EXPECT_EQ(reader->PageSize, 8192);
  EXPECT_EQ(reader->PagesPerExtent, 16);
  EXPECT_EQ(reader->MaxConnections(), 20);
  // The reader counts itself, and the creating component is already closed, so the count is 1.
  EXPECT_EQ(reader->GetActiveSessionCount(), 1);
  reader->Open();  // nothing when already connected
  reader->Close();
  EXPECT_FALSE(reader->Connected());
  // A closed component has no session at all, so a pointer taken from LocalSession() must not be
  // used past Close.
  EXPECT_EQ(reader->LocalSession(), nullptr);
  reader->Close();  // nothing when closed
  // SetConnected does the same work as Open and Close, and a component that was closed can be
  // connected again.
  reader->SetConnected(true);
  EXPECT_TRUE(reader->Connected());
  reader->FlushBuffers();
  reader->SetConnected(false);
  EXPECT_FALSE(reader->Connected());
}

TEST_F(DatabaseTest, OpeningAMissingFileNamesItAndStaysClosed) {
  const std::string file = dir.File("missing.zdb");
  auto db = Database(file);
  EXPECT_EQ(DatabaseErrorOf([&] { db->Open(); }), "Database file '" + file + "' does not exist");
  EXPECT_FALSE(db->Connected());
}

// One component is taken from closed to open. Calls that need a connection are tried before Open,
// and calls that forbid one are tried after it.
TEST_F(DatabaseTest, ChecksRaiseThePlatformTextsWithTheComponentsName) {
  const std::string file = dir.File("checks.zdb");
  Create(file);
  auto db = Database(file);
  EXPECT_EQ(DatabaseErrorOf([&] { db->StartTransaction(); }),
            "Cannot perform this operation on a closed database");
  EXPECT_EQ(DatabaseErrorOf([&] { db->FlushBuffers(); }), "Cannot perform this operation on a closed database");
  EXPECT_EQ(DatabaseErrorOf([&] { db->GetActiveSessionCount(); }),
            "Cannot perform this operation on a closed database");
  db->Open();
  EXPECT_EQ(DatabaseErrorOf([&] { db->CreateDatabase(); }), "Cannot perform this operation on an open database");
  EXPECT_EQ(DatabaseErrorOf([&] { db->SetDatabaseName("other"); }),
            "Cannot perform this operation on an open database");
  // The name is set only now because the texts expected above carry no prefix, while the next one
  // expects the name and a colon in front.
  db->SetName("DB");
  EXPECT_EQ(DatabaseErrorOf([&] { db->DeleteDatabaseFile(); }),
            "DB: Cannot perform this operation on an open database");

  // The file exists at this point, so Open fails on its name check and not on a missing file.
  auto nameless = Database(file, "");
  EXPECT_EQ(DatabaseErrorOf([&] { nameless->Open(); }), "Database name missing");
  EXPECT_EQ(DatabaseErrorOf([&] { nameless->CreateDatabase(); }), "Database name missing");
}

TEST_F(DatabaseTest, CurrentVersionIsFixedWhateverIsWritten) {
  auto db = Database(dir.File("v.zdb"));
  // The trailing blank belongs to the value and the comparison is exact. Writing the property
  // raises nothing and changes nothing.
  EXPECT_EQ(db->CurrentVersion(), "5.18 ");
  db->SetCurrentVersion("9.99");
  EXPECT_EQ(db->CurrentVersion(), "5.18 ");
}

// Unlike SetDatabaseName, which raises on an open component, SetDatabaseFileName closes it and
// accepts the value. Both files are created up front so that the second Open has something to
// connect to.
TEST_F(DatabaseTest, ANewFileNameClosesAConnectedComponent) {
  const std::string first = dir.File("first.zdb");
  const std::string second = dir.File("second.zdb");
  Create(first);
  Create(second);
  auto db = Database(first);
  db->Open();
  db->SetDatabaseFileName(second);
  EXPECT_FALSE(db->Connected());
  db->Open();
  // The path is read from the session and not from the component's property, which shows that the
  // new connection really uses the second file.
  EXPECT_EQ(db->LocalSession()->DatabaseFileName, second);
}

TEST_F(DatabaseTest, TableExistsOpensAClosedComponentWhichStaysOpen) {
  const std::string file = dir.File("tables.zdb");
  Create(file);
  auto db = Database(file);
  // The new file has no tables, so the answer is false. The Connected() check after it shows that
  // this came from an opened file.
  EXPECT_FALSE(db->TableExists("TTask"));
  EXPECT_TRUE(db->Connected());
}

// On success the old list content is replaced, here by nothing. On failure the list keeps what it
// held, so a caller gets no exception and may still see its earlier entries.
TEST_F(DatabaseTest, GetTableNamesNeverRaisesAndLeavesTheConnectionAsItWas) {
  const std::string file = dir.File("names.zdb");
  Create(file);
  auto db = Database(file);
  std::vector<std::string> names{"kept"};
  db->GetTableNames(names);
  EXPECT_TRUE(names.empty()) << "the new file's names: none";
  EXPECT_FALSE(db->Connected());
  names = {"kept"};
  auto missing = Database(dir.File("none.zdb"), "none");
  missing->GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  EXPECT_FALSE(missing->Connected());
}

// No file is created because the name check needs no connection. A refused rename leaves the old
// name "x", and an accepted one keeps the spelling given, "DB", beside "db".
TEST_F(DatabaseTest, NamesThatDifferInCaseConflictUnlessBothShareHandles) {
  const std::string file = dir.File("names.zdb");
  auto first = Database(file, "db");
  auto second = Database(file, "x");
  EXPECT_EQ(DatabaseErrorOf([&] { second->SetDatabaseName("DB"); }), "Duplicate database name 'DB'");
  EXPECT_EQ(second->DatabaseName(), "x");
  first->SetHandleShared(true);
  second->SetHandleShared(true);
  second->SetDatabaseName("DB");
  EXPECT_EQ(second->DatabaseName(), "DB");
}

// Either side of a shared engine session may close first: the other keeps a
// working connection (a lender that freed the session under its borrowers
// would leave them pointing at freed memory).
TEST_F(DatabaseTest, EitherSideOfASharedEngineSessionMayCloseFirst) {
  const std::string file = dir.File("shared.zdb");
  Create(file);
  // Both components are destroyed at the end of each pass, which frees the names "db" and "DB" for
  // the next one.
  for (bool lenderClosesFirst : {false, true}) {
    SCOPED_TRACE(lenderClosesFirst ? "lender closes first" : "borrower closes first");
    auto lender = Database(file, "db");
    auto borrower = Database(file, "borrower");
    lender->SetHandleShared(true);
    borrower->SetHandleShared(true);
    borrower->SetDatabaseName("DB");
    // The lender has to open first: the second component to open under the matching name borrows
    // the session that is already there.
    lender->Open();
    borrower->Open();
    EXPECT_TRUE(borrower->HandleBorrowed());
    EXPECT_EQ(borrower->LocalSession(), lender->LocalSession());
    TVSXDatabase& closing = lenderClosesFirst ? *lender : *borrower;
    TVSXDatabase& staying = lenderClosesFirst ? *borrower : *lender;
    closing.Close();
    EXPECT_FALSE(closing.Connected());
    ASSERT_TRUE(staying.Connected());
    EXPECT_TRUE(staying.LocalSession()->GetConnected());
    // Connected flags alone could be stale, so a transaction and a flush put the surviving session
    // to real use.
    staying.StartTransaction();
    staying.Commit(true);
    staying.FlushBuffers();
  }
}

TEST_F(DatabaseTest, AnExclusiveOpenLocksOtherProcessesOutAndGetsNoWritesWhileOthersAreIn) {
  const std::string file = dir.File("locked.zdb");
  Create(file);
  using testing_support::ChildChannel;
  using testing_support::ChildProcess;
  // The returned function runs in the child process after openIn has returned, so it holds its own
  // copies of file and exclusive. It sends 'o' once the file is open, then blocks in Receive,
  // which keeps the file open until the parent sends a byte.
  auto openIn = [&](bool exclusive) {
    return [file, exclusive](ChildChannel& ch) {
      auto db = std::make_unique<TVSXDatabase>(nullptr);
      db->SetDatabaseName("db");
      db->SetDatabaseFileName(file);
      db->SetExclusive(exclusive);
      db->SetMultiUser(!exclusive);
      db->Open();
      ch.Send('o');
      ch.Receive();
      return 0;
    };
  };
  {
    ChildProcess holder(openIn(true));
    ASSERT_EQ(holder.Receive(), 'o');
    auto db = Database(file);
    db->SetMultiUser(true);
    // The parent asks for shared access and is still refused, since the child holds the file
    // exclusively.
    EXPECT_EQ(testutil::NativeErrorOf([&] { db->Open(); }), 30364);
    EXPECT_FALSE(db->Connected());
    holder.Send('q');
    EXPECT_EQ(holder.Wait(), 0);
  }
  {
    ChildProcess other(openIn(false));
    ASSERT_EQ(other.Receive(), 'o');
    auto db = Database(file);
    db->SetExclusive(true);
    // The storage layer's probe turns an exclusive open that others share
    // into a read-only one: it never gets to write beside them.
    const int error = testutil::NativeErrorOf([&] { db->Open(); });
    // Two outcomes pass: the open is refused with an error code, or it succeeds as read-only.
    EXPECT_TRUE(error != 0 || db->ReadOnly()) << "an exclusive open beside another process must not write";
    db->Close();
    other.Send('q');
    EXPECT_EQ(other.Wait(), 0);
    // The earlier open may have switched ReadOnly on by itself. Clearing it lets the last check
    // show what this new open decides, with Exclusive still set.
    db->SetReadOnly(false);
    db->Open();
    EXPECT_TRUE(db->Connected());
    EXPECT_FALSE(db->ReadOnly()) << "the file is free again once the other process left";
  }
}

TEST_F(DatabaseTest, DeleteDatabaseFileRemovesAClosedComponentsFile) {
  const std::string file = dir.File("gone.zdb");
  Create(file);
  auto db = Database(file);
  db->DeleteDatabaseFile();
  // Open's missing-file error serves as the proof that the file is gone.
  EXPECT_EQ(DatabaseErrorOf([&] { db->Open(); }), "Database file '" + file + "' does not exist");
  db->DeleteDatabaseFile();  // a failure is ignored
}

TEST_F(DatabaseTest, TruncateLeavesTheComponentClosedAndNotExclusive) {
  const std::string file = dir.File("trunc.zdb");
  Create(file);
  auto db = Database(file);
  // The component is closed and not exclusive before the call too, so the checks show that no
  // state is left behind by it. The file's size is not examined.
  db->TruncateDatabaseFile();
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(db->Exclusive());
}

}  // namespace
}  // namespace vsx::componenttest
