// Table and record locks between processes: each process has its own handle
// on the database file and its own lock manager; only the byte locks meet.
#include <gtest/gtest.h>

#include "engine/storage/file/lock_manager.h"
#include "tests/engine/storage/file/table_locks_test_support.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_locks::TLockTables;
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

constexpr int kSlots = 3;
constexpr std::int32_t kTable = 10;
constexpr int kParentSession = 0;
constexpr int kChildSession = 1;

TVSXLockedRecord Record(std::uint8_t page) {
  return {std::byte{page}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{1}, std::byte{0}};
}

// What a child does after opening its own handle and manager.
using TChildBody = std::function<bool(TVSXDatabaseTableLockManager&, TVSXTableLocksFile&)>;

class LockManagerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_locks::MakeLockFile(m_db, m_name, 1, kSlots);
    m_manager.SetSleepProc(testing_locks::NoSleep);
    m_file = m_tables.OpenTableLocks(kTable);
  }
  void TearDown() override { EXPECT_NO_THROW(m_manager.Close()); }

  // The child takes its locks with `take`, answers 'L' (or 'F' when refused),
  // and on 'Q' releases with `release` and ends with 0.
  std::unique_ptr<ChildProcess> StartChild(TChildBody take, TChildBody release) {
    return std::make_unique<ChildProcess>([=, this](ChildChannel& ch) {
      TVSXDatabaseFile db;
      db.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
      TLockTables tables(db, kSlots);
      TVSXDatabaseTableLockManager manager(kSlots, tables, [] { return false; });
      manager.SetSleepProc(testing_locks::NoSleep);
      auto file = tables.OpenTableLocks(kTable);
      if (!take(manager, *file)) {
        ch.Send('F');
        return 1;
      }
      ch.Send('L');
      if (ch.Receive() != 'Q') return 2;
      if (!release(manager, *file)) return 3;
      manager.Close();
      return 0;
    });
  }

  bool Lock(TVSXTableLockType type, bool allowWriters = false) {
    return m_manager.LockTable(kParentSession, type, *m_file, 1, 10, false, allowWriters);
  }
  bool Unlock(TVSXTableLockType type) {
    return m_manager.UnlockTable(kParentSession, type, *m_file, false, false);
  }

  TempDir m_dir;
  std::string m_name = m_dir.File("locks.db");
  TVSXDatabaseFile m_db;
  TLockTables m_tables{m_db, kSlots};
  TVSXDatabaseTableLockManager m_manager{kSlots, m_tables, [] { return false; }};
  std::unique_ptr<TVSXTableLocksFile> m_file;
};

TEST_F(LockManagerProcessTest, AnotherProcessSeesTheCompatibilityTable) {
  for (TVSXTableLockType held = 0; held < kTableLockTypeCount; ++held) {
    auto child = StartChild(
        [held](auto& manager, auto& file) {
          return manager.LockTable(kChildSession, held, file, 1, 10, false, false);
        },
        [held](auto& manager, auto& file) {
          return manager.UnlockTable(kChildSession, held, file, false, false);
        });
    ASSERT_EQ(child->Receive(), 'L') << int(held);
    for (TVSXTableLockType requested = 0; requested < kTableLockTypeCount; ++requested) {
      const bool granted = Lock(requested);
      EXPECT_EQ(granted, TableLocksCompatible(held, requested)) << int(held) << " vs " << int(requested);
      if (granted) ASSERT_TRUE(Unlock(requested));
    }
    child->Send('Q');
    EXPECT_EQ(child->Wait(), 0) << int(held);
  }
}

TEST_F(LockManagerProcessTest, ARecordLockedElsewhereIsRefusedUntilReleased) {
  auto child = StartChild(
      [](auto& manager, auto& file) { return manager.LockRecord(kChildSession, file, Record(9), 1, 10); },
      [](auto& manager, auto& file) { return manager.UnlockRecord(kChildSession, file, Record(9)); });
  ASSERT_EQ(child->Receive(), 'L');
  EXPECT_FALSE(m_manager.LockRecord(kParentSession, *m_file, Record(9), 3, 1));
  ASSERT_TRUE(m_manager.LockRecord(kParentSession, *m_file, Record(8), 3, 1));
  ASSERT_TRUE(m_manager.UnlockRecord(kParentSession, *m_file, Record(8)));
  child->Send('Q');
  EXPECT_EQ(child->Wait(), 0);
  EXPECT_TRUE(m_manager.LockRecord(kParentSession, *m_file, Record(9), 1, 1));
  EXPECT_TRUE(m_manager.UnlockRecord(kParentSession, *m_file, Record(9)));
}

// A killed process's locks vanish with its handle: its exclusive table lock
// and its record lock no longer keep anyone out.
TEST_F(LockManagerProcessTest, AKilledHoldersLocksVanish) {
  auto child = StartChild(
      [](auto& manager, auto& file) {
        return manager.LockTable(kChildSession, kTableLockTransaction, file, 1, 10, false, true) &&
               manager.LockRecord(kChildSession, file, Record(4), 1, 10);
      },
      [](auto&, auto&) { return false; });
  ASSERT_EQ(child->Receive(), 'L');
  EXPECT_FALSE(Lock(kTableLockExclusive));
  EXPECT_FALSE(Lock(kTableLockTransaction));
  child->KillHard();
  EXPECT_TRUE(m_manager.LockRecord(kParentSession, *m_file, Record(4), 1, 1));
  EXPECT_TRUE(m_manager.UnlockRecord(kParentSession, *m_file, Record(4)));
  EXPECT_TRUE(Lock(kTableLockExclusive));
  EXPECT_TRUE(Unlock(kTableLockExclusive));
}

TEST_F(LockManagerProcessTest, ACommitWaitsForAReaderInAnotherProcess) {
  ASSERT_TRUE(Lock(kTableLockTransaction, true));
  auto child = StartChild(
      [](auto& manager, auto& file) {
        return manager.LockTable(kChildSession, kTableLockRead, file, 1, 10, false, false);
      },
      [](auto& manager, auto& file) {
        return manager.UnlockTable(kChildSession, kTableLockRead, file, false, false);
      });
  ASSERT_EQ(child->Receive(), 'L');
  EXPECT_FALSE(m_manager.LockModifiedTables(kParentSession));
  child->Send('Q');
  ASSERT_EQ(child->Wait(), 0);
  EXPECT_TRUE(m_manager.LockModifiedTables(kParentSession));
  EXPECT_TRUE(m_manager.ReleaseTransactionLocks(kParentSession));
  EXPECT_TRUE(m_manager.HeldLocks(kParentSession).empty());
}

}  // namespace
}  // namespace vsx
