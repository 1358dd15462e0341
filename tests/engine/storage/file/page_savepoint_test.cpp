#include "engine/storage/file/page_savepoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "engine/storage/file/page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::FakePageManager;
using testing::SetValue;
using testing::ValueOf;
using testutil::RaisedBy;

// A storage that lends its own buffers, as the memory storages do: a change
// to a pinned page reaches the stored bytes at once.
class LendingPageManager : public TVSXPageManager {
 public:
  LendingPageManager() : TVSXPageManager(64, 0) {}
  void AllocatePage(TVSXPage& page) override {
    std::int32_t pageNo = 0;
    while (used.count(pageNo)) ++pageNo;
    used.insert(pageNo);
    if (static_cast<std::size_t>(pageNo) >= buffers.size()) buffers.resize(pageNo + 1);
    if (!buffers[pageNo]) buffers[pageNo] = EngineBuffer(PageSize(), true);
    page.SetPageNo(pageNo);
    page.LendBuffer(buffers[pageNo].data());
  }
  void FreePage(std::int32_t pageNo) override { used.erase(pageNo); }
  bool ReadPage(TVSXPage& page) override {
    page.LendBuffer(buffers.at(page.PageNo()).data());
    return true;
  }
  void WritePage(TVSXPage& page) override {
    if (page.OwnsBuffer()) std::memcpy(buffers.at(page.PageNo()).data(), page.GetBuffer(), PageSize());
  }
  std::uint8_t Stored(std::int32_t pageNo) const { return static_cast<std::uint8_t>(buffers.at(pageNo).data()[0]); }

  std::vector<EngineBuffer> buffers;
  std::set<std::int32_t> used;
};

constexpr std::int32_t kSession = 1;

// Pins, changes and releases a page as a caller would.
template <class Manager>
void Change(Manager& pm, std::int32_t pageNo, std::uint8_t value) {
  TVSXPage& page = pm.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  SetValue(page, value);
  pm.ReleasePage(page);
}
template <class Manager>
std::uint8_t Look(Manager& pm, std::int32_t pageNo, std::int32_t session = kSession) {
  TVSXPage& page = pm.GetPage(session, pageNo, false, TVSXPage::kAnyPageType);
  const std::uint8_t v = ValueOf(page);
  pm.ReleasePage(page);
  return v;
}
template <class Manager>
std::int32_t Add(Manager& pm, std::uint8_t value) {
  TVSXPage& page = pm.AddPage(kSession, 10);
  SetValue(page, value);
  const std::int32_t pageNo = page.PageNo();
  pm.ReleasePage(page);
  return pageNo;
}

class PageSavepointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < 6; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));
  }
  FakePageManager pm;
};

TEST_F(PageSavepointTest, RollbackUndoesEveryKindOfChangeSinceTakenAndKeepsEarlierOnes) {
  Change(pm, 1, 11);  // before the savepoint: stays
  Change(pm, 2, 12);
  {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, 2, 22);                     // a page already changed before
    Change(pm, 3, 33);                     // a clean shared page
    const std::int32_t added = Add(pm, 99);  // a new page
    pm.RemovePage(kSession, 4);            // a page given up
    EXPECT_EQ(Look(pm, 2), 22);
    savepoint.Rollback();
    EXPECT_FALSE(savepoint.IsOpen());
    EXPECT_EQ(pm.freed, std::vector<std::int32_t>{added});
    EXPECT_EQ(pm.Session(kSession)->ChangedPages.Find(added), nullptr);
  }
  EXPECT_EQ(Look(pm, 1), 11);
  EXPECT_EQ(Look(pm, 2), 12);
  EXPECT_EQ(Look(pm, 3), 3);
  EXPECT_EQ(pm.Session(kSession)->RemovedPages.Count(), 0);
  EXPECT_EQ(pm.Session(kSession)->AddedPages.Count(), 0);
  pm.CheckInvariants();

  pm.ApplyChanges(kSession);
  EXPECT_EQ(pm.StoredValue(1), 11);
  EXPECT_EQ(pm.StoredValue(2), 12);
  EXPECT_EQ(pm.StoredValue(3), 3);
  EXPECT_EQ(pm.StoredValue(4), 4);
  EXPECT_EQ(std::set<std::int32_t>(pm.written.begin(), pm.written.end()), (std::set<std::int32_t>{1, 2}));
}

