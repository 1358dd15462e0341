#include "platform/date_time.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(DateTimeTest, EncodesAndDecodesTheClassLibraryEpoch) {
  const struct {
    int y, m, d;
    double serial;
  } cases[] = {{1899, 12, 30, 0.0},  {1900, 1, 1, 2.0},         {2000, 1, 1, 36526.0}, {2007, 3, 15, 39156.0},
               {1, 1, 1, -693593.0}, {9999, 12, 31, 2958465.0}, {2000, 2, 29, 36585.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    const DateParts p = DecodeDate(c.serial);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
  }
}

TEST(DateTimeTest, DatesAndTimesThatDoNotExistAreConversionErrors) {
  const int badDates[][3] = {{2007, 13, 1}, {2007, 0, 1},  {2007, 2, 29}, {1900, 2, 29},
                             {0, 1, 1},     {10000, 1, 1}, {2007, 4, 31}};
  for (const auto& d : badDates)
    EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError) << d[0] << "-" << d[1];
  const int badTimes[][4] = {{24, 0, 0, 0}, {25, 0, 0, 0},   {0, 60, 0, 0},
                             {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : badTimes) EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError) << t[0];
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTimeTest, TimeJustBeforeMidnightMovesToTheNextDay) {
  DateParts d{};
  TimeParts t{};
  DecodeDateTime(1.0 - 0.0001 / 86400.0, d, t);  // 0.1 ms before 1899-12-31
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.millisecond, 0);
  DecodeDateTime(-1.25, d, t);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(t.hour, 6);
}

TEST(DateTimeTest, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2007, 3, 15)), 5);  // a Thursday
  EXPECT_EQ(DayOfWeek(EncodeDate(2007, 3, 18)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
}

}  // namespace
}  // namespace platform
