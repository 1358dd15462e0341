#include "engine/storage/file/free_space_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "tests/engine/storage/file/fake_free_space_host.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::FakeFreeSpaceHost;

struct Geometry {
  std::uint16_t pageSize;
  std::int32_t pagesPerExtent;
};

class FreeSpaceFixture {
 public:
  explicit FreeSpaceFixture(Geometry g) : host(g.pageSize), fsm(host, g.pagesPerExtent, 0, -1) {}

  // The PFS bit of a page, read straight from the stored map page.
  bool StoredBit(std::int64_t page) const {
    const std::int64_t pfs = (page / fsm.PFSInterval()) * fsm.PFSInterval();
    const std::int64_t bit = page - pfs;
    const auto& image = host.pages.stored.at(static_cast<std::int32_t>(pfs));
    return (std::to_integer<unsigned>(image[static_cast<std::size_t>(40 + bit / 8)]) >> (bit % 8)) & 1u;
  }
  unsigned StoredType(std::int64_t page) const {
    auto it = host.pages.stored.find(static_cast<std::int32_t>(page));
    return it == host.pages.stored.end() ? 0u : std::to_integer<unsigned>(it->second[8]);
  }
  unsigned StoredExtentState(std::int64_t extent) const {
    const std::int64_t eam = fsm.EAMPagePosition(extent / fsm.ExtentsPerEAM());
    const std::int64_t entry = extent % fsm.ExtentsPerEAM();
    const auto& image = host.pages.stored.at(static_cast<std::int32_t>(eam));
    return (std::to_integer<unsigned>(image[static_cast<std::size_t>(40 + entry / 4)]) >> (2 * (entry % 4))) &
           3u;
  }

  // The maps against the model of used data pages, and the manager's own
  // invariants.
  void CheckAgainst(const std::set<std::int32_t>& used, const std::string& where) const {
    ASSERT_NO_THROW(fsm.CheckInvariants()) << where;
    const std::int32_t count = host.blockPageCount;
    const std::int32_t lastUsed = used.empty() ? -1 : *used.rbegin();
    ASSERT_EQ(host.blockLastUsed, lastUsed) << where;
    ASSERT_GT(count, lastUsed) << where;
    ASSERT_EQ(host.lockDepth, 0) << where;
    if (count == 0) return;
    // Every map page the counts point at is in the file with its type.
    for (std::int64_t k = 0; k <= (count - 1) / fsm.PFSInterval(); ++k)
      ASSERT_EQ(StoredType(k * fsm.PFSInterval()), 3u) << where << " PFS " << k;
    for (std::int64_t k = 0; k <= (count - 1) / fsm.EAMInterval(); ++k) {
      ASSERT_LT(fsm.EAMPagePosition(k), count) << where << " EAM " << k << " cut off";
      ASSERT_EQ(StoredType(fsm.EAMPagePosition(k)), 2u) << where << " EAM " << k;
    }
    for (std::int32_t p = 0; p < count; ++p) {
      const bool expected = fsm.IsMapPage(p) || used.count(p) == 1;
      ASSERT_EQ(StoredBit(p), expected) << where << " page " << p;
    }
    // An extent marked full has no free page.
    for (std::int64_t e = 0; e * fsm.PagesPerExtent() < count; ++e) {
      if (StoredExtentState(e) != 3u) continue;
      for (std::int64_t p = e * fsm.PagesPerExtent(); p < (e + 1) * fsm.PagesPerExtent(); ++p)
        ASSERT_TRUE(p < count && StoredBit(p)) << where << " extent " << e << " marked full, page " << p;
    }
  }

  FakeFreeSpaceHost host;
  TVSXDatabaseFreeSpaceManager fsm;
};

