#include "engine/storage/file/page_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_page_pin.h"
#include "platform/memory_status.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::FakePageManager;
using testing::SetValue;
using testing::ValueOf;

using testutil::Raised;
using testutil::RaisedBy;

class PageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < 10; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));
  }
  // Pins, changes and releases a page as a caller would.
  void Change(std::int32_t session, std::int32_t pageNo, std::uint8_t value) {
    TVSXPage& page = pm.GetPage(session, pageNo, false, 10);
    SetValue(page, value);
    pm.ReleasePage(page);
  }
  std::uint8_t Look(std::int32_t session, std::int32_t pageNo, bool refresh = false) {
    TVSXPage& page = pm.GetPage(session, pageNo, refresh, TVSXPage::kAnyPageType);
    const std::uint8_t v = ValueOf(page);
    pm.ReleasePage(page);
    return v;
  }

  FakePageManager pm;
};

TEST_F(PageManagerTest, TwoSessionsVersionsStayApartUntilApplied) {
  Change(1, 7, 77);
  EXPECT_EQ(pm.Session(1)->ChangedPages.Count(), 1);
  EXPECT_EQ(pm.SharedCache().Find(7), nullptr);
  EXPECT_EQ(Look(2, 7), 7);   // a fresh copy from the storage
  EXPECT_EQ(Look(1, 7), 77);  // its own private version
  EXPECT_EQ(pm.StoredValue(7), 7);

  Change(2, 7, 99);  // session 2 now has a private version of its own
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.StoredValue(7), 77);
  EXPECT_EQ(Look(3, 7), 77);
  EXPECT_EQ(Look(2, 7), 99);
  pm.DiscardChanges(2);
  EXPECT_EQ(Look(2, 7), 77);
  EXPECT_EQ(pm.StoredValue(7), 77);
}

TEST_F(PageManagerTest, SamePageTwiceMustBeReleasedTwice) {
  TVSXPage& a = pm.GetPage(1, 3, false, 10);
  TVSXPage& b = pm.GetPage(1, 3, false, 10);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.UseCount(), 2);
  SetValue(a, 33);
  pm.ReleasePage(a);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(1); }).code, 20152);
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(2, 3, false, 10); }).code, 20090);
  pm.ReleasePage(b);
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.StoredValue(3), 33);
}

TEST_F(PageManagerTest, DiscardReturnsTheSessionsNewPages) {
  std::vector<std::int32_t> added;
  for (int i = 0; i < 3; ++i) {
    TVSXPage& page = pm.AddPage(1, 11);
    EXPECT_EQ(page.PageType(), 11);
    EXPECT_LT(page.ChangeCounter(), 0x3FFFFFFF);
    EXPECT_TRUE(page.Modified());
    added.push_back(page.PageNo());
    pm.ReleasePage(page);
  }
  pm.RemovePage(1, 4);
  pm.DiscardChanges(1);
  EXPECT_EQ(pm.freed, added);  // the removed page 4 is not freed by a discard
  EXPECT_EQ(pm.Session(1)->ChangedPages.Count(), 0);
  EXPECT_EQ(pm.Session(1)->AddedPages.Count(), 0);
  EXPECT_EQ(pm.Session(1)->RemovedPages.Count(), 0);
  EXPECT_TRUE(pm.written.empty());
}

TEST_F(PageManagerTest, ApplyFreesRemovedPagesAndWritesInPageOrder) {
  Change(1, 8, 1);
  Change(1, 2, 1);
  TVSXPage& added = pm.AddPage(1, 10);
  const std::int32_t addedNo = added.PageNo();
  pm.ReleasePage(added);
  pm.RemovePage(1, 5);
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.freed, std::vector<std::int32_t>{5});
  EXPECT_EQ(pm.written, (std::vector<std::int32_t>{2, 8, addedNo}));
  EXPECT_EQ(pm.Session(1)->AddedPages.Count(), 0);
  pm.DiscardChanges(1);  // nothing left to give back
  EXPECT_EQ(pm.freed, std::vector<std::int32_t>{5});
}

TEST_F(PageManagerTest, StalePageIsReadAgainByItsChangeCounter) {
  pm.SetMultiUser(true);
  EXPECT_EQ(Look(1, 4, true), 4);
  pm.ChangeBehindTheCache(4, 40, /*bumpCounter=*/false);
  EXPECT_EQ(Look(1, 4, true), 4);  // same counter: the cached copy stands
  pm.ChangeBehindTheCache(4, 41);
  EXPECT_EQ(Look(1, 4, false), 4);  // no refresh asked
  EXPECT_EQ(Look(1, 4, true), 41);
}

