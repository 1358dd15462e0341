// data/shared/date_ranges.h
// The predefined date ranges of the date-range picker, by the menu item's
// tag: 0 "All" (1900-01-01 to 2100-12-31), 1 "Today", 2 "Yesterday",
// 3 "Tomorrow", 4 "Today and Next 3 days", 5 "Last week", 6 "This week",
// 7 "Next week", 8 "Last month", 9 "This month", 10 "Next month",
// 11 "Last year", 12 "This year", 13 "Next year". Any other tag gives "All".
//
// Weeks start on weekStartingDay (0 Sunday .. 6 Saturday; other numbers are
// taken modulo 7), as GetWeekBoundsFrom (date_captions.h) counts them.
// Months and years step by calendar months, the day clamped to the target
// month's length (31 March of a leap year: last month is 1 to 29 February).
// Both ends are whole days.
// Threads: pure functions.
#pragma once

#include <QDate>

namespace zelvane {

inline constexpr int kPredefinedRangeCount = 14;

struct TDateRange {
  QDate From;
  QDate To;
  bool operator==(const TDateRange&) const = default;
};

TDateRange PredefinedDateRange(int tag, const QDate& today, int weekStartingDay);

// The menu draws a separator after the items tagged 4, 7 and 10.
bool SeparatorAfterRange(int tag);

}  // namespace zelvane
