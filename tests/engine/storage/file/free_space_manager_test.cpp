#include "engine/storage/file/free_space_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <string>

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

// The counts are written back when an operation fails after reading them (a
// grown file keeps its pages in block A), and a failed write of the counts is
// tried once more; the first error is the one reported, the lock released.
TEST(FreeSpaceManagerTest, CountsAreWrittenBackWhenAnOperationFails) {
  FreeSpaceFixture f({4096, 8});
  for (int i = 0; i < 4; ++i) f.fsm.AllocatePage();
  ASSERT_EQ(f.host.blockPageCount, 6);
  f.host.pages.failingWrites.insert(0);  // the PFS page, written when the new page is marked
  int writes = f.host.countWrites;
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 10469);
  EXPECT_EQ(f.host.countWrites, writes + 1);
  EXPECT_EQ(f.host.blockPageCount, 14);
  EXPECT_EQ(f.host.blockLastUsed, f.fsm.LastUsedPage());
  EXPECT_EQ(f.host.lockDepth, 0);
  f.host.pages.failingWrites.clear();

  f.host.failingCountWrites = 1;
  writes = f.host.countWrites;
  EXPECT_EQ(testutil::NativeErrorOf([&] { f.fsm.AllocatePage(); }), 10462);
  EXPECT_EQ(f.host.countWrites, writes + 2);
  EXPECT_EQ(f.host.lockDepth, 0);
  EXPECT_EQ(f.host.blockLastUsed, 6);
  f.CheckAgainst({2, 3, 4, 5, 6}, "after the failed count write");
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
    if (used.empty() || rng() % 100 < (growing ? 75u : 25u)) {
      const std::int32_t p = f.fsm.AllocatePage();
      ASSERT_FALSE(f.fsm.IsMapPage(p)) << where;
      ASSERT_TRUE(used.insert(p).second) << where << " page " << p << " handed out twice";
    } else {
      auto it = used.begin();
      std::advance(it, static_cast<long>(rng() % used.size()));
      const std::int32_t p = *it;
      f.fsm.FreePage(p);
      used.erase(it);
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