TEST_F(PageManagerTest, SingleUserCacheIsNeverRefreshed) {
  EXPECT_EQ(Look(1, 4, true), 4);
  pm.ChangeBehindTheCache(4, 40);
  EXPECT_EQ(Look(1, 4, true), 4);
}

TEST_F(PageManagerTest, TableLockStampSkipsTheCounterCheck) {
  pm.SetMultiUser(true);
  const auto* table = reinterpret_cast<const TVSXTableData*>(0x1000);
  pm.tablePages.PushTable(1, table);
  pm.tablePages.IncLock1(1, table);
  pm.tablePages.SetStamp(1, table, 5);
  EXPECT_EQ(Look(1, 6, true), 6);
  pm.ChangeBehindTheCache(6, 60);
  EXPECT_EQ(Look(1, 6, true), 6);  // the lock says nobody else changed it
  pm.tablePages.DecLock1(1, table);
  EXPECT_EQ(Look(1, 6, true), 60);
}

// Stamps are a table's change stamps: two lock periods whose stamps agree
// in their low 32 bits only (a change count that came back after a
// rollback) must not let a page read in the first pass for current.
TEST_F(PageManagerTest, AStampIsComparedWhole) {
  pm.SetMultiUser(true);
  const auto* table = reinterpret_cast<const TVSXTableData*>(0x1000);
  pm.tablePages.PushTable(1, table);
  pm.tablePages.IncLock1(1, table);
  pm.tablePages.SetStamp(1, table, (std::int64_t{5} << 32) + 7);
  EXPECT_EQ(Look(1, 6, true), 6);
  pm.tablePages.DecLock1(1, table);
  pm.ChangeBehindTheCache(6, 60);
  pm.tablePages.IncLock1(1, table);
  pm.tablePages.SetStamp(1, table, (std::int64_t{6} << 32) + 7);
  EXPECT_EQ(Look(1, 6, true), 60);
}

TEST_F(PageManagerTest, FailedCounterReadDoesNotKeepAStalePage) {
  pm.SetMultiUser(true);
  EXPECT_EQ(Look(1, 4, true), 4);
  pm.ChangeBehindTheCache(4, 44);
  pm.failCounterReads = true;
  EXPECT_EQ(Look(1, 4, true), 44);  // read again in full
}

TEST_F(PageManagerTest, FailedReadIsNeverUsedAsData) {
  pm.failingReads.insert(5);
  const Raised r = RaisedBy([&] { pm.GetPage(1, 5, false, 10); });
  EXPECT_EQ(r.code, 20154);
  EXPECT_NE(r.message.find("PageNo: 5"), std::string::npos);
  EXPECT_EQ(pm.SharedCache().Find(5), nullptr);

  // A cached page whose refresh cannot read it is dropped, not kept.
  pm.SetMultiUser(true);
  pm.failingReads.clear();
  EXPECT_EQ(Look(1, 6, true), 6);
  pm.ChangeBehindTheCache(6, 66);
  pm.failingReads.insert(6);
  EXPECT_EQ(RaisedBy([&] { pm.GetPage(1, 6, true, 10); }).code, 20154);
  EXPECT_EQ(pm.SharedCache().Find(6), nullptr);
  pm.failingReads.clear();
  EXPECT_EQ(Look(1, 6, true), 66);
}

TEST_F(PageManagerTest, WrongStoredTypeIsReported) {
  pm.Seed(12, 0, 11);
  const Raised r = RaisedBy([&] { pm.GetPage(1, 12, false, 10); });
  EXPECT_EQ(r.code, 20153);
  EXPECT_NE(r.message.find("Expecting type 10, but found 11"), std::string::npos);
  EXPECT_EQ(Look(1, 12), 0);  // 255 accepts any type
}

TEST_F(PageManagerTest, MisuseIsRefusedWithItsCode) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int code;
  };
  const std::vector<Case> cases = {
      {"invalid session", [&] { pm.GetPage(-1, 1, false, 10); }, 20186},
      {"page of another session",
       [&] {
         pm.GetPage(1, 1, false, 10);
         pm.GetPage(2, 1, false, 10);
       },
       20090},
  };
  for (const Case& c : cases) EXPECT_EQ(RaisedBy(c.body).code, c.code) << c.name;
}

