#include "engine/storage/file/disk_page_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "platform/file_faults.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/disk_file_support.h"

namespace vsx {
namespace {

using testing_support::TempDir;

using testutil::Raised;
using testutil::RaisedBy;
using namespace disk_file_support;

class DiskPageManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }
  TempDir dir;
  std::string name = dir.File("test.vsx");
};

// The PFS bits of pages 0..count-1 as stored (PFS page 0 at 380, data at +40).
std::vector<bool> StoredPfsBits(const std::vector<std::byte>& bytes, int count) {
  std::vector<bool> bits;
  for (int p = 0; p < count; ++p) bits.push_back(((std::to_integer<unsigned>(bytes[380 + 40 + p / 8]) >> (p % 8)) & 1u) != 0);
  return bits;
}

// The first page a session gets brings one extent into the reserve (pages 2-9,
// the file grown by the steps single allocations make: 6 pages, then 8); the
// commit stores pages 2 and 3; Close gives the rest back and the file shrinks
// by the second step, back to the 6 pages of the first growth, with no trace
// of the extent it lost (EAM entry 0).
TEST_F(DiskPageManagerTest, NewFileHasItsHeaderAndTakesPagesInRuns) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  std::vector<std::byte> bytes = FileBytes(name);
  ASSERT_EQ(bytes.size(), 380u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 16), "VORSAL1XDATABASE");
  EXPECT_EQ(codec::LoadU16LE(&bytes[16]), 76);
  EXPECT_DOUBLE_EQ(codec::LoadF64LE(&bytes[18]), 5.18);
  EXPECT_EQ(codec::LoadU16LE(&bytes[26]), 4096);
  EXPECT_EQ(codec::LoadU16LE(&bytes[28]), 8);
  EXPECT_EQ(codec::LoadI32LE(&bytes[30]), 0);
  EXPECT_EQ(codec::LoadI32LE(&bytes[34]), -1);
  EXPECT_EQ(bytes[42], std::byte{2});
  EXPECT_EQ(codec::LoadI32LE(&bytes[376]), 0);

  TVSXPage& page = pm.AddPage(0, 10);
  EXPECT_EQ(page.PageNo(), 2);
  pm.ReleasePage(page);
  EXPECT_EQ(pm.Reserve().Size(), 7);
  bytes = FileBytes(name);
  EXPECT_EQ(bytes.size(), 380u + 14 * 4096);
  EXPECT_EQ(codec::LoadI32LE(&bytes[30]), 14);
  EXPECT_EQ(codec::LoadI32LE(&bytes[34]), 9);
  EXPECT_EQ(codec::LoadI32LE(&bytes[38]), 0);  // taking pages is no commit
  EXPECT_EQ(bytes[42], std::byte{2});
  std::vector<bool> expected(14, false);
  for (int p = 0; p < 10; ++p) expected[p] = true;
  EXPECT_EQ(StoredPfsBits(bytes, 14), expected);
  EXPECT_EQ(bytes[380 + 4096 + 40], std::byte{0x07});  // EAM: extent 0 full (3), extent 1 not (1)

  // Further pages come from the reserve without touching the file.
  platform::FileFaults::Reset();
  TVSXPage& second = pm.AddPage(0, 10);
  EXPECT_EQ(second.PageNo(), 3);
  pm.ReleasePage(second);
  EXPECT_EQ(platform::FileFaults::Calls(name), 0);

  pm.ApplyChanges(0);
  bytes = FileBytes(name);
  EXPECT_EQ(codec::LoadI32LE(&bytes[38]), 1);
  EXPECT_EQ(bytes[42], std::byte{2});
  EXPECT_EQ(codec::LoadU16LE(&bytes[380 + 4096 * 2 + 8]), 10);  // page 2's type on disk
  pm.Close();
  bytes = FileBytes(name);
  EXPECT_EQ(bytes.size(), 380u + 6 * 4096);
  EXPECT_EQ(codec::LoadI32LE(&bytes[30]), 6);
  EXPECT_EQ(codec::LoadI32LE(&bytes[34]), 3);
  EXPECT_EQ(bytes[42], std::byte{2});
  EXPECT_EQ(StoredPfsBits(bytes, 6), (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(bytes[380 + 4096 + 40], std::byte{0x01});  // extent 1 is gone: entry 0
}

// A page read is one read: the file's size is not asked for first. A page
// past the end of the file reads short, which is no page.
TEST_F(DiskPageManagerTest, APageReadIsOneReadOfTheFile) {
  std::vector<std::int32_t> pages;
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, {}, 8, 4096);
    pages = AddFilled(pm, 10, 4);
    pm.Close();
  }
  TVSXDiskPageManager pm;
  Open(pm, name);
  platform::FileFaults::Reset();
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 4);
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::Read), 10);
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::GetSize), 0);
  TVSXPage beyond(pm);
  beyond.SetPageNo(pm.HeaderPageCount() + 3);
  EXPECT_FALSE(pm.ReadPage(beyond));
  EXPECT_EQ(beyond.ChangeCounter(), TVSXPage::kInvalidCounter);
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(0, pm.HeaderPageCount() + 3, false, 10); }).code, 20154);
  pm.Close();
}