TEST(FreeSpaceManagerTest, FirstAllocationsFollowTheGrowthRule) {
  FreeSpaceFixture f({4096, 8});
  EXPECT_EQ(f.fsm.AllocatePage(), 2);
  EXPECT_EQ(f.host.blockPageCount, 6);
  EXPECT_EQ(f.host.blockLastUsed, 2);
  EXPECT_TRUE(f.StoredBit(0) && f.StoredBit(1) && f.StoredBit(2));
  EXPECT_FALSE(f.StoredBit(3));
  EXPECT_EQ(f.StoredType(0), 3u);
  EXPECT_EQ(f.StoredType(1), 2u);
  EXPECT_EQ(f.fsm.AllocatePage(), 3);
  EXPECT_EQ(f.fsm.AllocatePage(), 4);
  EXPECT_EQ(f.fsm.AllocatePage(), 5);
  EXPECT_EQ(f.host.blockPageCount, 6);
  EXPECT_EQ(f.fsm.AllocatePage(), 6);  // grows by max(6 div 10, 8)
  EXPECT_EQ(f.host.blockPageCount, 14);
  EXPECT_EQ(f.fsm.ExtentState(0), 1u);
  EXPECT_EQ(f.fsm.AllocatePage(), 7);
  EXPECT_EQ(f.fsm.ExtentState(0), 3u);
}

TEST(FreeSpaceManagerTest, FreeingTheTopCutsWholeGrowthSteps) {
  FreeSpaceFixture f({4096, 8});
  std::int32_t last = -1;
  for (int i = 0; i < 200; ++i) last = f.fsm.AllocatePage();
  for (std::int32_t p = 20; p < last; ++p) f.fsm.FreePage(p);
  const std::int32_t before = f.host.blockPageCount;  // spare pages behind 'last' are few
  f.fsm.FreePage(last);
  const std::int32_t step = std::max(before / 10, 8);
  EXPECT_EQ(f.host.blockLastUsed, 19);
  EXPECT_EQ((before - f.host.blockPageCount) % step, 0);
  EXPECT_LT(f.host.blockPageCount - 20, step);
  EXPECT_EQ(f.fsm.AllocatePage(), 20);
}

TEST(FreeSpaceManagerTest, ErrorsReleaseTheHeaderLock) {
  FreeSpaceFixture f({4096, 8});
  const std::int32_t p = f.fsm.AllocatePage();
  f.fsm.FreePage(p);
  struct Case {
    const char* name;
    std::function<void()> body;
    int code;
  };
  const std::vector<Case> cases = {
      {"double free", [&] { f.fsm.AllocatePage(), f.fsm.FreePage(3), f.fsm.FreePage(3); }, 30427},
      {"map page", [&] { f.fsm.FreePage(1); }, 30434},
      {"outside the file", [&] { f.fsm.FreePage(500); }, 30430},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testutil::NativeErrorOf(c.body), c.code) << c.name;
    EXPECT_EQ(f.host.lockDepth, 0) << c.name;
  }
  f.host.lockAvailable = false;
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 20231);
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.FreePage(2); }), 20232);
  EXPECT_EQ(f.host.lockDepth, 0);
}

// An operation writes its map pages and counts only at its end: one that
// fails on its first write leaves the maps and counts as they were (the file
// may have grown by pages nothing counts), and the next one starts from them.
// One that fails later leaves the maps ahead of the counts, for the caller's
// bracket to flag. The first error is the one reported; the lock is released.
TEST(FreeSpaceManagerTest, AFailedOperationLeavesTheStoredMapsAsTheyWere) {
  FreeSpaceFixture f({4096, 8});
  for (int i = 0; i < 4; ++i) f.fsm.AllocatePage();
  ASSERT_EQ(f.host.blockPageCount, 6);
  const auto storedBefore = f.host.pages.stored;
  f.host.pages.failingWrites.insert(0);  // the PFS page, written when the operation ends
  int writes = f.host.countWrites;
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 10469);
  EXPECT_EQ(f.host.countWrites, writes);
  EXPECT_EQ(f.host.blockPageCount, 6);
  EXPECT_EQ(f.host.blockLastUsed, 5);
  EXPECT_EQ(f.host.filePageCount, 14);  // grown, but not counted
  EXPECT_EQ(f.host.pages.stored, storedBefore);
  EXPECT_EQ(f.host.lockDepth, 0);
  f.host.pages.failingWrites.clear();
  EXPECT_EQ(f.fsm.AllocatePage(), 6);
  f.CheckAgainst({2, 3, 4, 5, 6}, "after the failed map write");

  f.host.failingCountWrites = 1;
  writes = f.host.countWrites;
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 10462);
  EXPECT_EQ(f.host.countWrites, writes + 1);
  EXPECT_EQ(f.host.lockDepth, 0);
  EXPECT_EQ(f.host.blockLastUsed, 6);
}

