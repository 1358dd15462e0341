#include "engine/sql/values/decimal_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vsx {
namespace {

double Round(std::int32_t digits, int mode, double value) {
  return static_cast<double>(RoundToDecimalDigits(digits, static_cast<std::uint8_t>(mode), value));
}

TEST(DecimalRoundingTest, DecimalTiesStoredBelowTheTieRoundAsWritten) {
  // 2.675 is stored a little below 2.675.
  const double expected[10] = {2.675, 2.68, 2.68, 2.67, 2.67, 2.68, 2.67, 2.68, 2.67, 2.68};
  for (int mode = 0; mode <= 9; ++mode)
    EXPECT_DOUBLE_EQ(Round(2, mode, 2.675), expected[mode]) << "mode " << mode;
  // Without the tolerance the ties modes would fall the other way.
  EXPECT_DOUBLE_EQ(static_cast<double>(RoundDecimal(2, rmHalfEven, 2.675, 0.0)), 2.67);
  EXPECT_DOUBLE_EQ(static_cast<double>(RoundDecimal(2, rmHalfUp, 2.675, 0.0)), 2.67);
  EXPECT_DOUBLE_EQ(Round(2, rmHalfEven, 2.665), 2.66);
  EXPECT_DOUBLE_EQ(Round(2, rmHalfEven, 2.655), 2.66);
}

TEST(DecimalRoundingTest, NegativeTieInEveryMode) {
  const double expected[10] = {-2.5, -2, -2, -3, -2, -3, -3, -2, -2, -3};
  for (int mode = 0; mode <= 9; ++mode) EXPECT_EQ(Round(0, mode, -2.5), expected[mode]) << "mode " << mode;
  const double positive[10] = {2.5, 2, 3, 2, 2, 3, 2, 3, 2, 3};
  for (int mode = 0; mode <= 9; ++mode) EXPECT_EQ(Round(0, mode, 2.5), positive[mode]) << "mode " << mode;
}

TEST(DecimalRoundingTest, CasesFromPractice) {
  const struct {
    int digits, mode;
    double value, expected;
  } cases[] = {
      {-2, rmHalfUp, 1234.5, 1200},
      {-2, rmHalfEven, 1250, 1200},
      {-2, rmHalfUp, 1250, 1300},
      {15, rmRndPos, 0.1 + 0.2, 0.3},
      {0, rmRndPos, 5.0, 5},
      {0, rmRndPos, 5.000001, 6},
      {0, rmRndNeg, -5.0, -5},
      {0, rmRndUp, -5.000001, -6},
      {0, rmRndDown, -5.9, -5},
      {1, rmHalfEven, 0.25, 0.2},
      {1, rmHalfEven, 0.35, 0.4},
      {0, 10, 2.5, 2},
      {0, 255, 3.5, 4},
      {2, rmHalfUp, -1.005, -1.01},
      {3, rmHalfEven, 0.0, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Round(c.digits, c.mode, c.value), c.expected)
        << c.value << " to " << c.digits << " digits, mode " << c.mode;
}

TEST(DecimalRoundingTest, SpecialValuesComeBackUnchanged) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(Round(2, rmHalfEven, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(Round(2, rmHalfEven, inf), inf);
  EXPECT_EQ(Round(2, rmHalfEven, -inf), -inf);
  EXPECT_TRUE(IsNaNOrInfinite(std::numeric_limits<long double>::infinity()));
  EXPECT_FALSE(IsNaNOrInfinite(1e300L));
  EXPECT_EQ(Round(2, rmNone, 1.23456), 1.23456);
}

// Values too large to have digits at that scale, and absurd digit counts,
// keep their value instead of turning into an integer overflow or a long loop.
TEST(DecimalRoundingTest, LargeValuesAndDigitCountsStayWellDefined) {
  EXPECT_EQ(Round(2, rmHalfEven, 1e300), 1e300);
  EXPECT_EQ(Round(0, rmRndUp, -1e19), -1e19);
  EXPECT_EQ(Round(2000000000, rmHalfEven, 1.5), 1.5);
  EXPECT_EQ(Round(-2000000000, rmHalfEven, 1.5), 0.0);
  EXPECT_EQ(Round(-400, rmHalfUp, 1e300), 0.0);
  EXPECT_DOUBLE_EQ(Round(-300, rmHalfUp, 5.5e300), 6e300);
}

}  // namespace
}  // namespace vsx
