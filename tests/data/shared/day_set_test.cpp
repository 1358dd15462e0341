#include "data/shared/day_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace zelvane {
namespace {

// Against a plain set of Julian days, with spans that overlap, touch, nest
// and repeat, asked before and after more spans arrive.
TEST(DaySet, AnswersAsASetOfEveryDayOfItsSpans) {
  std::mt19937 random(20240331);
  std::uniform_int_distribution<int> offset(0, 400);
  std::uniform_int_distribution<int> length(-2, 12);  // below 0: a last day before the first
  const QDate base(2024, 1, 1);
  TDaySet set;
  std::set<qint64> model;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 60; ++i) {
      const QDate first = base.addDays(offset(random));
      const int days = length(random);
      set.Add(first, first.addDays(days));
      for (int d = 0; d <= std::max(days, 0); ++d) model.insert(first.addDays(d).toJulianDay());
    }
    for (int d = -5; d < 420; ++d) {
      const QDate day = base.addDays(d);
      ASSERT_EQ(set.Contains(day), model.count(day.toJulianDay()) == 1) << day.toString(Qt::ISODate).toStdString();
    }
  }
  // Touching and overlapping spans merged into runs.
  int runs = 0;
  qint64 previous = -10;
  for (qint64 day : model) {
    if (day != previous + 1) ++runs;
    previous = day;
  }
  EXPECT_EQ(set.RunCount(), runs);
}

TEST(DaySet, IgnoresInvalidDaysAndEmptiesOnClear) {
  TDaySet set;
  set.Add(QDate(), QDate(2024, 1, 5));
  EXPECT_TRUE(set.IsEmpty());
  set.Add(QDate(2024, 1, 5), QDate());
  EXPECT_TRUE(set.Contains(QDate(2024, 1, 5)));
  EXPECT_FALSE(set.Contains(QDate(2024, 1, 6)));
  EXPECT_FALSE(set.Contains(QDate()));
  set.Clear();
  EXPECT_FALSE(set.Contains(QDate(2024, 1, 5)));
}

}  // namespace
}  // namespace zelvane