// A run of pages is one operation: each map page it needs is read once and
// written once, and block A's counts once, however many pages it takes.
TEST(FreeSpaceManagerTest, ARunReadsAndWritesEachMapPageOnce) {
  FreeSpaceFixture f({4096, 8});
  f.fsm.AllocatePage();
  const int reads = f.host.pages.reads;
  const int countWrites = f.host.countWrites;
  f.host.pages.written.clear();
  const std::vector<std::int32_t> run = f.fsm.AllocatePages(300);
  ASSERT_EQ(run.size(), 300u);
  for (std::size_t i = 0; i < run.size(); ++i) EXPECT_EQ(run[i], static_cast<std::int32_t>(i) + 3);
  EXPECT_LE(f.host.pages.reads - reads, 2);  // PFS 0 and EAM 1
  EXPECT_EQ(f.host.pages.written, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(f.host.countWrites, countWrites + 1);
  EXPECT_EQ(f.host.resizes, 2);  // the first page's growth, then one for the run
  std::set<std::int32_t> used;
  for (std::int32_t p = 2; p <= 302; ++p) used.insert(p);
  f.CheckAgainst(used, "after the run");

  // Giving many back is one operation too; the file shrinks at its end.
  f.host.pages.written.clear();
  std::vector<std::int32_t> back;
  for (std::int32_t p = 100; p <= 302; ++p) back.push_back(p);
  f.fsm.FreePages(back);
  EXPECT_EQ(f.host.pages.written, (std::vector<std::int32_t>{0, 1}));
  for (std::int32_t p : back) used.erase(p);
  f.CheckAgainst(used, "after giving back");
}

// The map pages' data bytes as stored (page headers hold write counters).
std::map<std::int32_t, std::vector<std::byte>> StoredMapData(const FreeSpaceFixture& f) {
  std::map<std::int32_t, std::vector<std::byte>> maps;
  for (const auto& [pageNo, image] : f.host.pages.stored)
    if (f.fsm.IsMapPage(pageNo)) maps[pageNo].assign(image.begin() + 40, image.end());
  return maps;
}

// A run takes the pages that taking them one at a time would, in the same
// order, and grows the file as far, but resizes it once; small pages put map
// pages inside the runs.
TEST(FreeSpaceManagerTest, ARunGrowsTheFileAsFarAsSingleAllocationsWould) {
  for (const Geometry g : {Geometry{4096, 8}, Geometry{64, 8}, Geometry{64, 1}}) {
    for (const int before : {0, 1, 7}) {
      for (const int count : {1, 3, 4, 5, 12, 13, 50, 300, 2000}) {
        FreeSpaceFixture single(g);
        FreeSpaceFixture run(g);
        for (int i = 0; i < before; ++i) single.fsm.AllocatePage(), run.fsm.AllocatePage();
        std::vector<std::int32_t> taken;
        for (int i = 0; i < count; ++i) taken.push_back(single.fsm.AllocatePage());
        const int resizes = run.host.resizes;
        const std::vector<std::int32_t> pages = run.fsm.AllocatePages(count);
        const std::string where = std::to_string(g.pageSize) + "/" + std::to_string(g.pagesPerExtent) + " after " +
                                  std::to_string(before) + ", run of " + std::to_string(count);
        EXPECT_EQ(pages, taken) << where;
        EXPECT_EQ(run.host.blockPageCount, single.host.blockPageCount) << where;
        EXPECT_EQ(run.host.filePageCount, single.host.filePageCount) << where;
        EXPECT_LE(run.host.resizes - resizes, 1) << where;
        EXPECT_EQ(StoredMapData(run), StoredMapData(single)) << where;
      }
    }
  }
}

// Giving back every page above the first few cuts the file back to where it
// started, and the extents cut off whole keep no entry in the EAM page: the
// maps are those of a file that never grew.
TEST(FreeSpaceManagerTest, PagesGivenBackLeaveTheMapsAsIfNeverTaken) {
  for (const int count : {5, 12, 20, 40}) {
    FreeSpaceFixture grown({4096, 8});
    FreeSpaceFixture never({4096, 8});
    for (int i = 0; i < 3; ++i) never.fsm.AllocatePage();
    const std::vector<std::int32_t> pages = grown.fsm.AllocatePages(count + 3);
    grown.fsm.FreePages(std::span(pages).subspan(3));
    EXPECT_EQ(grown.host.blockPageCount, 6) << count;
    EXPECT_EQ(grown.host.blockLastUsed, 4) << count;
    EXPECT_EQ(StoredMapData(grown), StoredMapData(never)) << count;
    grown.CheckAgainst({2, 3, 4}, "after giving back " + std::to_string(count));
  }
}

// Misuse is refused with nothing written: a map page, a page outside the
// file, a free page, a page named twice.
TEST(FreeSpaceManagerTest, ReleasesAreCheckedBeforeAnythingIsWritten) {
  FreeSpaceFixture f({4096, 8});
  f.fsm.AllocatePages(10);  // pages 2-11
  f.fsm.FreePage(5);
  const auto stored = f.host.pages.stored;
  const int countWrites = f.host.countWrites;
  struct Case {
    const char* name;
    std::vector<std::int32_t> pages;
    int code;
  };
  for (const Case& c : {Case{"map page", {3, 1}, 30434}, Case{"outside", {3, 900}, 30430},
                        Case{"free", {3, 5}, 30427}, Case{"twice", {3, 4, 3}, 30427}}) {
    EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.CheckPagesUsed(c.pages); }), c.code) << c.name;
    EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.FreePages(c.pages); }), c.code) << c.name;
    EXPECT_EQ(f.host.pages.stored, stored) << c.name;
    EXPECT_EQ(f.host.countWrites, countWrites) << c.name;
    EXPECT_EQ(f.host.lockDepth, 0) << c.name;
  }
  const std::vector<std::int32_t> fine{3, 4, 11};
  EXPECT_NO_THROW(f.fsm.CheckPagesUsed(fine));
  EXPECT_EQ(f.host.pages.stored, stored);
}