TEST_F(PageManagerTest, PinnedPrivatePageStopsApplyAndDiscardBeforeAnyChange) {
  Change(1, 3, 30);
  pm.RemovePage(1, 2);
  TVSXPage& pinned = pm.GetPage(1, 3, false, 10);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(1); }).code, 20086);
  EXPECT_EQ(RaisedBy([&] { pm.DiscardChanges(1); }).code, 20088);
  EXPECT_TRUE(pm.freed.empty());
  EXPECT_TRUE(pm.written.empty());
  pm.ReleasePage(pinned);
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.freed, std::vector<std::int32_t>{2});
  EXPECT_EQ(pm.StoredValue(3), 30);
}

TEST_F(PageManagerTest, DroppedWhilePinnedLivesUntilItsLastRelease) {
  TVSXPage& held = pm.GetPage(2, 4, false, 10);
  pm.RemovePage(1, 4);
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.freed, std::vector<std::int32_t>{4});
  EXPECT_EQ(pm.SharedCache().Find(4), nullptr);
  EXPECT_EQ(pm.DetachedPageCount(), 1u);
  EXPECT_EQ(ValueOf(held), 4);  // still valid memory (the sanitizer checks)
  // The freed number is handed out again; the held object is not that page.
  TVSXPage& reused = pm.AddPage(1, 10);
  EXPECT_EQ(reused.PageNo(), 4);
  EXPECT_NE(&reused, &held);
  pm.ReleasePage(reused);
  pm.ReleasePage(held);
  EXPECT_EQ(pm.DetachedPageCount(), 0u);
  pm.ApplyChanges(1);
}

TEST_F(PageManagerTest, ApplyDropsAnOlderSharedCopyEvenWhilePinned) {
  Change(1, 6, 61);
  TVSXPage& older = pm.GetPage(2, 6, false, 10);  // read from the storage: 6
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.DetachedPageCount(), 1u);
  EXPECT_EQ(ValueOf(older), 6);
  pm.ReleasePage(older);
  EXPECT_EQ(Look(2, 6), 61);
}

TEST_F(PageManagerTest, CacheIsBoundedAndNeverEvictsAPinnedPage) {
  pm.SetMaxCachedPages(3);
  for (int p = 0; p < 6; ++p) Look(1, p);
  EXPECT_EQ(pm.SharedCache().Count(), 3);
  EXPECT_NE(pm.SharedCache().Find(5), nullptr);

  // Least recently used is pinned: the next unpinned one goes instead.
  TVSXPage& lru = pm.GetPage(1, 3, false, 10);
  Look(1, 6);
  EXPECT_EQ(pm.SharedCache().Count(), 3);
  EXPECT_NE(pm.SharedCache().Find(3), nullptr);
  EXPECT_EQ(pm.SharedCache().Find(4), nullptr);
  pm.ReleasePage(lru);
}

// The cache against a model: pages in order of last use, a bound, pins.
// Steps: L look at a page (pin and release), P pin, U unpin, R read-pin (a
// look that keeps a read pin), V let the oldest read pin of a page go, B set the
// bound in pages, Y set the process's byte bound (in pages of 256 bytes;
// taken at the next release), S change the page size to n bytes (the byte
// bound then holds other counts of pages). After every step the cache holds
// exactly the model's pages.
class ResizablePageManager : public FakePageManager {
 public:
  using FakePageManager::FakePageManager;
  void ChangePageSize(std::uint16_t size) { SetGeometry(size, PageHeaderSize()); }
};

struct CacheModel {
  std::vector<int> order;  // least recently used first
  std::map<int, int> pins;
  std::map<int, int> readPins;
  std::int64_t bound = 0;
  std::int64_t pendingBound = -1;  // a byte bound not yet taken

  void Trim() {
    while (static_cast<std::int64_t>(order.size()) > bound) {
      auto lru = std::find_if(order.begin(), order.end(), [&](int p) { return pins[p] == 0 && readPins[p] == 0; });
      if (lru == order.end()) return;
      order.erase(lru);
    }
  }
  void Get(int p) {
    if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
    ++pins[p];
  }
  // The last pin of a page to go makes it the most recent, read pins or
  // not; the last read pin only when no pin is left either.
  void Release(int p, std::map<int, int>& counts) {
    --counts[p];
    if (pins[p] > 0 || (&counts == &readPins && readPins[p] > 0)) return;
    order.erase(std::find(order.begin(), order.end(), p));
    order.push_back(p);
    if (pendingBound >= 0) bound = std::exchange(pendingBound, -1);
    Trim();
  }
};

