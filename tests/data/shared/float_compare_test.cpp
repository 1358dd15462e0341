/*
 * Pins the tolerance of the float comparisons around 1.0: a gap of 0.0009 still counts as equal
 * and one of 0.0011 does not.
 */
#include "data/shared/float_compare.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(FloatCompareTest, Tolerance) {
  EXPECT_TRUE(FloatEqual(1.0, 1.0009));
  EXPECT_FALSE(FloatEqual(1.0, 1.0011));
  EXPECT_TRUE(FloatLess(1.0, 1.002));
  EXPECT_FALSE(FloatLess(1.0, 1.0005));
  EXPECT_TRUE(FloatLessOrEqual(1.0005, 1.0));
  EXPECT_TRUE(FloatGreater(1.002, 1.0));
  EXPECT_TRUE(FloatGreaterOrEqual(1.0, 1.0005));
  EXPECT_FALSE(FloatGreaterOrEqual(1.0, 1.002));
}

}  // namespace
}  // namespace zelvane