// Once the last EAM region is full and the earlier ones were searched, later
// allocations do not read the earlier EAM pages again; a release in an early
// region brings the search back there, and so does word of another writer.
TEST(FreeSpaceManagerTest, AFullRegionIsNotSearchedAgainOnEveryAllocation) {
  FreeSpaceFixture f({64, 8});  // 192 pages per PFS page, 768 per EAM page
  const auto fill = [&] {
    while (f.host.blockPageCount != f.host.blockLastUsed + 1) f.fsm.AllocatePage();
  };
  while (f.fsm.AllocatePage() < 1600) {
  }
  fill();
  f.fsm.AllocatePage();  // searches EAM 0 and 1 once, finds nothing, grows
  const auto readsOf = [&](auto&& body) {
    const int before = f.host.pages.reads;
    body();
    return f.host.pages.reads - before;
  };
  // Each allocation now reads at most the last EAM page and one PFS page.
  for (int i = 0; i < 20; ++i) EXPECT_LE(readsOf([&] { f.fsm.AllocatePage(); }), 2) << i;
  fill();
  f.fsm.FreePage(10);
  EXPECT_EQ(f.fsm.AllocatePage(), 10);

  // Another writer gives page 800 back behind this manager's back: PFS 768,
  // byte 4, bit 0; its extent 100 is entry 4 of EAM page 769.
  f.fsm.AllocatePage();  // the regions are full: grows, the search moves on
  f.host.pages.stored.at(768)[40 + 4] &= std::byte{0xFE};
  f.host.pages.stored.at(769)[40 + 1] = (f.host.pages.stored.at(769)[40 + 1] & std::byte{0xFC}) | std::byte{1};
  fill();
  f.fsm.ForgetSearchHint();
  EXPECT_EQ(f.fsm.AllocatePage(), 800);
}

