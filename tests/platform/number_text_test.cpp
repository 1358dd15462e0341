#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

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
               {0.00001, "0.00001"},
               {0.000001234, "1.234E-6"},
               {-2.5e-300, "-2.5E-300"},
               {std::numeric_limits<double>::infinity(), "INF"},
               {-std::numeric_limits<double>::infinity(), "-INF"},
               {std::numeric_limits<double>::quiet_NaN(), "NAN"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, '.'), c.text) << c.text;
  EXPECT_EQ(FloatToStr(12.5, ','), "12,5");
}

TEST(NumberTextTest, CurrencyHasFourDecimals) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {12.5, "12.5"}, {0.00005, "0"}, {1.00006, "1.0001"}, {-0.0001, "-0.0001"}, {1234.56789, "1234.5679"},
      {100.0, "100"}, {1e20, "1E20"}};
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

}  // namespace
}  // namespace platform
