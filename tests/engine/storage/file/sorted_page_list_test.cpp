#include "engine/storage/file/sorted_page_list.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

class SortedPageListTest : public ::testing::Test {
 protected:
  std::unique_ptr<TVSXPage> MakePage(std::int32_t pageNo) {
    auto page = std::make_unique<TVSXPage>(pm);
    page->SetPageNo(pageNo);
    return page;
  }
  testing::FakePageManager pm;
  TVSXSortedPageList list;
};

TEST_F(SortedPageListTest, ErrorsOfDeleteAndTouch) {
  const auto lonely = MakePage(3);
  EXPECT_EQ(testutil::NativeErrorOf([&] { (void)list.Delete(1); }), 20165);
  list.Insert(MakePage(2));
  EXPECT_EQ(testutil::NativeErrorOf([&] { (void)list.Delete(1); }), 20166);
  EXPECT_EQ(testutil::NativeErrorOf([&] { list.Touch(*lonely); }), 20167);
  EXPECT_THROW(list.Insert(MakePage(2)), std::logic_error);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(SortedPageListTest, DeleteHandsThePageBack) {
  TVSXPage& page = list.Insert(MakePage(5));
  EXPECT_EQ(page.List(), &list);
  std::unique_ptr<TVSXPage> back = list.Delete(5);
  EXPECT_EQ(back.get(), &page);
  EXPECT_EQ(back->List(), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

// Random inserts, deletes and touches against std::map: lookups and the
// least recently used page must match, and the order where the list keeps
// one (the shared cache's unordered list finds pages by a hash instead).
class SortedPageListModel : public SortedPageListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SortedPageListModel, RandomOperationsMatchAModel) {
  TVSXSortedPageList list(0, GetParam());
  const unsigned seed = 77;
  std::mt19937 rng(seed);
  std::map<std::int32_t, std::uint64_t> model;  // page -> last use
  std::uint64_t clock = 0;
  for (int step = 0; step < 4000; ++step) {
    const auto pageNo = static_cast<std::int32_t>(rng() % 300);
    const int op = static_cast<int>(rng() % 3);
    if (op == 0 && !model.count(pageNo)) {
      list.Insert(MakePage(pageNo));
      model[pageNo] = ++clock;
    } else if (op == 1 && model.count(pageNo)) {
      (void)list.Delete(pageNo);
      model.erase(pageNo);
    } else if (op == 2 && model.count(pageNo)) {
      list.Touch(*list.Find(pageNo));
      model[pageNo] = ++clock;
    }
    ASSERT_EQ(list.Count(), static_cast<std::int32_t>(model.size())) << "seed " << seed << " step " << step;
    ASSERT_EQ(list.Find(pageNo) != nullptr, model.count(pageNo) == 1);
    ASSERT_GE(list.Capacity(), list.Count());
    ASSERT_NO_THROW(list.CheckInvariants()) << "seed " << seed << " step " << step;
    if (!model.empty()) {
      auto oldest = model.begin();
      for (auto it = model.begin(); it != model.end(); ++it)
        if (it->second < oldest->second) oldest = it;
      ASSERT_EQ(list.LeastRecentlyUsed()->PageNo(), oldest->first) << "seed " << seed << " step " << step;
    } else {
      ASSERT_EQ(list.LeastRecentlyUsed(), nullptr);
    }
  }
  std::int32_t i = 0;
  for (const auto& [pageNo, _] : model) {
    if (GetParam()) {
      EXPECT_EQ(list[i].PageNo(), pageNo);
      EXPECT_EQ(list.IndexOf(pageNo), i);
    } else {
      ASSERT_GE(list.IndexOf(pageNo), 0);
      EXPECT_EQ(list[list.IndexOf(pageNo)].PageNo(), pageNo);
    }
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(OrderedAndUnordered, SortedPageListModel, ::testing::Bool());



TEST_F(SortedPageListTest, CapacityGrowsAndShrinksByDoublingSteps) {
  for (int p = 0; p < 2001; ++p) list.Insert(MakePage(p));
  // 1 > 0: +2000; 2001 > 2000: +4000.
  EXPECT_EQ(list.Capacity(), 6000);
  while (list.Count() > 1) (void)list.Delete(list[0].PageNo());
  EXPECT_LT(list.Capacity(), 6000);
  EXPECT_GE(list.Capacity(), 1);
}

}  // namespace
}  // namespace vsx
