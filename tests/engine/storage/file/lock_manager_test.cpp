#include "engine/storage/file/lock_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

#include "tests/engine/storage/file/table_locks_test_support.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_locks::NativeErrorOf;
using testing_locks::TLockTables;
using testing_support::TempDir;

constexpr int kSlots = 4;
constexpr std::int32_t kTableA = 10;
constexpr std::int32_t kTableB = 20;

int g_sleeps = 0;
void CountSleep(int) {
  ++g_sleeps;
}

TVSXLockedRecord Record(std::uint8_t page, std::uint8_t slot) {
  return {std::byte{page}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{slot}, std::byte{0}};
}

class LockManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_locks::MakeLockFile(m_db, m_dir.File("locks.db"), 3, kSlots);
    m_manager.SetSleepProc(CountSleep);
    m_manager.SetRandomProc(testing_locks::NoRandom);
    m_a = m_tables.OpenTableLocks(kTableA);
    m_b = m_tables.OpenTableLocks(kTableB);
    g_sleeps = 0;
  }
  void TearDown() override {
    // Leave no locks behind; Close reports any that a test forgot.
    EXPECT_NO_THROW(m_manager.Close());
  }

  bool Lock(int session, TVSXTableLockType type, TVSXTableLocksFile& file, bool allowWriters = false,
            int tries = 1) {
    return m_manager.LockTable(session, type, file, tries, 40, false, allowWriters);
  }
  bool Unlock(int session, TVSXTableLockType type, TVSXTableLocksFile& file) {
    return m_manager.UnlockTable(session, type, file, false, false);
  }
  const TVSXTableLockEntry* Held(int session, TVSXTableLockType type, std::int32_t table) {
    m_held = m_manager.HeldLocks(session);
    for (const auto& e : m_held) {
      if (e.Type == type && e.Table == table) return &e;
    }
    return nullptr;
  }
  bool TypeByteLocked(TVSXTableLocksFile& file, int session, TVSXTableLockType type) {
    return file.Region().IsByteLocked(type * kSlots + session);
  }

  TempDir m_dir;
  TVSXDatabaseFile m_db;
  TLockTables m_tables{m_db, kSlots};
  bool m_exclusive = false;
  TVSXDatabaseTableLockManager m_manager{kSlots, m_tables, [this] { return m_exclusive; }};
  std::unique_ptr<TVSXTableLocksFile> m_a;
  std::unique_ptr<TVSXTableLocksFile> m_b;
  std::vector<TVSXTableLockEntry> m_held;
};

// Session 0 holds `held`, session 1 asks for `requested`, on one table of one
// process; the answer must be the compatibility table's.
TEST_F(LockManagerTest, SessionsOfOneProcessFollowTheCompatibilityTable) {
  for (TVSXTableLockType held = 0; held < kTableLockTypeCount; ++held) {
    ASSERT_TRUE(Lock(0, held, *m_a)) << int(held);
    for (TVSXTableLockType requested = 0; requested < kTableLockTypeCount; ++requested) {
      const bool granted = Lock(1, requested, *m_a);
      EXPECT_EQ(granted, TableLocksCompatible(held, requested)) << int(held) << " vs " << int(requested);
      if (granted) ASSERT_TRUE(Unlock(1, requested, *m_a));
    }
    ASSERT_TRUE(Unlock(0, held, *m_a));
    EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots));
  }
}

TEST_F(LockManagerTest, ReadersShareAndACommitWaitsForThem) {
  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  ASSERT_TRUE(Lock(1, kTableLockRead, *m_a));
  EXPECT_FALSE(Lock(2, kTableLockWrite, *m_a, true, 5));
  EXPECT_EQ(g_sleeps, 4);  // between the five tries, none after the last
  ASSERT_TRUE(Unlock(0, kTableLockRead, *m_a));
  EXPECT_FALSE(Lock(2, kTableLockWrite, *m_a));
  ASSERT_TRUE(Unlock(1, kTableLockRead, *m_a));
  EXPECT_TRUE(Lock(2, kTableLockWrite, *m_a));
  EXPECT_TRUE(Unlock(2, kTableLockWrite, *m_a));
}

