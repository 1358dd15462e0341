// A disk database within one process: sessions connecting in single-user and
// multi-user mode, their own commits and rollbacks, leaving, the table list,
// the tables lock and the table locks of a transaction.
#include "engine/storage/disk/disk_database_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/file/table_locks_rules.h"
#include "tests/engine/storage/disk/disk_database_support.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disk_database_support::AddPage;
using disk_database_support::CreateDatabase;
using disk_database_support::OpenDatabase;
using disk_database_support::Rewrite;
using disk_database_support::Session;
using disk_database_support::Settings;
using disk_database_support::ValueAt;
using testing_support::TempDir;
using testutil::NativeErrorOf;

// Runs several sessions of one process against a real database file and compares two views of it:
// the page versions a session reads and the bytes stored on disk. A test opens the file through an
// OpenDatabase, connects Session objects to it, changes pages under a session's id, then commits,
// rolls back or disconnects and looks at both views. SetUp creates a fresh file with room for four
// connections before a test starts, so the slot numbers are predictable from 0 up. Sessions are
// declared after the OpenDatabase they refer to, so they are destroyed before it.
class DiskDatabaseDataTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDatabase(Settings(m_name, 4)); }

  // The first data byte of a page as the file holds it, whatever any cache
  // says.
  std::uint8_t StoredValue(std::int32_t pageNo) const {
    const auto bytes = disk_file_support::FileBytes(m_name);
    // Pages start after a 380-byte file header, are 4096 bytes long and begin with 40 bytes of
    // their own header. Page 4 gives 380 + 16384 + 40 = offset 16804. A file too short for the
    // page makes at() throw, so the test fails instead of reading past the end.
    return std::to_integer<std::uint8_t>(bytes.at(380 + static_cast<std::size_t>(pageNo) * 4096 + 40));
  }

  // Pages committed by a session of their own, for the tests to change.
  std::vector<std::int32_t> CommittedPages(OpenDatabase& open, int count, std::uint8_t value) {
    // The writer is a local, so its slot is free again on return. If no other session is
    // connected, the file closes as well.
    Session writer(*open.database);
    writer.SetConnected(true);
    std::vector<std::int32_t> pages;
    // The pages are added before StartTransaction, yet the commit below still writes them, because
    // they are recorded as changes of this session's id.
    for (int i = 0; i < count; ++i) pages.push_back(AddPage(open.Pages(), writer.SessionID, value));
    writer.StartTransaction();
    writer.Commit(false);
    return pages;
  }

  TempDir m_dir;
  // Must stay below m_dir: members are initialised in declaration order and this one calls
  // m_dir.File.
  std::string m_name = m_dir.File("data.vsx");
};

TEST_F(DiskDatabaseDataTest, SingleUserSessionsNeverApplyOrDiscardEachOthersChanges) {
  OpenDatabase open(Settings(m_name));
  Session keeper(*open.database);  // keeps the file open throughout
  keeper.SetConnected(true);
  // The keeper holds slot 0, so the writer inside this call takes slot 1 and gives it back before
  // a and b connect.
  const std::vector<std::int32_t> pages = CommittedPages(open, 2, 0x11);
  Session a(*open.database);
  Session b(*open.database);
  a.SetConnected(true);
  b.SetConnected(true);
  EXPECT_EQ(keeper.SessionID, 0);
  EXPECT_EQ(a.SessionID, 1);  // the writer's slot, given back, is the lowest free one
  EXPECT_EQ(b.SessionID, 2);

  a.StartTransaction();
  b.StartTransaction();
  Rewrite(open.Pages(), a.SessionID, pages[0], 0xAA);
  Rewrite(open.Pages(), b.SessionID, pages[1], 0xBB);
  a.Rollback();  // takes nothing of b's with it
  EXPECT_EQ(ValueAt(open.Pages(), b.SessionID, pages[1]), 0xBB);
  EXPECT_EQ(ValueAt(open.Pages(), a.SessionID, pages[1]), 0x11);  // b's work is b's alone

  a.StartTransaction();
  // Left uncommitted on purpose, so that the commit of b below runs while a has a pending change
  // it could wrongly write.
  Rewrite(open.Pages(), a.SessionID, pages[0], 0xA2);
  b.Commit(false);  // writes b's page, not a's
  EXPECT_EQ(StoredValue(pages[0]), 0x11);
  EXPECT_EQ(StoredValue(pages[1]), 0xBB);
  a.Commit(true);
  EXPECT_EQ(StoredValue(pages[0]), 0xA2);
  EXPECT_EQ(ValueAt(open.Pages(), b.SessionID, pages[0]), 0xA2);
}

