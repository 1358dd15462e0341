// Reading ahead through the disk page manager: misses in page order inside a
// SequentialReads scope bring the next pages in one read of the file, the
// pages hold what a single read would give, a damaged page read ahead is
// reported only when asked for, and with other processes sharing the file a
// page read ahead is handed out as read only under the scope and stamp it
// was read under, and read again (with another process's change) otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/file/disk_page_manager.h"
#include "platform/file_faults.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing_support::TempDir;
using testutil::RaisedBy;
using namespace disk_file_support;

constexpr std::int16_t kType = 10;

const TVSXTableData* Table(std::uintptr_t id) {
  return reinterpret_cast<const TVSXTableData*>(id * 16);
}

int FileReads(const std::string& name) {
  return platform::FileFaults::Calls(name, platform::TFileOp::Read);
}

class PageReadAheadTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }

  // count committed pages, page i holding the value i + 1 in every data byte.
  std::vector<std::int32_t> MakeFile(int count, TVSXPassword password = {}, std::uint16_t pageSize = 4096) {
    TVSXDiskPageManager pm;
    pm.CreateFile(name, password, 8, pageSize);
    std::vector<std::int32_t> pages;
    for (int i = 0; i < count; ++i) {
      TVSXPage& page = pm.AddPage(0, kType);
      Fill(page, static_cast<std::uint8_t>(i + 1));
      pages.push_back(page.PageNo());
      pm.ReleasePage(page);
    }
    pm.ApplyChanges(0);
    pm.Close();
    return pages;
  }

  TempDir dir;
  std::string name = dir.File("ahead.vsx");
};

TEST_F(PageReadAheadTest, MissesInPageOrderReadTheNextPagesInOneRead) {
  const std::vector<std::int32_t> pages = MakeFile(60);
  for (const bool scoped : {false, true}) {
    SCOPED_TRACE(scoped ? "in a scope" : "outside a scope");
    TVSXDiskPageManager pm;
    Open(pm, name);
    // A page already cached ends a run: it is not read twice.
    EXPECT_EQ(ValueAt(pm, 0, pages[20]), 21);
    platform::FileFaults::Reset();
    {
      const TVSXPageManager::SequentialReads scan(pm, 0, scoped);
      for (std::size_t i = 0; i < pages.size(); ++i)
        ASSERT_EQ(ValueAt(pm, 0, pages[i]), static_cast<std::uint8_t>(i + 1)) << "page " << pages[i];
    }
    const TVSXPageManager::TReadAheadCounts& counts = pm.ReadAheadCounts();
    if (scoped) {
      EXPECT_LE(FileReads(name), 8);
      EXPECT_GT(counts.PagesRead, 40u);
      // Only the last run may read past the pages asked for (the file's
      // pages after them).
      EXPECT_GE(counts.Used, 50u);
      EXPECT_LE(counts.PagesRead - counts.Used, static_cast<std::uint64_t>(TVSXPageManager::kMaxAheadWindow));
      EXPECT_EQ(counts.ReadAgain, 0u);
    } else {
      EXPECT_EQ(FileReads(name), 59);
      EXPECT_EQ(counts.PagesRead, 0u);
    }
    // Read ahead or not, each page asked for is in the cache once, as read;
    // the others cached are still marked as read ahead.
    int asked = 0;
    for (std::int32_t i = 0; i < pm.SharedCache().Count(); ++i) asked += !pm.SharedCache()[i].ReadAhead().Set;
    EXPECT_EQ(asked, 60);
    pm.CheckInvariants();
    pm.Close();
  }
}

// Pages of other objects between a table's pages still make one run; a walk
// whose pages read ahead go unasked stops reading ahead for a while; the
// run never outgrows a quarter of the cache.
TEST_F(PageReadAheadTest, RunsFollowGapsPauseWhenUnusedAndStayWithinTheCache) {
  const std::vector<std::int32_t> pages = MakeFile(120);
  {
    TVSXDiskPageManager pm;
    Open(pm, name);
    const TVSXPageManager::SequentialReads scan(pm, 0);
    for (std::size_t i = 0; i < pages.size(); i += 3) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
    EXPECT_GT(pm.ReadAheadCounts().PagesRead, 60u);
    EXPECT_GT(pm.ReadAheadCounts().Used * 4, pm.ReadAheadCounts().PagesRead);
    pm.Close();
  }
  {
    TVSXDiskPageManager pm;
    Open(pm, name);
    const TVSXPageManager::SequentialReads scan(pm, 0);
    // Every eighth page: each run's pages go unasked.
    for (std::size_t i = 0; i < pages.size(); i += 8) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
    const TVSXPageManager::TReadAheadCounts& counts = pm.ReadAheadCounts();
    EXPECT_GT(counts.Runs, 0u);
    EXPECT_LT(counts.Runs, 4u) << "runs that went unused pause";
    pm.Close();
  }
  {
    TVSXDiskPageManager pm;
    Open(pm, name);
    pm.SetMaxCachedPages(8);
    platform::FileFaults::Reset();
    {
      const TVSXPageManager::SequentialReads scan(pm, 0);
      for (std::size_t i = 0; i < pages.size(); ++i) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
    }
    // Runs of 1 + 2 pages: a third of the reads, about.
    EXPECT_LE(FileReads(name), 45);
    EXPECT_GE(FileReads(name), 40);
    EXPECT_LE(pm.SharedCache().Count(), 8);
    pm.CheckInvariants();
    pm.Close();
  }
}

struct Damage {
  const char* name;
  bool encrypted;
  int expectedCode;
};