// The invariant CheckInvariants() finds broken, or "" when none is.
std::string BrokenInvariant(const TVSXDatabaseFreeSpaceManager& fsm) {
  try {
    fsm.CheckInvariants();
  } catch (const std::logic_error& e) {
    const std::string what = e.what();
    const std::size_t at = what.find("invariant ");
    return at == std::string::npos ? what : what.substr(at, 11);
  }
  return "";
}

// Each invariant, broken by hand in the counts or the stored maps, is named.
// Two allocations leave 6 pages: PFS 0, EAM 1, data pages 2 and 3 used.
TEST(FreeSpaceManagerTest, CheckInvariantsNamesWhatIsBroken) {
  {
    FakeFreeSpaceHost host(4096);
    const TVSXDatabaseFreeSpaceManager fsm(host, 8, 6, 6);
    EXPECT_EQ(BrokenInvariant(fsm), "invariant 1");
  }
  struct Case {
    const char* name;
    std::size_t page;
    std::size_t offset;
    std::byte value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"EAM page of the wrong type", 1, 8, std::byte{10}, "invariant 2"},
      {"PFS page marked free", 0, 40, std::byte{0x0E}, "invariant 3"},
      {"extent 0 marked full", 1, 40, std::byte{3}, "invariant 4"},
      {"page 5 marked used", 0, 40, std::byte{0x2F}, "invariant 5"},
      {"page 3 marked free", 0, 40, std::byte{0x07}, "invariant 5"},
  };
  for (const Case& c : cases) {
    FreeSpaceFixture f({4096, 8});
    f.fsm.AllocatePage();
    f.fsm.AllocatePage();
    ASSERT_EQ(BrokenInvariant(f.fsm), "") << c.name;
    f.host.pages.stored.at(static_cast<std::int32_t>(c.page))[c.offset] = c.value;
    EXPECT_EQ(BrokenInvariant(f.fsm), c.expected) << c.name;
  }
}

TEST(FreeSpaceManagerTest, MapPageThatCannotBeReadIsAnError) {
  FreeSpaceFixture f({4096, 8});
  f.fsm.AllocatePage();
  f.host.pages.failingReads.insert(0);
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 30423);
  f.host.pages.stored[0][8] = std::byte{10};  // a record page where PFS 0 belongs
  f.host.pages.failingReads.clear();
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 30423);
  EXPECT_EQ(f.host.lockDepth, 0);
}

TEST(FreeSpaceManagerTest, EarlierExtentIsUsedWhenTheLastEAMPageIsFull) {
  FreeSpaceFixture f({64, 8});  // 192 pages per PFS page, 768 per EAM page
  std::int32_t last = -1;
  while (last < 800 || f.host.blockPageCount != f.host.blockLastUsed + 1) last = f.fsm.AllocatePage();
  f.fsm.FreePage(10);
  EXPECT_EQ(f.fsm.AllocatePage(), 10);
}

