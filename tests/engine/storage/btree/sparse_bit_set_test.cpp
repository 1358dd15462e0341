/*
 * Checks the sparse bit set in two ways. One test drives it and a std::set with the same random
 * changes and compares every query after each round. The others pin exact answers at the edges:
 * ranges spanning several chunks, bits very far apart, and numbers outside 0 to kMaxBit. Rank
 * counts the bits below its argument, Select is its inverse, and Next looks strictly beyond its
 * starting point.
 */
#include "engine/storage/btree/sparse_bit_set.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

namespace vsx {
namespace {

// Every query of the set against a std::set holding the same bits.
void ExpectSameAs(const TVSXSparseBitSet& bits, const std::set<std::int64_t>& model,
                  const std::vector<std::int64_t>& probes) {
  // An ASSERT that fails here leaves only this helper; the calling test carries on with its next
  // round.
  ASSERT_NO_THROW(bits.CheckInvariants());
  ASSERT_EQ(bits.Count(), static_cast<std::int64_t>(model.size()));
  std::int64_t ordinal = 0;
  for (std::int64_t bit : model) {
    ASSERT_EQ(bits.Select(ordinal), bit);
    ASSERT_EQ(bits.Rank(bit), ordinal);
    ++ordinal;
  }
  // The loop leaves ordinal equal to the count, one past the last valid ordinal, so both ends of
  // the invalid range must give -1.
  EXPECT_EQ(bits.Select(ordinal), -1);
  EXPECT_EQ(bits.Select(-1), -1);
  for (std::int64_t probe : probes) {
    SCOPED_TRACE(probe);
    ASSERT_EQ(bits.Get(probe), model.count(probe) == 1);
    ASSERT_EQ(bits.Rank(probe), static_cast<std::int64_t>(std::distance(model.begin(), model.lower_bound(probe))));
    // No bit can have the number -7, so a Next that returns true without filling found is caught
    // below.
    std::int64_t found = -7;
    const auto after = model.upper_bound(probe);
    ASSERT_EQ(bits.Next(probe, true, found), after != model.end());
    if (after != model.end()) ASSERT_EQ(found, *after);
    const auto before = model.lower_bound(probe);
    ASSERT_EQ(bits.Next(probe, false, found), before != model.begin());
    if (before != model.begin()) ASSERT_EQ(found, *std::prev(before));
  }
}

// Dense runs, scattered bits and chunks that change form both ways.
TEST(SparseBitSetTest, AgreesWithASetThroughRandomChanges) {
  for (unsigned seed : {7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    TVSXSparseBitSet bits;
    std::set<std::int64_t> model;
    // Both sides of the border between chunks 0 and 1, plus the first number outside each end of
    // the range.
    std::vector<std::int64_t> probes{-1, 0, 1, 65535, 65536, 65537, TVSXSparseBitSet::kMaxBit,
                                     TVSXSparseBitSet::kMaxBit + 1};
    for (int round = 0; round < 6; ++round) {
      // A crowded chunk (bitmap form), a thin one and bits far apart.
      for (int i = 0; i < 6000; ++i) {
        const std::int64_t bit = 3 * 65536 + static_cast<std::int64_t>(random() % 9000);
        const bool value = random() % 4 != 0;
        bits.Set(bit, value);
        // insert and erase return different types; casting both to void lets them share one
        // conditional expression.
        value ? (void)model.insert(bit) : (void)model.erase(bit);
      }
      for (int i = 0; i < 300; ++i) {
        const std::int64_t bit = static_cast<std::int64_t>(random() % (std::int64_t{1} << 40));
        bits.Set(bit, true);
        model.insert(bit);
        probes.push_back(bit);
        // The neighbour of a set bit is usually clear, which tests queries that start just behind
        // a bit.
        probes.push_back(bit + 1);
      }
      // Most of the crowded chunk goes again: back to an array.
      for (auto it = model.begin(); it != model.end();) {
        if (*it < 4 * 65536 && *it >= 3 * 65536 && random() % 10 != 0) {
          // Must come before the erase, which invalidates the iterator that names the bit.
          bits.Set(*it, false);
          it = model.erase(it);
        } else {
          ++it;
        }
      }
      ExpectSameAs(bits, model, probes);
    }
    // The cut falls inside chunk 3 and includes its argument: 196707 may stay, 196708 goes.
    bits.ClearFrom(3 * 65536 + 100);
    model.erase(model.lower_bound(3 * 65536 + 100), model.end());
    ExpectSameAs(bits, model, probes);
  }
}

TEST(SparseBitSetTest, RangesFillWholeChunks) {
  TVSXSparseBitSet bits;
  // Both ends are included, giving 200000 - 10 + 1 = 199991 bits. Chunks 1 and 2 are filled whole,
  // 0 and 3 in part.
  bits.SetRange(10, 200000);
  EXPECT_EQ(bits.Count(), 199991);
  EXPECT_NO_THROW(bits.CheckInvariants());
  EXPECT_EQ(bits.Select(0), 10);
  EXPECT_EQ(bits.Rank(200001), 199991);
  bits.Set(100, false);
  // Bits 10 to 99 lie below the hole at 100, hence 90.
  EXPECT_EQ(bits.Rank(101), 90);
  std::int64_t found = 0;
  ASSERT_TRUE(bits.Next(99, true, found));
  EXPECT_EQ(found, 101);
  ASSERT_TRUE(bits.Next(101, false, found));
  EXPECT_EQ(found, 99);
  bits.ClearFrom(0);
  EXPECT_EQ(bits.Count(), 0);
  EXPECT_FALSE(bits.Next(-1, true, found));
  EXPECT_FALSE(bits.Next(TVSXSparseBitSet::kMaxBit + 1, false, found));
}

// A few bits spread over a vast range of numbers cost about what they hold.
TEST(SparseBitSetTest, MemoryFollowsTheBitsSetNotTheHighestNumber) {
  TVSXSparseBitSet bits;
  for (std::int64_t i = 0; i < 1000; ++i) bits.Set(i * 1'000'000'007'000LL, true);
  EXPECT_EQ(bits.Count(), 1000);
  // A flat bitmap up to the highest bit, about 10^15, would need some 125 terabytes.
  EXPECT_LT(bits.MemoryUse(), 200'000u);
  EXPECT_EQ(bits.Select(999), 999 * 1'000'000'007'000LL);
  EXPECT_EQ(bits.Rank(500 * 1'000'000'007'000LL), 500);
}

TEST(SparseBitSetTest, NumbersOutsideTheRangeReadClearAndCannotBeSet) {
  TVSXSparseBitSet bits;
  EXPECT_FALSE(bits.Get(-5));
  EXPECT_THROW(bits.Set(-1, true), std::out_of_range);
  EXPECT_THROW(bits.Set(TVSXSparseBitSet::kMaxBit + 1, true), std::out_of_range);
  bits.Set(TVSXSparseBitSet::kMaxBit, true);
  std::int64_t found = 0;
  // Queries accept a start outside the range, unlike Set, which throws.
  ASSERT_TRUE(bits.Next(-100, true, found));
  EXPECT_EQ(found, TVSXSparseBitSet::kMaxBit);
  EXPECT_EQ(bits.Rank(TVSXSparseBitSet::kMaxBit + 5), 1);
}

}  // namespace
}  // namespace vsx
