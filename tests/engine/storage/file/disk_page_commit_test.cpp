// Allocation through the page reserve, releases, the commit bracket and the
// header lock of the disk page manager: what each costs in file calls, what
// misuse leaves untouched, and what lost or stuck locks do.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/disk_page_manager.h"
#include "tests/platform/child_process.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/engine/storage/file/fake_free_space_host.h"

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

  TempDir dir;
  std::string name = dir.File("commit.vsx");
};

// A hundred new pages in a new file take four runs (8, 16, 32, 64 pages), each
// one bracket with one flush of the file (its journal is flushed before and
// emptied after), instead of a bracket per page; the commit (two flushes of
// the file: after its pages, after its commit point) then tops the reserve
// up, so a like transaction takes every page from it.
TEST_F(DiskPageCommitTest, AllocationsTakeRunsNotABracketEach) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  FileFaults::Reset();
  const std::vector<std::int32_t> first = AddUncommitted(pm, 100, 1);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Flush), 4);
  EXPECT_EQ(std::set<std::int32_t>(first.begin(), first.end()).size(), 100u);
  pm.ApplyChanges(0);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Flush), 6);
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

// Pages taken ahead and given back unused leave no trace: after Close the
// file (its length, block A's counts, the map pages' data) is what taking the
// stored pages one at a time from the free-space manager makes. While growth
// steps are one extent (files below 80 pages) that holds exactly; beyond, a
// file that the reserve grew further is cut back by the shrink rule's whole
// steps, which end within one step of the single allocations' length.
TEST_F(DiskPageCommitTest, PagesTakenAheadLeaveTheFileAsSingleAllocationsWould) {
  for (const int count : {1, 3, 4, 8, 9, 20, 63, 64, 65, 150, 700}) {
    const std::string where = std::to_string(count) + " pages";
    {
      TVSXDiskPageManager pm;
      pm.SetFlushOnCommit(false);
      pm.CreateFile(name, {}, 8, 4096);
      // In transactions of up to 40 pages, so commits top the reserve up.
      for (int left = count; left > 0; left -= 40) {
        AddUncommitted(pm, std::min(left, 40), 1);
        pm.ApplyChanges(0);
      }
      pm.Close();
    }
    testing::FakeFreeSpaceHost host(4096);
    TVSXDatabaseFreeSpaceManager single(host, 8, 0, -1);
    for (int i = 0; i < count; ++i) single.AllocatePage();

    const std::vector<std::byte> bytes = FileBytes(name);
    const std::int32_t pageCount = codec::LoadI32LE(&bytes[30]);
    EXPECT_EQ(bytes.size(), 380u + static_cast<std::size_t>(pageCount) * 4096) << where;
    EXPECT_EQ(codec::LoadI32LE(&bytes[34]), host.blockLastUsed) << where;
    const bool exact = count <= 20;
    if (exact) {
      EXPECT_EQ(pageCount, host.blockPageCount) << where;
    } else {
      EXPECT_LT(std::abs(pageCount - host.blockPageCount), single.GrowthStep()) << where;
    }
    for (const auto& [pageNo, image] : host.pages.stored) {
      if (!single.IsMapPage(pageNo) || (!exact && pageNo != 0)) continue;
      const std::size_t at = 380 + static_cast<std::size_t>(pageNo) * 4096;
      EXPECT_TRUE(std::equal(image.begin() + 40, image.end(), bytes.begin() + at + 40)) << where << ", map page " << pageNo;
    }
  }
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

// Closing gives the reserve back to the maps, in design-time mode too, where
// the file is opened only for the length of each operation.
TEST_F(DiskPageCommitTest, ClosingGivesTheReserveBack) {
  for (const bool designTime : {false, true}) {
    SCOPED_TRACE(designTime ? "design-time mode" : "ordinary");
    {
      TVSXDiskPageManager creator;
      creator.CreateFile(name, {}, 8, 4096);
      creator.Close();
    }
    std::vector<std::int32_t> pages;
    SetDesignTimeMode(designTime);
    {
      TVSXDiskPageManager pm;
      Open(pm, name);
      pages = AddFilled(pm, 3, 6);
      EXPECT_GT(pm.Reserve().Size(), 0);
      pm.Close();
    }
    SetDesignTimeMode(false);
    TVSXDiskPageManager pm;
    Open(pm, name);
    TVSXDatabaseFreeSpaceManager& fsm = *pm.FreeSpace();
    for (std::int32_t p = 0; p < pm.HeaderPageCount(); ++p) {
      const bool stored = std::find(pages.begin(), pages.end(), p) != pages.end();
      EXPECT_EQ(fsm.IsPageUsed(p), fsm.IsMapPage(p) || stored) << "page " << p;
    }
    pm.Close();
  }
}

// The directory page of the crash test: the last applied transaction's
// number, then (page, value) for every live page. Little-endian.
struct Directory {
  std::uint32_t commit = 0;
  std::vector<std::pair<std::int32_t, std::uint8_t>> pages;
};

void WriteDirectory(TVSXPage& page, const Directory& d) {
  std::byte* data = page.ChangeData();
  codec::StoreU32LE(data, d.commit);
  codec::StoreU16LE(data + 4, static_cast<std::uint16_t>(d.pages.size()));
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    codec::StoreI32LE(data + 6 + 5 * i, d.pages[i].first);
    data[6 + 5 * i + 4] = std::byte{d.pages[i].second};
  }
  page.SetModified(true);
}

