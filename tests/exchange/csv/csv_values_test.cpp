/*
 * Checks the functions that turn one CSV field's text into a value and a value into the text the
 * export writes. Tables of cases pair a text with its expected result, while single tests cover
 * errors, round trips and other format settings. A fixture puts format settings in force before
 * each test body, because dates, times and decimals are read and written by them. Text that holds
 * no value gives std::nullopt, a fallback or zero, depending on the reader, whereas numbers too
 * large for the result throw ECsvError.
 */
#include "exchange/csv/csv_values.h"

#include <gtest/gtest.h>

#include "data/settings/program_settings.h"
#include "exchange/csv/csv_error.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// English (United States) settings, as the platform's defaults.
class CsvValuesTest : public ::testing::Test {
 protected:
  platform::ScopedFormatSettings m_settings{platform::DefaultFormatSettings()};
};

struct CompletedCase {
  const char* text;
  int percent;
};

// CsvValuesTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CsvCompletedTest : public CsvValuesTest, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(CsvCompletedTest, Reads) {
  EXPECT_EQ(ReadCsvCompleted(GetParam().text), GetParam().percent) << GetParam().text;
}

// With a percent sign the number is the percentage, rounded: 12.6% gives 13. Without one it is a
// fraction of the whole: 0.25 gives 25, and 3 would be 300, so it is held at 100.
INSTANTIATE_TEST_SUITE_P(Texts, CsvCompletedTest,
                         ::testing::Values(CompletedCase{"True", 100}, CompletedCase{"False", 0},
                                           CompletedCase{"50%", 50}, CompletedCase{"0.5", 50},
                                           CompletedCase{"0.25", 25}, CompletedCase{"not started", 100},
                                           CompletedCase{"", 0}, CompletedCase{"abc", 0},
                                           CompletedCase{"250%", 100},  // kept within 0 and 100
                                           CompletedCase{"-20%", 0}, CompletedCase{"3", 100},
                                           CompletedCase{"12.6%", 13}));

// 250% is held at 100, but a number no int can hold throws instead of being clamped.
TEST_F(CsvValuesTest, CompletedBeyondAnyIntIsAnError) {
  EXPECT_THROW(ReadCsvCompleted("1e300%"), ECsvError);
}

struct PriorityCase {
  const char* text;
  int priority;  // -1: left as it was
};

class CsvPriorityTest : public CsvValuesTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(CsvPriorityTest, Reads) {
  const std::optional<TItemPriority> p = ReadCsvPriority(GetParam().text);
  // An empty optional becomes -1, which cannot be mistaken for a priority read from a number,
  // since -3 reads as 0.
  EXPECT_EQ(p ? *p : -1, GetParam().priority) << GetParam().text;
}

// Words reach only the two ends of the scale, 0 and 8; numbers are held between them, and $ marks
// hexadecimal.
INSTANTIATE_TEST_SUITE_P(Texts, CsvPriorityTest,
                         ::testing::Values(PriorityCase{"High", 0}, PriorityCase{"Highest", 0},
                                           PriorityCase{"very high", 0}, PriorityCase{"Low", 8},
                                           PriorityCase{"Lowest", 8}, PriorityCase{"Normal", -1},
                                           PriorityCase{"", -1}, PriorityCase{"0", 0}, PriorityCase{"4", 4},
                                           PriorityCase{"8", 8}, PriorityCase{"9", 8},   // the export's scale
                                           PriorityCase{"-3", 0}, PriorityCase{"$5", 5}));

// Cut to 32 bits, 99999999999 would turn into 1215752191, a believable wrong number, hence the
// exception. Text that is no whole number, such as 1.5, gives std::nullopt instead.
TEST_F(CsvValuesTest, NumbersTooLargeAreErrorsNotOtherNumbers) {
  EXPECT_EQ(ReadCsvNumber("16777215"), 16777215);
  EXPECT_EQ(ReadCsvNumber(" -7 "), -7);
  EXPECT_EQ(ReadCsvNumber("$FF"), 255);
  EXPECT_EQ(ReadCsvNumber("seven"), std::nullopt);
  EXPECT_EQ(ReadCsvNumber("1.5"), std::nullopt);
  EXPECT_THROW(ReadCsvNumber("99999999999"), ECsvError);
  EXPECT_THROW(ReadCsvPriority("99999999999"), ECsvError);
}