TEST_F(DiskPageManagerTest, CommitWithNothingChangedTouchesNothing) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  AddFilled(pm, 1, 7);
  const std::vector<std::byte> before = FileBytes(name);
  EXPECT_EQ(ValueAt(pm, 0, 2), 7);
  pm.ApplyChanges(0);
  pm.ApplyChanges(5);
  EXPECT_EQ(FileBytes(name), before);
  pm.Close();
}

TEST_F(DiskPageManagerTest, MapPagesAndBadRegionsAreRefused) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  AddFilled(pm, 1, 1);
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(0, 0, false, 255); }).code, 30434);
  EXPECT_EQ(RaisedBy([&] { pm.RemovePage(0, 1); }).code, 30434);
  EXPECT_EQ(RaisedBy([&] { pm.FreePage(1); }).code, 30434);
  std::array<std::byte, 16> buffer{};
  const Raised r = RaisedBy([&] { pm.ReadPageRegion(buffer, 2, 10, 4090); });
  EXPECT_EQ(r.code, 10476);
  EXPECT_NE(r.message.find("4100"), std::string::npos);
  EXPECT_NE(r.message.find("4096"), std::string::npos);
  EXPECT_EQ(RaisedBy([&] { pm.WritePageRegion(buffer, 2, 10, 4090); }).code, 10477);
  EXPECT_EQ(RaisedBy([&] { pm.PagePosition(-1); }).code, 10471);
  pm.Close();
}

struct Cipher {
  const char* password;
  std::uint8_t algorithm;
};

class DiskPageManagerCipherTest : public DiskPageManagerTest, public ::testing::WithParamInterface<Cipher> {};

TEST_P(DiskPageManagerCipherTest, PagesSurviveReopenAndStayUnreadableWithoutThePassword) {
  const Cipher c = GetParam();
  const TVSXPassword password{c.password, c.algorithm};
  std::vector<std::int32_t> pages;
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, password, 8, 1024);
    pages = AddFilled(pm, 5, 0x5C);
    pm.Close();
  }
  const std::vector<std::byte> bytes = FileBytes(name);
  const std::size_t dataAt = 380 + 1024 * static_cast<std::size_t>(pages[0]) + 40;
  const bool plainOnDisk = bytes[dataAt] == std::byte{0x5C} && bytes[dataAt + 1] == std::byte{0x5C};
  EXPECT_EQ(plainOnDisk, std::string(c.password).empty());
  {
    TVSXDiskPageManager pm;
    TVSXPassword offered{c.password, 0};
    const Opened o = Open(pm, name, false, false, offered);
    EXPECT_FALSE(o.needsRepair);
    for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 0x5C);
    EXPECT_EQ(pm.CommitCounter(), 1);
    pm.Close();
  }
  if (!std::string(c.password).empty()) {
    TVSXDiskPageManager pm;
    EXPECT_EQ(RaisedBy([&] {
                Open(pm, name, false, false, TVSXPassword{"wrong", c.algorithm});
              }).code,
              30445);
  }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, DiskPageManagerCipherTest,
                         ::testing::Values(Cipher{"", 0}, Cipher{"secret", 0}, Cipher{"secret", 4},
                                           Cipher{"secret", 7}));

