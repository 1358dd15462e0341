/*
 * Turns a menu tag and a given day into a date range with both ends included. Weeks and months are
 * found by moving the day into the wanted period and then taking the bounds around it, so the same
 * helpers serve last, this and next.
 */
#include "data/shared/date_ranges.h"

#include "data/shared/date_captions.h"

namespace zelvane {

namespace {

TDateRange MonthOf(const QDate& day) {
  TDateRange range;
  GetMonthBounds(range.From, range.To, day);
  return range;
}

TDateRange YearOf(int year) {
  return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

TDateRange WeekOf(const QDate& day, int weekStartingDay) {
  TDateRange range;
  GetWeekBoundsFrom(weekStartingDay, range.From, range.To, day);
  return range;
}

}  // namespace

TDateRange PredefinedDateRange(int tag, const QDate& today, int weekStartingDay) {
  switch (tag) {
    case 1: return {today, today};
    case 2: return {today.addDays(-1), today.addDays(-1)};
    case 3: return {today.addDays(1), today.addDays(1)};
    // Today plus three more days: four days in all.
    case 4: return {today, today.addDays(3)};
    // Seven days back keeps the weekday, so it lands in the previous week whatever day weeks start
    // on.
    case 5: return WeekOf(today.addDays(-7), weekStartingDay);
    case 6: return WeekOf(today, weekStartingDay);
    case 7: return WeekOf(today.addDays(7), weekStartingDay);
    case 8: return MonthOf(today.addMonths(-1));
    case 9: return MonthOf(today);
    case 10: return MonthOf(today.addMonths(1));
    case 11: return YearOf(today.year() - 1);
    case 12: return YearOf(today.year());
    case 13: return YearOf(today.year() + 1);
    default: return {QDate(1900, 1, 1), QDate(2100, 12, 31)};
  }
}

// The separators close the day, week and month groups.
bool SeparatorAfterRange(int tag) {
  return tag == 4 || tag == 7 || tag == 10;
}

}  // namespace zelvane
