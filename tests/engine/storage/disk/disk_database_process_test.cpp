// Two processes on one database file: multi-user opens share it, a
// single-user open keeps the others out, a killed process's slot is freed,
// and commits and rollbacks are seen (or not) from the other process at the
// page level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/storage/disk/disk_database_data.h"
#include "tests/engine/storage/disk/disk_database_support.h"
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
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testutil::NativeErrorOf;

// One byte for a small number, the other side's answer.
char Digit(int n) {
  return static_cast<char>('0' + n);
}

class DiskDatabaseProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDatabase(Settings(m_name, 3)); }
  TempDir m_dir;
  std::string m_name = m_dir.File("shared.vsx");
};

TEST_F(DiskDatabaseProcessTest, MultiUserOpensShareTheFile) {
  OpenDatabase here(Settings(m_name));
  Session mine(*here.database, true);
  mine.SetConnected(true);
  ASSERT_EQ(mine.SessionID, 0);
  ChildProcess child([&](ChildChannel& ch) {
    OpenDatabase there(Settings(m_name));
    Session theirs(*there.database, true);
    theirs.SetConnected(true);
    ch.Send(Digit(theirs.SessionID));
    ch.Send(Digit(there.database->GetActiveSessionCount()));
    ch.Receive();
    return 0;
  });
  EXPECT_EQ(child.Receive(), '1');  // the next free slot
  EXPECT_EQ(child.Receive(), '2');
  EXPECT_EQ(here.database->GetActiveSessionCount(), 2);
  child.Send('x');
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(here.database->GetActiveSessionCount(), 1);
}

TEST_F(DiskDatabaseProcessTest, ASingleUserOpenKeepsTheOthersOut) {
  OpenDatabase here(Settings(m_name));
  Session mine(*here.database, false);
  mine.SetConnected(true);
  ASSERT_TRUE(here.database->SingleUserRegistered());
  ChildProcess child([&](ChildChannel& ch) {
    OpenDatabase there(Settings(m_name));
    Session multi(*there.database, true);
    ch.Send(testutil::MessageOf([&] { multi.SetConnected(true); }) ==
                    "Cannot connect session. Maximum connections quantity exceeded or database is open in "
                    "single-user mode - Native error: 20094"
                ? 'E'
                : '?');
    ch.Send(there.database->IsOpen() ? 'o' : 'c');  // nobody connected: closed again
    // Single-user here too: connected, but only to read.
    Session single(*there.database, false);
    single.SetConnected(true);
    ch.Send(there.database->ReadOnly() && !there.database->SingleUserRegistered() ? 'R' : 'W');
    return 0;
  });
  EXPECT_EQ(child.Receive(), 'E');
  EXPECT_EQ(child.Receive(), 'c');
  EXPECT_EQ(child.Receive(), 'R');
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(here.database->ReadOnly());
}

// The process that found the file held single-user reads it, and a commit
// that would write is refused: the holder trusts its cached pages unchecked.
TEST_F(DiskDatabaseProcessTest, AReadOnlySecondProcessReadsButNeverWrites) {
  OpenDatabase here(Settings(m_name));
  Session mine(*here.database, false);
  mine.SetConnected(true);
  const std::int32_t page = AddPage(here.Pages(), mine.SessionID, 0x11);
  mine.StartTransaction();
  mine.Commit(true);
  mine.StartTransaction();
  Rewrite(here.Pages(), mine.SessionID, page, 0x22);  // not committed
  ChildProcess child([&](ChildChannel& ch) {
    OpenDatabase there(Settings(m_name));
    Session theirs(*there.database, false);
    theirs.SetConnected(true);
    ch.Send(static_cast<char>(ValueAt(there.Pages(), theirs.SessionID, page)));
    theirs.StartTransaction();
    Rewrite(there.Pages(), theirs.SessionID, page, 0x33);
    ch.Send(NativeErrorOf([&] { theirs.Commit(true); }) == 20339 ? 'R' : '?');
    theirs.Rollback();
    return 0;
  });
  EXPECT_EQ(child.Receive(), 0x11);
  EXPECT_EQ(child.Receive(), 'R');
  EXPECT_EQ(child.Wait(), 0);
  mine.Commit(true);
  EXPECT_EQ(ValueAt(here.Pages(), mine.SessionID, page), 0x22);
  OpenDatabase again(Settings(m_name));
  mine.SetConnected(false);
  Session check(*again.database, false);
  check.SetConnected(true);
  EXPECT_EQ(ValueAt(again.Pages(), check.SessionID, page), 0x22);
}