class PageReadAheadDamageTest : public PageReadAheadTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PageReadAheadDamageTest, IsReportedOnlyWhenThePageIsAskedFor) {
  const Damage& damage = GetParam();
  const TVSXPassword password = damage.encrypted ? TVSXPassword{"pw", 0} : TVSXPassword{};
  const std::vector<std::int32_t> pages = MakeFile(40, password, 1024);
  const std::int32_t damaged = pages[20];
  {
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    if (damage.encrypted) {
      f.seekp(380 + 1024 * damaged + 100);  // a data byte: the CRC fails
      f.put('\x55');
    } else {
      f.seekp(380 + 1024 * damaged + 8);  // the page type
      f.put('\x0b');
      f.put('\x00');
    }
  }
  TVSXDiskPageManager pm;
  Open(pm, name, false, false, password);
  const TVSXPageManager::SequentialReads scan(pm, 0);
  for (std::size_t i = 0; i < 20; ++i) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
  ASSERT_GT(pm.ReadAheadCounts().PagesRead, 10u);
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(0, damaged, true, kType); }).code, damage.expectedCode);
  for (std::size_t i = 21; i < pages.size(); ++i) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
  pm.CheckInvariants();
  pm.Close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageReadAheadDamageTest,
                         ::testing::Values(Damage{"EncipheredPageFailsItsCheck", true, 30446},
                                           Damage{"PageOfAnotherType", false, 20153}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// With other processes sharing the file, pages read ahead inside table A's
// scope (locked, stamp 5) are changed by another process; asked for after,
// each is handed out as read only in A's scope under stamp 5 for the session
// that read it; any other request reads it again and sees the change.
TEST_F(PageReadAheadTest, SharedFilePagesAreTrustedOnlyUnderTheScopeAndStampTheyWereReadIn) {
  const std::vector<std::int32_t> pages = MakeFile(40);
  TVSXDiskPageManager pm;
  ASSERT_TRUE(Open(pm, name, /*multiUser=*/true).multiUser);
  TVSXDiskTablePagesCacheManager& scopes = pm.TablePagesCache();
  auto enter = [&](std::int32_t session, std::uintptr_t table, std::int64_t stamp) {
    scopes.PushTable(session, Table(table));
    scopes.IncLock1(session, Table(table));
    scopes.SetStamp(session, Table(table), stamp);
  };
  auto leave = [&](std::int32_t session, std::uintptr_t table) {
    scopes.DecLock1(session, Table(table));
    scopes.PopTable(session, Table(table));
  };

  // Outside a table's scope nothing is read ahead: it could not be trusted.
  {
    const TVSXPageManager::SequentialReads scan(pm, 0);
    for (std::size_t i = 0; i < 8; ++i) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
  }
  EXPECT_EQ(pm.ReadAheadCounts().PagesRead, 0u);

  enter(0, 1, 5);
  {
    const TVSXPageManager::SequentialReads scan(pm, 0);
    for (std::size_t i = 8; i < 16; ++i) ASSERT_EQ(ValueAt(pm, 0, pages[i]), i + 1);
  }
  leave(0, 1);
  std::vector<std::size_t> ahead;
  for (std::size_t i = 16; i < pages.size(); ++i)
    if (const TVSXPage* p = pm.SharedCache().Find(pages[i]); p && p->ReadAhead().Set) ahead.push_back(i);
  ASSERT_GE(ahead.size(), 6u) << "the test needs pages read ahead and not yet asked for";

  testing_support::ChildProcess other([&](testing_support::ChildChannel&) {
    TVSXDiskPageManager writer;
    Open(writer, name, true);
    for (const std::size_t i : ahead) Rewrite(writer, 0, pages[i], 200);
    writer.ApplyChanges(0);
    writer.Close();
    return 0;
  });
  ASSERT_EQ(other.Wait(), 0);

  struct Ask {
    const char* what;
    std::int32_t session;
    std::uintptr_t table;  // 0: outside any table's scope
    std::int64_t stamp;
    bool trusted;
  };
  const Ask asks[] = {
      {"the same scope and stamp", 0, 1, 5, true},
      {"the same table, another stamp", 0, 1, 6, false},
      {"another table with an equal stamp", 0, 2, 5, false},
      {"another session in the same scope", 1, 1, 5, false},
      {"outside any table's scope", 0, 0, 0, false},
      {"the same scope and stamp again", 0, 1, 5, true},
  };
  for (std::size_t k = 0; k < std::size(asks); ++k) {
    const Ask& ask = asks[k];
    SCOPED_TRACE(ask.what);
    const std::size_t i = ahead[k];
    if (ask.table != 0) enter(ask.session, ask.table, ask.stamp);
    const TVSXPageManager::TReadAheadCounts before = pm.ReadAheadCounts();
    platform::FileFaults::Reset();
    // Their own run: pages of this ask's scope are not read ahead here.
    EXPECT_EQ(ValueAt(pm, ask.session, pages[i]), ask.trusted ? i + 1 : 200);
    EXPECT_EQ(FileReads(name), ask.trusted ? 0 : 1);
    EXPECT_EQ(pm.ReadAheadCounts().Used, before.Used + (ask.trusted ? 1 : 0));
    EXPECT_EQ(pm.ReadAheadCounts().ReadAgain, before.ReadAgain + (ask.trusted ? 0 : 1));
    if (ask.table != 0) leave(ask.session, ask.table);
    // Asked for once, the page is an ordinary cached page: its stored
    // counter says whether it moved.
    EXPECT_FALSE(pm.SharedCache().Find(pages[i])->ReadAhead().Set);
  }
  pm.CheckInvariants();
  pm.Close();
}

}  // namespace
}  // namespace vsx