TEST_F(LockManagerTest, TransactionWritersAndEditors) {
  ASSERT_TRUE(Lock(0, kTableLockTransaction, *m_a));
  EXPECT_FALSE(Lock(1, kTableLockTransaction, *m_a));
  EXPECT_FALSE(Lock(1, kTableLockEdit, *m_a));
  ASSERT_TRUE(Unlock(0, kTableLockTransaction, *m_a));
  EXPECT_TRUE(Lock(1, kTableLockTransaction, *m_a));
  ASSERT_TRUE(Unlock(1, kTableLockTransaction, *m_a));

  ASSERT_TRUE(Lock(0, kTableLockEdit, *m_a));
  EXPECT_FALSE(Lock(1, kTableLockTransaction, *m_a, false));
  EXPECT_TRUE(Lock(1, kTableLockTransaction, *m_a, true));
  ASSERT_TRUE(Unlock(1, kTableLockTransaction, *m_a));
  ASSERT_TRUE(Unlock(0, kTableLockEdit, *m_a));
}

TEST_F(LockManagerTest, NestingCountsUsesButAnEditLockDoesNotNest) {
  ASSERT_TRUE(Lock(0, kTableLockOpen, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockOpen, *m_a));
  EXPECT_EQ(Held(0, kTableLockOpen, kTableA)->Count, 2);
  ASSERT_TRUE(Unlock(0, kTableLockOpen, *m_a));
  EXPECT_TRUE(TypeByteLocked(*m_a, 0, kTableLockOpen));
  ASSERT_TRUE(Unlock(0, kTableLockOpen, *m_a));
  EXPECT_FALSE(TypeByteLocked(*m_a, 0, kTableLockOpen));

  ASSERT_TRUE(Lock(0, kTableLockEdit, *m_a));
  EXPECT_FALSE(Lock(0, kTableLockEdit, *m_a));
  ASSERT_TRUE(Unlock(0, kTableLockEdit, *m_a));

  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  EXPECT_TRUE(m_manager.UnlockTable(0, kTableLockRead, *m_a, false, true));
  EXPECT_EQ(Held(0, kTableLockRead, kTableA), nullptr);
}

// The open lock with the read lock in one round: the read lock comes along
// when it can be had at once and is refused (without a wait, the open lock
// still held) when another session writes; nested and covered reads count as
// LockTable's; both go back through UnlockTable.
TEST_F(LockManagerTest, AnOpenLockTakesTheReadLockAlongOnlyWhenItIsFreeAtOnce) {
  struct Case {
    const char* name;
    TVSXTableLockType otherHolds;  // another session's lock; 7: none
    TVSXTableLockType ownHolds;    // this session's lock before; 7: none
    bool readGranted;
    bool openByte;  // the open lock has a byte of its own
    bool readByte;  // so has the read lock
  };
  const Case cases[] = {
      {"free", 7, 7, true, true, true},
      {"another reads", kTableLockRead, 7, true, true, true},
      {"another commits", kTableLockWrite, 7, false, true, false},
      {"read held already (it covers the open)", 7, kTableLockRead, true, false, true},
      {"both covered by a transaction lock", 7, kTableLockTransaction, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherHolds < 7) ASSERT_TRUE(Lock(1, c.otherHolds, *m_a, true));
    if (c.ownHolds < 7) ASSERT_TRUE(Lock(0, c.ownHolds, *m_a, true));
    g_sleeps = 0;
    bool readGranted = !c.readGranted;
    ASSERT_TRUE(m_manager.LockTableWith(0, kTableLockOpen, kTableLockRead, *m_a, 3, 40, true, readGranted));
    EXPECT_EQ(readGranted, c.readGranted);
    EXPECT_EQ(g_sleeps, 0) << "neither lock waited";
    EXPECT_EQ(TypeByteLocked(*m_a, 0, kTableLockOpen), c.openByte);
    EXPECT_EQ(TypeByteLocked(*m_a, 0, kTableLockRead), c.readByte);
    // Granted, the read keeps a commit of another session out.
    if (c.otherHolds == 7) EXPECT_EQ(Lock(2, kTableLockWrite, *m_a, true), !c.readGranted);
    if (c.otherHolds == 7 && !c.readGranted) ASSERT_TRUE(Unlock(2, kTableLockWrite, *m_a));
    if (readGranted) ASSERT_TRUE(Unlock(0, kTableLockRead, *m_a));
    ASSERT_TRUE(Unlock(0, kTableLockOpen, *m_a));
    if (c.ownHolds < 7) ASSERT_TRUE(Unlock(0, c.ownHolds, *m_a));
    if (c.otherHolds < 7) ASSERT_TRUE(Unlock(1, c.otherHolds, *m_a));
    EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots)) << "every byte went back";
  }
  // The open lock itself still waits for an exclusive holder, and fails.
  ASSERT_TRUE(Lock(1, kTableLockExclusive, *m_a));
  bool readGranted = true;
  EXPECT_FALSE(m_manager.LockTableWith(0, kTableLockOpen, kTableLockRead, *m_a, 3, 40, true, readGranted));
  EXPECT_FALSE(readGranted);
  EXPECT_EQ(Held(0, kTableLockOpen, kTableA), nullptr);
  EXPECT_EQ(Held(0, kTableLockRead, kTableA), nullptr);
  ASSERT_TRUE(Unlock(1, kTableLockExclusive, *m_a));
}

