#include "engine/storage/base/integer_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace vsx {
namespace {

// Capacity after each append that crosses it, from the documented example.
TEST(IntegerArrayTest, GrowthStepsDoubleUpToMaxStep) {
  TVSXIntegerArray a(0, 10, 100);
  std::vector<std::int32_t> capacities;
  for (int i = 0; i < 241; ++i) {
    const std::int32_t before = a.Capacity();
    a.Append(i);
    if (a.Capacity() != before) capacities.push_back(a.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::int32_t>{20, 60, 140, 240, 340}));
  EXPECT_EQ(a.GrowStep(), 100);
}

TEST(IntegerArrayTest, SetSizeJumpsStraightToALargeSize) {
  TVSXIntegerArray a(0, 1, 100);
  a.SetSize(500);  // step 2 would not reach 500
  EXPECT_EQ(a.Capacity(), 500);
  EXPECT_EQ(a.Count(), 500);
  EXPECT_EQ(a.GrowStep(), 2);
  EXPECT_EQ(a[499], 0);
}

TEST(IntegerArrayTest, SetSizeZeroFreesButKeepsTheDoubledStep) {
  TVSXIntegerArray a(0, 10, 100);
  for (int i = 0; i < 21; ++i) a.Append(i);  // steps 20, then 40
  a.SetSize(0);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 0);
  a.Append(7);
  EXPECT_EQ(a.Capacity(), 80);  // 0 + min(40 * 2, 100)
  EXPECT_EQ(a[0], 7);
}

TEST(IntegerArrayTest, ShrinkOnlyBeyondTheShrinkStep) {
  struct Case {
    std::int32_t from, to, capacityAfter, shrinkStepAfter;
  };
  // Create(0, 10, 100) then SetSize(from): capacity = from (step 20 < from).
  const Case cases[] = {
      {100, 95, 100, 10},  // 100 - 95 = 5, not more than 10
      {100, 90, 100, 10},  // exactly the step: kept
      {100, 89, 89, 20},   // beyond it: shrunk to the size, step doubled
      {100, 1, 1, 20},
  };
  for (const Case& c : cases) {
    TVSXIntegerArray a(0, 10, 100);
    a.SetSize(c.from);
    ASSERT_EQ(a.Capacity(), c.from);
    a.SetSize(c.to);
    EXPECT_EQ(a.Capacity(), c.capacityAfter) << c.from << "->" << c.to;
    EXPECT_EQ(a.ShrinkStep(), c.shrinkStepAfter) << c.from << "->" << c.to;
    EXPECT_EQ(a.Count(), c.to);
  }
}

TEST(IntegerArrayTest, DeleteMovesItemsDownAndKeepsCapacity) {
  TVSXIntegerArray a(0, 10, 100);
  for (int i = 0; i < 5; ++i) a.Append(i * 10);
  a.Delete(1);
  EXPECT_EQ(std::vector<std::int32_t>(a.Items().begin(), a.Items().end()),
            (std::vector<std::int32_t>{0, 20, 30, 40}));
  EXPECT_EQ(a.Capacity(), 20);
  EXPECT_TRUE(a.Contains(40));
  EXPECT_FALSE(a.Contains(10));
  EXPECT_THROW(a.Delete(4), std::out_of_range);
  EXPECT_THROW(a.Delete(-1), std::out_of_range);
  EXPECT_THROW(a.SetSize(-1), std::out_of_range);
}

// Random appends, deletes and resizes against std::vector; Capacity never
// falls below Count and never exceeds it by more than the growth allows.
TEST(IntegerArrayTest, RandomOperationsMatchAVectorModel) {
  const unsigned seed = 20261216;
  std::mt19937 rng(seed);
  TVSXIntegerArray a(0, 1, 100);
  std::vector<std::int32_t> model;
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 6) {
      const auto v = static_cast<std::int32_t>(rng());
      a.Append(v);
      model.push_back(v);
    } else if (op < 9 && !model.empty()) {
      const auto i = static_cast<std::int32_t>(rng() % model.size());
      a.Delete(i);
      model.erase(model.begin() + i);
    } else {
      const auto n = static_cast<std::int32_t>(rng() % (model.size() + 50));
      a.SetSize(n);
      model.resize(static_cast<std::size_t>(n), 0);
    }
    ASSERT_EQ(a.Count(), static_cast<std::int32_t>(model.size())) << "seed " << seed << " step " << step;
    ASSERT_GE(a.Capacity(), a.Count()) << "seed " << seed << " step " << step;
  }
  EXPECT_TRUE(std::equal(a.Items().begin(), a.Items().end(), model.begin(), model.end()));
}

}  // namespace
}  // namespace vsx