TEST(PageCacheModel, EvictionFollowsUseOrderPinsAndTheBound) {
  struct Case {
    const char* name;
    const char* steps;
  };
  const Case cases[] = {
      {"least recently used goes first", "B3 L0 L1 L2 L0 L3 L4 L0 L5"},
      {"a pinned page is passed over", "B2 P0 L1 L2 L3 U0 L4 L5"},
      {"a page pinned twice waits for both releases", "B1 P0 P0 L1 U0 L2 U0 L3"},
      {"a read-pinned page is passed over", "B2 R0 L1 L2 L3 V0 L4 L5"},
      {"pinned and read-pinned: both must go", "B1 P0 R0 L1 U0 L2 L3 V0 L4"},
      {"read pins of several walks", "B2 R1 R1 L2 L3 V1 L4 V1 L5 L6"},
      {"a read pin let go leaves the page the most recent", "B3 L0 R1 L2 L3 V1 L4 L5"},
      {"only pinned pages: the cache grows, then shrinks as they go", "B2 P0 P1 P2 P3 U1 U0 U3 U2 L4"},
      {"a lower bound is reached at once", "B6 L0 L1 L2 L3 L4 L5 P1 B2 B0 U1 B3 L6 L7"},
      {"a higher bound keeps more", "B1 L0 L1 B4 L2 L3 L4 L5 L6"},
      {"the byte bound changes at run time", "Y4 L0 L1 L2 L3 L4 Y2 L5 Y5 L6 L7 L8 L9"},
      {"a larger page size holds fewer pages", "Y4 L0 L1 L2 L3 S512 L4"},
  };
  constexpr std::uint16_t kPageSize = 256;
  platform::SetAvailablePhysicalMemoryOverride(std::uint64_t{1} << 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVSXPageManager::SetCacheBytesLimit(0);
    ResizablePageManager pm(kPageSize);
    for (int p = 0; p < 10; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));
    CacheModel model;
    model.bound = pm.MaxCachedPages();
    std::int64_t bytesBound = 0;
    std::map<int, std::vector<TVSXPage*>> held;
    std::map<int, std::vector<TVSXPageReadPin>> readPinned;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      SCOPED_TRACE(step);
      const int n = std::stoi(step.substr(1));
      switch (step[0]) {
        case 'L':
          pm.ReleasePage(pm.GetPage(1, n, false, 10));
          model.Get(n);
          model.Release(n, model.pins);
          break;
        case 'P':
          held[n].push_back(&pm.GetPage(1, n, false, 10));
          model.Get(n);
          break;
        case 'U':
          pm.ReleasePage(*held[n].back());
          held[n].pop_back();
          model.Release(n, model.pins);
          break;
        case 'R': {
          TVSXPage& page = pm.GetPage(1, n, false, 10);
          readPinned[n].emplace_back(pm, page);
          pm.ReleasePage(page);
          model.Get(n);
          ++model.readPins[n];
          model.Release(n, model.pins);
          break;
        }
        case 'V':
          readPinned[n].erase(readPinned[n].begin());
          model.Release(n, model.readPins);
          break;
        case 'B':
          pm.SetMaxCachedPages(n);
          model.bound = n;
          model.Trim();
          break;
        case 'Y':
          bytesBound = std::int64_t{n} * kPageSize;
          TVSXPageManager::SetCacheBytesLimit(bytesBound);
          model.pendingBound = n;
          break;
        case 'S':
          pm.ChangePageSize(static_cast<std::uint16_t>(n));
          for (int p = 0; p < 10; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));  // stored at the new size
          model.bound = bytesBound / n;
          model.pendingBound = -1;
          model.Trim();
          break;
      }
      std::vector<int> cached;
      for (std::int32_t i = 0; i < pm.SharedCache().Count(); ++i) cached.push_back(pm.SharedCache()[i].PageNo());
      std::sort(cached.begin(), cached.end());
      std::vector<int> expected = model.order;
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(cached, expected);
      pm.CheckInvariants();
    }
    for (const auto& [pageNo, pins] : held) ASSERT_TRUE(pins.empty()) << "the case leaves page " << pageNo << " pinned";
    for (const auto& [pageNo, pins] : readPinned)
      ASSERT_TRUE(pins.empty()) << "the case leaves page " << pageNo << " read-pinned";
  }
  TVSXPageManager::SetCacheBytesLimit(0);
  platform::SetAvailablePhysicalMemoryOverride(std::nullopt);
}