TEST_F(DiskDatabaseProcessTest, AMultiUserProcessMakesALaterSingleUserOneReadOnly) {
  OpenDatabase here(Settings(m_name));
  Session mine(*here.database, true);
  mine.SetConnected(true);
  ChildProcess child([&](ChildChannel& ch) {
    OpenDatabase there(Settings(m_name));
    Session single(*there.database, false);
    single.SetConnected(true);
    ch.Send(there.database->ReadOnly() ? 'R' : 'W');
    return 0;
  });
  EXPECT_EQ(child.Receive(), 'R');
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(DiskDatabaseProcessTest, AKilledProcessesSlotsAreFreed) {
  for (const bool childMultiUser : {true, false}) {
    ChildProcess child([&](ChildChannel& ch) {
      OpenDatabase there(Settings(m_name));
      Session theirs(*there.database, childMultiUser);
      theirs.SetConnected(true);
      ch.Send(Digit(theirs.SessionID));
      ch.Receive();  // killed while waiting here
      return 0;
    });
    ASSERT_EQ(child.Receive(), '0');
    {
      OpenDatabase here(Settings(m_name));
      Session mine(*here.database, true);
      if (childMultiUser) {
        mine.SetConnected(true);
        EXPECT_EQ(mine.SessionID, 1);
        EXPECT_EQ(here.database->GetActiveSessionCount(), 2);
      } else {
        EXPECT_EQ(NativeErrorOf([&] { mine.SetConnected(true); }), 20094);
      }
    }
    child.KillHard();
    OpenDatabase here(Settings(m_name));
    Session mine(*here.database, childMultiUser);
    mine.SetConnected(true);
    EXPECT_EQ(mine.SessionID, 0) << childMultiUser;
    EXPECT_EQ(here.database->GetActiveSessionCount(), childMultiUser ? 1 : 3);
    EXPECT_FALSE(here.database->ReadOnly());
  }
}

TEST_F(DiskDatabaseProcessTest, CommitsAreSeenFromTheOtherProcessAndRollbacksNever) {
  OpenDatabase here(Settings(m_name));
  Session mine(*here.database, true);
  mine.SetConnected(true);
  const std::int32_t page = AddPage(here.Pages(), mine.SessionID, 0x11);
  mine.StartTransaction();
  mine.Commit(true);

  // The child reads the page when asked ('r') and answers with its first
  // byte; 'w' makes it write 0x44 and commit.
  ChildProcess child([&](ChildChannel& ch) {
    OpenDatabase there(Settings(m_name));
    Session theirs(*there.database, true);
    theirs.SetConnected(true);
    for (char command = ch.Receive(); command != 'q' && command != '\0'; command = ch.Receive()) {
      if (command == 'w') {
        theirs.StartTransaction();
        Rewrite(there.Pages(), theirs.SessionID, page, 0x44);
        theirs.Commit(true);
        ch.Send('w');
      } else {
        ch.Send(static_cast<char>(ValueAt(there.Pages(), theirs.SessionID, page)));
      }
    }
    return 0;
  });
  const auto childSees = [&] {
    child.Send('r');
    return static_cast<std::uint8_t>(child.Receive());
  };
  EXPECT_EQ(childSees(), 0x11);

  mine.StartTransaction();
  Rewrite(here.Pages(), mine.SessionID, page, 0x22);
  EXPECT_EQ(childSees(), 0x11);  // not committed
  mine.Rollback();
  EXPECT_EQ(childSees(), 0x11);

  mine.StartTransaction();
  Rewrite(here.Pages(), mine.SessionID, page, 0x33);
  mine.Commit(true);
  EXPECT_EQ(childSees(), 0x33);

  child.Send('w');
  ASSERT_EQ(child.Receive(), 'w');
  EXPECT_EQ(ValueAt(here.Pages(), mine.SessionID, page), 0x44);
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

// The hand-over of an exclusive hold, many times over: the holder lets go and
// comes straight back in multi-user mode while the other process keeps
// trying to open the file. Whenever the holder lets go during one of those
// tries, the other process must come in read-write and multi-user, taking one
// slot; were it to fall back to a read-only single-user open, it would hold
// every slot and the holder's shared reopen would find none (20094).
TEST_F(DiskDatabaseProcessTest, AnOpenRetriedWhileAnExclusiveHolderLetsGoComesInBesideIt) {
  constexpr int kHandOvers = 150;
  ChildProcess holder([&](ChildChannel& ch) {
    for (int round = 0; round < kHandOvers; ++round) {
      OpenDatabase there(Settings(m_name));
      {
        Session exclusive(*there.database, false, true);
        exclusive.SetConnected(true);
        ch.Send(there.database->ReadOnly() ? 'R' : 'h');
        if (ch.Receive() != 'r') return 1;
      }
      Session shared(*there.database, true);
      std::string failure;
      try {
        shared.SetConnected(true);
      } catch (const std::exception& error) {
        failure = error.what();
      }
      // 'k', or the whole message (its native error included) ended by '\0'.
      if (failure.empty()) {
        ch.Send('k');
      } else {
        for (const char c : failure) ch.Send(c != '\0' ? c : ' ');
        ch.Send('\0');
      }
      if (ch.Receive() != 'n') return 2;
    }
    return 0;
  });
  int raced = 0;  // rounds where an attempt was refused before one got in
  for (int round = 0; round < kHandOvers; ++round) {
    ASSERT_EQ(holder.Receive(), 'h') << "round " << round;
    OpenDatabase here(Settings(m_name));
    Session mine(*here.database, true);
    ASSERT_NE(NativeErrorOf([&] { mine.SetConnected(true); }), 0) << "the file is held exclusively";
    holder.Send('r');
    for (int attempt = 0; NativeErrorOf([&] { mine.SetConnected(true); }) != 0; ++attempt) {
      ASSERT_LT(attempt, 1000000) << "round " << round;
      raced += attempt == 0 ? 1 : 0;
    }
    EXPECT_FALSE(here.database->ReadOnly()) << "round " << round;
    EXPECT_TRUE(here.database->MultiUser()) << "round " << round;
    std::string reopen(1, holder.Receive());
    if (reopen != "k")
      for (char c = holder.Receive(); c != '\0'; c = holder.Receive()) reopen += c;
    EXPECT_EQ(reopen, "k") << "the holder's shared reopen failed, round " << round;
    mine.SetConnected(false);
    holder.Send('n');
  }
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_GT(raced, 0) << "no attempt ever overlapped a hand-over";
}

}  // namespace
}  // namespace vsx
