// Read pins (page_manager.h): several sessions keep pages read-pinned between
// their steps while others read, change, apply, discard and evict.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/file/page_manager.h"
#include "tests/engine/storage/file/fake_page_manager.h"

namespace vsx {
namespace {

using testing::FakePageManager;
using testing::SetValue;
using testing::ValueOf;

TVSXPageReadPin ReadPin(FakePageManager& pm, std::int32_t session, std::int32_t pageNo) {
  TVSXPagePin pin(pm, pm.GetPage(session, pageNo, false, 10));
  return TVSXPageReadPin(pm, pin.Page());
}

void Change(FakePageManager& pm, std::int32_t session, std::int32_t pageNo, std::uint8_t value) {
  TVSXPagePin pin(pm, pm.GetPage(session, pageNo, false, 10));
  SetValue(pin.Page(), value);
}

std::uint8_t Look(FakePageManager& pm, std::int32_t session, std::int32_t pageNo) {
  TVSXPagePin pin(pm, pm.GetPage(session, pageNo, false, 10));
  return ValueOf(pin.Page());
}

class PageReadPinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < 8; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));
  }
  FakePageManager pm;
};

// The pin an open walk keeps must not stop another session's read: that read
// gets the same page, changes it, and applies it; the walk's page lives on.
TEST_F(PageReadPinTest, AnotherSessionReadsChangesAndAppliesAReadPinnedPage) {
  TVSXPageReadPin walk = ReadPin(pm, 1, 3);
  TVSXPage* held = walk.Page();
  ASSERT_NE(held, nullptr);

  TVSXPage& other = pm.GetPage(2, 3, true, 10);
  EXPECT_EQ(&other, held);
  EXPECT_EQ(ValueOf(other), 3);
  SetValue(other, 33);
  pm.ReleasePage(other);
  pm.ApplyChanges(2);  // a read pin never stops a commit
  EXPECT_EQ(pm.StoredValue(3), 33);

  EXPECT_EQ(walk.Page(), held);
  EXPECT_EQ(held->PageNo(), 3);
  EXPECT_EQ(Look(pm, 1, 3), 33);
  // The pin's session may pin it again for a step: it is the cached page.
  ASSERT_TRUE(pm.PinReadPinned(1, *held));
  EXPECT_EQ(ValueOf(*held), 33);
  pm.ReleasePage(*held);
  pm.CheckInvariants();
}

TEST_F(PageReadPinTest, APinAgainIsRefusedWhereGetPageWouldGiveAnotherPage) {
  // Another session holds the page changed: it is not this session's version.
  TVSXPageReadPin walk = ReadPin(pm, 1, 4);
  Change(pm, 2, 4, 44);
  EXPECT_FALSE(pm.PinReadPinned(1, *walk.Page()));
  EXPECT_EQ(Look(pm, 1, 4), 4);  // from the storage
  pm.DiscardChanges(2);
  // The discarded version is gone from every list, yet alive for the pin.
  ASSERT_NE(walk.Page(), nullptr);
  EXPECT_EQ(walk.Page()->List(), nullptr);
  EXPECT_EQ(pm.DetachedPageCount(), 1u);
  EXPECT_FALSE(pm.PinReadPinned(1, *walk.Page()));
  walk.Reset();
  EXPECT_EQ(pm.DetachedPageCount(), 0u);

  // Another session pins it: pins stay one session's.
  TVSXPageReadPin again = ReadPin(pm, 1, 5);
  TVSXPage& pinned = pm.GetPage(2, 5, false, 10);
  EXPECT_FALSE(pm.PinReadPinned(1, *again.Page()));
  pm.ReleasePage(pinned);
  EXPECT_TRUE(pm.PinReadPinned(1, *again.Page()));
  pm.ReleasePage(*again.Page());
  pm.CheckInvariants();
}

TEST_F(PageReadPinTest, AReadPinKeepsItsPageThroughEvictionAndReleaseAll) {
  pm.SetMaxCachedPages(2);
  TVSXPageReadPin walk = ReadPin(pm, 1, 0);
  TVSXPage* held = walk.Page();
  for (int p = 1; p < 8; ++p) Look(pm, 2, p);
  EXPECT_EQ(pm.SharedCache().Find(0), held);
  EXPECT_EQ(pm.SharedCache().Count(), 2);
  walk.Reset();
  Look(pm, 2, 1);
  Look(pm, 2, 2);
  EXPECT_EQ(pm.SharedCache().Find(0), nullptr);

  TVSXPageReadPin kept = ReadPin(pm, 1, 6);
  pm.ReleaseAll();
  ASSERT_NE(kept.Page(), nullptr);
  EXPECT_EQ(kept.Page()->PageNo(), 6);
  EXPECT_EQ(pm.DetachedPageCount(), 1u);
  pm.CheckInvariants();
  kept.Reset();
  EXPECT_EQ(pm.DetachedPageCount(), 0u);
}