TEST_F(LockManagerTest, MissingLocksAndSessionsOutsideTheSlots) {
  EXPECT_EQ(NativeErrorOf([&] { Unlock(0, kTableLockOpen, *m_a); }), 20202);
  EXPECT_TRUE(m_manager.UnlockTable(0, kTableLockOpen, *m_a, true, false));
  EXPECT_EQ(NativeErrorOf([&] { Lock(kSlots, kTableLockOpen, *m_a); }), 20200);
  EXPECT_EQ(NativeErrorOf([&] { Lock(-2, kTableLockOpen, *m_a); }), 20200);

  // A locks file with fewer slots than the manager: the session has no byte.
  TVSXDatabaseTableLockManager wide(kSlots + 2, m_tables, [] { return false; });
  wide.SetSleepProc(testing_locks::NoSleep);
  EXPECT_EQ(NativeErrorOf([&] { wide.LockTable(kSlots + 1, kTableLockRead, *m_a, 1, 0, false, false); }),
            20200);
  EXPECT_FALSE(m_a->Region().LockFile() == false);  // the internal-file lock was given back
  m_a->Region().UnlockFile();
  EXPECT_NO_THROW(wide.Close());
}

TEST_F(LockManagerTest, ExclusiveOpenCoversLaterLocksWithoutBytes) {
  ASSERT_TRUE(Lock(0, kTableLockExclusive, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockTransaction, *m_a));
  ASSERT_TRUE(m_manager.LockRecord(0, *m_a, Record(1, 1), 1, 10));
  for (auto type : {kTableLockRead, kTableLockTransaction, kTableLockRecord}) {
    ASSERT_NE(Held(0, type, kTableA), nullptr);
    EXPECT_FALSE(Held(0, type, kTableA)->Physical) << int(type);
  }
  EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots));
  EXPECT_FALSE(Lock(1, kTableLockOpen, *m_a));

  // Giving up the exclusive lock gives the covered locks bytes of their own,
  // the record lock with its position.
  ASSERT_TRUE(Unlock(0, kTableLockExclusive, *m_a));
  EXPECT_TRUE(TypeByteLocked(*m_a, 0, kTableLockRead));
  EXPECT_TRUE(TypeByteLocked(*m_a, 0, kTableLockTransaction));
  EXPECT_TRUE(m_a->IsRecordLockedByOther(1, Record(1, 1)));
  EXPECT_FALSE(m_manager.LockRecord(1, *m_a, Record(1, 1), 2, 10));
  EXPECT_FALSE(Lock(1, kTableLockTransaction, *m_a));
  EXPECT_TRUE(Lock(1, kTableLockOpen, *m_a));

  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_a, Record(1, 1)));
  EXPECT_TRUE(Unlock(0, kTableLockTransaction, *m_a));
  EXPECT_TRUE(Unlock(0, kTableLockRead, *m_a));
  EXPECT_TRUE(Unlock(1, kTableLockOpen, *m_a));
  EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots));
}

TEST_F(LockManagerTest, ACoveringWriteLockHandsItsEditLockAByteWhenReleased) {
  ASSERT_TRUE(Lock(0, kTableLockWrite, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockEdit, *m_a));
  EXPECT_FALSE(Held(0, kTableLockEdit, kTableA)->Physical);
  ASSERT_TRUE(Unlock(0, kTableLockWrite, *m_a));
  EXPECT_TRUE(Held(0, kTableLockEdit, kTableA)->Physical);
  EXPECT_FALSE(Lock(1, kTableLockTransaction, *m_a));
  ASSERT_TRUE(Unlock(0, kTableLockEdit, *m_a));
  EXPECT_TRUE(Lock(1, kTableLockTransaction, *m_a));
  ASSERT_TRUE(Unlock(1, kTableLockTransaction, *m_a));
}

