// Allocation through the page reserve, releases, the commit bracket and the
// header lock of the disk page manager: what each costs in file calls, what
// misuse leaves untouched, and what lost or stuck locks do.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "platform/child_process.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "support/engine_error_util.h"
#include "tests/engine/storage/file/disk_file_support.h"

namespace vsx {
namespace {

using namespace disk_file_support;
using platform::FileFaults;
using platform::TFileOp;
using testing_support::TempDir;
using testutil::MessageOf;
using testutil::NativeErrorOf;

int g_sleeps = 0;
void CountSleep(int) {
  ++g_sleeps;
}

class DiskPageCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    g_sleeps = 0;
  }
  void TearDown() override { FileFaults::Reset(); }

  // Adds count pages filled with value to session 0, without committing.
  std::vector<std::int32_t> AddUncommitted(TVSXDiskPageManager& pm, int count, std::uint8_t value) {
    std::vector<std::int32_t> pages;
    for (int i = 0; i < count; ++i) {
      TVSXPage& page = pm.AddPage(0, 10);
      Fill(page, value);
      pages.push_back(page.PageNo());
      pm.ReleasePage(page);
    }
    return pages;
  }

  TempDir dir;
  std::string name = dir.File("commit.vsx");
};

// A hundred new pages in a new file take four runs (8, 16, 32, 64 pages), each
// one bracket with its two flushes, instead of a bracket per page; the commit
// then tops the reserve up, so a like transaction takes every page from it.
TEST_F(DiskPageCommitTest, AllocationsTakeRunsNotABracketEach) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  FileFaults::Reset();
  const std::vector<std::int32_t> first = AddUncommitted(pm, 100, 1);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Flush), 8);
  EXPECT_EQ(std::set<std::int32_t>(first.begin(), first.end()).size(), 100u);
  pm.ApplyChanges(0);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Flush), 10);
  EXPECT_GE(pm.Reserve().Size(), 50);

  FileFaults::Reset();
  const std::vector<std::int32_t> second = AddUncommitted(pm, 50, 2);
  EXPECT_EQ(FileFaults::Calls(name), 0);
  pm.ApplyChanges(0);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Flush), 2);
  for (std::int32_t p : first) EXPECT_EQ(ValueAt(pm, 0, p), 1);
  for (std::int32_t p : second) EXPECT_EQ(ValueAt(pm, 0, p), 2);
  ASSERT_NO_THROW(pm.FreeSpace()->CheckInvariants());
  pm.Close();
}

// A page given back twice, or one that is free already, is refused before
// anything is written: the file stays byte for byte as it was, state 2.
TEST_F(DiskPageCommitTest, ReleasesAreCheckedBeforeAnythingIsWritten) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  const std::vector<std::int32_t> pages = AddFilled(pm, 6, 1);
  pm.FreePage(pages[0]);  // a stored page: back to the maps
  const std::int32_t unused = pm.Reserve().Reserved().empty() ? -1 : *pm.Reserve().Reserved().begin();
  ASSERT_GE(unused, 0);
  const std::vector<std::byte> before = FileBytes(name);
  FileFaults::Reset();

  EXPECT_EQ(NativeErrorOf([&] { pm.FreePage(pages[0]); }), 30427);  // free in the maps
  EXPECT_EQ(NativeErrorOf([&] { pm.FreePage(unused); }), 30427);    // held in reserve
  const std::int32_t added = AddUncommitted(pm, 1, 3)[0];
  pm.DiscardChanges(0);  // handed out, never stored: back to the reserve
  EXPECT_EQ(NativeErrorOf([&] { pm.FreePage(added); }), 30427);

  pm.RemovePage(0, pages[1]);
  pm.RemovePage(0, pages[1]);
  EXPECT_EQ(NativeErrorOf([&] { pm.ApplyChanges(0); }), 30427);
  pm.DiscardChanges(0);
  pm.RemovePage(0, pages[0]);
  EXPECT_EQ(NativeErrorOf([&] { pm.ApplyChanges(0); }), 30427);
  pm.DiscardChanges(0);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Write), 0);
  EXPECT_EQ(FileBytes(name), before);

  pm.RemovePage(0, pages[1]);
  pm.ApplyChanges(0);
  EXPECT_FALSE(pm.FreeSpace()->IsPageUsed(pages[1]));
  EXPECT_EQ(StoredState(name), 2);
  pm.Close();
}

// Once the handle has lost its locks, every change fails at once with the
// locks-lost error, the first one and every retry: no lock wait at all.
TEST_F(DiskPageCommitTest, AfterTheLocksAreLostAChangeFailsAtOnce) {
  {
    TVSXDiskPageManager creator;
    creator.CreateFile(name, {}, 8, 4096);
    AddFilled(creator, 3, 1);
    creator.Close();
  }
  TVSXDiskPageManager pm;
  pm.SetSleepProc(CountSleep);
  Open(pm, name, /*multiUser=*/true);
  ASSERT_TRUE(pm.LockTables());
  Rewrite(pm, 0, 2, 5);
  FileFaults::BreakHandles(name);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const testutil::Raised r = testutil::RaisedBy([&] { pm.ApplyChanges(0); });
    EXPECT_EQ(r.code, 20213) << attempt;
    EXPECT_NE(r.message.find("locks are lost"), std::string::npos) << r.message;
  }
  EXPECT_EQ(MessageOf([&] { pm.NextObjectID(); }).find("locks are lost") != std::string::npos, true);
  EXPECT_EQ(g_sleeps, 0);
  pm.DiscardChanges(0);
  pm.Close();
  TVSXDiskPageManager again;
  EXPECT_FALSE(Open(again, name).needsRepair);
  EXPECT_EQ(ValueAt(again, 0, 2), 1);
  again.Close();
}

// A header lock whose release fails (and fails again when retried) is not left
// held: the handle goes, with its locks, so other handles can change the
// file, and this manager's next change fails at once instead of waiting 90 s
// on its own lock. The commit itself was written whole.
TEST_F(DiskPageCommitTest, AHeaderLockThatCannotBeReleasedIsNotLeftHeld) {
  std::vector<std::int32_t> pages;
  {
    TVSXDiskPageManager creator;
    creator.CreateFile(name, {}, 8, 4096);
    pages = AddFilled(creator, 3, 1);
    creator.Close();
  }
  TVSXDiskPageManager pm;
  pm.SetSleepProc(CountSleep);
  Open(pm, name);
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 2);
  FileFaults::FailNext(name, TFileOp::Unlock, platform::kErrorNetnameDeleted, 2);
  pm.ApplyChanges(0);
  EXPECT_EQ(StoredState(name), 2);
  EXPECT_TRUE(pm.DatabaseFile().LocksLost());

  TVSXDatabaseFile other;
  other.OpenFile(name, kAccessReadWrite, kShareReadWrite);
  EXPECT_FALSE(other.IsByteLocked(360));
  other.CloseFile();

  Rewrite(pm, 0, pages[0], 3);
  EXPECT_NE(MessageOf([&] { pm.ApplyChanges(0); }).find("locks are lost"), std::string::npos);
  EXPECT_EQ(g_sleeps, 0);
  pm.DiscardChanges(0);
  pm.Close();
  TVSXDiskPageManager again;
  EXPECT_FALSE(Open(again, name).needsRepair);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(again, 0, p), 2);
  again.Close();
}

}  // namespace
}  // namespace vsx