TEST_F(PageSavepointTest, ReleaseKeepsTheChangesAndAnOuterSavepointStillCoversThem) {
  TVSXPageSavepoint outer(pm, kSession);
  Change(pm, 1, 11);
  {
    TVSXPageSavepoint inner(pm, kSession);
    Change(pm, 1, 21);
    Change(pm, 2, 22);
    inner.Release();
  }
  EXPECT_EQ(Look(pm, 1), 21);
  {
    TVSXPageSavepoint inner(pm, kSession);
    Change(pm, 3, 33);
    inner.Rollback();
  }
  EXPECT_EQ(Look(pm, 3), 3);
  EXPECT_EQ(Look(pm, 2), 22);
  outer.Rollback();
  EXPECT_EQ(Look(pm, 1), 1);
  EXPECT_EQ(Look(pm, 2), 2);
  EXPECT_EQ(pm.Session(kSession)->ChangedPages.Count(), 0);
}

TEST_F(PageSavepointTest, OtherSessionsAreNotTouched) {
  Change(pm, 1, 11);
  TVSXPage& other = pm.GetPage(7, 2, false, TVSXPage::kAnyPageType);
  SetValue(other, 72);
  pm.ReleasePage(other);
  {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, 1, 21);
    Change(pm, 2, 22);
  }  // the destructor rolls back
  EXPECT_EQ(Look(pm, 1), 11);
  EXPECT_EQ(Look(pm, 2), 2);
  EXPECT_EQ(Look(pm, 2, 7), 72);
}

TEST_F(PageSavepointTest, PinnedPagesRefuseTheRollbackUntilReleased) {
  TVSXPageSavepoint savepoint(pm, kSession);
  TVSXPage& page = pm.GetPage(kSession, 1, false, TVSXPage::kAnyPageType);
  SetValue(page, 11);
  const auto raised = RaisedBy([&] { savepoint.Rollback(); });
  EXPECT_EQ(raised.code, 20271);
  EXPECT_EQ(raised.message, "Cannot undo the operation: some of its pages are still in use - Native error: 20271");
  EXPECT_TRUE(savepoint.IsOpen());
  pm.ReleasePage(page);
  savepoint.Rollback();
  EXPECT_EQ(Look(pm, 1), 1);
}

TEST_F(PageSavepointTest, APagePinnedBeforeTheSavepointIsCoveredToo) {
  TVSXPage& page = pm.GetPage(kSession, 1, false, TVSXPage::kAnyPageType);
  SetValue(page, 11);
  TVSXPageSavepoint savepoint(pm, kSession);
  SetValue(page, 21);
  pm.ReleasePage(page);
  savepoint.Rollback();
  EXPECT_EQ(Look(pm, 1), 1);  // it was a clean page when the savepoint was taken
}

TEST_F(PageSavepointTest, ApplyingOrDiscardingEndsTheSavepoint) {
  {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, 1, 11);
    pm.ApplyChanges(kSession);
    Change(pm, 2, 22);
    savepoint.Rollback();  // what was applied stays; later pages are not its business
  }
  EXPECT_EQ(pm.StoredValue(1), 11);
  EXPECT_EQ(Look(pm, 2), 22);
  {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, 3, 33);
    pm.DiscardChanges(kSession);
  }
  EXPECT_EQ(Look(pm, 3), 3);
  EXPECT_EQ(Look(pm, 2), 2);
}

