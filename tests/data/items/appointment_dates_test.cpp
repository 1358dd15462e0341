// When an item occurs, as tables with a set clock: the next occurrence, the
// calendar's day test, the task filter's period test and the next reminder;
// and the windowed expansion of a rule against the full one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "data/items/recurring_series.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr double kSecond = 1.0 / 86400;

struct ItemSpec {
  bool task = false;
  bool wholeDay = false;
  double begin = 0;
  double time = 0;
  std::int64_t duration = 30;
  const char* rule = "";
  double remindTime = 0;
};

std::unique_ptr<TAppointment> Make(const ItemSpec& spec) {
  auto item = std::make_unique<TAppointment>(nullptr);
  item->IsATask = spec.task;
  item->WholeDay = spec.wholeDay;
  item->BeginDate = spec.begin;
  item->Time = spec.time;
  item->Duration = spec.duration;
  item->RemindInfo.RemindTime = spec.remindTime;
  item->SetRecurringString(QString::fromLatin1(spec.rule));
  return item;
}

TEST(NextOccurrenceTest, Table) {
  struct Case {
    const char* name;
    ItemSpec item;
    double from;
    double expected;
  };
  const double h10 = 10.0 / 24;
  const Case cases[] = {
      {"whole day, later that day", {false, true, Day(2024, 3, 5)}, At(2024, 3, 5, 15), Day(2024, 3, 5)},
      {"whole day, next day", {false, true, Day(2024, 3, 5)}, Day(2024, 3, 6), 0},
      {"one-time, before", {false, false, Day(2024, 3, 5), h10}, Day(2024, 3, 5), At(2024, 3, 5, 10)},
      {"one-time, at its start", {false, false, Day(2024, 3, 5), h10}, At(2024, 3, 5, 10), At(2024, 3, 5, 10)},
      {"one-time, after its start", {false, false, Day(2024, 3, 5), h10}, At(2024, 3, 5, 10, 1), 0},
      {"task: its reminder time and a second",
       {true, false, Day(2024, 3, 5), h10, 30, "", At(2024, 3, 4, 9)},
       Day(2024, 3, 1),
       At(2024, 3, 4, 9) + kSecond},
      {"daily, an occurrence in progress counts",
       {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=DAILY"},
       At(2024, 3, 7, 10, 30),
       At(2024, 3, 7, 10)},
      {"daily, between occurrences", {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=DAILY"},
       At(2024, 3, 7, 12), At(2024, 3, 8, 10)},
      {"after the last occurrence", {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=DAILY;COUNT=3"},
       At(2024, 3, 7, 11), 0},
      {"ending exactly then, with one to follow",
       {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=DAILY;COUNT=3"},
       At(2024, 3, 6, 11),
       At(2024, 3, 6, 10)},
      {"years ahead on an open rule", {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=WEEKLY"},
       Day(2031, 1, 1), At(2031, 1, 7, 10)},
      {"past the hundred years an open rule runs",
       {false, false, Day(2024, 3, 5), h10, 60, "RRULE:FREQ=YEARLY"},
       Day(2125, 1, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = Make(c.item);
    EXPECT_NEAR(item->NextOccurrence(c.from), c.expected, 1e-9);
  }
}

TEST(OccursBetweenTest, OneTimeItemAndItsNextDay) {
  const auto item = Make({false, false, Day(2024, 3, 5), 10.0 / 24, 30});
  EXPECT_TRUE(item->OccursBetween(Day(2024, 3, 5), Day(2024, 3, 6) - kMinute));
  EXPECT_FALSE(item->OccursBetween(Day(2024, 3, 6), Day(2024, 3, 7) - kMinute));
  EXPECT_FALSE(item->OccursBetween(Day(2024, 3, 3), Day(2024, 3, 4) - kMinute));
  // A one-time item of several days shows from its first day only: from a later
  // day it has no next occurrence.
  const auto long_ = Make({false, false, Day(2024, 3, 5), 10.0 / 24, 5 * 1440});
  EXPECT_FALSE(long_->OccursBetween(Day(2024, 3, 8), Day(2024, 3, 9) - kMinute));
}

TEST(IsInPeriodTest, ItsDayOrAnOpenOccurrenceInsideThePeriod) {
  const auto single = Make({true, false, Day(2024, 3, 5), 0.5, 30});
  EXPECT_TRUE(single->IsInPeriod(At(2024, 3, 5, 23), Day(2024, 3, 5)));
  EXPECT_FALSE(single->IsInPeriod(Day(2024, 3, 6), Day(2024, 3, 9)));

  auto weekly = Make({true, false, Day(2024, 3, 4), 9.0 / 24, 60, "RRULE:FREQ=WEEKLY"});
  EXPECT_TRUE(weekly->IsInPeriod(Day(2024, 3, 10), Day(2024, 3, 12)));
  EXPECT_FALSE(weekly->IsInPeriod(Day(2024, 3, 12), Day(2024, 3, 17)));
  // Occurrences completed already do not count.
  weekly->DateCompleted = Day(2024, 3, 11);
  EXPECT_FALSE(weekly->IsInPeriod(Day(2024, 3, 10), Day(2024, 3, 12)));
  EXPECT_TRUE(weekly->IsInPeriod(Day(2024, 3, 10), Day(2024, 3, 19)));
}

TEST(UpdateNextAlarmTest, Table) {
  struct Case {
    const char* name;
    bool task;
    bool remind;
    bool recurringFlag;
    const char* rule;
    double clock;
    bool clearIfPast;
    bool afterCurrent;
    double nextAlarmBefore;
    double expected;
  };
  const double start = Day(2024, 3, 5);  // at 10:00, 30 minutes, reminded 15 minutes before
  const Case cases[] = {
      {"no reminder", false, false, false, "", At(2024, 3, 5, 9, 15), false, false, 5, 0},
      {"task without recurrence: its reminder time", true, true, false, "", At(2024, 3, 5, 9, 15), true, false, 0,
       At(2024, 3, 4, 18)},
      {"one-time item at 09:15", false, true, false, "", At(2024, 3, 5, 9, 15), true, false, 0, At(2024, 3, 5, 9, 45)},
      {"one-time item, reminder already past", false, true, false, "", At(2024, 3, 5, 9, 50), true, false, 0, 0},
      {"one-time item, past kept", false, true, false, "", At(2024, 3, 5, 9, 50), false, false, 0,
       At(2024, 3, 5, 9, 45)},
      {"daily at 23:30: tomorrow's", false, true, false, "RRULE:FREQ=DAILY", At(2024, 3, 6, 23, 30), true, false, 0,
       At(2024, 3, 7, 9, 45)},
      {"daily, after the one just reminded", false, true, false, "RRULE:FREQ=DAILY", At(2024, 3, 6, 9, 45), false,
       true, At(2024, 3, 6, 9, 45), At(2024, 3, 7, 9, 45)},
      {"recurring task: the occurrence itself", true, true, true, "RRULE:FREQ=DAILY", At(2024, 3, 6, 9, 15), true,
       false, 0, At(2024, 3, 6, 10)},
      {"series over", false, true, false, "RRULE:FREQ=DAILY;COUNT=2", At(2024, 3, 9, 9), false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScopedClock clock(c.clock);
    auto item = Make({c.task, false, start, 10.0 / 24, 30, c.rule, At(2024, 3, 4, 18)});
    item->RemindInfo.Remind = c.remind;
    item->RemindInfo.RemindMinBefore = 15;
    item->RecurringInfo.Recurring = c.recurringFlag;
    item->NextAlarm = c.nextAlarmBefore;
    item->UpdateNextAlarm(c.clearIfPast, c.afterCurrent);
    EXPECT_NEAR(item->NextAlarm, c.expected, 1e-9);
  }
}

// The windows an item expands give what the whole list gives.
TEST(RecurringSeriesTest, WindowedAnswersEqualTheFullExpansion) {
  const char* rules[] = {
      "RRULE:FREQ=DAILY",
      "RRULE:FREQ=HOURLY;INTERVAL=7",
      "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA",
      "RRULE:FREQ=MONTHLY;BYDAY=2MO",
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
      "RRULE:FREQ=DAILY;COUNT=40",
      "RRULE:FREQ=DAILY;UNTIL=20250101T000000",
      "RRULE:FREQ=WEEKLY#EXDATES:20240318T000000/20240318T000000,20240325T000000/20240326T000000",
  };
  std::mt19937 random(99);
  const wall::Ms start = SerialToWall(At(2024, 3, 4, 9));
  const wall::Ms length = 45 * 60 * wall::kMsPerSecond;
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    TRecurrencyHandler full;
    full.Rule = QString::fromLatin1(rule);
    full.StartTime = wall::ToQDateTime(start);
    full.EndTime = wall::ToQDateTime(start + length);
    full.Generate();
    const auto& all = full.Dates.Ranges();
    TRecurringSeries series;
    series.Reset(full.Rule, start, start + length);
    series.EnsureCount(2);
    ASSERT_GE(series.Known().size(), std::min<std::size_t>(2, all.size()));
    for (std::size_t i = 0; i < std::min<std::size_t>(2, all.size()); ++i) EXPECT_EQ(series.Known()[i], all[i]);
    for (int probe = 0; probe < 60; ++probe) {
      const wall::Ms from = start - wall::kMsPerDay + static_cast<wall::Ms>(random() % (2000ULL * 86400000ULL));
      wall::Ms expected = wall::kNoTime;
      if (!all.empty() && all.back().second > from) {
        for (const auto& o : all) {
          if (o.second >= from) {
            expected = o.first;
            break;
          }
        }
      }
      ASSERT_EQ(series.NextStart(from), expected) << "from " << from;
    }
  }
}

}  // namespace
}  // namespace zelvane::itemtest