// A release that lets the file end right on a PFS page whose EAM page stands
// one page behind it: the cut must keep the EAM page. The allocations run
// until the growth steps allow such a cut, then the pages above are freed.
TEST(FreeSpaceManagerTest, ShrinkNeverEndsTheFileBetweenAPFSAndItsEAMPage) {
  for (const Geometry g : {Geometry{64, 8}, Geometry{64, 1}}) {
    FreeSpaceFixture f(g);
    const std::int64_t both = std::lcm(f.fsm.PFSInterval(), f.fsm.EAMInterval());
    std::int32_t top = -1;
    std::int32_t keep = -1;
    while (keep < 0) {
      top = f.fsm.AllocatePage();
      ASSERT_LT(top, 20000) << "no suitable file size found";
      const std::int32_t count = f.host.blockPageCount;
      const std::int32_t step = std::max(count / 10, g.pagesPerExtent);
      for (std::int64_t m = both; m < top && keep < 0; m += both) {
        if ((count - 1 - m) % step != 0) continue;
        for (std::int64_t l = m - 1; l > m - step && l >= 0; --l) {
          if (!f.fsm.IsMapPage(static_cast<std::int32_t>(l))) {
            keep = static_cast<std::int32_t>(l);
            break;
          }
        }
      }
    }
    std::set<std::int32_t> used;
    for (std::int32_t p = 0; p <= top; ++p)
      if (!f.fsm.IsMapPage(p)) used.insert(p);
    for (std::int32_t p = keep + 1; p < top; ++p) {
      if (f.fsm.IsMapPage(p)) continue;
      f.fsm.FreePage(p);
      used.erase(p);
    }
    f.fsm.FreePage(top);
    used.erase(top);
    f.CheckAgainst(used, "after the cut, pages per extent " + std::to_string(g.pagesPerExtent));
    const std::int32_t next = f.fsm.AllocatePage();
    EXPECT_EQ(used.count(next), 0u);
  }
}

// Random allocations and releases against a model of used pages, on small
// pages so that the run crosses many PFS and EAM pages; the maps are checked
// after every step. One extent per page makes EAM pages that are not PFS
// positions as well.
class FreeSpaceModelTest : public ::testing::TestWithParam<Geometry> {};

TEST_P(FreeSpaceModelTest, RandomAllocateAndFreeKeepTheMapsConsistent) {
  const Geometry g = GetParam();
  const unsigned seed = 4242u + g.pagesPerExtent;
  std::mt19937 rng(seed);
  FreeSpaceFixture f(g);
  std::set<std::int32_t> used;
  for (int step = 0; step < 3000; ++step) {
    const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
    // Phases of growth and of shrinking, so the file end moves both ways.
    const bool growing = (step / 500) % 2 == 0;
    // Now and then a run, or a batch of releases, in one operation.
    const bool batch = rng() % 8 == 0;
    if (used.empty() || rng() % 100 < (growing ? 75u : 25u)) {
      const std::int32_t count = batch ? 1 + static_cast<std::int32_t>(rng() % 40) : 1;
      for (const std::int32_t p : f.fsm.AllocatePages(count)) {
        ASSERT_FALSE(f.fsm.IsMapPage(p)) << where;
        ASSERT_TRUE(used.insert(p).second) << where << " page " << p << " handed out twice";
      }
    } else {
      std::vector<std::int32_t> release;
      const std::size_t count = batch ? 1 + rng() % std::min<std::size_t>(used.size(), 40) : 1;
      while (release.size() < count) {
        auto it = used.begin();
        std::advance(it, static_cast<long>(rng() % used.size()));
        release.push_back(*it);
        used.erase(it);
      }
      f.fsm.FreePages(release);
    }
    f.CheckAgainst(used, where);
    if (::testing::Test::HasFatalFailure()) return;
  }
  while (!used.empty()) {
    f.fsm.FreePage(*used.rbegin());
    used.erase(std::prev(used.end()));
    f.CheckAgainst(used, "draining");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Geometries, FreeSpaceModelTest,
                         ::testing::Values(Geometry{64, 8}, Geometry{64, 1}, Geometry{48, 3}));

}  // namespace
}  // namespace vsx