TEST_F(PageSavepointTest, AnUndoThatCannotFinishKeepsTheSessionFromApplying) {
  // A storage that refuses to take a page back.
  class RefusingManager : public FakePageManager {
   public:
    void FreePage(std::int32_t pageNo) override {
      if (refuse) throw EVSXException(20232, "Cannot free page");
      FakePageManager::FreePage(pageNo);
    }
    bool refuse = false;
  } refusing;
  refusing.Seed(0, 0);
  {
    TVSXPageSavepoint savepoint(refusing, kSession);
    Change(refusing, 0, 10);
    Add(refusing, 5);
    refusing.refuse = true;
  }  // the destructor's rollback fails quietly
  EXPECT_TRUE(refusing.Session(kSession)->Damaged);
  EXPECT_EQ(RaisedBy([&] { refusing.ApplyChanges(kSession); }).code, 20273);
  EXPECT_EQ(Look(refusing, 0), 0);  // the rest was still undone
  refusing.DiscardChanges(kSession);
  EXPECT_FALSE(refusing.Session(kSession)->Damaged);
  refusing.refuse = false;
  Change(refusing, 0, 20);
  refusing.ApplyChanges(kSession);
  EXPECT_EQ(refusing.StoredValue(0), 20);
}

TEST_F(PageSavepointTest, SavepointsCloseInReverseOrderOnly) {
  TVSXPageSavepoint outer(pm, kSession);
  TVSXPageSavepoint inner(pm, kSession);
  EXPECT_THROW(outer.Release(), std::logic_error);
  EXPECT_THROW(outer.Rollback(), std::logic_error);
  inner.Release();
  outer.Release();
}

TEST(PageSavepointLendingTest, ChangesMadeInTheStoragesOwnBuffersAreUndone) {
  LendingPageManager pm;
  const std::int32_t a = Add(pm, 1);
  const std::int32_t b = Add(pm, 2);
  pm.ApplyChanges(kSession);
  Change(pm, a, 11);  // changed before the savepoint
  {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, a, 21);
    Change(pm, b, 22);  // the stored bytes change at once
    EXPECT_EQ(pm.Stored(b), 22);
    const std::int32_t c = Add(pm, 3);
    savepoint.Rollback();
    EXPECT_FALSE(pm.used.count(c));
  }
  EXPECT_EQ(Look(pm, a), 11);
  EXPECT_EQ(pm.Stored(b), 2);
  EXPECT_EQ(Look(pm, b), 2);
}

// Random changes, savepoints, releases and rollbacks against a model of what
// the session sees; applying at the end must store exactly the model.
TEST(PageSavepointModelTest, RandomNestedSavepointsMatchAModel) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    FakePageManager pm;
    std::map<std::int32_t, std::uint8_t> model;  // page -> value the session sees
    for (int p = 0; p < 8; ++p) {
      pm.Seed(p, static_cast<std::uint8_t>(p));
      model[p] = static_cast<std::uint8_t>(p);
    }
    std::vector<std::unique_ptr<TVSXPageSavepoint>> open;
    std::vector<std::map<std::int32_t, std::uint8_t>> saved;
    for (int step = 0; step < 300; ++step) {
      const int what = static_cast<int>(random() % 10);
      if (what < 5) {
        auto it = model.begin();
        std::advance(it, random() % model.size());
        const auto value = static_cast<std::uint8_t>(random() % 250 + 1);
        Change(pm, it->first, value);
        it->second = value;
      } else if (what == 5 && model.size() < 40) {
        const auto value = static_cast<std::uint8_t>(random() % 250 + 1);
        model[Add(pm, value)] = value;
      } else if (what == 6 || open.empty()) {
        open.push_back(std::make_unique<TVSXPageSavepoint>(pm, kSession));
        saved.push_back(model);
      } else if (what == 7) {
        open.back()->Release();
        open.pop_back();
        saved.pop_back();
      } else {
        open.back()->Rollback();
        open.pop_back();
        model = saved.back();
        saved.pop_back();
      }
      pm.CheckInvariants();
    }
    while (!open.empty()) {
      open.back()->Release();
      open.pop_back();
    }
    for (const auto& [pageNo, value] : model) ASSERT_EQ(Look(pm, pageNo), value) << "page " << pageNo;
    pm.ApplyChanges(kSession);
    for (const auto& [pageNo, value] : model) ASSERT_EQ(pm.StoredValue(pageNo), value) << "page " << pageNo;
  }
}

}  // namespace
}  // namespace vsx