TEST_F(DiskPageManagerTest, AlteredEncryptedPageFailsItsCheck) {
  std::vector<std::int32_t> pages;
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, {"pw", 0}, 8, 1024);
    pages = AddFilled(pm, 1, 9);
    pm.Close();
  }
  {
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(380 + 1024 * pages[0] + 100);
    f.put('\x55');
  }
  TVSXDiskPageManager pm;
  Open(pm, name, false, false, {"pw", 0});
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(0, pages[0], false, 10); }).code, 30446);
  EXPECT_EQ(pm.SharedCache().Find(pages[0]), nullptr);
  pm.Close();
}

// Random allocations, changes and releases over several commits against a
// model of the used pages and their contents, then a reopen.
TEST_F(DiskPageManagerTest, RandomWorkKeepsMapsAndContentsAcrossReopen) {
  const unsigned seed = 1234;
  std::mt19937 rng(seed);
  std::map<std::int32_t, std::uint8_t> model;  // committed data pages and their value
  auto check = [&](TVSXDiskPageManager& pm, const std::string& where) {
    TVSXDatabaseFreeSpaceManager& fsm = *pm.FreeSpace();
    ASSERT_NO_THROW(fsm.CheckInvariants()) << where;
    ASSERT_NO_THROW(pm.CheckInvariants()) << where;
    const std::int32_t count = pm.HeaderPageCount();
    // Between commits nothing is outstanding; the reserve's pages are marked
    // used like stored ones.
    ASSERT_EQ(pm.Reserve().OutstandingCount(), 0) << where;
    const std::set<std::int32_t>& reserved = pm.Reserve().Reserved();
    std::int32_t lastUsed = model.empty() ? -1 : model.rbegin()->first;
    if (!reserved.empty()) lastUsed = std::max(lastUsed, *reserved.rbegin());
    ASSERT_EQ(pm.HeaderLastUsedPage(), lastUsed) << where;
    ASSERT_EQ(std::filesystem::file_size(name), 380u + 64u * static_cast<std::uint64_t>(count)) << where;
    for (std::int32_t p = 0; p < count; ++p) {
      // The PFS bit as stored, read past the cache.
      const auto pfs = static_cast<std::int32_t>(p / fsm.PFSInterval() * fsm.PFSInterval());
      const std::int32_t bit = p - pfs;
      std::array<std::byte, 1> byte{};
      pm.ReadPageRegion(byte, pfs, 1, 40 + bit / 8);
      const bool used = (std::to_integer<unsigned>(byte[0]) >> (bit % 8)) & 1u;
      ASSERT_EQ(used, fsm.IsMapPage(p) || model.count(p) == 1 || reserved.count(p) == 1) << where << " page " << p;
    }
  };
  {
    TVSXDiskPageManager pm;
    pm.SetFlushOnCommit(false);
    pm.CreateFile(name, {}, 8, 64);  // 192 pages per PFS page, 768 per EAM page
    for (int commit = 0; commit < 150; ++commit) {
      std::map<std::int32_t, std::uint8_t> pending = model;
      const int ops = 1 + static_cast<int>(rng() % 12);
      for (int i = 0; i < ops; ++i) {
        const unsigned op = rng() % 10;
        const auto value = static_cast<std::uint8_t>(rng());
        if (op < 5 || pending.empty()) {
          TVSXPage& page = pm.AddPage(0, 10);
          Fill(page, value);
          ASSERT_EQ(pending.count(page.PageNo()), 0u);
          pending[page.PageNo()] = value;
          pm.ReleasePage(page);
        } else {
          auto it = pending.begin();
          std::advance(it, static_cast<long>(rng() % pending.size()));
          if (op < 8) {
            Rewrite(pm, 0, it->first, value);
            it->second = value;
          } else if (model.count(it->first) == 1) {
            pm.RemovePage(0, it->first);
            pending.erase(it);
          }
        }
      }
      if (rng() % 4 == 0) {
        pm.DiscardChanges(0);
      } else {
        pm.ApplyChanges(0);
        model = pending;
      }
      check(pm, "seed " + std::to_string(seed) + " commit " + std::to_string(commit));
      if (HasFatalFailure()) return;
    }
    pm.Close();
  }
  // Close gave the reserve back: the maps hold exactly the stored pages.
  TVSXDiskPageManager pm;
  const Opened o = Open(pm, name);
  EXPECT_FALSE(o.needsRepair);
  ASSERT_TRUE(pm.Reserve().Empty());
  check(pm, "after reopen");
  for (const auto& [pageNo, value] : model) EXPECT_EQ(ValueAt(pm, 0, pageNo), value) << "page " << pageNo;
  pm.Close();
}

