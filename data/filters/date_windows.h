// data/filters/date_windows.h
// Which days a date rule passes, as a window of whole days around the rule's
// day v and today t, and the same window as a period of date-times for the
// occurrences of a recurring item.
//
//   =, <>, >, <, >=, <=   the day against v (<> is the window [v, v] negated)
//   Past                  up to t, an item without a date (day 0) excluded
//   Today, Tomorrow       t; t + 1      Next 3 days   t .. t + 3
//   Last/This/Next Week   the weeks of t - 7, t, t + 7 (first day from the
//                         context's week start)
//   Last/This/Next Month  the calendar months before, of and after t's
//   Blank, Not blank      day 0; not day 0
//   the empty entries, no relation: every day
// A recurring item's period is [first day, last day + 1 day - 1 minute]; an
// open end lies 1000 days from v (from t for Past). Blank fails and Not
// blank passes a recurring item; the empty entries and no relation pass it.
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace zelvane {

// What a filter's dates are measured from.
struct TFilterContext {
  int Today = 0;         // whole day number
  int WeekStartDay = 0;  // 0 Sunday .. 6 Saturday
  // Today by the organiser's clock, the week start of the setting
  // "StartingDayOfWeek" (the month calendar's first day).
  static TFilterContext Current();
  bool operator==(const TFilterContext&) const = default;
};

// An item's date as a whole day: 0 for no date (and for no finite number).
std::int64_t WholeDay(double dateTime);

class TDayWindow {
 public:
  TDayWindow(int relation, int valueDay, const TFilterContext& context);

  bool PassesDay(std::int64_t day) const;
  // Whether a recurring item passes, given its period test
  // (TAppointment::IsInPeriod) over a window of date-times.
  template <class InPeriod>
  bool PassesRecurring(InPeriod inPeriod) const {
    if (m_kind == TKind::Always) return true;
    if (m_kind == TKind::BlankOnly) return m_negate;
    double from = 0;
    double to = 0;
    Period(from, to);
    return inPeriod(from, to) != m_negate;
  }

 private:
  enum class TKind { Always, Range, BlankOnly };
  void Period(double& from, double& to) const;

  TKind m_kind = TKind::Always;
  std::int64_t m_first = 0;
  std::int64_t m_last = 0;
  bool m_lowOpen = false;
  bool m_highOpen = false;
  std::int64_t m_anchor = 0;  // what an open end of a period is measured from
  bool m_negate = false;
  bool m_excludeNoDate = false;
};

}  // namespace zelvane
