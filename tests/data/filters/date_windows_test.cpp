// The days a date rule passes, on the seam days: today, the ends of weeks
// (Sunday and Monday starts) and months, 29 February, 31 January and
// 31 March; and the periods a recurring item is tested over.
#include <gtest/gtest.h>

#include "data/filters/date_windows.h"
#include "data/filters/filter_fields.h"
#include "platform/date_time.h"

namespace zelvane {
namespace {

// Day number counted from 30 December 1899, the form in which the windows take their days. D(2024,
// 2, 29) is 45351, and 0 stands for no date.
int D(int year, int month, int day) {
  return static_cast<int>(platform::EncodeDate(year, month, day));
}

constexpr int kSunday = 0;
constexpr int kMonday = 1;

// Each row builds one window and asks it about one day. Today and the first day of the week come
// in through the context, so the results do not depend on the day the test runs or on the user's
// settings.
TEST(DayWindowTest, SeamDays) {
  struct Case {
    const char* name;
    int relation;
    int today;
    int weekStart;
    // The rule's own day, which the comparisons use. The relations around today do not need it,
    // and their rows pass 0.
    int value;
    int day;
    bool passes;
  };
  // On this day the week reaches into March whichever day it starts on, and the months on both
  // sides are longer than February, so a month found by adding or subtracting a fixed number of
  // days would show up as an error.
  const int leap = D(2024, 2, 29);  // a Thursday
  const int v = leap;
  // The edges are tested in pairs, the last day that passes and the first that does not. "Next 3
  // days" is today and the three days after it, so 29 February to 3 March pass and 4 March fails.
  // With today on Sunday 31 March, the week is 31 March to 6 April when it starts on Sunday, but
  // 25 to 31 March when it starts on Monday.
  const Case cases[] = {
      // Comparisons with the rule's day.
      {"= same day", kRelEqual, leap, kSunday, v, v, true},
      {"= next day", kRelEqual, leap, kSunday, v, v + 1, false},
      {"<> same day", kRelNotEqual, leap, kSunday, v, v, false},
      {"<> other day", kRelNotEqual, leap, kSunday, v, v - 1, true},
      {"> same day", kRelGreater, leap, kSunday, v, v, false},
      {"> next day", kRelGreater, leap, kSunday, v, v + 1, true},
      {"< day before", kRelLess, leap, kSunday, v, v - 1, true},
      {"< no date counts as day 0", kRelLess, leap, kSunday, v, 0, true},
      {">= same day", kRelGreaterOrEqual, leap, kSunday, v, v, true},
      {"<= next day", kRelLessOrEqual, leap, kSunday, v, v + 1, false},
      // Around today.
      {"Past: today counts", kRelPast, leap, kSunday, 0, leap, true},
      {"Past: tomorrow", kRelPast, leap, kSunday, 0, leap + 1, false},
      {"Past: no date", kRelPast, leap, kSunday, 0, 0, false},
      {"Past: long ago", kRelPast, leap, kSunday, 0, D(1990, 5, 1), true},
      {"Today", kRelToday, leap, kSunday, 0, leap, true},
      {"Today: yesterday", kRelToday, leap, kSunday, 0, leap - 1, false},
      {"Tomorrow: 1 March after 29 February", kRelTomorrow, leap, kSunday, 0, D(2024, 3, 1), true},
      {"Next 3 days: today", kRelNext3Days, leap, kSunday, 0, leap, true},
      {"Next 3 days: third day", kRelNext3Days, leap, kSunday, 0, D(2024, 3, 3), true},
      {"Next 3 days: fourth day", kRelNext3Days, leap, kSunday, 0, D(2024, 3, 4), false},
      {"Next 3 days: yesterday", kRelNext3Days, leap, kSunday, 0, leap - 1, false},
      // Weeks starting on Sunday: 25 February .. 2 March.
      {"This Week (Sun): first day", kRelThisWeek, leap, kSunday, 0, D(2024, 2, 25), true},
      {"This Week (Sun): last day", kRelThisWeek, leap, kSunday, 0, D(2024, 3, 2), true},
      {"This Week (Sun): day after", kRelThisWeek, leap, kSunday, 0, D(2024, 3, 3), false},
      {"This Week (Sun): day before", kRelThisWeek, leap, kSunday, 0, D(2024, 2, 24), false},
      {"Last Week (Sun)", kRelLastWeek, leap, kSunday, 0, D(2024, 2, 18), true},
      {"Last Week (Sun): this week's first day", kRelLastWeek, leap, kSunday, 0, D(2024, 2, 25), false},
      {"Next Week (Sun): last day", kRelNextWeek, leap, kSunday, 0, D(2024, 3, 9), true},
      // Weeks starting on Monday: 26 February .. 3 March.
      {"This Week (Mon): Sunday is last", kRelThisWeek, leap, kMonday, 0, D(2024, 3, 3), true},
      {"This Week (Mon): Sunday before", kRelThisWeek, leap, kMonday, 0, D(2024, 2, 25), false},
      {"today a Sunday (Sun)", kRelThisWeek, D(2024, 3, 31), kSunday, 0, D(2024, 4, 6), true},
      {"today a Sunday (Mon)", kRelThisWeek, D(2024, 3, 31), kMonday, 0, D(2024, 3, 25), true},
      {"today a Sunday (Mon): next Monday", kRelThisWeek, D(2024, 3, 31), kMonday, 0, D(2024, 4, 1), false},
      {"Next Week across the year", kRelNextWeek, D(2024, 12, 30), kMonday, 0, D(2025, 1, 6), true},
      // Calendar months.
      {"This Month: 1 February", kRelThisMonth, leap, kSunday, 0, D(2024, 2, 1), true},
      {"This Month: 29 February", kRelThisMonth, leap, kSunday, 0, leap, true},
      {"This Month: 1 March", kRelThisMonth, leap, kSunday, 0, D(2024, 3, 1), false},
      {"Last Month on 29 February", kRelLastMonth, leap, kSunday, 0, D(2024, 1, 31), true},
      {"Next Month on 29 February", kRelNextMonth, leap, kSunday, 0, D(2024, 3, 31), true},
      {"Next Month on 31 January is February", kRelNextMonth, D(2024, 1, 31), kSunday, 0, D(2024, 2, 29), true},
      {"Next Month on 31 January is not March", kRelNextMonth, D(2024, 1, 31), kSunday, 0, D(2024, 3, 1), false},
      {"Last Month on 31 March is February", kRelLastMonth, D(2024, 3, 31), kSunday, 0, D(2024, 2, 1), true},
      {"Last Month on 31 March is not March", kRelLastMonth, D(2024, 3, 31), kSunday, 0, D(2024, 3, 1), false},
      {"Last Month on 1 January is December", kRelLastMonth, D(2024, 1, 1), kSunday, 0, D(2023, 12, 31), true},
      {"Next Month on 31 December is January", kRelNextMonth, D(2023, 12, 31), kSunday, 0, D(2024, 1, 31), true},
      // Blank and the empty entries.
      {"Blank: no date", kRelBlank, leap, kSunday, 0, 0, true},
      {"Blank: a date", kRelBlank, leap, kSunday, 0, leap, false},
      {"Not blank: a date", kRelNotBlank, leap, kSunday, 0, leap, true},
      {"Not blank: no date", kRelNotBlank, leap, kSunday, 0, 0, false},
      {"first empty entry", kRelDateGap, leap, kSunday, 0, 12345, true},
      {"second empty entry", kRelDateGap2, leap, kSunday, 0, 0, true},
      {"no relation", -1, leap, kSunday, 0, 12345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDayWindow window(c.relation, c.value, TFilterContext{c.today, c.weekStart});
    EXPECT_EQ(window.PassesDay(c.day), c.passes);
  }
}

// For a recurring item the window does not test a single day: it hands a period to a callback that
// says whether the item occurs in it. The table checks the bounds of that period, and the
// relations that decide without asking for one.
TEST(DayWindowTest, RecurringPeriods) {
  struct Case {
    const char* name;
    int relation;
    double from;
    double to;  // expected; from > to: no period is asked
    // Compared only in the rows where no period is asked; in the others the result comes from the
    // callback.
    bool passesWithoutPeriod;
  };
  const int t = D(2024, 3, 31);
  const int v = D(2024, 2, 29);
  // One minute as a fraction of a day. A period ends at the last minute of its last day, so "is
  // equal" to day 45351 asks from 45351 to 45351 plus 23:59.
  const double m = 1.0 / 1440;
  // Relations with an open side are cut off 1000 days from the day they compare with. For ">" the
  // period starts on the day after v but still ends at v + 1000. Today is a Sunday here, so "This
  // Week (Sun)" starts today and ends a minute before 7 April.
  const Case cases[] = {
      {"=", kRelEqual, v, v + 1 - m, false},
      {">", kRelGreater, v + 1, v + 1000, false},
      {">=", kRelGreaterOrEqual, v, v + 1000, false},
      {"<", kRelLess, v - 1000, v - m, false},
      {"<=", kRelLessOrEqual, v - 1000, v + 1 - m, false},
      {"Past", kRelPast, t - 1000, t + 1 - m, false},
      {"Today", kRelToday, t, t + 1 - m, false},
      {"Tomorrow", kRelTomorrow, t + 1, t + 2 - m, false},
      {"Next 3 days", kRelNext3Days, t, t + 4 - m, false},
      {"This Week (Sun)", kRelThisWeek, t, D(2024, 4, 7) - m, false},
      {"Last Month", kRelLastMonth, D(2024, 2, 1), D(2024, 3, 1) - m, false},
      {"Next Month", kRelNextMonth, D(2024, 4, 1), D(2024, 5, 1) - m, false},
      {"Blank fails", kRelBlank, 1, 0, false},
      {"Not blank passes", kRelNotBlank, 1, 0, true},
      {"empty entry passes", kRelDateGap, 1, 0, true},
      {"no relation passes", -1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDayWindow window(c.relation, v, TFilterContext{t, kSunday});
    bool asked = false;
    double from = 0;
    double to = 0;
    // The callback only records the bounds it was given; asked tells a period of 0 to 0 from no
    // call at all.
    const bool passes = window.PassesRecurring([&](double f, double e) {
      asked = true;
      from = f;
      to = e;
      return true;
    });
    if (c.from > c.to) {
      EXPECT_FALSE(asked);
      EXPECT_EQ(passes, c.passesWithoutPeriod);
    } else {
      // Without a call, from and to are still 0 and comparing them would only add misleading
      // failures, so the test stops here.
      ASSERT_TRUE(asked);
      // The bounds contain 1/1440, which a double cannot hold exactly. The tolerance is under a
      // tenth of a millisecond, far less than the minute that matters.
      EXPECT_NEAR(from, c.from, 1e-9);
      EXPECT_NEAR(to, c.to, 1e-9);
    }
  }
  // "is not equal" asks the same period as "is equal" and negates it.
  const TDayWindow notEqual(kRelNotEqual, v, TFilterContext{t, kSunday});
  // An occurrence on the rule's day makes "is not equal" fail, and the lack of one makes it pass.
  EXPECT_FALSE(notEqual.PassesRecurring([](double, double) { return true; }));
  EXPECT_TRUE(notEqual.PassesRecurring([](double, double) { return false; }));
}

TEST(DayWindowTest, WholeDaysOfDateTimes) {
  // The fraction is cut off, not rounded, so 45351.999 is still 29 February 2024.
  EXPECT_EQ(WholeDay(45351.999), 45351);
  EXPECT_EQ(WholeDay(0.75), 0);
  // Before 1899-12-30 the fraction still counts forward within the day.
  EXPECT_EQ(WholeDay(-1.25), -1);
  // Neither NaN nor 1e300 fits in an int, and converting such a value directly is undefined in
  // C++. WholeDay must give 0 for both, the same as for no date.
  EXPECT_EQ(WholeDay(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(WholeDay(1e300), 0);
}

}  // namespace
}  // namespace zelvane
