#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_name = m_dir.File("db");
    ASSERT_EQ(m_a.Open(m_name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              0u);
    ASSERT_EQ(m_b.Open(m_name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting),
              0u);
  }
  TempDir m_dir;
  std::string m_name;
  TFileHandle m_a;
  TFileHandle m_b;
};

TEST_F(FileLockTest, TwoHandlesOfOneProcessExcludeEachOther) {
  ASSERT_EQ(m_a.Lock(360, 1), kErrorSuccess);
  EXPECT_EQ(m_b.Lock(360, 1), kErrorLockViolation);
  EXPECT_EQ(m_b.Lock(355, 10), kErrorLockViolation);
  EXPECT_EQ(m_b.Lock(359, 1), kErrorSuccess);
  // Closing b releases b's lock only.
  m_b.Close();
  EXPECT_EQ(m_a.Lock(359, 1), kErrorSuccess);
  ASSERT_EQ(m_b.Open(m_name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting), 0u);
  EXPECT_EQ(m_b.Lock(360, 1), kErrorLockViolation);
  EXPECT_EQ(m_a.Unlock(360, 1), kErrorSuccess);
  EXPECT_EQ(m_b.Lock(360, 1), kErrorSuccess);
}

TEST_F(FileLockTest, AHandleCannotRelockWhatItHoldsAndUnlocksOnlyExactRanges) {
  // Locks past the end of the (empty) file are fine.
  ASSERT_EQ(m_a.Lock(1000, 4), kErrorSuccess);
  const struct {
    std::int64_t position, length;
    std::uint32_t lock;
  } relocks[] = {{1000, 4, kErrorLockViolation}, {1003, 1, kErrorLockViolation},
                 {999, 2, kErrorLockViolation},  {996, 4, kErrorSuccess},
                 {1004, 1, kErrorSuccess},       {-1, 1, kErrorInvalidParameter},
                 {5, 0, kErrorInvalidParameter}};
  for (const auto& c : relocks) {
    EXPECT_EQ(m_a.Lock(c.position, c.length), c.lock) << c.position << "+" << c.length;
  }
  EXPECT_EQ(m_a.Unlock(1000, 2), kErrorNotLocked);
  EXPECT_EQ(m_a.Unlock(1000, 5), kErrorNotLocked);
  EXPECT_EQ(m_a.Unlock(2000, 1), kErrorNotLocked);
  EXPECT_EQ(m_b.Unlock(1000, 4), kErrorNotLocked);  // held by the other handle
  EXPECT_EQ(m_a.Unlock(1000, 4), kErrorSuccess);
  EXPECT_EQ(m_a.Unlock(1000, 4), kErrorNotLocked);
  EXPECT_EQ(m_b.Lock(1000, 4), kErrorSuccess);
  EXPECT_EQ(m_a.HeldLockCount(), 2u);
}

TEST_F(FileLockTest, ReadOnlyHandlesTakeSharedLocks) {
  TFileHandle r1, r2;
  ASSERT_EQ(r1.Open(m_name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting), 0u);
  ASSERT_EQ(r2.Open(m_name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting), 0u);
  ASSERT_EQ(r1.Lock(50, 1), kErrorSuccess);
  EXPECT_EQ(r1.Lock(50, 1), kErrorLockViolation);
  EXPECT_EQ(r2.TestLock(50, 1), kErrorSuccess);
  EXPECT_EQ(r2.Lock(50, 1), kErrorSuccess);
  EXPECT_EQ(m_a.TestLock(50, 1), kErrorLockViolation);
  EXPECT_EQ(m_a.Lock(50, 1), kErrorLockViolation);
  ASSERT_EQ(m_a.Lock(60, 1), kErrorSuccess);
  EXPECT_EQ(r1.Lock(60, 1), kErrorLockViolation);
}

