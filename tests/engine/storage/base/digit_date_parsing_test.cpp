#include "engine/storage/base/digit_date_parsing.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace vsx {
namespace {

using platform::EncodeDate;
using platform::EncodeTime;

TEST(DigitDateParsingTest, ReadDigitGroupMovesPastOneEndingCharacter) {
  const struct {
    const char* text;
    int count, pos;
    bool ok;
    int value, newPos;
  } cases[] = {{"2007-03", 4, 1, true, 2007, 6}, {"2007", 4, 1, true, 2007, 5}, {"2007-03", 2, 6, true, 3, 8},
               {"3-15", 2, 1, false, 0, 3},      {"200703", 4, 1, false, 0, 7}, {"", 2, 1, false, 0, 1},
               {"ab", 2, 1, false, 0, 2},        {"12", 2, 5, false, 0, 5}};
  for (const auto& c : cases) {
    std::uint16_t value = 0;
    int pos = c.pos;
    EXPECT_EQ(ReadDigitGroup(c.text, c.count, value, pos), c.ok) << c.text;
    EXPECT_EQ(pos, c.newPos) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(DigitDateParsingTest, DateGroupsFourTwoTwo) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"2007-03-15", true},          {"2007/03/15", true}, {"2007-03-15x", true},
               {"2007x03x15", true},          {"2007-3-15", false}, {"20070315", false},
               {"2007-03-15xy", false},       {"2007-03", false},   {"", false},
               {"2007-03-15 13:45:30", false}};
  for (const auto& c : cases) {
    platform::TDateTime value = -1;
    EXPECT_EQ(TryParseDateDigits(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, EncodeDate(2007, 3, 15)) << c.text;
    }
  }
}

TEST(DigitDateParsingTest, TimeAndDateTimeGroups) {
  platform::TDateTime value = 0;
  ASSERT_TRUE(TryParseTimeDigits("13:45:30", value));
  EXPECT_DOUBLE_EQ(value, EncodeTime(13, 45, 30, 0));
  EXPECT_FALSE(TryParseTimeDigits("13:45", value));
  EXPECT_FALSE(TryParseTimeDigits("1:45:30", value));
  ASSERT_TRUE(TryParseDateTimeDigits("2007-03-15 13:45:30", value));
  EXPECT_DOUBLE_EQ(value, EncodeDate(2007, 3, 15) + EncodeTime(13, 45, 30, 0));
  ASSERT_TRUE(TryParseDateTimeDigits("1899-12-29 06:00:00", value));
  EXPECT_DOUBLE_EQ(value, -1.25);  // the class library's reading of days before 1899-12-30
  EXPECT_FALSE(TryParseDateTimeDigits("2007-03-15", value));
}

TEST(DigitDateParsingTest, DatesAndTimesThatDoNotExistAreConversionErrors) {
  platform::TDateTime value = 0;
  for (const char* text : {"2007-13-01", "2007-02-29", "2007-04-31", "0000-01-01", "2007-00-10"})
    EXPECT_THROW(TryParseDateDigits(text, value), platform::EConvertError) << text;
  for (const char* text : {"25:00:00", "24:00:00", "12:60:00", "12:00:60"})
    EXPECT_THROW(TryParseTimeDigits(text, value), platform::EConvertError) << text;
  EXPECT_THROW(TryParseDateTimeDigits("2007-03-15 25:00:00", value), platform::EConvertError);
}

}  // namespace
}  // namespace vsx
