/*
 * Checks the date range that each predefined tag stands for, as a table of days on which months,
 * years or weeks meet. A row gives the current day, the first day of the week and the tag, and the
 * test compares both ends of the resulting range, which are inclusive. Passing the current day in
 * keeps the results independent of the clock. A separate test fixes where the menu places its
 * separators.
 */
#include "data/shared/date_ranges.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvane {
namespace {

// Text that is not a real ISO date, such as "2023-02-29", gives an invalid QDate and no error, so
// a mistyped row shows up as a failed comparison and not as a parse failure.
QDate D(const char* text) {
  return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The tags run in groups: 1 to 4 are days, 5 to 7 weeks, 8 to 10 months and 11 to 13 years. Within
// the last three groups the order is previous, current, next. The dates are kept as text so that
// the table stays readable; D() converts them when the test runs.
struct RangeCase {
  const char* today;
  int startingDay;
  int tag;
  const char* from;
  const char* to;
};

// Names the failing row in GoogleTest's output by its inputs; the expected dates appear in the
// failed comparison itself.
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << "tag " << c.tag << " on " << c.today << " weeks from day " << c.startingDay;
}

class PredefinedRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PredefinedRanges, GiveTheRangeOfTheTag) {
  const RangeCase& c = GetParam();
  // startingDay matters for the week tags: on Tuesday 2024-12-31 with weeks from day 3, tag 6 goes
  // back six days to Wednesday 2024-12-25 and ends on the 31st itself. Month tags go by calendar
  // month and not by a number of days, so tag 8 on 2024-03-31 gives the whole of February, up to
  // the 29th.
  const TDateRange range = PredefinedDateRange(c.tag, D(c.today), c.startingDay);
  EXPECT_EQ(range.From, D(c.from));
  EXPECT_EQ(range.To, D(c.to));
}

// The seam days: 31 March of a leap year (a Sunday) and of a common year, the
// 30th of a 31-day month (30 January 2024, a Tuesday), and 31 December 2024
// (a Tuesday), with weeks from Monday (1) and from Sunday (0).
INSTANTIATE_TEST_SUITE_P(
    SeamDays, PredefinedRanges,
    ::testing::Values(
        RangeCase{"2024-03-31", 1, 0, "1900-01-01", "2100-12-31"},
        RangeCase{"2024-03-31", 1, 1, "2024-03-31", "2024-03-31"},
        RangeCase{"2024-03-31", 1, 2, "2024-03-30", "2024-03-30"},
        RangeCase{"2024-03-31", 1, 3, "2024-04-01", "2024-04-01"},
        RangeCase{"2024-03-31", 1, 4, "2024-03-31", "2024-04-03"},
        RangeCase{"2024-03-31", 1, 5, "2024-03-18", "2024-03-24"},
        RangeCase{"2024-03-31", 1, 6, "2024-03-25", "2024-03-31"},
        RangeCase{"2024-03-31", 1, 7, "2024-04-01", "2024-04-07"},
        RangeCase{"2024-03-31", 1, 8, "2024-02-01", "2024-02-29"},
        RangeCase{"2024-03-31", 1, 9, "2024-03-01", "2024-03-31"},
        RangeCase{"2024-03-31", 1, 10, "2024-04-01", "2024-04-30"},
        RangeCase{"2024-03-31", 1, 11, "2023-01-01", "2023-12-31"},
        RangeCase{"2024-03-31", 1, 12, "2024-01-01", "2024-12-31"},
        RangeCase{"2024-03-31", 1, 13, "2025-01-01", "2025-12-31"},
        RangeCase{"2024-03-31", 0, 5, "2024-03-24", "2024-03-30"},
        RangeCase{"2024-03-31", 0, 6, "2024-03-31", "2024-04-06"},
        RangeCase{"2024-03-31", 0, 7, "2024-04-07", "2024-04-13"},
        RangeCase{"2023-03-31", 1, 8, "2023-02-01", "2023-02-28"},
        RangeCase{"2023-03-31", 1, 10, "2023-04-01", "2023-04-30"},
        RangeCase{"2024-01-30", 1, 2, "2024-01-29", "2024-01-29"},
        RangeCase{"2024-01-30", 1, 4, "2024-01-30", "2024-02-02"},
        RangeCase{"2024-01-30", 1, 5, "2024-01-22", "2024-01-28"},
        RangeCase{"2024-01-30", 1, 6, "2024-01-29", "2024-02-04"},
        RangeCase{"2024-01-30", 1, 7, "2024-02-05", "2024-02-11"},
        RangeCase{"2024-01-30", 0, 6, "2024-01-28", "2024-02-03"},
        RangeCase{"2024-01-30", 1, 8, "2023-12-01", "2023-12-31"},
        RangeCase{"2024-01-30", 1, 9, "2024-01-01", "2024-01-31"},
        RangeCase{"2024-01-30", 1, 10, "2024-02-01", "2024-02-29"},
        RangeCase{"2024-12-31", 1, 1, "2024-12-31", "2024-12-31"},
        RangeCase{"2024-12-31", 1, 2, "2024-12-30", "2024-12-30"},
        RangeCase{"2024-12-31", 1, 3, "2025-01-01", "2025-01-01"},
        RangeCase{"2024-12-31", 1, 4, "2024-12-31", "2025-01-03"},
        RangeCase{"2024-12-31", 1, 5, "2024-12-23", "2024-12-29"},
        RangeCase{"2024-12-31", 1, 6, "2024-12-30", "2025-01-05"},
        RangeCase{"2024-12-31", 1, 7, "2025-01-06", "2025-01-12"},
        RangeCase{"2024-12-31", 0, 6, "2024-12-29", "2025-01-04"},
        RangeCase{"2024-12-31", 3, 6, "2024-12-25", "2024-12-31"},
        RangeCase{"2024-12-31", 1, 8, "2024-11-01", "2024-11-30"},
        RangeCase{"2024-12-31", 1, 9, "2024-12-01", "2024-12-31"},
        RangeCase{"2024-12-31", 1, 10, "2025-01-01", "2025-01-31"},
        RangeCase{"2024-12-31", 1, 11, "2023-01-01", "2023-12-31"},
        RangeCase{"2024-12-31", 1, 12, "2024-01-01", "2024-12-31"},
        RangeCase{"2024-12-31", 1, 13, "2025-01-01", "2025-12-31"},
        // Tags outside 1..13 give "All".
        RangeCase{"2024-12-31", 1, -1, "1900-01-01", "2100-12-31"},
        RangeCase{"2024-12-31", 1, 14, "1900-01-01", "2100-12-31"}));

// Tag 4 closes the day group, 7 the weeks and 10 the months. "All" (tag 0) and the last group, the
// years, have no separator after them. The loop runs to kPredefinedRangeCount, so a tag added
// later is checked too and must have no separator unless this condition is extended.
TEST(PredefinedRangeMenu, HasSeparatorsAfterTheDayWeekAndMonthGroups) {
  for (int tag = 0; tag < kPredefinedRangeCount; ++tag) {
    EXPECT_EQ(SeparatorAfterRange(tag), tag == 4 || tag == 7 || tag == 10) << tag;
  }
}

}  // namespace
}  // namespace zelvane
