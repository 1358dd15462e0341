#include "platform/date_time_text.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace platform {
namespace {

const TDateTime kMondayAfternoon = EncodeDate(2007, 3, 5) + EncodeTime(13, 4, 9, 7);

TEST(DateTimeTextTest, FormatLetters) {
  const TFormatSettings s = DefaultFormatSettings();
  const struct {
    const char* format;
    const char* text;
  } cases[] = {{"d dd ddd dddd", "5 05 Mon Monday"},
               {"m mm mmm mmmm", "3 03 Mar March"},
               {"yy yyyy y", "07 2007 07"},
               {"h hh n nn s ss z zzz", "13 13 4 04 9 09 7 007"},
               {"hh:mm", "13:04"},
               {"h:mm am/pm", "1:04 pm"},
               {"h:mm A/P", "1:04 P"},
               {"hh:mm:ss AMPM", "01:04:09 PM"},
               {"ddddd", "3/5/2007"},
               {"dddddd", "Monday, March 05, 2007"},
               {"c", "3/5/2007 1:04:09 PM"},
               {"t|tt", "1:04 PM|1:04:09 PM"},
               {"yyyy/mm/dd", "2007/03/05"},
               {"'d' \"mm\" x", "d mm x"},
               {"'unclosed", "unclosed"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, kMondayAfternoon, s), c.text) << c.format;
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2007, 3, 5), s), "3/5/2007");
  EXPECT_EQ(FormatDateTime("h:nn AMPM", EncodeTime(0, 30, 0, 0), s), "12:30 AM");
  EXPECT_EQ(FormatDateTime("h:nn AMPM", EncodeTime(12, 0, 0, 0), s), "12:00 PM");
}

TEST(DateTimeTextTest, SelfNamingFormatsStop) {
  TFormatSettings s = DefaultFormatSettings();
  s.ShortDateFormat = "ddddd";
  EXPECT_NO_THROW(FormatDateTime("ddddd", kMondayAfternoon, s));
}

TEST(DateTimeTextTest, ReadsDatesInTheSettingsOrder) {
  TFormatSettings us = DefaultFormatSettings();
  TFormatSettings german = DefaultFormatSettings();
  german.ShortDateFormat = "dd.MM.yyyy";
  german.DateSeparator = '.';
  TFormatSettings iso = DefaultFormatSettings();
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = '-';
  const struct {
    const TFormatSettings* settings;
    const char* text;
    bool ok;
    TDateTime expected;
  } cases[] = {
      {&us, "3/15/2007", true, EncodeDate(2007, 3, 15)},
      {&us, " 3 / 15 / 2007 ", true, EncodeDate(2007, 3, 15)},
      {&us, "3/15/07", true, EncodeDate(2007, 3, 15)},
      {&us, "3/15/45", true, EncodeDate(1945, 3, 15)},
      {&us, "15/3/2007", false, 0},
      {&us, "3/15/2007x", false, 0},
      {&us, "3-15-2007", false, 0},
      {&us, "", false, 0},
      {&german, "15.03.2007", true, EncodeDate(2007, 3, 15)},
      {&iso, "2007-03-15", true, EncodeDate(2007, 3, 15)},
      {&us, "2/29/2007", false, 0},
  };
  for (const auto& c : cases) {
    TDateTime value = -1;
    EXPECT_EQ(TryStrToDate(c.text, value, *c.settings), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
}

TEST(DateTimeTextTest, ReadsTimesAndDateTimes) {
  const TFormatSettings s = DefaultFormatSettings();
  const struct {
    const char* text;
    bool ok;
    TDateTime expected;
  } times[] = {{"13:45", true, EncodeTime(13, 45, 0, 0)},
               {"1:45:30 PM", true, EncodeTime(13, 45, 30, 0)},
               {"12:05 am", true, EncodeTime(0, 5, 0, 0)},
               {"12:05 PM", true, EncodeTime(12, 5, 0, 0)},
               {"1:02:03.5", true, EncodeTime(1, 2, 3, 500)},
               {"13:00 PM", false, 0},
               {"25:00", false, 0},
               {"1:60", false, 0},
               {"x", false, 0}};
  for (const auto& c : times) {
    TDateTime value = -1;
    EXPECT_EQ(TryStrToTime(c.text, value, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
  }
  TDateTime value = 0;
  ASSERT_TRUE(TryStrToDateTime("3/15/2007 1:45:30 PM", value, s));
  EXPECT_DOUBLE_EQ(value, EncodeDate(2007, 3, 15) + EncodeTime(13, 45, 30, 0));
  ASSERT_TRUE(TryStrToDateTime("13:45", value, s));
  EXPECT_DOUBLE_EQ(value, EncodeTime(13, 45, 0, 0));
  EXPECT_FALSE(TryStrToDateTime("3/15/2007 nonsense", value, s));
  EXPECT_THROW(StrToDate("13/45/2007"), EConvertError);
  EXPECT_THROW(StrToDateTime("later"), EConvertError);
}

TEST(DateTimeTextTest, TextRoundTripsThroughTheDefaultSettings) {
  const struct {
    TDateTime date, time;
  } cases[] = {{EncodeDate(2007, 3, 5), EncodeTime(13, 4, 9, 0)},
               {EncodeDate(1999, 12, 31), EncodeTime(23, 59, 59, 0)},
               {EncodeDate(1850, 6, 1), EncodeTime(6, 0, 0, 0)},
               {EncodeDate(2000, 1, 1), 0.0}};
  for (const auto& c : cases) {
    const TDateTime v = ComposeDateTime(c.date, c.time);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
    EXPECT_DOUBLE_EQ(StrToDate(DateToStr(v)), c.date) << DateToStr(v);
    EXPECT_DOUBLE_EQ(StrToTime(TimeToStr(v)), c.time) << TimeToStr(v);
  }
}

}  // namespace
}  // namespace platform
