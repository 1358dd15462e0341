// When an item occurs: the next occurrence, the calendar's day test, the
// period test of the task filter, and the next reminder.
#include <algorithm>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/recurring_series.h"
#include "data/shared/clock.h"
#include "platform/date_time.h"

namespace zelvane {

namespace {

constexpr double kOneSecond = 1.0 / 86400.0;
constexpr double kOneMinute = 1.0 / 1440.0;

}  // namespace

double TAppointment::NextOccurrence(double from) const {
  double timeOfDay = Time;
  if (WholeDay) {
    from = std::trunc(from);
    timeOfDay = 0;
  }
  if (!m_series) {
    const double moment =
        IsATask ? RemindInfo.RemindTime + kOneSecond : platform::ComposeDateTime(BeginDate, timeOfDay);
    return from <= moment ? moment : 0;
  }
  const wall::Ms next = m_series->NextStart(SerialToWall(from));
  return next == wall::kNoTime ? 0 : WallToSerial(next);
}

double TAppointment::NextOccurrenceFromNow() const {
  // In the second pass of a repeated hour its occurrences are gone by.
  return NextOccurrence(ClockPassedWall());
}

bool TAppointment::OccursBetween(double from, double to) const {
  const double tolerance = std::max((static_cast<double>(Duration) - 2) * kOneMinute, 2.0);
  const double start = NextOccurrence(std::trunc(from));
  return from <= start + tolerance && start <= to;
}

bool TAppointment::IsInPeriod(double from, double to) const {
  const double day = std::trunc(GetBeginDate());
  if (day >= std::trunc(from) && day <= std::trunc(to)) return true;
  if (!m_series) return false;
  const wall::Ms fromMs = SerialToWall(from);
  const wall::Ms toMs = SerialToWall(to);
  if (fromMs == wall::kNoTime || toMs == wall::kNoTime) return false;
  // Only an occurrence starting by `to` can end by it (a negative length
  // aside, which widens the window by as much).
  const wall::Ms length = Duration * 60 * wall::kMsPerSecond;
  const wall::Ms through = toMs - std::min<wall::Ms>(length, 0);
  const double doneThrough = IsATask ? DateCompleted : -1e18;
  auto done = [doneThrough](const TRecurringSeries::Range& o) {
    return WallToSerial(wall::DayStart(o.first)) <= doneThrough;
  };
  TRecurringSeries::Range found{};
  if (!m_series->FirstStartingFrom(fromMs, through, done, found)) return false;
  return found.second <= toMs;
}

std::vector<std::pair<double, double>> TAppointment::OccurrencesOverlapping(double from, double to) const {
  std::vector<std::pair<double, double>> found;
  const double length = static_cast<double>(Duration) * kOneMinute;
  auto overlaps = [from, to](double start, double end) {
    return start < to && (end > from || (end <= start && start >= from));
  };
  if (!m_series) {
    const double start = platform::ComposeDateTime(BeginDate, GetTime());
    if (overlaps(start, start + length)) found.emplace_back(start, start + length);
    return found;
  }
  const wall::Ms fromMs = SerialToWall(from);
  const wall::Ms toMs = SerialToWall(to);
  if (fromMs == wall::kNoTime || toMs == wall::kNoTime) return found;
  m_series->EnsureThrough(toMs);
  const auto& known = m_series->Known();
  // Every occurrence has the same length, so the first one that can reach
  // `from` starts no earlier than from - length.
  const wall::Ms earliest = fromMs - std::max<wall::Ms>(Duration, 0) * 60 * wall::kMsPerSecond;
  auto it = std::lower_bound(known.begin(), known.end(), earliest,
                             [](const TRecurringSeries::Range& o, wall::Ms t) { return o.first < t; });
  for (; it != known.end() && it->first < toMs; ++it) {
    const double start = WallToSerial(it->first);
    const double end = WallToSerial(it->second);
    if (overlaps(start, end)) found.emplace_back(start, end);
  }
  return found;
}

void TAppointment::UpdateNextAlarm(bool clearIfPast, bool afterCurrent) {
  if (!RemindInfo.Remind) {
    NextAlarm = 0;
    return;
  }
  if (IsATask && !RecurringInfo.Recurring) {
    NextAlarm = RemindInfo.RemindTime;
    return;
  }
  // The lead is applied on the wall clock (clock.h), so a reminder an hour
  // before an item the morning the clocks change still comes an hour before
  // it. Undoing it takes the later of that and the plain sum: in the
  // repeated hour the two readings differ, and the earlier one would find
  // the occurrence just reminded of again.
  const double moment =
      afterCurrent ? NextOccurrence(std::max(WallAfterMinutes(NextAlarm, RemindInfo.RemindMinBefore),
                                             NextAlarm + RemindInfo.RemindMinBefore * kOneMinute) +
                                    static_cast<double>(Duration) * kOneMinute + kOneMinute)
                   : NextOccurrenceFromNow();
  if (moment <= 0) {
    NextAlarm = 0;
    return;
  }
  NextAlarm = IsATask ? moment : WallAfterMinutes(moment, -RemindInfo.RemindMinBefore);
  if (clearIfPast && ClockPassedWall() > NextAlarm) NextAlarm = 0;
}

void TAppointment::UpdateComingAlarm() {
  UpdateNextAlarm(false, false);
  const double now = ClockPassedWall();
  // Each pass moves on by at least one occurrence, and a series of the
  // reminders gone by is short (its lead over the occurrences' spacing);
  // the bound keeps a rule without progress from holding the window.
  for (int pass = 0; m_series && pass < 100000 && NextAlarm > 0 && now > NextAlarm; ++pass) {
    const double before = NextAlarm;
    UpdateNextAlarm(false, true);
    if (NextAlarm <= before) break;
  }
  if (now > NextAlarm) NextAlarm = 0;
}

}  // namespace zelvane