// The order of commits decides, not the order of writes. Here b changes the page first, but a
// commits first, so the version b started from is out of date and its commit fails with 20336. The
// refusal leaves b inside its transaction, and b has to roll back before it can see and build on
// the page a stored.
TEST_F(DiskDatabaseDataTest, ACommitOverAPageAnotherSessionWroteMeanwhileIsRefused) {
  OpenDatabase open(Settings(m_name));
  const std::int32_t page = CommittedPages(open, 1, 0x11)[0];
  Session a(*open.database);
  Session b(*open.database);
  a.SetConnected(true);
  b.SetConnected(true);
  a.StartTransaction();
  b.StartTransaction();
  Rewrite(open.Pages(), b.SessionID, page, 0xBB);
  Rewrite(open.Pages(), a.SessionID, page, 0xAA);
  a.Commit(false);
  EXPECT_EQ(NativeErrorOf([&] { b.Commit(false); }), 20336);
  EXPECT_TRUE(b.InTransaction);
  EXPECT_EQ(StoredValue(page), 0xAA);  // a's work stands
  b.Rollback();
  EXPECT_EQ(ValueAt(open.Pages(), b.SessionID, page), 0xAA);
  // b starts again from a's version and may commit now.
  b.StartTransaction();
  Rewrite(open.Pages(), b.SessionID, page, 0xBC);
  b.Commit(false);
  EXPECT_EQ(StoredValue(page), 0xBC);
}

// The first session to connect sets the mode for the whole database object, and the loop tries
// both orders. The third session getting slot 1 shows that the refused one used up no slot.
TEST_F(DiskDatabaseDataTest, OneProcessCannotMixSingleUserAndMultiUserSessions) {
  for (const bool firstMultiUser : {false, true}) {
    OpenDatabase open(Settings(m_name));
    Session first(*open.database, firstMultiUser);
    first.SetConnected(true);
    Session second(*open.database, !firstMultiUser);
    EXPECT_EQ(
        testutil::MessageOf([&] { second.SetConnected(true); }),
        "Cannot open database in multi-user and signle-user mode at the same time - Native error: 20235");
    EXPECT_EQ(open.database->Sessions().size(), 1u);
    Session third(*open.database, firstMultiUser);
    third.SetConnected(true);
    EXPECT_EQ(third.SessionID, 1);
  }
}

TEST_F(DiskDatabaseDataTest, AnExclusiveOpenIsSingleUserWhatEverWasAsked) {
  OpenDatabase open(Settings(m_name));
  // Asks for multi-user and exclusive together. Connecting resolves the conflict by resetting
  // MultiUser on the session itself, not just on the database.
  Session session(*open.database, true, true);
  session.SetConnected(true);
  EXPECT_FALSE(session.MultiUser);
  EXPECT_FALSE(open.database->MultiUser());
  EXPECT_TRUE(open.Pages().Exclusive());
  EXPECT_TRUE(open.database->SingleUserRegistered());
  EXPECT_FALSE(open.database->ReadOnly());
}