// A full cache hands the page object it evicts to the next read: that read
// must carry nothing over from the page that was there before.
TEST_F(PageManagerTest, AnEvictedPageServesTheNextReadWithNothingOfItsPast) {
  pm.SetMaxCachedPages(1);
  TVSXPage& first = pm.GetPage(1, 0, false, 10);
  first.SetSessionStamp(1, 77);
  const TVSXPage* object = &first;
  pm.ReleasePage(first);
  EXPECT_EQ(Look(1, 1), 1);  // page 0 evicted

  TVSXPage& next = pm.GetPage(2, 2, false, 10);
  EXPECT_EQ(&next, object);
  EXPECT_EQ(ValueOf(next), 2);
  EXPECT_EQ(next.PageNo(), 2);
  EXPECT_EQ(next.SessionID(), 2);
  EXPECT_FALSE(next.Modified());
  std::int64_t stamp = 0;
  EXPECT_FALSE(next.GetSessionStamp(1, stamp));
  pm.ReleasePage(next);

  // A read that fails uses up the spare and caches nothing; reads go on.
  pm.failingReads.insert(3);
  EXPECT_EQ(RaisedBy([&] { Look(1, 3); }).code, 20154);
  EXPECT_EQ(pm.SharedCache().Find(3), nullptr);
  pm.failingReads.clear();
  for (int p = 3; p < 10; ++p) EXPECT_EQ(Look(1, p), p);
  // Written pages that find the cache full serve reads too.
  for (int p = 0; p < 4; ++p) Change(1, p, static_cast<std::uint8_t>(40 + p));
  pm.ApplyChanges(1);
  for (int p = 0; p < 10; ++p) EXPECT_EQ(Look(2, p), p < 4 ? 40 + p : p);
  pm.CheckInvariants();
}

TEST_F(PageManagerTest, ApplyCachesOnlyWhatFits) {
  pm.SetMaxCachedPages(2);
  for (int p = 0; p < 5; ++p) Change(1, p, static_cast<std::uint8_t>(50 + p));
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.SharedCache().Count(), 2);
  for (int p = 0; p < 5; ++p) EXPECT_EQ(pm.StoredValue(p), 50 + p);
}

