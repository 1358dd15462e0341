#include "engine/sql/values/common_type.h"

#include <gtest/gtest.h>

#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

struct PromotionCase {
  std::uint8_t type1, type2;
  std::uint8_t operation, comparison;
};

class CommonBaseTypeTest : public ::testing::TestWithParam<PromotionCase> {};

TEST_P(CommonBaseTypeTest, Promotes) {
  const PromotionCase& c = GetParam();
  EXPECT_EQ(CommonBaseType(c.type1, c.type2, false), c.operation) << int(c.type1) << "," << int(c.type2);
  EXPECT_EQ(CommonBaseType(c.type1, c.type2, true), c.comparison) << int(c.type1) << "," << int(c.type2);
}

const PromotionCase kCases[] = {
    {btShortint, btWord, btWord, btWord},        // signed first, unsigned second: the unsigned type
    {btWord, btShortint, btInteger, btInteger},  // the reverse: the wider signed type
    {btSmallint, btCardinal, btCardinal, btCardinal},
    {btCardinal, btSmallint, btLargeint, btLargeint},
    {btSingle, btCurrency, btCurrency, btCurrency},  // float first: CURRENCY
    {btCurrency, btSingle, btSingle, btSingle},      // CURRENCY first: the float
    {btString, btDate, btString, btDate},
    {btDateTime, btWideString, btWideString, btDateTime},
    {btDate, btTime, btDateTime, btDateTime},
    {btLogical, btDate, 0, 0},
    {btLogical, btInteger, btInteger, btInteger},
    {btString, btWideMemo, btWideString, btWideString},
    {btMemo, btMemo, btChar, btChar},
    {btWideMemo, btWideMemo, btWideChar, btWideChar},
    {btMemo, btInteger, 0, 0},
    {btBlob, btBlob, 0, 0},
    {btString, btBytes, 0, 0},
    {btVarBytes, btString, 0, 0},
    {0, btInteger, 0, 0},
    {25, btInteger, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, CommonBaseTypeTest, ::testing::ValuesIn(kCases));

TEST(CommonBaseTypeTest, OnlyStringDatePairsDependOnTheComparisonFlag) {
  for (int a = 0; a <= 25; ++a) {
    for (int b = 0; b <= 25; ++b) {
      const auto x = static_cast<std::uint8_t>(a), y = static_cast<std::uint8_t>(b);
      const bool stringDate =
          (IsStringBaseType(x) && IsDateTimeBaseType(y)) || (IsDateTimeBaseType(x) && IsStringBaseType(y));
      if (!stringDate) {
        EXPECT_EQ(CommonBaseType(x, y, false), CommonBaseType(x, y, true)) << a << "," << b;
      } else {
        EXPECT_EQ(CommonBaseType(x, y, true), IsDateTimeBaseType(x) ? x : y);
      }
    }
  }
}

struct AdvancedCase {
  std::uint8_t adv1, adv2, expected;
};

class CommonAdvancedTypeTest : public ::testing::TestWithParam<AdvancedCase> {};

TEST_P(CommonAdvancedTypeTest, KeepsAnOperandsTypeWhenItFits) {
  EXPECT_EQ(CommonAdvancedType(GetParam().adv1, GetParam().adv2, false), GetParam().expected);
}

const AdvancedCase kAdvancedCases[] = {
    {atAutoinc, atSmallint, atAutoinc},  // both INTEGER-based: the first operand's type
    {atSmallint, atAutoinc, atAutoinc},  // SMALLINT with INTEGER: the second's
    {atShortint, atWord, atWord},
    {atWord, atShortint, atInteger},  // neither operand: the table's first INTEGER row
    {atTimeStamp, atDate, atTimeStamp},
    {atDate, atTime, atDateTime},
    {atGuid, atInteger, atGuid},  // GUID is stored as CHAR
    {atLogical, atDate, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, CommonAdvancedTypeTest, ::testing::ValuesIn(kAdvancedCases));

}  // namespace
}  // namespace vsx