TEST_F(DiskDatabaseDataTest, SessionsLeavingInsideATransactionTakeTheirChangesAlong) {
  OpenDatabase open(Settings(m_name));
  const std::vector<std::int32_t> pages = CommittedPages(open, 2, 0x11);
  // This session stays connected while the others come and go, so the file remains open and a
  // leftover change under a reused slot would still be in memory to be found.
  Session stays(*open.database);
  stays.SetConnected(true);
  std::int32_t slot = -1;
  {
    Session leaves(*open.database);
    leaves.SetConnected(true);
    slot = leaves.SessionID;
    leaves.StartTransaction();
    Rewrite(open.Pages(), leaves.SessionID, pages[0], 0xEE);
    leaves.SetConnected(false);
    EXPECT_FALSE(leaves.InTransaction);
  }
  // The next session given the slot inherits nothing: its commit writes only
  // its own change.
  Session next(*open.database);
  next.SetConnected(true);
  ASSERT_EQ(next.SessionID, slot);
  next.StartTransaction();
  Rewrite(open.Pages(), next.SessionID, pages[1], 0x22);
  next.Commit(false);
  EXPECT_EQ(StoredValue(pages[0]), 0x11);
  EXPECT_EQ(StoredValue(pages[1]), 0x22);

  // The last session leaving inside a transaction is rolled back before the
  // file closes.
  next.SetConnected(false);
  stays.StartTransaction();
  Rewrite(open.Pages(), stays.SessionID, pages[1], 0x33);
  stays.SetConnected(false);
  EXPECT_FALSE(open.database->IsOpen());
  EXPECT_EQ(StoredValue(pages[1]), 0x22);
  // A fresh database object reads the state from the file, showing that the close inside a
  // transaction did not leave it marked as half written.
  OpenDatabase again(Settings(m_name));
  Session check(*again.database);
  check.SetConnected(true);
  EXPECT_FALSE(check.NeedsRepair);
}

TEST_F(DiskDatabaseDataTest, SlotsRunOutInEitherModeAndFreedOnesAreGivenAgain) {
  for (const bool multiUser : {true, false}) {
    OpenDatabase open(Settings(m_name));
    std::vector<std::unique_ptr<Session>> sessions;
    // The bound matches the four connections the file was created with in SetUp.
    for (int i = 0; i < 4; ++i) {
      sessions.push_back(std::make_unique<Session>(*open.database, multiUser));
      sessions.back()->SetConnected(true);
      EXPECT_EQ(sessions.back()->SessionID, i);
    }
    Session extra(*open.database, multiUser);
    EXPECT_EQ(NativeErrorOf([&] { extra.SetConnected(true); }), 20094) << multiUser;
    // Four sessions hold four slots; a single-user process holds all four.
    EXPECT_EQ(open.database->GetActiveSessionCount(), 4);
    // Frees a slot in the middle, so getting 2 again proves that the gap is reused.
    sessions[2]->SetConnected(false);
    Session again(*open.database, multiUser);
    again.SetConnected(true);
    EXPECT_EQ(again.SessionID, 2);
  }
}

