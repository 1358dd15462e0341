/*
 * Checks the reading and writing of date-times in recurrence rules, the small number, search and
 * weekday routines used with them, and the comma-separated integer list. Well-formed texts go
 * through a table of parameters and are compared with UTC date-times; malformed ones must raise
 * EConvertError.
 */
#include "data/recurrence/recurrence_date_time.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data/recurrence/recurrence_int_list.h"
#include "platform/exception.h"

namespace zelvane {
namespace {

struct DateTimeCase {
  const char* text;
  QDateTime expected;
};

void PrintTo(const DateTimeCase& c, std::ostream* os) {
  *os << c.text;
}

class RRuleDateTimeTest : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(RRuleDateTimeTest, ReadsFixedPositions) {
  EXPECT_EQ(ParseRRuleDateTime(QString::fromLatin1(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Digits are taken by position: an X in place of the T, a trailing Z or a semicolon changes
// nothing, and a missing time part counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, RRuleDateTimeTest,
    ::testing::Values(DateTimeCase{"20240306T093015", {QDate(2024, 3, 6), QTime(9, 30, 15), Qt::UTC}},
                      DateTimeCase{"20240306T093015Z", {QDate(2024, 3, 6), QTime(9, 30, 15), Qt::UTC}},
                      DateTimeCase{"20240306X093015;", {QDate(2024, 3, 6), QTime(9, 30, 15), Qt::UTC}},
                      DateTimeCase{"20240306", {QDate(2024, 3, 6), QTime(0, 0), Qt::UTC}},
                      DateTimeCase{"20240306T09", {QDate(2024, 3, 6), QTime(9, 0), Qt::UTC}}));

TEST(RRuleDateTimeTest, BadDatesRaise) {
  for (const char* text : {"", "2024", "202403", "20241301T000000", "20240230T000000", "00000101T000000",
                           "2024AB01T000000", "20240101T250000", "2024-3-1T000000"}) {
    EXPECT_THROW(ParseRRuleDateTime(QString::fromLatin1(text)), platform::EConvertError) << text;
  }
}

TEST(RRuleDateTimeTest, FormatDropsMillisecondsAndPads) {
  EXPECT_EQ(FormatRRuleDateTime(QDateTime(QDate(2024, 3, 6), QTime(9, 5, 7, 999))), "20240306T090507");
  EXPECT_EQ(FormatRRuleDateTime(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "09870102T000000");
}

TEST(RRuleDateTimeTest, SmallRoutines) {
  EXPECT_EQ(IntToStrZeroPad(7, 3), "007");
  EXPECT_EQ(IntToStrZeroPad(1234, 2), "1234");
  // Starts at a value FindPos does not return here, so both results below show that it is written,
  // also when nothing is found.
  int position = -1;
  EXPECT_EQ(FindPos("B", "ABC", position), 2);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(FindPos("X", "ABC", position), 0);
  EXPECT_EQ(position, 0);
  // Days 1 to 7 are the first of their weekday, 8 to 14 the second, so the 31st is a fifth.
  EXPECT_EQ(WeekdayOrdinalInMonth(QDate(2024, 1, 7)), 1);
  EXPECT_EQ(WeekdayOrdinalInMonth(QDate(2024, 1, 8)), 2);
  EXPECT_EQ(WeekdayOrdinalInMonth(QDate(2024, 1, 31)), 5);
}

TEST(RecurrenceIntListTest, CommaText) {
  planrecurr::TIntList list;
  list.SetCommaText(" 3, -12 ,+4");
  EXPECT_EQ(list.Items(), (std::vector<int>{3, -12, 4}));
  EXPECT_TRUE(list.Contains(-12));
  // An empty item after a comma is an error, while a wholly empty text, further down, is an empty
  // list.
  EXPECT_THROW(list.SetCommaText("1,"), platform::EConvertError);
  EXPECT_THROW(list.SetCommaText("1,x"), platform::EConvertError);
  EXPECT_EQ(list.Count(), 3);  // unchanged after a failure
  list.SetCommaText("");
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
}  // namespace zelvane
