// Tasks dropped on the schedule one after another, and the moving-on rule.
#include <gtest/gtest.h>

#include <vector>

#include "data/schedule/schedule_drop.h"

namespace zelvane {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kDay = 46091;  // a whole day's number

// The starts of tasks of the given lengths (hours) dropped at `first`.
std::vector<double> Starts(double first, const std::vector<double>& hours, double begin, double end) {
  std::vector<double> starts{first};
  for (size_t i = 0; i + 1 < hours.size(); ++i)
    starts.push_back(NextDropMoment(starts.back(), hours[i] * kHour, begin, end));
  return starts;
}

void ExpectStarts(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "task " << i;
}

TEST(ScheduleDropTest, TasksDroppedAtTwoWithTheDayEndingAtSixMoveOnToTheNextMorning) {
  // "BeginTime" 16 (08:00), "EndTime" 36 (18:00): five hour-long tasks at 14:00.
  ExpectStarts(Starts(kDay + 14 * kHour, {1, 1, 1, 1, 1}, 16 / 48.0, 36 / 48.0),
               {kDay + 14 * kHour, kDay + 15 * kHour, kDay + 16 * kHour, kDay + 17 * kHour, kDay + 1 + 8 * kHour});
  // A long task that would run past the end moves the next one on at once.
  ExpectStarts(Starts(kDay + 14 * kHour, {3, 1}, 16 / 48.0, 36 / 48.0), {kDay + 14 * kHour, kDay + 1 + 8 * kHour});
}

TEST(ScheduleDropTest, ThreeTasksOnACalendarDayStartAtTheWorkBegin) {
  const double first = CalendarDropMoment(kDay + 0.7, 18);
  ExpectStarts(Starts(first, {1, 1, 1}, 16 / 48.0, 48 / 48.0),
               {kDay + 9 * kHour, kDay + 10 * kHour, kDay + 11 * kHour});
}

TEST(ScheduleDropTest, AStartBeforeTheDayBeginMovesToTheNextDayAtTheBegin) {
  // Dropped at 23:30 with a day from 08:00 to midnight: the next would start at 00:30.
  ExpectStarts(Starts(kDay + 23.5 * kHour, {1, 1}, 16 / 48.0, 1.0), {kDay + 23.5 * kHour, kDay + 1 + 8 * kHour});
  // Within the slack of a day's end it stays.
  EXPECT_NEAR(NextDropMoment(kDay + 16 * kHour, 1 * kHour + 0.0004, 16 / 48.0, 36 / 48.0),
              kDay + 17 * kHour + 0.0004, 1e-9);
}

}  // namespace
}  // namespace zelvane
