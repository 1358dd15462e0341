// The days each schedule view shows for a date, and its steps.
#include <gtest/gtest.h>

#include "data/schedule/schedule_period.h"

namespace zelvane {
namespace {

TEST(SchedulePeriodTest, CustomDaysFromOneToNinetyNineAndClamped) {
  const QDate monday(2026, 8, 3);
  for (int days = 1; days <= 99; ++days) {
    const TSchedulePeriod period = SchedulePeriod(TScheduleView::CustomDays, monday, days, 0);
    EXPECT_EQ(period.From, monday);
    EXPECT_EQ(period.Days(), days) << days;
  }
  // Day counts outside 1 to 99 are pulled to the nearer end, so 0 gives one day and 500 gives 99.
  EXPECT_EQ(SchedulePeriod(TScheduleView::CustomDays, monday, 0, 0).Days(), 1);
  EXPECT_EQ(SchedulePeriod(TScheduleView::CustomDays, monday, 500, 0).Days(), 99);
  // Seven days from Monday the 3rd: the 3rd to the 9th.
  EXPECT_EQ(SchedulePeriod(TScheduleView::CustomDays, monday, 7, 0), (TSchedulePeriod{monday, QDate(2026, 8, 9)}));
}

TEST(SchedulePeriodTest, WeekStartsOnEveryStartingDay) {
  const QDate wednesday(2026, 12, 16);
  for (int start = 0; start < 7; ++start) {
    // The day count of 5 plays no part in a week. Start 3 makes the week begin on Wednesday the
    // 16th itself, while start 4 goes back six days to Thursday the 10th.
    const TSchedulePeriod period = SchedulePeriod(TScheduleView::Week, wednesday, 5, start);
    EXPECT_EQ(period.Days(), 7) << start;
    // The remainder turns Qt's Sunday, 7, into 0, which is how the start argument numbers it.
    EXPECT_EQ(period.From.dayOfWeek() % 7, start) << start;  // Qt: Monday 1 .. Sunday 7
    EXPECT_LE(period.From, wednesday);
    EXPECT_GE(period.To, wednesday);
  }
}

TEST(SchedulePeriodTest, OneDayMonthAndUnknownView) {
  const QDate date(2024, 2, 10);
  EXPECT_EQ(SchedulePeriod(TScheduleView::OneDay, date, 5, 0), (TSchedulePeriod{date, date}));
  // 2024 is a leap year, so February ends on the 29th.
  EXPECT_EQ(SchedulePeriod(TScheduleView::Month, date, 5, 0), (TSchedulePeriod{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
  EXPECT_EQ(ScheduleViewFromNumber(0), TScheduleView::OneDay);
  // A number that stands for no view falls back to one day.
  EXPECT_EQ(ScheduleViewFromNumber(9), TScheduleView::OneDay);
  EXPECT_EQ(ScheduleViewFromNumber(4), TScheduleView::Month);
}

TEST(SchedulePeriodTest, Steps) {
  const QDate date(2024, 1, 31);
  EXPECT_EQ(StepSchedulePeriod(TScheduleView::OneDay, date, 5, 1), QDate(2024, 2, 1));
  // Custom days move by the day count: 31 January less 5 days is the 26th.
  EXPECT_EQ(StepSchedulePeriod(TScheduleView::CustomDays, date, 5, -1), QDate(2024, 1, 26));
  EXPECT_EQ(StepSchedulePeriod(TScheduleView::Week, date, 5, 1), QDate(2024, 2, 7));
  // February has no 31st, so the step of a month lands on its last day.
  EXPECT_EQ(StepSchedulePeriod(TScheduleView::Month, date, 5, 1), QDate(2024, 2, 29));
}

}  // namespace
}  // namespace zelvane