Directory ReadDirectory(const TVSXPage& page) {
  const std::byte* data = page.GetData();
  Directory d;
  d.commit = codec::LoadU32LE(data);
  const std::uint16_t n = codec::LoadU16LE(data + 4);
  for (std::size_t i = 0; i < n; ++i)
    d.pages.emplace_back(codec::LoadI32LE(data + 6 + 5 * i), std::to_integer<std::uint8_t>(data[6 + 5 * i + 4]));
  return d;
}

// A child adds runs of pages (so the reserve is refilled outside commits and
// topped up inside them), gives back older ones, discards every fourth
// transaction, and is killed (kill -9): in even rounds at a random moment,
// in odd ones while it waits right after a chosen commit. Each time the file
// opens without repair and consistent: every live page whole and marked
// used, the maps intact, nothing handed out that is live, and no more pages
// allocated and unused than the reserve's cap and one transaction's worth.
TEST_F(DiskPageCommitTest, KilledAllocationsLeaveAConsistentFile) {
  const unsigned seed = 4711;
  std::mt19937 rng(seed);
  int consistent = 0;
  for (int round = 0; round < 16; ++round) {
    const bool flush = round % 4 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
    const std::string file = dir.File("kill" + std::to_string(round) + ".vsx");
    std::int32_t directoryPage = -1;
    {
      TVSXDiskPageManager pm;
      pm.SetFlushOnCommit(false);
      pm.CreateFile(file, {}, 8, 1024);
      TVSXPage& page = pm.AddPage(0, 10);
      directoryPage = page.PageNo();
      WriteDirectory(page, {});
      pm.ReleasePage(page);
      pm.ApplyChanges(0);
      pm.Close();
    }
    const unsigned childSeed = static_cast<unsigned>(rng());
    const bool betweenCommits = round % 2 == 1;
    // Never a multiple of 4: those transactions are discarded, not committed.
    const std::uint32_t pauseAfter = betweenCommits ? 1 + 4 * static_cast<std::uint32_t>(rng() % 6) : 0;
    testing_support::ChildProcess child([&](testing_support::ChildChannel& channel) {
      std::mt19937 local(childSeed);
      TVSXDiskPageManager pm;
      pm.SetFlushOnCommit(flush);
      Open(pm, file);
      channel.Send('R');
      std::deque<std::vector<std::int32_t>> live;  // pages of the last applied transactions
      std::deque<std::uint8_t> values;
      for (std::uint32_t c = 1;; ++c) {
        const auto value = static_cast<std::uint8_t>(c % 251 + 1);
        const std::vector<std::int32_t> added = AddUncommitted(pm, 1 + static_cast<int>(local() % 40), value, 11);
        if (c % 4 == 0) {
          pm.DiscardChanges(0);
          continue;
        }
        std::deque<std::vector<std::int32_t>> next = live;
        std::deque<std::uint8_t> nextValues = values;
        next.push_back(added);
        nextValues.push_back(value);
        if (next.size() > 3) {
          for (std::int32_t p : next.front()) pm.RemovePage(0, p);
          next.pop_front();
          nextValues.pop_front();
        }
        Directory d;
        d.commit = c;
        for (std::size_t t = 0; t < next.size(); ++t)
          for (std::int32_t p : next[t]) d.pages.emplace_back(p, nextValues[t]);
        TVSXPage& directory = pm.GetPage(0, directoryPage, false, 10);
        WriteDirectory(directory, d);
        pm.ReleasePage(directory);
        pm.ApplyChanges(0);
        live = next;
        values = nextValues;
        if (c == pauseAfter) {
          channel.Send('C');
          channel.Receive();  // killed while waiting here
        }
      }
      return 0;
    });
    ASSERT_EQ(child.Receive(), 'R');
    if (betweenCommits)
      ASSERT_EQ(child.Receive(), 'C');
    else
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
    child.KillHard();

    TVSXDiskPageManager pm;
    const Opened o = Open(pm, file);
    ASSERT_FALSE(o.needsRepair);
    EXPECT_EQ(StoredState(file), 2);
    ++consistent;
    TVSXDatabaseFreeSpaceManager& fsm = *pm.FreeSpace();
    ASSERT_NO_THROW(fsm.CheckInvariants());
    TVSXPage& page = pm.GetPage(0, directoryPage, false, 10);
    const Directory d = ReadDirectory(page);
    pm.ReleasePage(page);
    std::set<std::int32_t> live{directoryPage};
    for (const auto& [pageNo, value] : d.pages) {
      live.insert(pageNo);
      EXPECT_TRUE(fsm.IsPageUsed(pageNo)) << "page " << pageNo << " of commit " << d.commit;
      TVSXPage& stored = pm.GetPage(0, pageNo, false, 11);
      EXPECT_TRUE(Holds(stored, value)) << "page " << pageNo << " of commit " << d.commit;
      pm.ReleasePage(stored);
    }
    std::int32_t unused = 0;
    for (std::int32_t p = 0; p < pm.HeaderPageCount(); ++p)
      if (!fsm.IsMapPage(p) && !live.count(p) && fsm.IsPageUsed(p)) ++unused;
    EXPECT_LE(unused, TVSXPageReserve::Cap(pm.HeaderPageCount(), 1024, 8) + 40);
    for (std::int32_t p : AddFilled(pm, 60, 0xEE)) EXPECT_EQ(live.count(p), 0u) << "page " << p;
    pm.Close();
  }
  EXPECT_EQ(consistent, 16);
}