TEST_F(LockManagerTest, RecordLocks) {
  ASSERT_TRUE(m_manager.LockRecord(0, *m_a, Record(3, 7), 3, 10));
  EXPECT_FALSE(m_manager.LockRecord(1, *m_a, Record(3, 7), 3, 10));
  EXPECT_TRUE(m_manager.LockRecord(1, *m_a, Record(3, 8), 3, 10));
  g_sleeps = 0;
  EXPECT_FALSE(m_manager.LockRecord(0, *m_a, Record(4, 1), 3, 10));  // one per table: at once
  EXPECT_EQ(g_sleeps, 0);
  EXPECT_TRUE(m_manager.LockRecord(0, *m_b, Record(4, 1), 3, 10));

  EXPECT_FALSE(m_manager.UnlockRecord(2, *m_a, Record(3, 7)));
  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_a, Record(3, 7)));
  EXPECT_TRUE(m_manager.LockRecord(2, *m_a, Record(3, 7), 1, 10));
  EXPECT_TRUE(m_manager.UnlockRecord(2, *m_a, Record(3, 7)));
  EXPECT_TRUE(m_manager.UnlockRecord(1, *m_a, Record(3, 8)));
  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_b, Record(4, 1)));
}

TEST_F(LockManagerTest, CommitTakesWriteLocksOrNone) {
  ASSERT_TRUE(Lock(0, kTableLockTransaction, *m_a, true));
  ASSERT_TRUE(Lock(0, kTableLockTransaction, *m_b, true));
  ASSERT_TRUE(Lock(1, kTableLockRead, *m_b));
  EXPECT_FALSE(m_manager.LockModifiedTables(0));
  EXPECT_EQ(Held(0, kTableLockWrite, kTableA), nullptr);
  EXPECT_FALSE(TypeByteLocked(*m_a, 0, kTableLockWrite));

  ASSERT_TRUE(Unlock(1, kTableLockRead, *m_b));
  EXPECT_TRUE(m_manager.LockModifiedTables(0));
  EXPECT_TRUE(TypeByteLocked(*m_a, 0, kTableLockWrite));
  EXPECT_TRUE(TypeByteLocked(*m_b, 0, kTableLockWrite));
  EXPECT_TRUE(m_manager.ReleaseTransactionLocks(0));
  EXPECT_TRUE(m_manager.HeldLocks(0).empty());
  EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots));
  EXPECT_FALSE(m_b->Region().IsRegionLocked(0, 12 * kSlots));
}

// The release after a commit must not stop at a table that the session holds
// exclusively and edits already: its transaction and write locks elsewhere go.
TEST_F(LockManagerTest, ReleaseAfterCommitDropsEveryTransactionLock) {
  ASSERT_TRUE(Lock(0, kTableLockExclusive, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockEdit, *m_a));
  ASSERT_TRUE(m_manager.LockRecord(0, *m_a, Record(1, 2), 1, 10));
  ASSERT_TRUE(Lock(0, kTableLockTransaction, *m_b, true));
  ASSERT_TRUE(m_manager.LockRecord(0, *m_b, Record(5, 5), 1, 10));
  ASSERT_TRUE(m_manager.LockModifiedTables(0));

  EXPECT_TRUE(m_manager.ReleaseTransactionLocks(0));
  EXPECT_EQ(Held(0, kTableLockTransaction, kTableB), nullptr);
  EXPECT_EQ(Held(0, kTableLockWrite, kTableB), nullptr);
  EXPECT_FALSE(TypeByteLocked(*m_b, 0, kTableLockTransaction));
  EXPECT_FALSE(TypeByteLocked(*m_b, 0, kTableLockWrite));
  // The record lock on B is protected by an edit lock now.
  ASSERT_NE(Held(0, kTableLockEdit, kTableB), nullptr);
  EXPECT_TRUE(TypeByteLocked(*m_b, 0, kTableLockEdit));
  EXPECT_FALSE(Lock(1, kTableLockTransaction, *m_b));

  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_b, Record(5, 5)));
  EXPECT_TRUE(Unlock(0, kTableLockEdit, *m_b));
  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_a, Record(1, 2)));
  EXPECT_TRUE(Unlock(0, kTableLockEdit, *m_a));
  EXPECT_TRUE(Unlock(0, kTableLockExclusive, *m_a));
  EXPECT_TRUE(Lock(1, kTableLockExclusive, *m_a));
  EXPECT_TRUE(Unlock(1, kTableLockExclusive, *m_a));
}