// The commit flushes its journal before it writes anything to the file. When
// that flush fails nothing of the change was written, so the file is as it
// was and the session may commit again. When the flush after the pages
// fails, the journal takes the change back at once: the file is as it was
// and the session can only roll back. When that rollback fails too, the file
// keeps state 1 and the next change rolls it back before it writes anything
// of its own.
TEST_F(DiskPageManagerTest, AChangeThatFailsAfterWritingIsTakenBack) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  const std::vector<std::int32_t> pages = AddFilled(pm, 3, 1);
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 2);
  platform::FileFaults::Reset();
  platform::FileFaults::FailNext(name + "-journal", platform::TFileOp::Flush, 5);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 20610);
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::Write), 0);
  EXPECT_EQ(StoredState(name), 2);
  std::vector<std::byte> bytes = FileBytes(name);
  for (std::int32_t p : pages) EXPECT_EQ(bytes[380 + 4096 * static_cast<std::size_t>(p) + 40], std::byte{1});
  pm.ApplyChanges(0);  // the session's changes were kept
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 2);

  const auto onDisk = [&](std::uint8_t value) {
    const std::vector<std::byte> now = FileBytes(name);
    for (std::int32_t p : pages)
      if (now[380 + 4096 * static_cast<std::size_t>(p) + 40] != std::byte{value}) return false;
    return true;
  };
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 3);
  platform::FileFaults::Reset();
  platform::FileFaults::FailNext(name, platform::TFileOp::Flush, 5, 2);  // the flush and its retry
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 30379);
  EXPECT_EQ(StoredState(name), 2);
  EXPECT_TRUE(onDisk(2));
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 4);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 20273);  // never half a transaction
  pm.DiscardChanges(0);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 2);

  // The rollback's own flush fails as well: state 1 stays, with its journal.
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 5);
  platform::FileFaults::Reset();
  platform::FileFaults::FailNext(name, platform::TFileOp::Flush, 5, 4);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 30379);
  EXPECT_EQ(StoredState(name), 1);
  pm.DiscardChanges(0);
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 6);
  pm.ApplyChanges(0);
  EXPECT_EQ(StoredState(name), 2);
  EXPECT_TRUE(onDisk(6));
  pm.Close();
  TVSXDiskPageManager again;
  EXPECT_FALSE(Open(again, name).needsRepair);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(again, 0, p), 6);
  again.Close();
}