TEST_F(PageReadPinTest, AReadPinMayOutliveItsManager) {
  auto other = std::make_unique<FakePageManager>();
  other->Seed(0, 9);
  TVSXPageReadPin walk = ReadPin(*other, 1, 0);
  TVSXPageReadPin moved = std::move(walk);
  EXPECT_EQ(walk.Page(), nullptr);
  ASSERT_NE(moved.Page(), nullptr);
  other.reset();
  EXPECT_EQ(moved.Page(), nullptr);
  moved.Reset();  // touches nothing freed
}

// Three sessions at random: reads, changes, applies, discards, a small cache,
// and walks that keep read pins between steps. The model is the storage,
// each session's pending changes, and a version per page that every change,
// apply and discard of it moves (what a table's change stamp tells a walk).
//  * No read is refused because of a read pin, and every read sees the
//    session's own change or the stored value.
//  * A read-pinned page is never freed nor reused for another page.
//  * While a page's version has not moved since the walk pinned it, the walk
//    may pin it again for a step, and then reads what GetPage would give it.
//  * The cache stays within its bound but for pages that pins keep.
TEST(PageReadPinModel, WalksKeepTheirPagesWhileSessionsWorkAround) {
  for (const unsigned seed : {7u, 1234u, 99991u}) {
    std::mt19937 rng(seed);
    FakePageManager pm;
    constexpr int kPages = 10;
    constexpr int kSessions = 3;
    constexpr int kBound = 3;
    pm.SetMaxCachedPages(kBound);
    std::map<int, std::uint8_t> storage;
    std::map<int, std::map<int, std::uint8_t>> pending;
    std::map<int, int> version;
    for (int p = 0; p < kPages; ++p) {
      pm.Seed(p, static_cast<std::uint8_t>(p));
      storage[p] = static_cast<std::uint8_t>(p);
    }
    struct Walk {
      int session;
      int page;
      int version;
      TVSXPageReadPin pin;
    };
    std::vector<Walk> walks;
    const auto expected = [&](int session, int page) {
      const auto& mine = pending[session];
      return mine.count(page) ? mine.at(page) : storage[page];
    };
    for (int step = 0; step < 6000; ++step) {
      const int session = static_cast<int>(rng() % kSessions);
      const int page = static_cast<int>(rng() % kPages);
      const int op = static_cast<int>(rng() % 24);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
      if (op < 8) {
        TVSXPage& p = pm.GetPage(session, page, false, 10);
        ASSERT_EQ(ValueOf(p), expected(session, page));
        if (op < 3) {
          const auto v = static_cast<std::uint8_t>(rng());
          SetValue(p, v);
          pending[session][page] = v;
          ++version[page];
        }
        pm.ReleasePage(p);
      } else if (op < 11) {
        pm.ApplyChanges(session);
        for (auto [pg, v] : pending[session]) {
          storage[pg] = v;
          ++version[pg];
        }
        pending[session].clear();
      } else if (op < 13) {
        pm.DiscardChanges(session);
        for (auto [pg, v] : pending[session]) ++version[pg];
        pending[session].clear();
      } else if (op < 17) {
        walks.push_back({session, page, version[page], ReadPin(pm, session, page)});
      } else if (op < 21 && !walks.empty()) {
        Walk& walk = walks[rng() % walks.size()];
        TVSXPage* held = walk.pin.Page();
        ASSERT_NE(held, nullptr);
        ASSERT_EQ(held->PageNo(), walk.page) << "a read-pinned page was reused";
        if (version[walk.page] == walk.version) {
          ASSERT_TRUE(pm.PinReadPinned(walk.session, *held));
          ASSERT_EQ(ValueOf(*held), expected(walk.session, walk.page));
          pm.ReleasePage(*held);
        }
      } else if (!walks.empty()) {
        walks.erase(walks.begin() + static_cast<std::ptrdiff_t>(rng() % walks.size()));
      }
      std::int32_t kept = 0;
      for (std::int32_t i = 0; i < pm.SharedCache().Count(); ++i) kept += pm.SharedCache()[i].Pinned() ? 1 : 0;
      ASSERT_LE(pm.SharedCache().Count(), std::max(kBound, kept));
      ASSERT_NO_THROW(pm.CheckInvariants());
    }
    walks.clear();
    EXPECT_EQ(pm.DetachedPageCount(), 0u);
  }
}

}  // namespace
}  // namespace vsx