// Two processes take pages from one file at the same time: neither is ever
// given a page the other holds, and after both have closed the maps hold
// exactly their pages (both reserves given back).
TEST_F(DiskPageCommitTest, TwoProcessesNeverGetTheSamePage) {
  {
    TVSXDiskPageManager creator;
    creator.CreateFile(name, {}, 8, 1024);
    creator.Close();
  }
  const std::string childList = dir.File("child.txt");
  const auto work = [&](std::uint8_t owner, unsigned seed, std::vector<std::int32_t>& mine) {
    std::mt19937 rng(seed);
    TVSXDiskPageManager pm;
    pm.SetFlushOnCommit(false);
    Open(pm, name, /*multiUser=*/true);
    for (int t = 0; t < 25; ++t) {
      const std::vector<std::int32_t> added = AddFilled(pm, 1 + static_cast<int>(rng() % 20), owner);
      mine.insert(mine.end(), added.begin(), added.end());
    }
    bool whole = true;
    for (std::int32_t p : mine) whole = whole && ValueAt(pm, 0, p) == owner;
    pm.Close();
    return whole;
  };
  testing_support::ChildProcess child([&](testing_support::ChildChannel& channel) {
    channel.Receive();
    std::vector<std::int32_t> mine;
    const bool whole = work(2, 99, mine);
    std::ofstream out(childList);
    for (std::int32_t p : mine) out << p << "\n";
    return whole ? 0 : 1;
  });
  child.Send('G');
  std::vector<std::int32_t> parentPages;
  EXPECT_TRUE(work(1, 7, parentPages));
  ASSERT_EQ(child.Wait(), 0);
  std::vector<std::int32_t> childPages;
  {
    std::ifstream in(childList);
    for (std::int32_t p; in >> p;) childPages.push_back(p);
  }
  ASSERT_FALSE(childPages.empty());
  std::set<std::int32_t> all(parentPages.begin(), parentPages.end());
  for (std::int32_t p : childPages) EXPECT_TRUE(all.insert(p).second) << "page " << p << " given to both";

  TVSXDiskPageManager pm;
  Open(pm, name);
  TVSXDatabaseFreeSpaceManager& fsm = *pm.FreeSpace();
  ASSERT_NO_THROW(fsm.CheckInvariants());
  for (std::int32_t p : parentPages) EXPECT_EQ(ValueAt(pm, 0, p), 1) << "page " << p;
  for (std::int32_t p : childPages) EXPECT_EQ(ValueAt(pm, 0, p), 2) << "page " << p;
  for (std::int32_t p = 0; p < pm.HeaderPageCount(); ++p)
    EXPECT_EQ(fsm.IsPageUsed(p), fsm.IsMapPage(p) || all.count(p) == 1) << "page " << p;
  pm.Close();
}

}  // namespace
}  // namespace vsx
