/*
 * Turns a relation number and a day into one window of whole days and tests items against it. The
 * constructor settles kind, bounds and flags once; after that nothing changes them. PassesDay
 * compares a single day with the bounds, while Period turns the same bounds into date-times for
 * PassesRecurring. Day numbers count from kSerialDateBase, and day 0 means no date throughout.
 */
#include "data/filters/date_windows.h"

#include <QDate>
#include <cmath>

#include "data/filters/filter_fields.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/date_ranges.h"
#include "data/shared/date_serial.h"

namespace zelvane {

namespace {

constexpr double kOneMinute = 1.0 / 1440.0;
constexpr std::int64_t kOpenPeriodDays = 1000;

QDate DayToDate(std::int64_t day) {
  return kSerialDateBase.addDays(day);
}

std::int64_t DateToDay(const QDate& date) {
  return kSerialDateBase.daysTo(date);
}

}  // namespace

TFilterContext TFilterContext::Current() {
  TFilterContext context;
  context.Today = static_cast<int>(ClockToday());
  context.WeekStartDay = Settings().Values().GetInt(QStringLiteral("StartingDayOfWeek"), 0);
  return context;
}

// Truncation drops the time of day: 45000.75 gives 45000. A value strictly between -1 and 1 gives
// 0 and so reads as no date.
std::int64_t WholeDay(double dateTime) {
  // Beyond the years the class library's dates can hold, a number is no date.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 1e8) return 0;
  return static_cast<std::int64_t>(std::trunc(dateTime));
}

TDayWindow::TDayWindow(int relation, int valueDay, const TFilterContext& context) {
  const std::int64_t v = valueDay;
  const std::int64_t t = context.Today;
  // The 0 passed for an open side is only a filler: the open flags keep PassesDay and Period from
  // reading it. The anchor matters to Period alone.
  auto range = [this](std::int64_t first, std::int64_t last, std::int64_t anchor) {
    m_kind = TKind::Range;
    m_first = first;
    m_last = last;
    m_anchor = anchor;
  };
  // Weeks and calendar months as the date-range picker gives them (its
  // tags 5-7 and 8-10): the 31st of a month has no "30 days later" problem.
  auto picked = [&](int tag) {
    const TDateRange days = PredefinedDateRange(tag, DayToDate(t), context.WeekStartDay);
    range(DateToDay(days.From), DateToDay(days.To), t);
  };
  switch (relation) {
    case kRelEqual:
      range(v, v, v);
      break;
    case kRelNotEqual:
      range(v, v, v);
      m_negate = true;
      break;
    case kRelGreater:
      range(v + 1, 0, v);
      m_highOpen = true;
      break;
    // The low side is open, so day 0 passes here too; only Past shuts it out.
    case kRelLess:
      range(0, v - 1, v);
      m_lowOpen = true;
      break;
    case kRelGreaterOrEqual:
      range(v, 0, v);
      m_highOpen = true;
      break;
    case kRelLessOrEqual:
      range(0, v, v);
      m_lowOpen = true;
      break;
    case kRelPast:
      range(0, t, t);
      m_lowOpen = true;
      m_excludeNoDate = true;
      break;
    case kRelToday:
      range(t, t, t);
      break;
    case kRelTomorrow:
      range(t + 1, t + 1, t);
      break;
    case kRelNext3Days:
      range(t, t + 3, t);
      break;
    case kRelLastWeek:
    case kRelThisWeek:
    case kRelNextWeek:
      // Relations and picker tags run in the same order, so the offset carries over: kRelNextWeek
      // gives 5 + 13 - 11 = 7.
      picked(5 + relation - kRelLastWeek);
      break;
    case kRelLastMonth:
    case kRelThisMonth:
    case kRelNextMonth:
      picked(8 + relation - kRelLastMonth);
      break;
    case kRelBlank:
      m_kind = TKind::BlankOnly;
      break;
    case kRelNotBlank:
      m_kind = TKind::BlankOnly;
      m_negate = true;
      break;
    default:  // the empty entries, no relation
      break;
  }
}

bool TDayWindow::PassesDay(std::int64_t day) const {
  switch (m_kind) {
    case TKind::Always:
      return true;
    case TKind::BlankOnly:
      return (day == 0) != m_negate;
    case TKind::Range:
      break;
  }
  // Must come before the window test, because the open low side would let day 0 in.
  if (m_excludeNoDate && day == 0) return false;
  const bool inside = (m_lowOpen || day >= m_first) && (m_highOpen || day <= m_last);
  return inside != m_negate;
}

void TDayWindow::Period(double& from, double& to) const {
  from = static_cast<double>(m_lowOpen ? m_anchor - kOpenPeriodDays : m_first);
  // A closed end runs to 23:59 of the last day: m_last 45000 gives 45001 less one minute. For ">
  // 45000" the period is 45001 to 46000, as the open end counts from the anchor, not from m_first.
  to = m_highOpen ? static_cast<double>(m_anchor + kOpenPeriodDays) : static_cast<double>(m_last + 1) - kOneMinute;
}

}  // namespace zelvane