TEST_F(PageManagerTest, FailedWriteKeepsTheUnwrittenPages) {
  for (int p = 1; p <= 3; ++p) Change(1, p, 70);
  pm.failingWrites.insert(2);
  EXPECT_EQ(RaisedBy([&] { pm.ApplyChanges(1); }).code, 10469);
  EXPECT_EQ(pm.Session(1)->ChangedPages.Count(), 2);
  EXPECT_NE(pm.Session(1)->ChangedPages.Find(2), nullptr);
  pm.failingWrites.clear();
  pm.ApplyChanges(1);
  EXPECT_EQ(pm.written, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(PageManagerTest, ReleaseAllReportsPendingChanges) {
  Change(1, 1, 10);
  EXPECT_EQ(RaisedBy([&] { pm.ReleaseAll(); }).code, 20097);
  pm.ApplyChanges(1);
  pm.ReleaseAll();
  EXPECT_EQ(pm.SharedCache().Count(), 0);
  // Destroying a manager with pending changes does not throw either.
  auto other = std::make_unique<FakePageManager>();
  other->Seed(0, 1);
  TVSXPage& page = other->GetPage(1, 0, false, 10);
  SetValue(page, 2);
  other->ReleasePage(page);
  other.reset();
}

// Misuse that the public calls allow breaks an invariant, and the check
// names it.
TEST_F(PageManagerTest, CheckInvariantsNamesWhatIsBroken) {
  struct Case {
    const char* name;
    std::function<void(FakePageManager&)> breakIt;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"changed page made clean",
       [](FakePageManager& m) {
         TVSXPage& page = m.GetPage(1, 3, false, 10);
         SetValue(page, 9);
         m.ReleasePage(page);
         page.SetModified(false);
       },
       "invariant 2"},
      {"cached page without a buffer",
       [](FakePageManager& m) {
         TVSXPage& page = m.GetPage(1, 3, false, 10);
         m.ReleasePage(page);
         page.FreeBuffer();
       },
       "invariant 4"},
      {"cached page changed after its release",
       [](FakePageManager& m) {
         TVSXPage& page = m.GetPage(1, 3, false, 10);
         m.ReleasePage(page);
         page.SetModified(true);
       },
       "invariant 5"},
  };
  for (const Case& c : cases) {
    FakePageManager m;
    m.Seed(3, 3);
    c.breakIt(m);
    try {
      m.CheckInvariants();
      ADD_FAILURE() << c.name << ": nothing found";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A page dropped while pinned waits detached; that is no breach.
  TVSXPage& page = pm.GetPage(1, 4, false, 10);
  pm.DropPage(pm.SharedCache(), 4);
  EXPECT_NO_THROW(pm.CheckInvariants());
  pm.ReleasePage(page);
  EXPECT_NO_THROW(pm.CheckInvariants());
}

TEST(PageManagerSizing, TheCacheIsBoundedByMemoryInPagesOfItsSize) {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  // An eighth of the available memory, in pages of the manager's size.
  EXPECT_EQ(TVSXPageManager::CachedPagesFor(16 * kMiB, 4096), 512);
  EXPECT_EQ(TVSXPageManager::CachedPagesFor(16 * kMiB, 1024), 2048);
  // At most the byte limit; 64 bits throughout (32 would wrap above 4 GiB).
  EXPECT_EQ(TVSXPageManager::CachedPagesFor(64 * kGiB + 5 * 65536, 4096), (256 * kMiB) / 4096);
  EXPECT_EQ(TVSXPageManager::CachedPagesFor(-1, 4096), 0);
  TVSXPageManager::SetCacheBytesLimit(8 * kMiB);
  EXPECT_EQ(TVSXPageManager::CachedPagesFor(16 * kGiB, 4096), 2048);
  TVSXPageManager::SetCacheBytesLimit(0);
  platform::SetAvailablePhysicalMemoryOverride(std::uint64_t{16} * static_cast<std::uint64_t>(kGiB) + 65536);
  FakePageManager pm;
  EXPECT_EQ(pm.MaxCachedPages(), TVSXPageManager::kMaxCacheBytes / pm.PageSize());
  platform::SetAvailablePhysicalMemoryOverride(std::nullopt);
}

// Two sessions read, change, apply and discard at random; every read must see
// the session's private version when it has one, else the stored value.
TEST(PageManagerModel, RandomSessionsMatchAModel) {
  const unsigned seed = 9001;
  std::mt19937 rng(seed);
  FakePageManager pm;
  pm.SetMaxCachedPages(4);
  constexpr int kPages = 12;
  std::map<int, std::uint8_t> storage;
  std::map<int, std::map<int, std::uint8_t>> pending;
  for (int p = 0; p < kPages; ++p) {
    pm.Seed(p, static_cast<std::uint8_t>(p));
    storage[p] = static_cast<std::uint8_t>(p);
  }
  for (int step = 0; step < 5000; ++step) {
    const int session = static_cast<int>(rng() % 2);
    const int page = static_cast<int>(rng() % kPages);
    const int op = static_cast<int>(rng() % 20);
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    if (op < 12) {
      TVSXPage& p = pm.GetPage(session, page, false, 10);
      const auto& mine = pending[session];
      const std::uint8_t expected = mine.count(page) ? mine.at(page) : storage[page];
      ASSERT_EQ(ValueOf(p), expected);
      if (op < 5) {
        const auto v = static_cast<std::uint8_t>(rng());
        SetValue(p, v);
        pending[session][page] = v;
      }
      ASSERT_NO_THROW(pm.CheckInvariants()) << "while pinned";
      pm.ReleasePage(p);
    } else if (op < 16) {
      pm.ApplyChanges(session);
      for (auto [pg, v] : pending[session]) storage[pg] = v;
      pending[session].clear();
    } else {
      pm.DiscardChanges(session);
      pending[session].clear();
    }
    ASSERT_LE(pm.SharedCache().Count(), 5);
    ASSERT_NO_THROW(pm.CheckInvariants());
  }
  for (int p = 0; p < kPages; ++p) EXPECT_EQ(pm.StoredValue(p), storage[p]);
}

}  // namespace
}  // namespace vsx
