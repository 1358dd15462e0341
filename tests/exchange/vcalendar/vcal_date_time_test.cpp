/*
 * Pins how calendar texts for dates and durations turn into values and back. Dates come out as
 * local TDateTime values, so the test with UTC texts fixes the time zone first, while texts
 * without "Z" are wall clock times and need none. Durations are whole minutes; odd or oversized
 * ones give 0 or a capped number, whereas an impossible date raises an error. Round trips through
 * the writers tie both directions together.
 */
#include "exchange/vcalendar/vcal_date_time.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/data/scoped_time_zone.h"
#include "platform/exception.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

using platform::TDateTime;

TEST(VCalDateTimeTest, PadWithZeros) {
  // The width is a minimum: longer numbers are never cut, as 123 in two places shows.
  EXPECT_EQ(PadWithZeros(7, 2), "07");
  EXPECT_EQ(PadWithZeros(123, 2), "123");
  EXPECT_EQ(PadWithZeros(0, 4), "0000");
}

TEST(VCalDateTimeTest, WritesDateTimesWithoutZone) {
  // Day 0 of a TDateTime is 30 December 1899, at midnight.
  EXPECT_EQ(DateTimeToVCalText(0), "18991230T000000");
  EXPECT_EQ(DateTimeToVCalText(At(2024, 3, 5, 7, 8, 9)), "20240305T070809");
  // Years before 1000 are padded, so that they read back.
  EXPECT_EQ(DateTimeToVCalText(At(987, 12, 31, 23, 59, 59)), "09871231T235959");
  EXPECT_EQ(VCalTextToDateTime(DateTimeToVCalText(At(1, 1, 1))), At(1, 1, 1));
}

struct DateTextCase {
  const char* text;
  TDateTime expected;
};

class VCalTextToDateTimeTest : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(VCalTextToDateTimeTest, ReadsWallClockTimes) {
  EXPECT_EQ(VCalTextToDateTime(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, VCalTextToDateTimeTest,
                         ::testing::Values(DateTextCase{"20240305T070809", At(2024, 3, 5, 7, 8, 9)},
                                           // A date alone (VALUE=DATE) is midnight of that day.
                                           DateTextCase{"20240701", At(2024, 7, 1)},
                                           // Parameters and colons inside them go.
                                           DateTextCase{"TZID=\"(UTC-05:00) Eastern\":20201028T133000",
                                                        At(2020, 10, 28, 13, 30)},
                                           DateTextCase{":  20201028T1330", At(2020, 10, 28, 13, 30)},
                                           // Anything after the seconds but "Z" is ignored.
                                           DateTextCase{"20240305T070809+0100", At(2024, 3, 5, 7, 8, 9)}));

TEST(VCalDateTimeTest, UtcInstantsBecomeLocalTime) {
  ScopedTimeZone zone("Europe/Berlin");
  EXPECT_EQ(VCalTextToDateTime("19980114T210000Z"), At(1998, 1, 14, 22));  // winter: UTC+1
  EXPECT_EQ(VCalTextToDateTime("20240704T230000z"), At(2024, 7, 5, 1));    // summer: UTC+2, next day
  // From here on Chicago's time holds, UTC-6 in January: 21:00 less six hours is 15:00.
  ScopedTimeZone west("America/Chicago");
  EXPECT_EQ(VCalTextToDateTime("19980114T210000Z"), At(1998, 1, 14, 15));
}

TEST(VCalDateTimeTest, ImpossibleDatesAndTimesRaiseConversionErrors) {
  // In order: no text, month and day 0, month 13, 30 February, hour 25, and a date with dashes,
  // which is not an accepted form.
  for (const char* text : {"", "00000000", "20241301T000000", "20240230", "20240101T250000", "2024-01-01"}) {
    EXPECT_THROW(VCalTextToDateTime(text), platform::EConvertError) << text;
  }
}

struct DurationCase {
  const char* text;
  int minutes;
};

class VCalDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(VCalDurationTest, ReadsMinutes) {
  EXPECT_EQ(VCalTextToDuration(GetParam().text), GetParam().minutes) << GetParam().text;
}

// P1DT2H is 1440 + 120 = 1560 minutes. Seconds are dropped, not rounded into minutes, so PT90S
// gives 0, and a minus sign is ignored. Without a leading "P" nothing counts. 3000000 days are
// already 4320000000 minutes, so the total must stop at INT_MAX instead of wrapping round, also
// when a second such part is added.
INSTANTIATE_TEST_SUITE_P(Texts, VCalDurationTest,
                         ::testing::Values(DurationCase{"PT1H30M", 90}, DurationCase{"P2D", 2880},
                                           DurationCase{"P1W", 10080}, DurationCase{"P1DT2H", 1560},
                                           DurationCase{"PT90S", 0}, DurationCase{"-PT15M", 15},
                                           DurationCase{"P0DT0H10M0S", 10}, DurationCase{"", 0},
                                           DurationCase{"1H", 0}, DurationCase{"P", 0},
                                           DurationCase{"P99999999999999999999W", INT_MAX},
                                           DurationCase{"P3000000D3000000D", INT_MAX}));

TEST(VCalDurationTest, WrittenDurationsReadBackTheSame) {
  // The values sit on both sides of the hour and the day, where a part appears or vanishes.
  // INT_MAX is 1491308 days, 2 hours and 7 minutes, and must come back exactly.
  for (int minutes : {1, 59, 60, 90, 1439, 1440, 1441, 2880, 10080, 100000, INT_MAX}) {
    EXPECT_EQ(VCalTextToDuration(DurationToVCalText(minutes)), minutes) << minutes;
  }
  EXPECT_EQ(DurationToVCalText(90), "PT1H30M");
  EXPECT_EQ(DurationToVCalText(2880), "P2D");
  // 1445 is 1440 + 5: a part that is zero, here the hours, is left out.
  EXPECT_EQ(DurationToVCalText(1445), "P1DT5M");
  EXPECT_EQ(DurationToVCalText(0), "PT0M");
  // A negative duration is written as zero, so it does not read back as it was.
  EXPECT_EQ(DurationToVCalText(-5), "PT0M");
}

}  // namespace
}  // namespace zelvane
