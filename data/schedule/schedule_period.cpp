/*
 * Gives the days a schedule view covers and the date its next and previous commands lead to.
 */
#include "data/schedule/schedule_period.h"

#include <algorithm>

#include "data/shared/date_captions.h"

namespace zelvane {

TScheduleView ScheduleViewFromNumber(int number) {
  return number >= 1 && number <= 4 ? static_cast<TScheduleView>(number) : TScheduleView::OneDay;
}

int ClampCustomDays(int days) { return std::clamp(days, 1, 99); }

TSchedulePeriod SchedulePeriod(TScheduleView view, const QDate& date, int customDays, int startingDayOfWeek) {
  TSchedulePeriod period{date, date};
  switch (view) {
    case TScheduleView::OneDay:
      break;
    case TScheduleView::CustomDays:
      // To is itself a shown day, so 7 days end at date + 6.
      period.To = date.addDays(ClampCustomDays(customDays) - 1);
      break;
    case TScheduleView::Week:
      GetWeekBoundsFrom(startingDayOfWeek, period.From, period.To, date);
      break;
    case TScheduleView::Month:
      GetMonthBounds(period.From, period.To, date);
      break;
  }
  return period;
}

QDate StepSchedulePeriod(TScheduleView view, const QDate& date, int customDays, int direction) {
  switch (view) {
    case TScheduleView::OneDay:
      return date.addDays(direction);
    case TScheduleView::CustomDays:
      // Uses the same clamp as SchedulePeriod, so consecutive steps neither overlap nor leave
      // gaps.
      return date.addDays(static_cast<qint64>(direction) * ClampCustomDays(customDays));
    case TScheduleView::Week:
      return date.addDays(7 * direction);
    case TScheduleView::Month:
      // QDate falls back to the month's last day: 31 January goes to 28 or 29 February, and
      // stepping back does not restore the 31st.
      return date.addMonths(direction);
  }
  return date;
}

}  // namespace zelvane