struct DurationCase {
  const char* text;
  int minutes;
};

class CsvDurationTest : public CsvValuesTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(CsvDurationTest, Reads) {
  // The 30 is the fallback, returned for text that is no duration.
  EXPECT_EQ(ReadCsvDuration(GetParam().text, 30), GetParam().minutes) << GetParam().text;
}

// A time of day counts as minutes since midnight, so 1:30 is 60 + 30 = 90. Midnight is a real 0
// and does not give way to the fallback; -5 is a number too, raised to 0.
INSTANTIATE_TEST_SUITE_P(Texts, CsvDurationTest,
                         ::testing::Values(DurationCase{"1:30", 90}, DurationCase{"1:30:00 AM", 90},
                                           DurationCase{"2", 120},     // a bare number below 24 is hours
                                           DurationCase{"45", 45},     // no hour: minutes
                                           DurationCase{"1500", 1500},  // a day and more, as written
                                           DurationCase{"12:00:00 AM", 0}, DurationCase{"soon", 30},
                                           DurationCase{"", 30}, DurationCase{"-5", 0}));

TEST_F(CsvValuesTest, DurationsTooLargeAreErrors) {
  EXPECT_THROW(ReadCsvDuration("99999999999", 30), ECsvError);
  // A date counts as days since 12/30/1899: 2958465 days of 1440 minutes are 4260189600, more than
  // a 32-bit int holds.
  EXPECT_THROW(ReadCsvDuration("12/31/9999", 30), ECsvError);
}

