#include "data/items/recurring_series.h"

#include <algorithm>
#include <cmath>

namespace zelvane {

using wall::Ms;

namespace {

// The Julian day of 1899-12-30, day 0 of the class library's numbers.
constexpr Ms kSerialBaseJulianDay = 2415019;
// A window reaches this far past the moment asked about, so that questions
// about the days that follow (a month in the calendar) expand nothing more.
constexpr Ms kWindowSlack = 62 * wall::kMsPerDay;

}  // namespace

Ms SerialToWall(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return wall::kNoTime;
  const double whole = std::trunc(serial);
  Ms ms = std::llround(std::fabs(serial - whole) * static_cast<double>(wall::kMsPerDay));
  if (ms >= wall::kMsPerDay) ms = wall::kMsPerDay - 1;
  const Ms result = (kSerialBaseJulianDay + static_cast<Ms>(whole)) * wall::kMsPerDay + ms;
  return wall::InRange(result) ? result : wall::kNoTime;
}

double WallToSerial(Ms time) {
  if (time == wall::kNoTime) return 0;
  const double days = static_cast<double>(wall::DayStart(time) / wall::kMsPerDay - kSerialBaseJulianDay);
  const double fraction = static_cast<double>(wall::TimeOfDay(time)) / static_cast<double>(wall::kMsPerDay);
  return days >= 0 ? days + fraction : days - fraction;
}

void TRecurringSeries::Reset(const QString& rule, Ms start, Ms end) {
  m_handler.Rule = rule;
  m_handler.StartTime = wall::ToQDateTime(start);
  m_handler.EndTime = wall::ToQDateTime(end);
  m_handler.SpanLimit = QDateTime();
  m_handler.Dates.Clear();
  m_handler.ExDates.Clear();
  m_start = start;
  m_end = end;
  m_through = wall::kNoTime;
  m_expanded = false;
  m_complete = false;
}

void TRecurringSeries::Expand(Ms limit) {
  const Ms horizon = m_start == wall::kNoTime ? wall::kNoTime : wall::AddMonths(m_start, 1200);
  // At or past the 100 years of an open rule the window would add nothing:
  // the full expansion is the answer.
  const bool whole = m_start == wall::kNoTime || horizon == wall::kNoTime || limit >= horizon;
  m_handler.StartTime = wall::ToQDateTime(m_start);
  m_handler.EndTime = wall::ToQDateTime(m_end);
  m_handler.SpanLimit = whole ? QDateTime() : wall::ToQDateTime(limit);
  m_handler.Generate();
  m_handler.SpanLimit = QDateTime();
  m_expanded = true;
  m_complete = whole || !m_handler.ExpansionCut();
  m_through = m_complete ? wall::kMaxTime : limit;
}

void TRecurringSeries::EnsureThrough(Ms limit) {
  if (m_expanded && (m_complete || limit <= m_through)) return;
  Expand(limit >= wall::kMaxTime - kWindowSlack ? wall::kMaxTime : limit + kWindowSlack);
}

void TRecurringSeries::EnsureCount(int count) {
  if (!m_expanded) {
    // A day past the start is enough for most rules; the window doubles
    // until it holds `count` occurrences.
    Expand(m_start == wall::kNoTime ? wall::kMaxTime : m_start + wall::kMsPerDay);
  }
  Ms span = std::max<Ms>(wall::kMsPerDay, m_through - m_start);
  while (!m_complete && static_cast<int>(Known().size()) < count) {
    span = span > wall::kMaxTime / 4 ? wall::kMaxTime : span * 2;
    Expand(m_start > wall::kMaxTime - span ? wall::kMaxTime : m_start + span);
  }
}

Ms TRecurringSeries::NextStart(Ms from) {
  if (from == wall::kNoTime) return wall::kNoTime;
  EnsureThrough(from);
  for (;;) {
    const std::vector<Range>& known = Known();
    // Every occurrence has the same length, so ends ascend with starts.
    const auto it = std::partition_point(known.begin(), known.end(),
                                         [from](const Range& o) { return o.second < from; });
    if (it != known.end()) {
      if (it->second > from) return it->first;
      // Ends exactly at `from`: it counts only when a later occurrence exists.
      if (it + 1 != known.end()) return it->first;
    }
    if (m_complete) return wall::kNoTime;
    const Ms reach = m_through - m_start;
    Expand(m_through > wall::kMaxTime - reach ? wall::kMaxTime : m_through + std::max(reach, kWindowSlack));
  }
}

}  // namespace zelvane
