#include "engine/storage/base/date_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "platform/format_settings.h"

namespace vsx {
namespace {

using platform::EncodeDate;
using platform::EncodeTime;

std::vector<std::pair<int, std::string>> Split(const char* format) {
  std::vector<std::pair<int, std::string>> out;
  const TDateFormater formater(format);
  for (const TDateFormatToken& t : formater.Tokens()) out.emplace_back(t.Kind, t.Text);
  return out;
}

TEST(DateFormatTest, SplitsIntoKeywordsAndLiterals) {
  using Tokens = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* format;
    Tokens tokens;
  } cases[] = {
      {"'Day' DD.MM.YYYY",
       {{dfLiteral, "Day"},
        {dfLiteral, " "},
        {dfDD, "DD"},
        {dfLiteral, "."},
        {dfMM, "MM"},
        {dfLiteral, "."},
        {dfYYYY, "YYYY"}}},
      {"YYYYMMDD", {{dfYYYY, "YYYY"}, {dfMM, "MM"}, {dfDD, "DD"}}},
      {"Month mon", {{dfMONTH, "Month"}, {dfLiteral, " "}, {dfMON, "mon"}}},
      {"HH24HHH", {{dfHH24, "HH24"}, {dfHH, "HH"}, {dfH, "H"}}},
      {"\"it's\"''x", {{dfLiteral, "it's"}, {dfLiteral, ""}, {dfLiteral, "x"}}},
      {"at 'open", {{dfLiteral, "at "}, {dfLiteral, "open"}}},
      {"", {}},
      {"RMDYDWQ", {{dfRM, "RM"}, {dfDY, "DY"}, {dfDW, "DW"}, {dfQ, "Q"}}},
      {"DDD DAY AMPM",
       {{dfDDD, "DDD"}, {dfLiteral, " "}, {dfDAY, "DAY"}, {dfLiteral, " "}, {dfAMPM, "AMPM"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.format), c.tokens) << c.format;
  EXPECT_EQ(TDateFormater::TokenByText("hh24"), dfHH24);
  EXPECT_EQ(TDateFormater::TokenByText("MONTHS"), dfLiteral);
  EXPECT_EQ(TDateFormater::TokenByText(""), dfLiteral);
}

TEST(DateFormatTest, FormatsEveryTokenKind) {
  const double value = EncodeDate(2007, 3, 15) + EncodeTime(13, 5, 9, 0);  // a Thursday
  const struct {
    const char* format;
    const char* text;
  } cases[] = {{"YYYY YY YEAR Q", "2007 07 2007 1"},
               {"MONTH MON MM M RM", "March Mar 03 3 III"},
               {"DDD DD DAY DY DW D", "Thu 15 Thursday 74 4 15"},
               {"HH12 HH24 HH H12 H24 H", "01 13 01 1 13 1"},
               {"NN N SS S AMPM", "05 5 09 9 PM"},
               {"YYYYMMDD", "20070315"}};
  for (const auto& c : cases) EXPECT_EQ(TDateFormater(c.format).DateTimeToText(value), c.text) << c.format;
  EXPECT_EQ(TDateFormater("YYYY-MM-DD").DateTimeToText(EncodeDate(45, 1, 2)), "0045-01-02");
}

// Noon and midnight are 12 on a 12-hour clock, as people write them.
TEST(DateFormatTest, TwelveHourClockWritesAndReadsTwelve) {
  const TDateFormater f("HH:NN AMPM");
  const struct {
    int hour, minute;
    const char* text;
  } cases[] = {{13, 5, "01:05 PM"},
               {0, 30, "12:30 AM"},
               {12, 0, "12:00 PM"},
               {11, 59, "11:59 AM"},
               {23, 0, "11:00 PM"}};
  for (const auto& c : cases) {
    const double value = EncodeTime(c.hour, c.minute, 0, 0);
    EXPECT_EQ(f.DateTimeToText(value), c.text);
    EXPECT_DOUBLE_EQ(f.TextToDateTime(c.text), value) << c.text;
  }
  // Text written with hour 00 still reads, and AMPM may come first.
  EXPECT_DOUBLE_EQ(f.TextToDateTime("00:30 pm"), EncodeTime(12, 30, 0, 0));
  EXPECT_DOUBLE_EQ(TDateFormater("AMPM H:NN").TextToDateTime("PM 1:05"), EncodeTime(13, 5, 0, 0));
  EXPECT_THROW(f.TextToDateTime("13:05 PM"), platform::EConvertError);
}

TEST(DateFormatTest, ParsesTexts) {
  const struct {
    const char* format;
    const char* text;
    double expected;
  } cases[] = {
      {"YYYYMMDD", "20070315", EncodeDate(2007, 3, 15)},
      {"HH24:NN", "09:05", EncodeTime(9, 5, 0, 0)},
      {"YY-MM-DD", "29-01-02", EncodeDate(2029, 1, 2)},
      {"YY-MM-DD", "30-01-02", EncodeDate(1930, 1, 2)},
      {"DD.MM", "15.03", 0.0},
      {"DD.MM HH24:NN", "15.03 10:30", EncodeTime(10, 30, 0, 0)},
      {"D.M.YYYY", "5.3.2007", EncodeDate(2007, 3, 5)},
      {"D.M.YYYY", "15.12.2007", EncodeDate(2007, 12, 15)},
      {"DD MONTH YYYY", "15 March 2007", EncodeDate(2007, 3, 15)},
      {"DD MONTH YYYY", "15 MAY 2007", EncodeDate(2007, 5, 15)},
      {"DD-MON-YYYY", "15-mar-2007", EncodeDate(2007, 3, 15)},
      {"DAY, DD MONTH YYYY", "Saturday, 15 September 2007", EncodeDate(2007, 9, 15)},
      {"DDD DD.MM.YYYY", "Thu 15.03.2007", EncodeDate(2007, 3, 15)},
      {"DD RM YYYY", "15 VIII 2007", EncodeDate(2007, 8, 15)},
      {"DD RM YYYY", "15 iv 2007", EncodeDate(2007, 4, 15)},
      {"YYYY Q", "2007 2", 0.0},
      {"YYYY-DY", "2007-74", EncodeDate(2007, 3, 15)},
      {"YYYY-MM-DD DW", "2007-03-15 4", EncodeDate(2007, 3, 15)},
      {"YYYY-MM-DD HH24:NN:SS", "2007-03-15 13:45:30", EncodeDate(2007, 3, 15) + EncodeTime(13, 45, 30, 0)},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(TDateFormater(c.format).TextToDateTime(c.text), c.expected)
        << c.format << " / " << c.text;
}

// A format with names must read them or fail; it never returns 1899-12-30 as a success.
TEST(DateFormatTest, UnreadableTextsAreConversionErrors) {
  const struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"DD MONTH YYYY", "15 Marsch 2007"},
      {"DD-MON-YYYY", "15-xyz-2007"},
      {"DAY DD.MM.YYYY", "Funday 15.03.2007"},
      {"DD RM YYYY", "15 Q 2007"},
      {"YYYYMMDD", "2007031x"},
      {"YYYY-MM-DD", "2007-13-01"},
      {"YYYY-MM-DD", "2007-02-30"},
      {"HH24:NN", "25:00"},
      {"HH24:NN", "12:60"},
      {"DD.MM", "32.13"},
      {"YYYY-DY", "2007-366"},
      {"DD.MM.YYYY", "1.3.2007"},
      {"YYYY-MM-DD DW", "2007-03-15 8"},
      {"DD.MM.YYYY", "+1.03.2007"},
      {"YYYY", ""},
      {"Q", "0"},
  };
  for (const auto& c : cases)
    EXPECT_THROW(TDateFormater(c.format).TextToDateTime(c.text), platform::EConvertError)
        << c.format << " / " << c.text;
}

TEST(DateFormatTest, AmPmMustBeAmOrPm) {
  try {
    TDateFormater("HH:NN AMPM").TextToDateTime("01:05 XM");
    FAIL() << "no exception";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30129);
    EXPECT_NE(std::string(e.what()).find("AM/PM word expected, but 'XM' found"), std::string::npos)
        << e.what();
  }
}

TEST(DateFormatTest, MaxTextLengthAndResultType) {
  const struct {
    const char* format;
    int length;
    int type;
  } cases[] = {{"YYYY-MM-DD", 10, 25}, {"DY", 3, 25},   {"HH24:NN", 5, 26}, {"AMPM", 2, 26},
               {"DD MONTH", 12, 25},   {"DAY", 12, 25}, {"'x'", 1, 27},     {"", 0, 27},
               {"YYYY HH", 7, 27},     {"RM.Q", 6, 25}};
  for (const auto& c : cases) {
    const TDateFormater f(c.format);
    EXPECT_EQ(f.GetMaxTextLength(), c.length) << c.format;
    EXPECT_EQ(f.GetResultType(), c.type) << c.format;
  }
  // Longer names in force widen the column instead of being cut.
  platform::TFormatSettings settings = platform::DefaultFormatSettings();
  settings.LongMonthNames[8] = "Septembermonth";
  platform::ScopedFormatSettings scope(settings);
  EXPECT_EQ(TDateFormater("MONTH").GetMaxTextLength(), 14);
}

TEST(DateFormatTest, NamesFollowTheFormatSettings) {
  platform::TFormatSettings settings = platform::DefaultFormatSettings();
  settings.LongMonthNames[2] = "M\xE4rz";  // Windows-1252
  settings.ShortDayNames[4] = "Do";
  platform::ScopedFormatSettings scope(settings);
  const TDateFormater f("DDD DD MONTH YYYY");
  EXPECT_EQ(f.DateTimeToText(EncodeDate(2007, 3, 15)), "Do 15 M\xE4rz 2007");
  EXPECT_DOUBLE_EQ(f.TextToDateTime("DO 15 M\xC4RZ 2007"), EncodeDate(2007, 3, 15));
}

TEST(DateFormatTest, CorruptTokenIsReported) {
  TDateFormater f("YYYY");
  f.SetTokens({{27, "?"}});
  EXPECT_THROW(f.DateTimeToText(0.0), platform::Exception);
  EXPECT_THROW(f.TextToDateTime("x"), platform::Exception);
}

}  // namespace
}  // namespace vsx