// Random lock and unlock calls on two handles against a map of who holds what.
TEST_F(FileLockTest, MatchesAModelOfHeldRanges) {
  std::mt19937 random(20240611);
  std::map<std::int64_t, std::pair<int, std::int64_t>> held;  // start -> holder, length
  TFileHandle* handles[] = {&m_a, &m_b};
  auto overlapping = [&](std::int64_t pos, std::int64_t len) {
    for (const auto& [start, entry] : held) {
      if (start < pos + len && pos < start + entry.second) return true;
    }
    return false;
  };
  for (int step = 0; step < 2000; ++step) {
    const int who = static_cast<int>(random() % 2);
    const std::int64_t pos = static_cast<std::int64_t>(random() % 40);
    const std::int64_t len = 1 + static_cast<std::int64_t>(random() % 3);
    if (random() % 2 == 0) {
      const std::uint32_t expected = overlapping(pos, len) ? kErrorLockViolation : kErrorSuccess;
      // Asking first gives the same answer and takes nothing.
      ASSERT_EQ(handles[who]->TestLock(pos, len), expected) << "seed step " << step;
      ASSERT_EQ(handles[who]->Lock(pos, len), expected) << "seed step " << step;
      if (expected == kErrorSuccess) held[pos] = {who, len};
    } else {
      const auto it = held.find(pos);
      const bool exact = it != held.end() && it->second.first == who && it->second.second == len;
      ASSERT_EQ(handles[who]->Unlock(pos, len), exact ? kErrorSuccess : kErrorNotLocked) << "step " << step;
      if (exact) held.erase(it);
    }
  }
}

TEST(FileLockProcessTest, AByteHeldInAnotherProcessIsRefusedUntilReleased) {
  TempDir dir;
  const std::string name = dir.File("db");
  TFileHandle create;
  ASSERT_EQ(create.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
            0u);
  create.Close();

  ChildProcess child([&](ChildChannel& ch) {
    TFileHandle file;
    if (file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting) != 0)
      return 1;
    ch.Send(file.Lock(360, 1) == 0 ? 'L' : 'x');
    if (ch.Receive() != 'U') return 2;
    ch.Send(file.Unlock(360, 1) == 0 ? 'u' : 'x');
    // Now the parent holds it: the child's attempt is refused.
    if (ch.Receive() != 'T') return 3;
    ch.Send(file.TestLock(360, 1) == kErrorLockViolation && file.Lock(360, 1) == kErrorLockViolation ? 'r' : 'x');
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'L');
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting), 0u);
  EXPECT_EQ(file.TestLock(360, 1), kErrorLockViolation);
  EXPECT_EQ(file.Lock(360, 1), kErrorLockViolation);
  EXPECT_EQ(file.Lock(361, 1), kErrorSuccess);
  child.Send('U');
  ASSERT_EQ(child.Receive(), 'u');
  EXPECT_EQ(file.Lock(360, 1), kErrorSuccess);
  child.Send('T');
  EXPECT_EQ(child.Receive(), 'r');
  EXPECT_EQ(child.Wait(), 0);
}

TEST(FileLockProcessTest, ALockVanishesWhenItsHolderIsKilled) {
  TempDir dir;
  const std::string name = dir.File("db");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways), 0u);
  ChildProcess child([&](ChildChannel& ch) {
    TFileHandle own;  // its own open, not the parent's inherited description
    if (own.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting) != 0)
      return 1;
    ch.Send(own.Lock(376, 1) == 0 && own.Lock(1 << 20, 1) == 0 ? 'L' : 'x');
    ch.Receive();  // never answered: the parent kills us while we hold the locks
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'L');
  EXPECT_EQ(file.Lock(376, 1), kErrorLockViolation);
  EXPECT_EQ(file.Lock(1 << 20, 1), kErrorLockViolation);
  EXPECT_EQ(child.KillHard(), 128 + SIGKILL);
  EXPECT_EQ(file.Lock(376, 1), kErrorSuccess);
  EXPECT_EQ(file.Lock(1 << 20, 1), kErrorSuccess);
}

}  // namespace
}  // namespace platform
