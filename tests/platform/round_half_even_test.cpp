#include "platform/round_half_even.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

TEST(RoundHalfEvenTest, RoundsTiesToEven) {
  const double cases[][2] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {-0.5, 0},
                             {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0]), c[1]) << c[0];
}

TEST(RoundHalfEvenTest, ExtendedValuesAndEdges) {
  const long double cases[][2] = {
      {12345.5L, 12346},
      {12344.5L, 12344},
      {-12345.5L, -12346},
      {0.49999999999999999995L, 0},
      {4611686018427387903.5L, 4611686018427387904.0L},  // 2^62 - 0.5, a tie below 2^62
      {9223372036854775808.0L, 9223372036854775808.0L},  // integral already
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0]), c[1]) << static_cast<double>(c[0]);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
  EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

// Stored values derived from it must not depend on the thread's rounding mode.
TEST(RoundHalfEvenTest, IgnoresTheRoundingMode) {
  const int saved = std::fegetround();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    volatile double tie = 2.5;
    volatile double negativeTie = -3.5;
    volatile long double extendedTie = 12345.5L;
    EXPECT_EQ(RoundHalfEven(tie), 2.0) << mode;
    EXPECT_EQ(RoundHalfEven(negativeTie), -4.0) << mode;
    EXPECT_EQ(RoundHalfEven(extendedTie), 12346.0L) << mode;
  }
  std::fesetround(saved);
}

}  // namespace
}  // namespace platform