// The journal's handle stays open from one change to the next. When another
// handle on the file closes and removes the journal (its records are of a
// finished change), the next change
// journals into a new file at the name, where a rollback finds it: a
// failure after the pages are written still takes the change back.
TEST_F(DiskPageManagerTest, TheJournalStaysOpenAndFollowsItsName) {
  const std::string journal = name + "-journal";
  {
    TVSXDiskPageManager creator;
    creator.CreateFile(name, {}, 8, 4096);
    creator.Close();
  }
  TVSXDiskPageManager pm;
  Open(pm, name, /*multiUser=*/true);
  const std::vector<std::int32_t> pages = AddFilled(pm, 3, 1);
  platform::FileFaults::Reset();
  for (std::uint8_t value = 2; value <= 4; ++value) {
    for (std::int32_t p : pages) Rewrite(pm, 0, p, value);
    pm.ApplyChanges(0);
  }
  EXPECT_EQ(platform::FileFaults::Calls(journal, platform::TFileOp::Open), 0);

  {
    TVSXDiskPageManager other;
    Open(other, name, /*multiUser=*/true);
    other.Close();
  }
  EXPECT_FALSE(std::filesystem::exists(journal));
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 5);
  platform::FileFaults::Reset();
  platform::FileFaults::FailNext(name, platform::TFileOp::Flush, 5, 2);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 30379);
  EXPECT_EQ(StoredState(name), 2);
  pm.DiscardChanges(0);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 4);
  pm.Close();
  TVSXDiskPageManager again;
  EXPECT_FALSE(Open(again, name).needsRepair);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(again, 0, p), 4);
  again.Close();
}

TEST_F(DiskPageManagerTest, CommitFlushesTheJournalOnceTheFileTwiceAndWritesStateTwoLast) {
  TVSXDiskPageManager pm;
  pm.CreateFile(name, {}, 8, 4096);
  const std::vector<std::int32_t> pages = AddFilled(pm, 10, 1);
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 2);
  platform::FileFaults::Reset();
  pm.ApplyChanges(0);
  // After the pages, after the commit point (state 1 is not waited for:
  // the journal says the change is under way).
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::Flush), 2);
  // The originals of the ten pages, the maps and block A: one flush.
  EXPECT_EQ(platform::FileFaults::Calls(name + "-journal", platform::TFileOp::Flush), 1);
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::Write), 12);  // block A, 10 pages, block A
  EXPECT_EQ(StoredState(name), 2);

  // A failing first header write leaves the file as it was, consistent.
  for (std::int32_t p : pages) Rewrite(pm, 0, p, 3);
  platform::FileFaults::FailNext(name, platform::TFileOp::Write, 5, 2);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 10462);
  EXPECT_EQ(StoredState(name), 2);
  pm.ApplyChanges(0);
  for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 3);
  pm.Close();
}

