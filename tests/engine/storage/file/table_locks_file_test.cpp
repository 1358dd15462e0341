#include "engine/storage/file/table_locks_file.h"

#include <gtest/gtest.h>

#include "tests/engine/storage/file/table_locks_test_support.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_locks::NativeErrorOf;
using testing_locks::TLockTables;
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

constexpr int kSlots = 4;

class TableLocksFileTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_locks::MakeLockFile(m_db, m_name, 1, kSlots); }

  TempDir m_dir;
  std::string m_name = m_dir.File("locks.db");
  TVSXDatabaseFile m_db;
  TLockTables m_tables{m_db, kSlots};
};

TEST_F(TableLocksFileTest, TypeAndRecordBytesSitWhereTheFormatSays) {
  auto file = m_tables.OpenTableLocks(10);
  ASSERT_EQ(file->SlotCount(), kSlots);
  ASSERT_TRUE(file->LockTypeByte(2, 3));
  const TVSXLockedRecord record{std::byte{1}, std::byte{2}, std::byte{3},
                                std::byte{4}, std::byte{5}, std::byte{6}};
  ASSERT_TRUE(file->LockRecordByte(1, record));

  // Another process sees exactly positions 3N + 2 and 5N + 1 taken, and the
  // record's six bytes at 6N + 6.
  ChildProcess child([&](ChildChannel&) {
    TVSXDatabaseFile other;
    other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
    TLockTables tables(other, kSlots);
    auto view = tables.OpenTableLocks(10);
    auto& region = view->Region();
    for (int pos = 0; pos < 6 * kSlots; ++pos) {
      const bool expected = pos == 3 * kSlots + 2 || pos == 5 * kSlots + 1;
      if (region.IsByteLocked(pos) != expected) return 1;
    }
    TVSXLockedRecord stored{};
    region.DirectReadBuffer(stored, 6 * kSlots + 6);
    if (stored != record) return 2;
    if (!view->OthersHold(0, 3) || view->OthersHold(2, 3)) return 3;
    if (!view->IsRecordLockedByOther(0, record) || view->IsRecordLockedByOther(1, record)) return 4;
    TVSXLockedRecord otherRecord = record;
    otherRecord[5] = std::byte{7};
    if (view->IsRecordLockedByOther(0, otherRecord)) return 5;
    return 0;
  });
  EXPECT_EQ(child.Wait(), 0);

  EXPECT_TRUE(file->UnlockRecordByte(1));
  EXPECT_FALSE(file->IsRecordLockedByOther(0, record));
  EXPECT_TRUE(file->UnlockTypeByte(2, 3));
  EXPECT_FALSE(file->Region().IsRegionLocked(0, 12 * kSlots));
}

TEST_F(TableLocksFileTest, SessionBeyondTheSlotsAndTheExclusiveType) {
  auto file = m_tables.OpenTableLocks(10);
  EXPECT_EQ(NativeErrorOf([&] { file->LockTypeByte(kSlots, 0); }), 20200);
  EXPECT_EQ(NativeErrorOf([&] { file->LockRecordByte(kSlots, {}); }), 20200);
  EXPECT_FALSE(file->LockTypeByte(0, kTableLockExclusive));
  EXPECT_FALSE(file->UnlockTypeByte(0, kTableLockExclusive));
  EXPECT_FALSE(file->OthersHold(0, kTableLockExclusive));
  EXPECT_FALSE(file->Region().IsRegionLocked(0, 12 * kSlots));
}

TEST_F(TableLocksFileTest, CompatibleLooksOnlyAtOtherSessionsAndHonoursAllowWriters) {
  auto file = m_tables.OpenTableLocks(10);
  ASSERT_TRUE(file->LockTypeByte(0, kTableLockEdit));
  EXPECT_TRUE(file->Compatible(0, kTableLockTransaction, false));  // its own edit lock
  EXPECT_FALSE(file->Compatible(1, kTableLockTransaction, false));
  EXPECT_TRUE(file->Compatible(1, kTableLockTransaction, true));
  EXPECT_FALSE(file->Compatible(1, kTableLockExclusive, true));
  EXPECT_TRUE(file->Compatible(1, kTableLockWrite, false));
  ASSERT_TRUE(file->UnlockTypeByte(0, kTableLockEdit));
}

TEST(TableLocksFileClosed, EveryOperationReportsTheMissingFile) {
  TVSXTableLocksFile file;
  EXPECT_EQ(NativeErrorOf([&] { file.GetStartPage(); }), 10483);
  EXPECT_EQ(NativeErrorOf([&] { file.LockFile(); }), 10489);
  EXPECT_EQ(NativeErrorOf([&] { file.UnlockFile(); }), 10490);
  EXPECT_EQ(NativeErrorOf([&] { file.LockTypeByte(0, 0); }), 10491);
  EXPECT_EQ(NativeErrorOf([&] { file.UnlockTypeByte(0, 0); }), 10492);
  EXPECT_EQ(NativeErrorOf([&] { file.OthersHold(0, 0); }), 10493);
  EXPECT_EQ(NativeErrorOf([&] { file.IsRecordLockedByOther(0, {}); }), 10494);
}

}  // namespace
}  // namespace vsx