TEST_F(LockManagerTest, ExclusiveDatabaseGrantsWithoutBookkeeping) {
  m_exclusive = true;
  EXPECT_TRUE(Lock(0, kTableLockExclusive, *m_a));
  EXPECT_TRUE(Lock(1, kTableLockExclusive, *m_a));
  EXPECT_TRUE(m_manager.HeldLocks(0).empty());
  EXPECT_TRUE(Unlock(0, kTableLockOpen, *m_a));
  m_exclusive = false;
}

TEST_F(LockManagerTest, AFailedByteLockGivesTheInternalFileLockBack) {
  m_tables.Faults(kTableA).refuseLockByteAt = kTableLockRead * kSlots + 0;
  EXPECT_EQ(NativeErrorOf([&] { Lock(0, kTableLockRead, *m_a); }), 20203);
  EXPECT_EQ(Held(0, kTableLockRead, kTableA), nullptr);
  m_tables.Faults(kTableA).refuseLockByteAt = -1;
  // Another session gets the table at once: nothing was left locked.
  EXPECT_TRUE(Lock(1, kTableLockExclusive, *m_a));
  EXPECT_TRUE(Unlock(1, kTableLockExclusive, *m_a));
}

TEST_F(LockManagerTest, AFailedWaitToUnlockARecordIsAnErrorAndKeepsTheLockListed) {
  ASSERT_TRUE(m_manager.LockRecord(0, *m_a, Record(1, 1), 1, 10));
  m_tables.Faults(kTableA).refuseFileLock = true;
  g_sleeps = 0;
  EXPECT_EQ(NativeErrorOf([&] { m_manager.UnlockRecord(0, *m_a, Record(1, 1)); }), 20206);
  EXPECT_EQ(g_sleeps, kTableUnlockTries);
  ASSERT_NE(Held(0, kTableLockRecord, kTableA), nullptr);
  EXPECT_TRUE(m_a->Region().IsByteLocked(kTableLockRecord * kSlots + 0));

  // A table lock's type byte goes back without the internal-file lock: held
  // elsewhere, the unlock neither waits nor fails, and the byte is free.
  m_tables.Faults(kTableA).refuseFileLock = false;
  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  m_tables.Faults(kTableA).refuseFileLock = true;
  g_sleeps = 0;
  EXPECT_TRUE(Unlock(0, kTableLockRead, *m_a));
  EXPECT_EQ(g_sleeps, 0);
  EXPECT_FALSE(TypeByteLocked(*m_a, 0, kTableLockRead));
  EXPECT_EQ(Held(0, kTableLockRead, kTableA), nullptr);
  // Handing covered locks bytes of their own still needs it: that unlock
  // fails and keeps its lock.
  m_tables.Faults(kTableA).refuseFileLock = false;
  ASSERT_TRUE(Lock(0, kTableLockWrite, *m_a));
  ASSERT_TRUE(Lock(0, kTableLockEdit, *m_a));
  m_tables.Faults(kTableA).refuseFileLock = true;
  EXPECT_FALSE(Unlock(0, kTableLockWrite, *m_a));
  EXPECT_TRUE(TypeByteLocked(*m_a, 0, kTableLockWrite));
  ASSERT_NE(Held(0, kTableLockWrite, kTableA), nullptr);

  m_tables.Faults(kTableA).refuseFileLock = false;
  EXPECT_TRUE(m_manager.UnlockRecord(0, *m_a, Record(1, 1)));
  EXPECT_TRUE(Unlock(0, kTableLockWrite, *m_a));
  EXPECT_TRUE(Unlock(0, kTableLockEdit, *m_a));
}

TEST_F(LockManagerTest, LostLocksAreNeverTreatedAsHeld) {
  ASSERT_TRUE(Lock(0, kTableLockOpen, *m_a));
  ASSERT_TRUE(m_manager.LockRecord(0, *m_a, Record(1, 1), 1, 10));
  m_tables.Faults(kTableA).locksLost = true;
  EXPECT_EQ(NativeErrorOf([&] { Lock(0, kTableLockOpen, *m_a); }), 20203);  // not even a nested use
  EXPECT_EQ(NativeErrorOf([&] { Lock(1, kTableLockRead, *m_a); }), 20203);
  EXPECT_EQ(NativeErrorOf([&] { m_manager.LockRecord(1, *m_a, Record(2, 2), 1, 10); }), 20205);
  g_sleeps = 0;
  EXPECT_EQ(NativeErrorOf([&] { Unlock(0, kTableLockOpen, *m_a); }), 20204);
  EXPECT_EQ(NativeErrorOf([&] { m_manager.UnlockRecord(0, *m_a, Record(1, 1)); }), 20206);
  EXPECT_EQ(g_sleeps, 0);
  EXPECT_TRUE(m_manager.HeldLocks(0).empty());
  // The test's file kept its locks in truth; give them back for the next test.
  m_tables.Faults(kTableA).locksLost = false;
  m_a->UnlockTypeByte(0, kTableLockOpen);
  m_a->UnlockRecordByte(0);
}