// When the flush after a commit's commit point fails, the commit is whole in
// the file (and reported as failed), and its journal still takes it back
// should block A be lost with the machine: the file then reads the old
// commit counter, at state 1 or, when state 1 never reached the disk either,
// at state 2.
TEST_F(DiskPageManagerTest, AJournalOutlivesAStateTwoNotYetOnTheDisk) {
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, {}, 8, 4096);
    const std::vector<std::int32_t> pages = AddFilled(pm, 4, 1);
    for (std::int32_t p : pages) Rewrite(pm, 0, p, 2);
    platform::FileFaults::Reset();
    platform::FileFaults::FailNext(name, platform::TFileOp::Flush, 5, 2, /*after=*/1);
    EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(0); }).code, 30379);
    platform::FileFaults::Reset();
    EXPECT_EQ(StoredState(name), 2);
    EXPECT_GT(std::filesystem::file_size(name + "-journal"), 136u);
    for (std::int32_t p : pages) EXPECT_EQ(ValueAt(pm, 0, p), 2);
    // What the disk holds after a crash before state 2 reached it.
    std::filesystem::copy_file(name, name + ".lost", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(name + "-journal", name + ".lost-journal",
                               std::filesystem::copy_options::overwrite_existing);
    pm.Close();
    TVSXDiskPageManager again;
    EXPECT_FALSE(Open(again, name).needsRepair);
    for (std::int32_t p : pages) EXPECT_EQ(ValueAt(again, 0, p), 2);
    again.Close();

    // Block A as the state-1 write left it: the journal's copy of the old
    // one (its commit counter) at state 1.
    std::vector<std::byte> bytes = FileBytes(name + ".lost");
    const std::vector<std::byte> journal = FileBytes(name + ".lost-journal");
    const auto headerPos = static_cast<std::size_t>(codec::LoadI64LE(journal.data() + 16));
    std::copy(journal.begin() + 44, journal.begin() + 44 + 76, bytes.begin() + static_cast<std::ptrdiff_t>(headerPos));
    for (const std::uint8_t state : {1, 2}) {
      bytes[42] = std::byte{state};
      const std::string lostName = name + ".lost" + std::to_string(state);
      std::ofstream(lostName, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      std::filesystem::copy_file(name + ".lost-journal", lostName + "-journal",
                                 std::filesystem::copy_options::overwrite_existing);
      TVSXDiskPageManager lost;
      EXPECT_FALSE(Open(lost, lostName).needsRepair) << "state " << int{state};
      EXPECT_EQ(StoredState(lostName), 2);
      for (std::int32_t p : pages) EXPECT_EQ(ValueAt(lost, 0, p), 1) << "state " << int{state};
      lost.Close();
    }
  }
}

TEST_F(DiskPageManagerTest, WithoutFlushNoSyncIsMade) {
  TVSXDiskPageManager pm;
  pm.SetFlushOnCommit(false);
  pm.CreateFile(name, {}, 8, 4096);
  platform::FileFaults::Reset();
  AddFilled(pm, 4, 1);
  EXPECT_EQ(platform::FileFaults::Calls(name, platform::TFileOp::Flush), 0);
  EXPECT_EQ(StoredState(name), 2);
  pm.Close();
}

TEST_F(DiskPageManagerTest, AnotherProcessSeesAChangedPageByItsCounter) {
  {
    TVSXDiskPageManager creator;
    creator.CreateFile(name, {}, 8, 4096);
    AddFilled(creator, 2, 1);
    creator.Close();
  }
  TVSXDiskPageManager pm;
  const Opened o = Open(pm, name, /*multiUser=*/true);
  ASSERT_TRUE(o.multiUser);
  EXPECT_EQ(ValueAt(pm, 0, 2), 1);
  EXPECT_EQ(ValueAt(pm, 0, 3), 1);
  testing_support::ChildProcess child([&](testing_support::ChildChannel&) {
    TVSXDiskPageManager other;
    Open(other, name, true);
    Rewrite(other, 0, 2, 42);
    other.ApplyChanges(0);
    other.Close();
    return 0;
  });
  ASSERT_EQ(child.Wait(), 0);
  EXPECT_EQ(ValueAt(pm, 0, 2), 42);  // counter moved: read again
  EXPECT_EQ(ValueAt(pm, 0, 3), 1);
  pm.Close();
}

TEST_F(DiskPageManagerTest, ObjectIdsAndOpenModes) {
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, {}, 8, 4096);
    EXPECT_EQ(pm.NextObjectID(), 1);
    EXPECT_EQ(pm.NextObjectID(), 2);
    pm.Close();
  }
  {
    TVSXDiskPageManager pm;
    const Opened o = Open(pm, name, /*multiUser=*/true, /*exclusive=*/true);
    EXPECT_FALSE(o.multiUser);
    EXPECT_EQ(pm.NextObjectID(), 3);
    EXPECT_EQ(RaisedBy([&] {
                bool m = false, n = false, r = false;
                TVSXPassword pw;
                pm.OpenFile(name, pw, m, false, n, r);
              }).code,
              10462);
    pm.Close();
  }
  ::chmod(name.c_str(), 0444);
  const std::vector<std::byte> before = FileBytes(name);
  TVSXDiskPageManager pm;
  const Opened o = Open(pm, name, /*multiUser=*/true);
  EXPECT_TRUE(o.readOnly);
  EXPECT_FALSE(o.multiUser);
  const std::int32_t id = pm.NextObjectID();
  EXPECT_GE(id, 4);
  EXPECT_LT(id, 4 + 10000);
  EXPECT_EQ(FileBytes(name), before);
  pm.Close();
  ::chmod(name.c_str(), 0644);
}

