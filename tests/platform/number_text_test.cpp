#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(NumberTextTest, FloatToStrWritesTheShortestFifteenDigitText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},
               {12.5, "12.5"},
               {-12.5, "-12.5"},
               {0.1 + 0.2, "0.3"},
               {1.0 / 3.0, "0.333333333333333"},
               {100.0, "100"},
               {123456789012345.0, "123456789012345"},
               {1234567890123456.0, "1.23456789012346E15"},
               {1.5e20, "1.5E20"},
               {0.0001, "0.0001"},
               {0.00001, "1E-5"},  // fixed notation stops below 1E-4
               {0.000001234, "1.234E-6"},
               {-2.5e-300, "-2.5E-300"},
               {std::numeric_limits<double>::infinity(), "INF"},
               {-std::numeric_limits<double>::infinity(), "-INF"},
               {std::numeric_limits<double>::quiet_NaN(), "NAN"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, '.'), c.text) << c.text;
  EXPECT_EQ(FloatToStr(12.5, ','), "12,5");
}

// The double nearest 0.00005 lies just above it, and units are counted in
// extended precision: more than half a unit, so 0.0001.
TEST(NumberTextTest, CurrencyHasFourDecimals) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {{12.5, "12.5"},       {0.00005, "0.0001"},       {1.00006, "1.0001"},
               {-0.0001, "-0.0001"}, {1234.56789, "1234.5679"}, {100.0, "100"},
               {1e20, "1E20"}};
  for (const auto& c : cases) EXPECT_EQ(CurrToStr(c.amount, '.'), c.text) << c.text;
  double amount = 0;
  ASSERT_TRUE(TryStrToCurr("12,34567", amount, ','));
  EXPECT_DOUBLE_EQ(amount, 12.3457);
  EXPECT_FALSE(TryStrToCurr("1e16", amount, '.'));
}

TEST(NumberTextTest, ReadsOnlyWellFormedNumbers) {
  const struct {
    const char* text;
    char separator;
    bool ok;
    double value;
  } cases[] = {{"12.5", '.', true, 12.5}, {" -12.5 ", '.', true, -12.5}, {"12,5", ',', true, 12.5},
               {"12,5", '.', false, 0},   {"1e3", '.', true, 1000},      {"+.5", '.', true, 0.5},
               {"5.", '.', true, 5},      {"1E-2", '.', true, 0.01},     {"1,000", '.', false, 0},
               {"", '.', false, 0},       {".", '.', false, 0},          {"1e", '.', false, 0},
               {"1.2.3", '.', false, 0},  {"0x10", '.', false, 0},       {"1e999", '.', false, 0},
               {"nan", '.', false, 0},    {"12 5", '.', false, 0}};
  for (const auto& c : cases) {
    double value = -1;
    EXPECT_EQ(TryTextToFloat(c.text, value, c.separator), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(NumberTextTest, TheCLocaleChangesNothing) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.utf8");
  EXPECT_EQ(FloatToStr(1234.5, '.'), "1234.5");
  double value = 0;
  EXPECT_TRUE(TryTextToFloat("1234.5", value, '.'));
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(value, 1234.5);
}

// Extended values: the engine converts SINGLE, DOUBLE and EXTENDED through these.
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
  EXPECT_EQ(TryTextToFloat(GetParam().text, value, '.'), GetParam().ok) << GetParam().text;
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

TEST(CurrencyTextTest, FourDecimalsHalfToEven) {
  std::string text;
  ASSERT_TRUE(TryCurrToStr(1.23455L, text, '.'));  // 12345.5 units rounds to even
  EXPECT_EQ(text, "1.2346");
  ASSERT_TRUE(TryCurrToStr(-0.5L, text, ','));
  EXPECT_EQ(text, "-0,5");
  EXPECT_FALSE(TryCurrToStr(1e16L, text, '.'));
  double value = 0;
  ASSERT_TRUE(TryStrToCurr("2,00005", value, ','));
  EXPECT_EQ(value, 2.0);  // 20000.5 units round to the even 20000
  EXPECT_FALSE(TryStrToCurr("2.5", value, ','));
}

TEST(NumberTextTest, ADoubleIsRoundedOnceAndLongTextsAreRead) {
  // Just above the midpoint between two doubles: read as an extended first,
  // it would land on the midpoint and round down to the even neighbour.
  double value = 0;
  ASSERT_TRUE(TryTextToFloat("9007199254740993.00000000000000000001", value, '.'));
  EXPECT_EQ(value, 9007199254740994.0);
  const std::string tiny = "0." + std::string(200, '0') + "1";
  long double extended = 0;
  ASSERT_TRUE(TryTextToFloat(tiny, extended, '.'));
  EXPECT_EQ(FloatToStr(extended, '.'), "1E-201");
}

TEST(CurrencyTextTest, UnitsFitSixtyFourBits) {
  std::int64_t units = 0;
  ASSERT_TRUE(TryFloatToCurrencyUnits(-922337203685477.5808L, units));
  EXPECT_EQ(units, std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(TryFloatToCurrencyUnits(922337203685477.5808L, units));
  EXPECT_FALSE(TryFloatToCurrencyUnits(std::numeric_limits<long double>::quiet_NaN(), units));
  EXPECT_FALSE(TryFloatToCurrencyUnits(std::numeric_limits<long double>::infinity(), units));
  // Binary fractions that are exact ties: 1/32 is 312.5 units, 3/32 937.5.
  ASSERT_TRUE(TryFloatToCurrencyUnits(0.03125L, units));
  EXPECT_EQ(units, 312);
  ASSERT_TRUE(TryFloatToCurrencyUnits(0.09375L, units));
  EXPECT_EQ(units, 938);
  ASSERT_TRUE(TryFloatToCurrencyUnits(-0.03125L, units));
  EXPECT_EQ(units, -312);
}

}  // namespace
}  // namespace platform