TEST_F(CsvValuesTest, BooleansDatesAndDecimals) {
  EXPECT_TRUE(ReadCsvBoolean("TRUE"));
  EXPECT_TRUE(ReadCsvBoolean("7"));
  // Only being other than zero matters here, so a number of this size is true and not an error.
  EXPECT_TRUE(ReadCsvBoolean("99999999999999999999999"));
  EXPECT_FALSE(ReadCsvBoolean("false"));
  EXPECT_FALSE(ReadCsvBoolean("0"));
  EXPECT_FALSE(ReadCsvBoolean("yes"));
  // Day 0 is a date that was read, distinct from std::nullopt.
  EXPECT_EQ(ReadCsvDate("12/30/1899"), 0.0);
  EXPECT_EQ(ReadCsvDate("3/5/2024"), platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(ReadCsvDate("3/5/2024 10:00"), std::nullopt);
  EXPECT_EQ(ReadCsvDateTime("3/5/2024 10:00 PM"), platform::EncodeDate(2024, 3, 5) + 22.0 / 24);
  // A time alone lands on day 0, as a bare fraction of a day.
  EXPECT_EQ(ReadCsvDateTime("10:30"), 10.5 / 24);
  EXPECT_DOUBLE_EQ(ReadCsvDecimal("2.75"), 2.75);
  // The comma is not the decimal separator in these settings, and an unreadable decimal gives 0,
  // not std::nullopt.
  EXPECT_EQ(ReadCsvDecimal("2,75"), 0.0);
}

// Other programs write ISO 8601 dates whatever the user's format: read them
// when the user's format does not, never in place of it.
TEST_F(CsvValuesTest, IsoDatesAreReadWhenTheUsersFormatDoesNot) {
  const double day = platform::EncodeDate(2024, 3, 5);
  struct Case {
    const char* text;
    std::optional<double> date;
    std::optional<double> dateTime;
  };
  // A text with a time is refused as a plain date. 10:30:15 is 37815 seconds, divided by 86400 for
  // the fraction of the day. Impossible days or hours, unpadded parts and a zone suffix are
  // refused by both readers.
  const Case cases[] = {
      {"2024-03-05", day, day},
      {" 2024-03-05 ", day, day},
      {"2024-03-05T10:30:15", std::nullopt, day + (10.5 * 3600 + 15) / 86400},
      {"2024-03-05 22:00", std::nullopt, day + 22.0 / 24},
      {"2024-02-30", std::nullopt, std::nullopt},
      {"2024-03-05T25:00", std::nullopt, std::nullopt},
      {"2024-3-5", std::nullopt, std::nullopt},
      {"2024-03-05T10:00Z", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadCsvDate(c.text), c.date) << c.text;
    const std::optional<double> read = ReadCsvDateTime(c.text);
    // Must stop the test on a mismatch, since the next line dereferences the expected value
    // whenever something was read.
    ASSERT_EQ(read.has_value(), c.dateTime.has_value()) << c.text;
    if (read) EXPECT_NEAR(*read, *c.dateTime, 1e-9) << c.text;
  }
  // The user's own format still reads first.
  EXPECT_EQ(ReadCsvDate("3/5/2024"), day);
}

TEST_F(CsvValuesTest, FollowTheUsersFormats) {
  platform::TFormatSettings german = platform::DefaultFormatSettings();
  german.ShortDateFormat = "dd.MM.yyyy";
  german.DateSeparator = '.';
  german.LongTimeFormat = "HH:mm:ss";
  german.DecimalSeparator = ',';
  platform::ScopedFormatSettings scoped(german);
  // The half day added here is noon, which the date text drops.
  EXPECT_EQ(CsvDateText(platform::EncodeDate(2024, 3, 5) + 0.5), "05.03.2024");
  EXPECT_EQ(ReadCsvDate("05.03.2024"), platform::EncodeDate(2024, 3, 5));
  EXPECT_EQ(CsvDurationText(90), "01:30:00");
  EXPECT_EQ(ReadCsvDuration("01:30:00", 30), 90);
  EXPECT_DOUBLE_EQ(ReadCsvDecimal("2,75"), 2.75);
  EXPECT_EQ(CsvTaskOrderText(1.5), "1,500");
}

TEST_F(CsvValuesTest, WritesAsTheExportDoes) {
  EXPECT_EQ(CsvDateText(0), "12/30/1899");
  EXPECT_EQ(CsvTimeText(platform::EncodeDate(2024, 1, 1) + 13.5 / 24), "1:30:00 PM");
  EXPECT_EQ(CsvDurationText(90), "1:30:00 AM");
  EXPECT_EQ(CsvDurationText(1439), "11:59:00 PM");
  // A day or more keeps its days, as whole minutes, and reads back the same.
  EXPECT_EQ(CsvDurationText(1500), "1500");
  EXPECT_EQ(ReadCsvDuration(CsvDurationText(1500), 30), 1500);
  // 1440 is the first length that cannot be written as a time: it would show as midnight and read
  // back as 0.
  EXPECT_EQ(ReadCsvDuration(CsvDurationText(1440), 30), 1440);
  // These are the edges of the 12-hour clock, such as 719 for 11:59 AM and 720 for 12:00 PM. None
  // equals the fallback 30, so a failed read cannot pass.
  for (int minutes : {0, 1, 59, 90, 719, 720, 1439}) {
    EXPECT_EQ(ReadCsvDuration(CsvDurationText(minutes), 30), minutes) << minutes;
  }
  EXPECT_EQ(CsvBooleanText(true), "True");
  EXPECT_EQ(CsvTaskOrderText(12.5), "12.500");
  EXPECT_EQ(CsvTaskOrderText(-3), "-3.000");
  // Large values switch to an exponent of three digits, which the decimal reader must also accept.
  EXPECT_EQ(CsvTaskOrderText(1.5e12), "1.5E012");
  EXPECT_DOUBLE_EQ(ReadCsvDecimal(CsvTaskOrderText(1.5e12)), 1.5e12);
}

}  // namespace
}  // namespace zelvane