TEST_F(DiskDatabaseDataTest, AFileLeftHalfWrittenIsReportedAsNeedingRepair) {
  {
    // Opening for both reading and writing keeps the existing contents; output alone would
    // truncate the file. The inner scope closes the stream, so the byte is on file before the
    // database opens it.
    std::fstream file(m_name, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(42);
    file.put(1);  // state: a commit is being written
  }
  OpenDatabase open(Settings(m_name));
  Session session(*open.database);
  session.SetConnected(true);
  EXPECT_TRUE(session.NeedsRepair);
}

TEST_F(DiskDatabaseDataTest, AFailedOpenLeavesTheDatabaseClosedAndReady) {
  const std::string missing = m_dir.File("missing.vsx");
  {
    // The file exists, so the open fails over its contents and not over a missing path.
    std::ofstream junk(missing, std::ios::binary);
    junk << std::string(500, 'x');
  }
  OpenDatabase open(Settings(missing));
  Session session(*open.database);
  EXPECT_EQ(NativeErrorOf([&] { session.SetConnected(true); }), 10470);
  EXPECT_FALSE(open.database->IsOpen());
  EXPECT_TRUE(open.database->Sessions().empty());
  CreateDatabase(Settings(missing));
  // The same session and database objects are used again, so anything left behind by the failed
  // open would show here.
  session.SetConnected(true);
  EXPECT_TRUE(open.database->IsOpen());
}

TEST_F(DiskDatabaseDataTest, TheTableListIsKeptThroughTheDatabase) {
  OpenDatabase open(Settings(m_name));
  Session session(*open.database);
  // Pairs the expected native error with a call made before any session has connected. The codes
  // differ, so a mix-up between two operations is caught too.
  for (auto call : std::vector<std::pair<int, std::function<void()>>>{
           {20334, [&] { open.database->AddTableEntry(1, "T", 2, 3, 4); }},
           {20129, [&] { open.database->GetTableEntry("T"); }},
           {20130, [&] { open.database->DeleteTableEntry("T"); }},
           {20131, [&] { open.database->RenameTableEntry("T", "U"); }},
           {20337,
            [&] {
              std::vector<std::string> names;
              open.database->GetTableNames(names);
            }},
           {30399, [&] { open.database->GetNextObjectID(); }},
       }) {
    EXPECT_EQ(NativeErrorOf(call.second), call.first);
  }
  session.SetConnected(true);
  const std::int32_t first = open.database->GetNextObjectID();
  EXPECT_EQ(open.database->GetNextObjectID(), first + 1);
  open.database->AddTableEntry(first, "Orders", 10, 11, 12);
  open.database->AddTableEntry(first + 1, "Lines", 20, 21, 22);
  // Table list changes are recorded under the engine's own session id, not under the connected
  // session, so they are applied here without a transaction of that session.
  open.Pages().ApplyChanges(kEngineSessionID);
  // Names are matched without regard to case: ORDERS finds Orders here, and lines collides with
  // Lines below.
  open.database->RenameTableEntry("ORDERS", "Sales");
  open.Pages().ApplyChanges(kEngineSessionID);
  EXPECT_EQ(NativeErrorOf([&] { open.database->AddTableEntry(first + 2, "lines", 1, 2, 3); }), 30395);
  // Drops whatever the refused add may have changed, so that it cannot reach the file with a later
  // apply.
  open.Pages().DiscardChanges(kEngineSessionID);
  // The only session leaves, which closes the file, so the list checked after reconnecting has to
  // come from disk.
  session.SetConnected(false);

  session.SetConnected(true);
  std::vector<std::string> names;
  open.database->GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Sales", "Lines"}));
  EXPECT_TRUE(open.database->TableExists("sales"));
  const TVSXTableListEntry lines = open.database->GetTableEntry("LINES");
  EXPECT_EQ(lines.TableId, first + 1);
  EXPECT_EQ(lines.LocksStart, 22);
  open.database->DeleteTableEntry("Sales");
  open.Pages().ApplyChanges(kEngineSessionID);
  // The vector still holds two names from the earlier call; the single name expected next shows
  // that the list is replaced, not appended to.
  open.database->GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Lines"});
  EXPECT_GT(open.database->GetNextObjectID(), first + 1);  // the counter is kept in the file
}

TEST_F(DiskDatabaseDataTest, FileServicesWorkWhileOpenAndDoNothingWhileClosed) {
  OpenDatabase open(Settings(m_name));
  // No session has connected yet, so these calls meet a closed file. They must return without an
  // error, and the repair mode set here must not stick.
  open.database->TruncateDatabaseFile();
  open.database->SetRepairMode(true);
  EXPECT_FALSE(open.database->GetRepairMode());
  EXPECT_EQ(open.database->GetActiveSessionCount(), 0);
  open.database->FlushBuffers();

  Session session(*open.database);
  session.SetConnected(true);
  EXPECT_FALSE(open.database->IsEncrypted());
  open.database->SetRepairMode(true);
  EXPECT_TRUE(open.database->GetRepairMode());
  open.database->SetRepairMode(false);
  open.database->FlushBuffers();
  // The spare pages behind the highest used one (page 4) are cut off.
  open.database->TruncateDatabaseFile();
  EXPECT_EQ(open.Pages().HeaderPageCount(), 5);
  // Pages 0 to 4 make five, so the file ends at 380 + 5 * 4096 = 20860 bytes.
  EXPECT_EQ(disk_file_support::FileBytes(m_name).size(), 380u + 5u * 4096u);
}

TEST_F(DiskDatabaseDataTest, TheTablesLockIsHeldUntilGivenBack) {
  OpenDatabase open(Settings(m_name));
  Session session(*open.database, true);
  session.SetConnected(true);
  // The lock is not counted per caller: a second call on the same object is refused like one from
  // a stranger. The refused call adds nothing to undo, so one unlock frees the lock and a second
  // one fails with 20211.
  open.database->LockTables();
  // A second holder waits, here without sleeping, and gives up.
  EXPECT_EQ(testutil::MessageOf([&] { open.database->LockTables(); }),
            "Database tables are locked - Native error: 20210");
  open.database->UnlockTables();
  EXPECT_EQ(NativeErrorOf([&] { open.database->UnlockTables(); }), 20211);
  open.database->LockTables();
  open.database->UnlockTables();
}

// A commit first turns the transaction's table locks into write locks and only then stores pages.
// While a reader holds the table the conversion fails with 20233, the page on disk stays 0x00, and
// the transaction and its lock remain. Once the reader lets go, the same transaction can commit
// without redoing its work.
TEST_F(DiskDatabaseDataTest, ATransactionsTableLocksAreConvertedAtCommitAndReleasedAfter) {
  OpenDatabase open(Settings(m_name));
  Session writer(*open.database, true);
  Session reader(*open.database, true);
  writer.SetConnected(true);
  reader.SetConnected(true);
  const std::int32_t table =
      open.database->TableLocksOpener()->CreateTableLocks(open.database->MaxConnections());
  auto locks = open.database->TableLocksOpener()->OpenTableLocks(table);
  TVSXDatabaseTableLockManager& manager = *open.database->LockManager();
  const std::int32_t page = AddPage(open.Pages(), writer.SessionID, 0x44);

  writer.StartTransaction();
  ASSERT_TRUE(manager.LockTable(writer.SessionID, kTableLockTransaction, *locks, 1, 0, false, false));
  ASSERT_TRUE(manager.LockTable(reader.SessionID, kTableLockRead, *locks, 1, 0, false, true));
  // The reader keeps the writer from turning its lock into a write lock.
  EXPECT_EQ(NativeErrorOf([&] { writer.Commit(false); }), 20233);
  EXPECT_TRUE(writer.InTransaction);
  EXPECT_EQ(manager.HeldLocks(writer.SessionID).size(), 1u);  // kept until the rollback
  EXPECT_EQ(StoredValue(page), 0x00);

  ASSERT_TRUE(manager.UnlockTable(reader.SessionID, kTableLockRead, *locks, false, false));
  writer.Commit(true);
  EXPECT_TRUE(manager.HeldLocks(writer.SessionID).empty());
  EXPECT_EQ(StoredValue(page), 0x44);

  // A rollback has to release the table lock as well, although it converts nothing.
  writer.StartTransaction();
  ASSERT_TRUE(manager.LockTable(writer.SessionID, kTableLockTransaction, *locks, 1, 0, false, false));
  writer.Rollback();
  EXPECT_TRUE(manager.HeldLocks(writer.SessionID).empty());
}

}  // namespace
}  // namespace vsx
