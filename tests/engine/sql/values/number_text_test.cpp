#include "engine/sql/values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vsx {
namespace {

struct FloatTextCase {
  long double value;
  const char* text;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatToStrTest, GeneralFormat15Digits) {
  EXPECT_EQ(FloatToStr(GetParam().value, '.'), GetParam().text);
}

const FloatTextCase kFloatTexts[] = {
    {0, "0"},
    {-0.0L, "0"},
    {1, "1"},
    {-2.5L, "-2.5"},
    {0.1L, "0.1"},
    {100, "100"},
    {123456789012345.0L, "123456789012345"},
    {1e15L, "1E15"},
    {1.5e20L, "1.5E20"},
    {0.0001L, "0.0001"},
    {0.00001L, "1E-5"},
    {-1.25e-7L, "-1.25E-7"},
    {2.0L / 3, "0.666666666666667"},
    {std::numeric_limits<long double>::infinity(), "INF"},
    {-std::numeric_limits<long double>::infinity(), "-INF"},
    {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
};

INSTANTIATE_TEST_SUITE_P(Table, FloatToStrTest, ::testing::ValuesIn(kFloatTexts));

struct ParseCase {
  const char* text;
  bool ok;
  long double value;
};

class TextToFloatTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToFloatTest, ReadsTheWholeText) {
  long double value = -1;
  EXPECT_EQ(TryTextToFloat(GetParam().text, '.', value), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(value, GetParam().value) << GetParam().text;
  }
}

const ParseCase kParses[] = {
    {"12.5", true, 12.5L}, {" -3 ", true, -3},    {"+1e3", true, 1000}, {".5", true, 0.5L},
    {"5.", true, 5},       {"1E+2", true, 100},   {"", false, 0},       {".", false, 0},
    {"1e", false, 0},      {"1,5", false, 0},     {"1.5.2", false, 0},  {"1 2", false, 0},
    {"abc", false, 0},     {"1e99999", false, 0}, {"--1", false, 0},    {"0x10", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TextToFloatTest, ::testing::ValuesIn(kParses));

struct Int64Case {
  const char* text;
  bool ok;
  std::int64_t value;
};

class StrToInt64Test : public ::testing::TestWithParam<Int64Case> {};

TEST_P(StrToInt64Test, Parses) {
  std::int64_t value = 0;
  EXPECT_EQ(TryStrToInt64(GetParam().text, value), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(value, GetParam().value);
  }
}

const Int64Case kInt64s[] = {
    {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
    {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
    {"9223372036854775808", false, 0},
    {"99999999999999999999", false, 0},
    {"$FFFFFFFFFFFFFFFF", true, -1},
    {"$10000000000000000", false, 0},
    {"+5", true, 5},
    {" 5", false, 0},
    {"", false, 0},
    {"-", false, 0},
    {"$", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, StrToInt64Test, ::testing::ValuesIn(kInt64s));

TEST(CurrencyTextTest, FourDecimalsHalfToEven) {
  std::string text;
  ASSERT_TRUE(TryCurrToStr(1.23455L, '.', text));  // 12345.5 units rounds to even
  EXPECT_EQ(text, "1.2346");
  ASSERT_TRUE(TryCurrToStr(-0.5L, ',', text));
  EXPECT_EQ(text, "-0,5");
  EXPECT_FALSE(TryCurrToStr(1e16L, '.', text));
  double value = 0;
  ASSERT_TRUE(TryStrToCurr("2,00005", ',', value));
  EXPECT_EQ(value, 2.0);  // 20000.5 units round to the even 20000
  EXPECT_FALSE(TryStrToCurr("2.5", ',', value));
}

}  // namespace
}  // namespace vsx
