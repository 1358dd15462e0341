// data/schedule/schedule_period.h
// The schedule views and the days each one shows for a chosen date: the
// date window of the scheduled items loaded for it.
//  * one day: the date; custom days: the date and the next days - 1 days
//    (days clamped to 1..99); week: the week of the date, its first day by
//    startingDayOfWeek (0 Sunday .. 6 Saturday); month: the month of the date.
// A view number outside 1..4 shows one day, as the view switch falls back.
// Threads: pure functions.
#pragma once

#include <QDate>

namespace zelvane {

enum class TScheduleView { OneDay = 1, CustomDays = 2, Week = 3, Month = 4 };

struct TSchedulePeriod {
  QDate From;
  QDate To;
  int Days() const { return static_cast<int>(From.daysTo(To)) + 1; }
  bool operator==(const TSchedulePeriod&) const = default;
};

TScheduleView ScheduleViewFromNumber(int number);
int ClampCustomDays(int days);
TSchedulePeriod SchedulePeriod(TScheduleView view, const QDate& date, int customDays, int startingDayOfWeek);
// Where the view's "next" and "previous" go from the date shown: a day view
// by its number of days, the week by 7 days, the month by one month.
QDate StepSchedulePeriod(TScheduleView view, const QDate& date, int customDays, int direction);

}  // namespace zelvane
