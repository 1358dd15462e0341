// Two processes on one database file, each through its own local session and
// cursor in multi-user mode: record locks, the checks against rows the other
// changed or deleted, transactions the other must not see until committed,
// and locks given back by a process that was killed.
// The parent makes the file and closes it before forking, so no descriptor
// (and no lock) is shared; A is the child, B the parent.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/storage/table/built_in_databases.h"
#include "tests/engine/storage/table/local_cursor_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::localtest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

// One side's connection to the file and its cursor on T.
struct Side {
  explicit Side(const std::string& file) {
    session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = "db";
    session->DatabaseFileName = file;
    session->MultiUser = true;
    session->SetConnected(true);
    table = std::make_unique<OpenCursor>(*session, "T");
  }
  ~Side() {
    table.reset();
    session.reset();
  }
  TVSXLocalCursor& cursor() { return table->cursor; }

  std::unique_ptr<TVSXLocalSession> session;
  std::unique_ptr<OpenCursor> table;
};

// The result code of a step as one byte for the pipe.
char Code(std::int32_t result) {
  return static_cast<char>('A' - result);
}

class LocalCursorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.File("shared.zdb");
    auto creator = std::make_unique<TVSXLocalSession>();
    creator->DatabaseName = "db";
    creator->DatabaseFileName = file;
    creator->MaxConnections = 10;
    creator->CreateDatabase();
    creator->MultiUser = true;
    creator->SetConnected(true);
    {
      OpenCursor t(*creator, "T", /*create=*/true);
      for (int id : {1, 2, 3}) ASSERT_EQ(t.Insert(id), kCursorResultOK);
    }
    creator->SetConnected(false);
  }

  testing_support::TempDir dir;
  std::string file;
};

TEST_F(LocalCursorProcessTest, ARowBeingEditedIsLockedForTheOtherProcessUntilPosted) {
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    if (!side.table->Find(2)) return 1;
    side.cursor().Edit();
    ch.Send(Code(side.cursor().LastResult));
    ch.Receive();
    side.table->SetId(22);
    side.cursor().Post(false);
    ch.Send(Code(side.cursor().LastResult));
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), Code(kCursorResultOK));
  Side b(file);
  ASSERT_TRUE(b.table->Find(2));
  // The default wait: 15 attempts, each 50 to 99 ms apart.
  const auto start = std::chrono::steady_clock::now();
  b.cursor().Edit();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(b.cursor().LastResult, kCursorRecordLocked);
  EXPECT_GE(waited, std::chrono::milliseconds(14 * 50));
  EXPECT_FALSE(b.cursor().HoldsEditLocks());
  // Another row is free meanwhile.
  ASSERT_TRUE(b.table->Find(3));
  b.cursor().Edit();
  EXPECT_EQ(b.cursor().LastResult, kCursorResultOK);
  b.cursor().Cancel(false);

  a.Send('p');
  ASSERT_EQ(a.Receive(), Code(kCursorResultOK));
  EXPECT_EQ(b.table->Update(22, 23), kCursorResultOK);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.table->Ids(), (std::vector<std::int32_t>{1, 3, 23}));
}

TEST_F(LocalCursorProcessTest, PostingOrEditingOverTheOtherProcessesChangeIsRefused) {
  Side b(file);
  b.cursor().LockWaits.RecordAttempts = 3;
  ASSERT_TRUE(b.table->Find(2));
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    ch.Send(side.table->Update(2, 20) == kCursorResultOK && side.table->Remove(3) == kCursorResultOK ? 'd' : 'x');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'd');
  // B still holds row 2 as it read it, and row 3's copy.
  b.table->SetId(99);
  b.cursor().Post(false);
  EXPECT_EQ(b.cursor().LastResult, kCursorUpdateModifiedByOther);
  EXPECT_EQ(b.table->Id(), 99);
  // An edit begun on the row as B read it is refused as well.
  ASSERT_TRUE(b.table->Find(20));
  b.table->SetId(2);
  b.cursor().Edit();
  EXPECT_EQ(b.cursor().LastResult, kCursorUpdateModifiedByOther);
  EXPECT_FALSE(b.cursor().HoldsEditLocks());

  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.table->Ids(), (std::vector<std::int32_t>{1, 20}));
}

TEST_F(LocalCursorProcessTest, DeletingARowTheOtherProcessDeletedReportsIt) {
  Side b(file);
  ASSERT_TRUE(b.table->Find(3));
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    ch.Send(side.table->Remove(3) == kCursorResultOK ? 'd' : 'x');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'd');
  b.cursor().Delete();
  EXPECT_EQ(b.cursor().LastResult, kCursorDeleteDeletedByOther);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.table->Ids(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(LocalCursorProcessTest, TheOtherProcessSeesATransactionOnlyOnceCommitted) {
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    side.session->StartTransaction();
    for (int id = 1000; id < 2000; ++id)
      if (side.table->Insert(id) != kCursorResultOK) return 1;
    ch.Send('i');
    ch.Receive();
    side.session->Rollback();
    ch.Send('r');
    ch.Receive();
    side.session->StartTransaction();
    for (int id = 10; id < 15; ++id)
      if (side.table->Insert(id) != kCursorResultOK) return 2;
    side.session->Commit(true);
    ch.Send('c');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'i');
  Side b(file);
  const std::vector<std::int32_t> before{1, 2, 3};
  EXPECT_EQ(b.table->Ids(), before);
  EXPECT_EQ(b.cursor().GetRecordCount(), 3);
  a.Send('r');
  ASSERT_EQ(a.Receive(), 'r');
  EXPECT_EQ(b.table->Ids(), before);
  a.Send('c');
  ASSERT_EQ(a.Receive(), 'c');
  EXPECT_EQ(b.table->Ids(), (std::vector<std::int32_t>{1, 2, 3, 10, 11, 12, 13, 14}));
  EXPECT_EQ(b.cursor().GetRecordCount(), 8);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
}

TEST_F(LocalCursorProcessTest, AKilledProcessLeavesNoRecordLocked) {
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    if (!side.table->Find(1)) return 1;
    side.cursor().Edit();
    ch.Send(Code(side.cursor().LastResult));
    ch.Receive();  // killed while waiting here
    return 0;
  });
  ASSERT_EQ(a.Receive(), Code(kCursorResultOK));
  Side b(file);
  b.cursor().LockWaits.RecordAttempts = 2;
  ASSERT_TRUE(b.table->Find(1));
  b.cursor().Edit();
  ASSERT_EQ(b.cursor().LastResult, kCursorRecordLocked);
  a.KillHard();
  b.cursor().Edit();
  EXPECT_EQ(b.cursor().LastResult, kCursorResultOK);
  b.table->SetId(100);
  b.cursor().Post(false);
  EXPECT_EQ(b.cursor().LastResult, kCursorResultOK);
  EXPECT_EQ(b.table->Ids(), (std::vector<std::int32_t>{2, 3, 100}));
}

}  // namespace
}  // namespace vsx::localtest