// The read-write probe of an open is refused once, as it would be by a holder
// that lets go just before the open proper. Only a refusal that says the file
// cannot be written makes the open read-only; a shared probe refused for
// sharing leaves the decision to the open itself.
TEST_F(DiskPageManagerTest, ARefusedProbeMakesTheOpenReadOnlyUnlessItOnlyMetAnExclusiveHolder) {
  {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, {}, 8, 4096);
    pm.Close();
  }
  struct Case {
    std::uint32_t refusal;
    bool multiUser;
    bool readOnly;
  };
  constexpr std::uint32_t kSharing = 32;
  constexpr std::uint32_t kAccessDenied = 5;
  for (const Case c : {Case{kSharing, true, false}, Case{kSharing, false, true}, Case{kAccessDenied, true, true},
                       Case{kAccessDenied, false, true}}) {
    SCOPED_TRACE(testing::Message() << "refusal " << c.refusal << ", multi-user " << c.multiUser);
    platform::FileFaults::Reset();
    platform::FileFaults::FailNext(name, platform::TFileOp::Open, c.refusal);
    TVSXDiskPageManager pm;
    const Opened o = Open(pm, name, c.multiUser);
    EXPECT_EQ(o.readOnly, c.readOnly);
    EXPECT_EQ(pm.ReadOnly(), c.readOnly);
    EXPECT_EQ(o.multiUser, c.multiUser && !c.readOnly);
    pm.Close();
  }
}

int g_sleeps = 0;
void CountSleep(int) {
  ++g_sleeps;
}

