#include "platform/lock_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

TEST(LockFile, OneHolderAtATimeWithinAProcess) {
  TempDir dir;
  const std::string path = dir.File("instance.lock");
  auto first = TLockFile::TryAcquire(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TLockFile::TryAcquire(path), nullptr);
  first.reset();
  auto second = TLockFile::TryAcquire(path);
  EXPECT_NE(second, nullptr);
  // The file stays: deleting it would let a waiter and a newcomer both hold.
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(LockFile, AKilledHolderLeavesNothingHeld) {
  TempDir dir;
  const std::string path = dir.File("instance.lock");
  ChildProcess holder([&](ChildChannel& channel) {
    auto hold = TLockFile::TryAcquire(path);
    channel.Send(hold ? 'H' : 'F');
    channel.Receive();  // held until killed
    return 0;
  });
  ASSERT_EQ(holder.Receive(), 'H');
  EXPECT_EQ(TLockFile::TryAcquire(path), nullptr);
  holder.KillHard();
  EXPECT_NE(TLockFile::TryAcquire(path), nullptr);
}

TEST(LockFile, RefusesASymbolicLinkAndAMissingFolder) {
  TempDir dir;
  const std::string target = dir.File("target");
  std::filesystem::create_symlink(target, dir.File("link"));
  EXPECT_EQ(TLockFile::TryAcquire(dir.File("link")), nullptr);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(TLockFile::TryAcquire(dir.File("missing/instance.lock")), nullptr);
}

}  // namespace
}  // namespace platform
