#include "platform/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(IntegerTextTest, StrToIntAcceptsOnlyWholeNumbers) {
  EXPECT_EQ(StrToInt("0042"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("-2147483648"), -2147483648LL);
  for (const char* bad : {"", "-", "1a", " 1", "2147483648", "1.5", "$"}) {
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
  }
  try {
    StrToInt("x9");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x9' is not a valid integer value");
  }
}

// One rule in both widths: decimal texts in the signed range, hexadecimal
// texts as bit patterns, a minus sign negating the pattern.
struct IntegerCase {
  const char* text;
  bool ok32;
  std::int32_t value32;
  bool ok64;
  std::int64_t value64;
};

class IntegerTextTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTextTest, ReadsBothWidthsByOneRule) {
  const IntegerCase& c = GetParam();
  int value32 = 12345;
  EXPECT_EQ(TryStrToInt(c.text, value32), c.ok32) << c.text;
  EXPECT_EQ(value32, c.ok32 ? c.value32 : 12345) << c.text;
  std::int64_t value64 = 12345;
  EXPECT_EQ(TryStrToInt64(c.text, value64), c.ok64) << c.text;
  EXPECT_EQ(value64, c.ok64 ? c.value64 : 12345) << c.text;
}

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

const IntegerCase kIntegers[] = {
    {"0", true, 0, true, 0},
    {"+5", true, 5, true, 5},
    {"-0", true, 0, true, 0},
    {"2147483647", true, 2147483647, true, 2147483647},
    {"-2147483648", true, -2147483647 - 1, true, -2147483648LL},
    {"2147483648", false, 0, true, 2147483648LL},
    {"9223372036854775807", false, 0, true, kMax64},
    {"-9223372036854775808", false, 0, true, kMin64},
    {"9223372036854775808", false, 0, false, 0},
    {"99999999999999999999", false, 0, false, 0},
    {"$1f", true, 31, true, 31},
    {"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
    {"$80000000", true, -2147483647 - 1, true, 0x80000000LL},
    {"-$1", true, -1, true, -1},
    {"-$80000000", true, -2147483647 - 1, true, -0x80000000LL},
    {"$100000000", false, 0, true, 0x100000000LL},
    {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
    {"$10000000000000000", false, 0, false, 0},
    {"", false, 0, false, 0},
    {"-", false, 0, false, 0},
    {"$", false, 0, false, 0},
    {"-$", false, 0, false, 0},
    {" 5", false, 0, false, 0},
    {"5 ", false, 0, false, 0},
    {"0x10", false, 0, false, 0},
    {"$G", false, 0, false, 0},
    {"1e3", false, 0, false, 0},
    {"--1", false, 0, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, IntegerTextTest, ::testing::ValuesIn(kIntegers));

}  // namespace
}  // namespace platform
