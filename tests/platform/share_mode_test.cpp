#include <gtest/gtest.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

// Windows' rule, written from its documentation rather than from our byte
// scheme: a second open fails when either handle's share mode denies an
// access the other one has. Every handle reads.
bool WindowsAllows(TFileAccess firstAccess, TFileShare firstShare, TFileAccess secondAccess,
                   TFileShare secondShare) {
  auto sharesRead = [](TFileShare s) { return s != TFileShare::Exclusive; };
  auto sharesWrite = [](TFileShare s) { return s == TFileShare::ReadWrite; };
  auto writes = [](TFileAccess a) { return a == TFileAccess::ReadWrite; };
  if (!sharesRead(firstShare) || !sharesRead(secondShare)) return false;
  if (writes(secondAccess) && !sharesWrite(firstShare)) return false;
  if (writes(firstAccess) && !sharesWrite(secondShare)) return false;
  return true;
}

struct Mode {
  TFileAccess access;
  TFileShare share;
};

const Mode kModes[] = {
    {TFileAccess::Read, TFileShare::Exclusive},      {TFileAccess::Read, TFileShare::ReadWrite},
    {TFileAccess::Read, TFileShare::Read},           {TFileAccess::ReadWrite, TFileShare::Exclusive},
    {TFileAccess::ReadWrite, TFileShare::ReadWrite}, {TFileAccess::ReadWrite, TFileShare::Read},
};

TEST(ShareModeTest, EveryPairOfModesWithinOneProcessFollowsWindows) {
  TempDir dir;
  const std::string name = dir.File("f");
  {
    TFileHandle create;
    ASSERT_EQ(create.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              0u);
  }
  for (const Mode& first : kModes) {
    for (const Mode& second : kModes) {
      TFileHandle a;
      ASSERT_EQ(a.Open(name, first.access, first.share, TFileCreation::OpenExisting), kErrorSuccess);
      TFileHandle b;
      const bool allowed = WindowsAllows(first.access, first.share, second.access, second.share);
      EXPECT_EQ(b.Open(name, second.access, second.share, TFileCreation::OpenExisting),
                allowed ? kErrorSuccess : kErrorSharingViolation)
          << "first " << int(first.access) << "/" << int(first.share) << " second " << int(second.access)
          << "/" << int(second.share);
      // A refused open leaves nothing behind: after closing the first handle,
      // the second opens.
      a.Close();
      if (!b.IsOpen()) {
        EXPECT_EQ(b.Open(name, second.access, second.share, TFileCreation::OpenExisting), kErrorSuccess);
      }
    }
  }
}

// Opens in the child with one mode, in the parent with another, in both
// orders; the parent's answer must follow Windows.
TEST(ShareModeTest, ExclusiveAndSharedOpensAcrossProcessesInBothOrders) {
  TempDir dir;
  const std::string name = dir.File("f");
  {
    TFileHandle create;
    ASSERT_EQ(create.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              0u);
  }
  const Mode exclusive{TFileAccess::ReadWrite, TFileShare::Exclusive};
  const Mode shared{TFileAccess::ReadWrite, TFileShare::ReadWrite};
  const Mode readOnlyShared{TFileAccess::Read, TFileShare::ReadWrite};
  const std::pair<Mode, Mode> cases[] = {{exclusive, shared},
                                         {shared, exclusive},
                                         {shared, shared},
                                         {readOnlyShared, exclusive},
                                         {exclusive, readOnlyShared}};
  for (const auto& [childMode, parentMode] : cases) {
    ChildProcess child([&](ChildChannel& ch) {
      TFileHandle file;
      if (file.Open(name, childMode.access, childMode.share, TFileCreation::OpenExisting) != 0) return 1;
      ch.Send('O');
      ch.Receive();  // hold the file open until told
      return file.Close() == 0 ? 0 : 2;
    });
    ASSERT_EQ(child.Receive(), 'O');
    TFileHandle file;
    const bool allowed =
        WindowsAllows(childMode.access, childMode.share, parentMode.access, parentMode.share);
    EXPECT_EQ(file.Open(name, parentMode.access, parentMode.share, TFileCreation::OpenExisting),
              allowed ? kErrorSuccess : kErrorSharingViolation);
    file.Close();
    child.Send('C');
    EXPECT_EQ(child.Wait(), 0);
    // Once the child has closed, the parent's open always works.
    EXPECT_EQ(file.Open(name, parentMode.access, parentMode.share, TFileCreation::OpenExisting),
              kErrorSuccess);
  }
}

TEST(ShareModeTest, AnExclusiveOpenIsReleasedWhenItsProcessIsKilled) {
  TempDir dir;
  const std::string name = dir.File("f");
  {
    TFileHandle create;
    ASSERT_EQ(create.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              0u);
  }
  ChildProcess child([&](ChildChannel& ch) {
    TFileHandle file;
    if (file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::OpenExisting) != 0)
      return 1;
    ch.Send('O');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'O');
  TFileHandle file;
  EXPECT_EQ(file.Open(name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSharingViolation);
  child.KillHard();
  EXPECT_EQ(file.Open(name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSuccess);
}

}  // namespace
}  // namespace platform
