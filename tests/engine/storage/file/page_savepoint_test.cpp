#include "engine/storage/file/page_savepoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <type_traits>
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
  std::uint8_t StoredValue(std::int32_t pageNo) const { return Stored(pageNo); }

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

// An operation over many pages (more than a short list of images holds):
// the outer savepoint keeps the first image of each page however often an
// inner one changes it again, and a later savepoint starts with no image of
// them (marks are reused).
TEST_F(PageSavepointTest, ManyPagesKeepTheirFirstImagesAndALaterSavepointStartsClean) {
  constexpr int kPages = 50;
  for (int p = 6; p < kPages; ++p) pm.Seed(p, static_cast<std::uint8_t>(p));
  for (int p = 0; p < kPages; ++p) Change(pm, p, static_cast<std::uint8_t>(p + 100));  // modified before
  {
    TVSXPageSavepoint outer(pm, kSession);
    for (int p = 0; p < kPages; ++p) Change(pm, p, 1);
    {
      TVSXPageSavepoint inner(pm, kSession);
      for (int p = kPages - 1; p >= 0; --p) Change(pm, p, 2);
      inner.Release();
    }
    outer.Rollback();
  }
  for (int p = 0; p < kPages; ++p) ASSERT_EQ(Look(pm, p), p + 100) << "page " << p;
  for (int p = 0; p < kPages; ++p) Change(pm, p, 3);
  {
    TVSXPageSavepoint later(pm, kSession);
    Change(pm, 0, 4);
    later.Rollback();
  }
  for (int p = 0; p < kPages; ++p) ASSERT_EQ(Look(pm, p), 3) << "page " << p;
  pm.CheckInvariants();
  pm.ApplyChanges(kSession);
  for (int p = 0; p < kPages; ++p) ASSERT_EQ(pm.StoredValue(p), 3) << "page " << p;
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

// The change made before the savepoint, while the page stayed pinned, is the
// caller's and stays; only the one made under the savepoint goes.
TEST_F(PageSavepointTest, APagePinnedBeforeTheSavepointIsCoveredToo) {
  TVSXPage& page = pm.GetPage(kSession, 1, false, TVSXPage::kAnyPageType);
  SetValue(page, 11);
  TVSXPage& clean = pm.GetPage(kSession, 2, false, TVSXPage::kAnyPageType);
  TVSXPageSavepoint savepoint(pm, kSession);
  SetValue(page, 21);
  SetValue(clean, 22);
  pm.ReleasePage(page);
  pm.ReleasePage(clean);
  savepoint.Rollback();
  EXPECT_EQ(Look(pm, 1), 11);
  EXPECT_EQ(Look(pm, 2), 2);
  pm.ApplyChanges(kSession);
  EXPECT_EQ(pm.StoredValue(1), 11);
  EXPECT_EQ(pm.written, std::vector<std::int32_t>{1});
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

// Every way an operation meets a page, undone exactly: by a storage with
// buffers of its own and by one that lends its buffers.
template <class Manager>
void CheckEveryKindOfPageIsRestored(Manager& pm, const std::vector<std::int32_t>& p) {
  // p[0..4] hold 1..5, committed.
  Change(pm, p[0], 10);  // changed in the transaction before the operation
  Change(pm, p[3], 40);
  {
    TVSXPageSavepoint operation(pm, kSession);
    // p[0]: read, released, changed later, then changed again in a new pin.
    EXPECT_EQ(Look(pm, p[0]), 10);
    Change(pm, p[0], 20);
    Change(pm, p[0], 30);
    // p[1]: pinned to read, changed under the same pin, twice.
    TVSXPage& both = pm.GetPage(kSession, p[1], false, TVSXPage::kAnyPageType);
    EXPECT_EQ(ValueOf(both), 2);
    SetValue(both, 21);
    SetValue(both, 22);
    pm.ReleasePage(both);
    // p[2]: read twice, then changed.
    EXPECT_EQ(Look(pm, p[2]), 3);
    EXPECT_EQ(Look(pm, p[2]), 3);
    Change(pm, p[2], 33);
    // p[3]: changed before, only read now.
    EXPECT_EQ(Look(pm, p[3]), 40);
    // An inner step changes p[0] and p[4] again and is kept.
    {
      TVSXPageSavepoint step(pm, kSession);
      Change(pm, p[0], 31);
      Change(pm, p[4], 55);
      step.Release();
    }
    // A page added and changed twice.
    const std::int32_t added = Add(pm, 70);
    Change(pm, added, 71);
    EXPECT_EQ(Look(pm, added), 71);
    operation.Rollback();
  }
  EXPECT_EQ(Look(pm, p[0]), 10);
  EXPECT_EQ(Look(pm, p[1]), 2);
  EXPECT_EQ(Look(pm, p[2]), 3);
  EXPECT_EQ(Look(pm, p[3]), 40);
  EXPECT_EQ(Look(pm, p[4]), 5);
  EXPECT_EQ(pm.Session(kSession)->AddedPages.Count(), 0);
  pm.CheckInvariants();
}

TEST_F(PageSavepointTest, AFailedOperationRestoresEveryPageItChangedHoweverItWasPinned) {
  CheckEveryKindOfPageIsRestored(pm, {1, 2, 3, 4, 5});
  pm.ApplyChanges(kSession);
  EXPECT_EQ(pm.StoredValue(1), 10);
  EXPECT_EQ(pm.StoredValue(4), 40);
  for (std::int32_t p : {2, 3, 5}) EXPECT_EQ(pm.StoredValue(p), p);
  EXPECT_EQ(std::set<std::int32_t>(pm.written.begin(), pm.written.end()), (std::set<std::int32_t>{1, 4}));
}

TEST(PageSavepointLendingTest, AFailedOperationRestoresEveryPageItChangedHoweverItWasPinned) {
  LendingPageManager pm;
  std::vector<std::int32_t> pages;
  for (std::uint8_t v = 1; v <= 5; ++v) pages.push_back(Add(pm, v));
  pm.ApplyChanges(kSession);
  CheckEveryKindOfPageIsRestored(pm, pages);
  EXPECT_EQ(pm.Stored(pages[1]), 2);
  EXPECT_EQ(pm.Stored(pages[2]), 3);
  EXPECT_EQ(pm.Stored(pages[4]), 5);
}

// Random reads, changes, savepoints, releases and rollbacks against a model
// of what the session sees; applying at the end must store exactly the
// model. Pages are also pinned to be read and changed later under the same
// pin, across savepoints. With many pages a savepoint sees more pages than
// its short list holds, and finds them again through its set.
template <class Manager>
void RunSavepointModel(std::uint32_t seed, int pages = 8) {
  SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << pages << " pages");
  std::mt19937 random(seed);
  Manager pm;
  std::map<std::int32_t, std::uint8_t> model;  // page -> value the session sees
  for (int p = 0; p < pages; ++p) {
    const auto value = static_cast<std::uint8_t>(p + 1);
    model[Add(pm, value)] = value;
  }
  pm.ApplyChanges(kSession);
  std::vector<std::unique_ptr<TVSXPageSavepoint>> open;
  std::vector<std::map<std::int32_t, std::uint8_t>> saved;
  TVSXPage* held = nullptr;  // a page pinned for a while (none across a rollback)
  for (int step = 0; step < 400; ++step) {
    const int what = static_cast<int>(random() % 14);
    auto it = model.begin();
    std::advance(it, random() % model.size());
    const auto value = static_cast<std::uint8_t>(random() % 250 + 1);
    if (what < 4) {
      Change(pm, it->first, value);
      it->second = value;
    } else if (what < 6) {
      ASSERT_EQ(Look(pm, it->first), it->second) << "page " << it->first;
    } else if (what == 6 && !held) {
      held = &pm.GetPage(kSession, it->first, false, TVSXPage::kAnyPageType);
      ASSERT_EQ(ValueOf(*held), it->second);
    } else if (what == 7 && held) {
      SetValue(*held, value);
      model[held->PageNo()] = value;
      if (random() % 2) {
        pm.ReleasePage(*held);
        held = nullptr;
      }
    } else if (what == 8 && model.size() < static_cast<std::size_t>(pages) + 32 && !held) {
      model[Add(pm, value)] = value;
    } else if (what == 9 || open.empty()) {
      open.push_back(std::make_unique<TVSXPageSavepoint>(pm, kSession));
      saved.push_back(model);
    } else if (what == 10) {
      open.back()->Release();
      open.pop_back();
      saved.pop_back();
    } else if (what >= 11) {
      if (held) {
        pm.ReleasePage(*held);
        held = nullptr;
      }
      open.back()->Rollback();
      open.pop_back();
      model = saved.back();
      saved.pop_back();
    }
    pm.CheckInvariants();
  }
  if (held) pm.ReleasePage(*held);
  while (!open.empty()) {
    open.back()->Release();
    open.pop_back();
  }
  for (const auto& [pageNo, value] : model) ASSERT_EQ(Look(pm, pageNo), value) << "page " << pageNo;
  pm.ApplyChanges(kSession);
  for (const auto& [pageNo, value] : model) ASSERT_EQ(pm.StoredValue(pageNo), value) << "page " << pageNo;
}

TEST(PageSavepointModelTest, RandomNestedSavepointsMatchAModel) {
  for (const int pages : {8, 60})
    for (std::uint32_t seed = 1; seed <= 20; ++seed) RunSavepointModel<FakePageManager>(seed, pages);
}

TEST(PageSavepointModelTest, RandomNestedSavepointsOverLentBuffersMatchAModel) {
  for (const int pages : {8, 60})
    for (std::uint32_t seed = 1; seed <= 20; ++seed) RunSavepointModel<LendingPageManager>(seed, pages);
}

// Pages whose changers say how much of them is used (as the B-tree, row and
// counters pages do): data byte 0 counts the entries, bytes 1.. hold them,
// the rest means nothing. A savepoint keeps only the used part; rolled back,
// every page reads its entries as before, whatever an undone change left
// past them (an entry appended, then the count put back). A storage that
// lends its buffers gets every byte back: they are the stored pages.
template <class Manager>
std::vector<std::uint8_t> Entries(Manager& pm, std::int32_t pageNo) {
  TVSXPage& page = pm.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  const std::byte* data = page.GetData();
  std::vector<std::uint8_t> entries;
  for (int i = 1; i <= std::to_integer<int>(data[0]); ++i) entries.push_back(std::to_integer<std::uint8_t>(data[i]));
  pm.ReleasePage(page);
  return entries;
}

template <class Manager>
void ChangeEntries(Manager& pm, std::int32_t pageNo, const std::vector<std::uint8_t>& entries) {
  TVSXPage& page = pm.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  const std::int64_t used = 1 + std::to_integer<int>(page.GetData()[0]);
  std::byte* data = page.ChangeData(used);
  data[0] = std::byte{static_cast<std::uint8_t>(entries.size())};
  for (std::size_t i = 0; i < entries.size(); ++i) data[i + 1] = std::byte{entries[i]};
  page.SetModified(true);
  pm.ReleasePage(page);
}

template <class Manager>
void RunUsedPartModel(std::uint32_t seed) {
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  Manager pm;
  std::map<std::int32_t, std::vector<std::uint8_t>> model;
  for (int p = 0; p < 6; ++p) {
    TVSXPage& page = pm.AddPage(kSession, 10);
    page.ChangeData()[0] = std::byte{0};
    page.SetModified(true);
    model[page.PageNo()] = {};
    pm.ReleasePage(page);
  }
  pm.ApplyChanges(kSession);
  constexpr bool kLends = std::is_same_v<Manager, LendingPageManager>;
  auto storedBytes = [&] {
    std::map<std::int32_t, std::vector<std::byte>> bytes;
    if constexpr (kLends)
      for (const auto& [pageNo, entries] : model)
        bytes[pageNo].assign(pm.buffers.at(pageNo).data(), pm.buffers.at(pageNo).data() + pm.PageSize());
    return bytes;
  };
  std::vector<std::unique_ptr<TVSXPageSavepoint>> open;
  std::vector<std::map<std::int32_t, std::vector<std::uint8_t>>> saved;
  std::vector<std::map<std::int32_t, std::vector<std::byte>>> savedBytes;
  for (int step = 0; step < 300; ++step) {
    const int what = static_cast<int>(random() % 10);
    auto it = model.begin();
    std::advance(it, random() % model.size());
    std::vector<std::uint8_t>& entries = it->second;
    if (what < 3 && entries.size() < 40) {
      entries.push_back(static_cast<std::uint8_t>(random() % 250 + 1));
      ChangeEntries(pm, it->first, entries);
    } else if (what < 5 && !entries.empty()) {
      entries.resize(random() % entries.size());  // shorter: the old entries stay past the count
      ChangeEntries(pm, it->first, entries);
    } else if (what == 5 && !entries.empty()) {
      entries[random() % entries.size()] = static_cast<std::uint8_t>(random() % 250 + 1);
      ChangeEntries(pm, it->first, entries);
    } else if (what == 6 || open.empty()) {
      open.push_back(std::make_unique<TVSXPageSavepoint>(pm, kSession));
      saved.push_back(model);
      savedBytes.push_back(storedBytes());
    } else if (what == 7) {
      open.back()->Release();
      open.pop_back();
      saved.pop_back();
      savedBytes.pop_back();
    } else if (what >= 8) {
      open.back()->Rollback();
      open.pop_back();
      model = saved.back();
      saved.pop_back();
      for (const auto& [pageNo, kept] : model) ASSERT_EQ(Entries(pm, pageNo), kept) << "page " << pageNo;
      ASSERT_TRUE(storedBytes() == savedBytes.back());
      savedBytes.pop_back();
    }
  }
  while (!open.empty()) {
    open.back()->Rollback();
    open.pop_back();
    model = saved.back();
    saved.pop_back();
  }
  pm.ApplyChanges(kSession);
  pm.DiscardChanges(kSession);
  for (const auto& [pageNo, kept] : model) ASSERT_EQ(Entries(pm, pageNo), kept) << "page " << pageNo;
}

TEST(PageSavepointModelTest, PagesKeptByTheirUsedPartReadAsBeforeAfterARollback) {
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    RunUsedPartModel<FakePageManager>(seed);
    RunUsedPartModel<LendingPageManager>(seed);
  }
}

// A session still open when the program ends closes in a static destructor,
// after the thread's own objects are gone; its savepoints must still work.
struct SavepointAtExit {
  FakePageManager pm;
  SavepointAtExit() { pm.Seed(1, 1); }
  ~SavepointAtExit() {
    TVSXPageSavepoint savepoint(pm, kSession);
    Change(pm, 1, 21);
    savepoint.Rollback();
    if (Look(pm, 1) != 1) std::_Exit(2);
  }
};

TEST(PageSavepointExitTest, ASavepointTakenWhileTheProgramEndsStillUndoes) {
  EXPECT_EXIT(
      {
        static SavepointAtExit atExit;
        {
          TVSXPageSavepoint warm(atExit.pm, kSession);  // leaves a spare mark and image behind
          Change(atExit.pm, 1, 11);
          warm.Rollback();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vsx