// A damaged byte at any offset of an enciphered file's header, flipped in one
// bit or in all: the open answers at once, by design. It never sleeps (no lock
// wait, no reopen pause), and reads the header blocks and at most the file
// once through (when the first bytes are no header). It refuses with the
// damaged-file, signature or password error, or it opens (reserved bytes,
// counters, the state) and then any use of the file raises engine errors
// only, never a sanitizer report.
TEST_F(DiskPageManagerTest, ADamagedEncipheredHeaderIsAnsweredAtOnce) {
  const TVSXPassword password{"Tajne heslo", 0};
  std::vector<std::int32_t> pages;
  {
    TVSXDiskPageManager pm;
    pm.SetFlushOnCommit(false);
    pm.CreateFile(name, password, 8, 1024);
    pages = AddFilled(pm, 5, 0x3C);
    pm.Close();
  }
  const std::vector<std::byte> good = FileBytes(name);
  const std::string damaged = dir.File("damaged.vsx");
  const int maxReads = 4 + static_cast<int>(good.size() / 9984) + 1;
  int refused = 0;
  int opened = 0;
  for (std::size_t offset = 0; offset < 380; ++offset) {
    for (const std::uint8_t flip : {0x01, 0xFF}) {
      std::vector<std::byte> bytes = good;
      bytes[offset] ^= std::byte{flip};
      std::ofstream(damaged, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      const std::string where = "offset " + std::to_string(offset) + " flipped by " + std::to_string(flip);
      platform::FileFaults::Reset();
      g_sleeps = 0;
      TVSXDiskPageManager pm;
      pm.SetSleepProc(CountSleep);
      pm.SetFlushOnCommit(false);
      const Raised r = RaisedBy([&] { Open(pm, damaged, false, false, TVSXPassword{"Tajne heslo", 0}); });
      EXPECT_EQ(g_sleeps, 0) << where;
      EXPECT_LE(platform::FileFaults::Calls(damaged, platform::TFileOp::Read), maxReads) << where;
      if (r.code != 0) {
        ++refused;
        EXPECT_TRUE(r.code == 10470 || r.code == 20237 || r.code == 30445) << where << ": " << r.message;
        continue;
      }
      ++opened;
      // Whatever the damage, using the file answers with engine errors.
      for (std::int32_t p : pages) RaisedBy([&] { ValueAt(pm, 0, p); });
      RaisedBy([&] { pm.GetPageCount(); });
      RaisedBy([&] { AddFilled(pm, 3, 0x11); });
      RaisedBy([&] { pm.DiscardChanges(0); });
      RaisedBy([&] { pm.Close(); });
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

// A child commits over and over and is killed (kill -9) at random moments.
// Each time the file opens without repair (a change cut short is rolled back
// from its journal) with every page of the last commit whole.
TEST_F(DiskPageManagerTest, KilledCommitsLeaveTheLastCommitWhole) {
  const unsigned seed = 777;
  std::mt19937 rng(seed);
  constexpr int kPages = 32;
  int whole = 0;
  for (int round = 0; round < 24; ++round) {
    // Without flushes the page writes fill most of a commit, so more kills
    // land among them; a killed process loses no completed write either way.
    const bool flush = round % 3 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
    const std::string file = dir.File("kill" + std::to_string(round) + ".vsx");
    std::vector<std::int32_t> pages;
    {
      TVSXDiskPageManager pm;
      pm.CreateFile(file, {}, 8, 512);
      pages = AddFilled(pm, kPages, 0);
      pm.Close();
    }
    testing_support::ChildProcess child([&](testing_support::ChildChannel& channel) {
      TVSXDiskPageManager pm;
      pm.SetFlushOnCommit(flush);
      Open(pm, file);
      channel.Send('R');
      std::vector<std::int32_t> extra;
      for (std::uint32_t c = 1;; ++c) {
        for (std::int32_t p : pages) Rewrite(pm, 0, p, static_cast<std::uint8_t>(c));
        // Churn the maps too: one page more, the oldest extra one given back.
        TVSXPage& page = pm.AddPage(0, 11);
        Fill(page, static_cast<std::uint8_t>(c));
        extra.push_back(page.PageNo());
        pm.ReleasePage(page);
        if (extra.size() > 3) {
          pm.RemovePage(0, extra.front());
          extra.erase(extra.begin());
        }
        pm.ApplyChanges(0);
      }
      return 0;
    });
    ASSERT_EQ(child.Receive(), 'R');
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    child.KillHard();

    TVSXDiskPageManager pm;
    const Opened o = Open(pm, file);
    EXPECT_FALSE(o.needsRepair);
    EXPECT_EQ(StoredState(file), 2);
    ++whole;
    const auto expected = static_cast<std::uint8_t>(pm.CommitCounter() - 1);
    for (std::int32_t p : pages) {
      TVSXPage& page = pm.GetPage(0, p, false, 10);
      EXPECT_TRUE(Holds(page, expected)) << "page " << p << " is not all " << int{expected};
      pm.ReleasePage(page);
    }
    EXPECT_EQ(std::filesystem::file_size(file),
              380u + 512u * static_cast<std::uint64_t>(pm.HeaderPageCount()));
    for (std::int32_t p : pages) EXPECT_TRUE(pm.FreeSpace()->IsPageUsed(p)) << "page " << p;
    // The maps still hand out only free pages.
    for (std::int32_t p : AddFilled(pm, 3, 1)) EXPECT_EQ(std::count(pages.begin(), pages.end(), p), 0);
    pm.Close();
  }
  EXPECT_EQ(whole, 24);
}

}  // namespace
}  // namespace vsx