TVSXDatabaseTableLockManager* g_manager = nullptr;
int g_otherThreadCalls = 0;
// Another thread asks the manager something while the waiter sleeps; this
// returns only when the waiter left the critical section.
void SleepWhileAnotherThreadCalls(int) {
  std::thread other([] {
    g_manager->HeldLocks(1);
    ++g_otherThreadCalls;
  });
  other.join();
}

TEST_F(LockManagerTest, AWaitingLockLeavesTheCriticalSectionWhileSleeping) {
  ASSERT_TRUE(Lock(0, kTableLockRead, *m_a));
  g_manager = &m_manager;
  g_otherThreadCalls = 0;
  m_manager.SetSleepProc(SleepWhileAnotherThreadCalls);
  EXPECT_FALSE(Lock(1, kTableLockWrite, *m_a, false, 3));
  EXPECT_EQ(g_otherThreadCalls, 2);
  m_manager.SetSleepProc(CountSleep);
  ASSERT_TRUE(Unlock(0, kTableLockRead, *m_a));
}

TEST_F(LockManagerTest, CloseReportsLocksStillHeld) {
  ASSERT_TRUE(Lock(2, kTableLockOpen, *m_a));
  EXPECT_EQ(NativeErrorOf([&] { m_manager.Close(); }), 20201);
  ASSERT_TRUE(Unlock(2, kTableLockOpen, *m_a));
}

// Random requests of four sessions on two tables against a model that knows
// only the compatibility table: a request is granted exactly when every lock
// that other sessions hold on the table allows it (own locks never block).
TEST_F(LockManagerTest, RandomRequestsMatchAModel) {
  constexpr unsigned kSeed = 20261216;
  std::mt19937 random(kSeed);
  std::map<std::tuple<int, int, int>, int> model;  // (session, table, type) -> count
  TVSXTableLocksFile* files[2] = {m_a.get(), m_b.get()};
  for (int step = 0; step < 3000; ++step) {
    const int session = static_cast<int>(random() % kSlots);
    const int table = static_cast<int>(random() % 2);
    const auto type = static_cast<TVSXTableLockType>(random() % 5);  // 5 and 6 have their own tests
    const bool allowWriters = random() % 2 == 0;
    auto key = std::make_tuple(session, table, static_cast<int>(type));
    if (random() % 2 == 0 && model.count(key)) {
      ASSERT_TRUE(Unlock(session, type, *files[table])) << "seed " << kSeed << " step " << step;
      if (--model[key] == 0) model.erase(key);
      continue;
    }
    bool expected = true;
    if (model.count(key)) {
      expected = type != kTableLockEdit;
    } else {
      for (const auto& [held, count] : model) {
        const auto& [otherSession, otherTable, otherType] = held;
        if (otherSession == session || otherTable != table) continue;
        const bool allowed = TableLocksCompatible(static_cast<TVSXTableLockType>(otherType), type) ||
                             (allowWriters && type == kTableLockTransaction && otherType == kTableLockEdit);
        expected = expected && allowed;
      }
    }
    ASSERT_EQ(Lock(session, type, *files[table], allowWriters), expected)
        << "seed " << kSeed << " step " << step << " session " << session << " type " << int(type);
    if (expected) ++model[key];
  }
  for (const auto& [held, count] : model) {
    const auto& [session, table, type] = held;
    ASSERT_TRUE(
        m_manager.UnlockTable(session, static_cast<TVSXTableLockType>(type), *files[table], false, true));
  }
  EXPECT_FALSE(m_a->Region().IsRegionLocked(0, 12 * kSlots));
  EXPECT_FALSE(m_b->Region().IsRegionLocked(0, 12 * kSlots));
}

}  // namespace
}  // namespace vsx
