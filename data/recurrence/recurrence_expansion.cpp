// Expansion of a parsed rule into occurrences: StepDate and Generate.
#include <algorithm>

#include "data/recurrence/recurrence_date_time.h"
#include "data/recurrence/recurrence_handler.h"

namespace zelvane {

using wall::Ms;

namespace {

constexpr int kSaturday = 7;
// Far beyond any useful step, small enough that no sum below can overflow.
constexpr int kMaxInterval = 10'000'000;

Ms Checked(Ms t) {
  return t != wall::kNoTime && wall::InRange(t) ? t : wall::kNoTime;
}

}  // namespace

bool TRecurrencyHandler::Matches(Ms day) const {
  const int w = wall::WeekdayOf(day);
  if (!Days.test(static_cast<std::size_t>(w))) return false;
  const int ordinal = DayWeekNumbers[static_cast<std::size_t>(w)];
  return ordinal == 0 || ordinal == WeekdayOrdinalInMonth(wall::DateOf(day));
}

bool TRecurrencyHandler::AnyDayCanMatch() const {
  for (std::size_t w = 1; w <= 7; ++w) {
    if (Days.test(w) && DayWeekNumbers[w] <= 5) return true;
  }
  return false;
}

QDateTime TRecurrencyHandler::StepDate(std::uint8_t frequency, int interval, const QDateTime& from) {
  const Ms result = Step(frequency, interval, wall::FromQDateTime(from));
  return result == kExhausted ? QDateTime() : wall::ToQDateTime(result);
}

wall::Ms TRecurrencyHandler::StepHours(Ms x, bool& done) {
  const Ms minutesEtc = wall::TimeOfDay(x) % wall::kMsPerHour;
  if (ByHour.Cursor >= 0 && ByHour.Cursor < ByHour.Count()) {
    done = true;
    return wall::DayStart(x) + ByHour.GetItem(ByHour.Cursor++) * wall::kMsPerHour + minutesEtc;
  }
  ByHour.Cursor = 1;
  return wall::DayStart(x) + ByHour.GetItem(0) * wall::kMsPerHour + minutesEtc;
}

wall::Ms TRecurrencyHandler::StepListedMonths(Ms x, std::int64_t weeklySkip, bool& done) {
  const QDate date = wall::DateOf(x);
  const int year = date.year();
  const int day = date.day();
  if (ByMonth.Cursor >= 0 && ByMonth.Cursor < ByMonth.Count()) {
    done = true;
    const int month = ByMonth.GetItem(ByMonth.Cursor);
    // Parse admits 1..12 only; a caller's own list may hold anything.
    if (month < 1 || month > 12) return kExhausted;
    if (day > QDate(year, month, 1).daysInMonth()) {
      const bool atLast = ByMonth.Cursor == ByMonth.Count() - 1;
      ++ByMonth.Cursor;
      return atLast && day == 31 ? wall::kNoTime : x;
    }
    const Ms r = wall::FromDate(QDate(year, month, day)) + wall::TimeOfDay(x);
    ++ByMonth.Cursor;
    if (!ByDay.IsEmpty()) {
      for (Ms d = r; wall::DateOf(d).month() == month; d += wall::kMsPerDay) {
        if (!Matches(d)) continue;
        const int w = wall::WeekdayOf(d);
        const int ordinal = DayWeekNumbers[static_cast<std::size_t>(w)];
        Ms extra = 0;
        if (w == kSaturday && ordinal == 0) extra += weeklySkip;
        if (ordinal != 0) extra += weeklySkip;
        return Checked(d + extra);
      }
    }
    return r;
  }
  // Wrapping to the first listed month: a day that month lacks is clamped to
  // its last day rather than failing.
  const int first = ByMonth.GetItem(0);
  if (first < 1 || first > 12) {
    done = true;
    return kExhausted;
  }
  const int clampedDay = std::min(day, QDate(year, first, 1).daysInMonth());
  ByMonth.Cursor = 1;
  return wall::FromDate(QDate(year, first, clampedDay)) + wall::TimeOfDay(x);
}

wall::Ms TRecurrencyHandler::Step(std::uint8_t frequency, int interval, Ms x) {
  if (x == wall::kNoTime || !wall::InRange(x)) return kExhausted;
  const std::int64_t n = std::clamp(interval, -kMaxInterval, kMaxInterval);
  const bool dailyOrWeekly = frequency == kFreqDaily || frequency == kFreqWeekly;
  const std::int64_t weeklySkip = frequency == kFreqWeekly && n > 1 ? 7 * (n - 1) * wall::kMsPerDay : 0;
  bool done = false;

  if (!ByHour.IsEmpty()) {
    x = StepHours(x, done);
    if (done) return x;
  }

  if (!ByDay.IsEmpty()) {
    // Without a month bound the day scan below only ends on a match.
    if (dailyOrWeekly && !AnyDayCanMatch()) return kExhausted;
    const QDate startDate = wall::DateOf(x);
    const int month = startDate.month();
    const int year = startDate.year();
    for (int scanned = 0;; ++scanned) {
      if (scanned >= kMaxDayScan) return kExhausted;
      x += wall::kMsPerDay;
      if (!wall::InRange(x)) return kExhausted;
      const QDate d = wall::DateOf(x);
      const int w = wall::WeekdayOf(x);
      if (Days.test(static_cast<std::size_t>(w)) && (d.month() == month || dailyOrWeekly)) {
        const int ordinal = DayWeekNumbers[static_cast<std::size_t>(w)];
        if (ordinal == 0) return Checked(x + (w == kSaturday ? weeklySkip : 0));
        if (ordinal == WeekdayOrdinalInMonth(d)) return Checked(x + weeklySkip);
        continue;
      }
      if (w == kSaturday) x += weeklySkip;
      if (d.month() != month && !dailyOrWeekly) {
        x = wall::FromDate(QDate(year, month, 1)) + wall::TimeOfDay(x);
        break;
      }
    }
  }

  if (!ByMonth.IsEmpty()) {
    x = StepListedMonths(x, weeklySkip, done);
    if (done) return x == wall::kNoTime || x == kExhausted ? x : Checked(x);
  }

  Ms r = x;
  switch (frequency) {
    case kFreqHourly:
      r = x + n * wall::kMsPerHour;
      break;
    case kFreqDaily:
      r = x + n * wall::kMsPerDay;
      break;
    case kFreqWeekly:
      r = x + 7 * n * wall::kMsPerDay;
      break;
    case kFreqMonthly:
      r = wall::AddMonths(x, n);
      break;
    case kFreqYearly:
      r = wall::AddMonths(x, 12 * n);
      break;
    default:
      break;
  }
  r = Checked(r);
  if (r == wall::kNoTime) return kExhausted;

  if (ByDay.IsEmpty() || Matches(r)) return r;
  const Ms found = FirstMatchInMonth(r + wall::kMsPerDay);
  if (found != wall::kNoTime) return found;
  if (frequency != kFreqMonthly && frequency != kFreqYearly) return r;
  // A month without a matching day (a fifth weekday it lacks) gives no
  // occurrence there: the series goes on in the next stepped month that has
  // one, instead of landing on a day the rule does not name.
  const std::int64_t months = frequency == kFreqMonthly ? n : 12 * n;
  if (months <= 0 || !AnyDayCanMatch()) return kExhausted;
  Ms monthStart = wall::FromDate(wall::DateOf(r).addDays(1 - wall::DateOf(r).day())) + wall::TimeOfDay(r);
  for (int tries = 0; tries < kMaxDayScan / 28; ++tries) {
    monthStart = wall::AddMonths(monthStart, months);
    if (monthStart == wall::kNoTime) return kExhausted;
    const Ms match = FirstMatchInMonth(monthStart);
    if (match != wall::kNoTime) return match;
  }
  return kExhausted;
}

wall::Ms TRecurrencyHandler::FirstMatchInMonth(Ms from) const {
  if (!wall::InRange(from)) return wall::kNoTime;
  const int month = wall::DateOf(from).month();
  for (Ms d = from; wall::InRange(d) && wall::DateOf(d).month() == month; d += wall::kMsPerDay) {
    if (Matches(d)) return d;
  }
  return wall::kNoTime;
}

void TRecurrencyHandler::AddOccurrence(Ms start, Ms length) {
  Dates.AddRange(start, start + length);
}

void TRecurrencyHandler::Generate() {
  Index = 0;
  m_expansionCut = false;
  Dates.Clear();
  ExDates.Clear();
  Dates.Add(StartTime, EndTime);
  if (Rule.isEmpty()) return;

  Days.reset();
  for (std::size_t w = 1; w <= 7; ++w) Days.set(w);
  const Ms start = wall::FromQDateTime(StartTime);
  const Ms end = wall::FromQDateTime(EndTime);
  Parse();
  if (start == wall::kNoTime || !wall::InRange(start)) return;
  const Ms length = end == wall::kNoTime ? 0 : end - start;

  bool untilIsWindow = false;
  if (Count == 0 && !wall::HasTime(Until)) {
    if (wall::HasTime(SpanLimit)) {
      Until = wall::ToQDateTime(wall::FromQDateTime(SpanLimit));
      untilIsWindow = true;
    } else {
      const Ms hundredYears = wall::AddMonths(start, 1200);
      Until = wall::ToQDateTime(hundredYears == wall::kNoTime ? wall::kMaxTime : hundredYears);
    }
  }
  if (!ByMonth.IsEmpty()) {
    const int position = ByMonth.IndexOf(wall::DateOf(start).month());
    if (position >= 0) ByMonth.Cursor = position;
  }

  const Ms spanLimit = wall::FromQDateTime(SpanLimit);
  Ms last = start;
  Ms x = start;
  int stalled = 0;
  // Each branch stops at the first of: its own end, an exhausted series, too
  // many steps in a row without a later occurrence, the occurrence limit, the
  // window. Only the last two leave occurrences out.
  auto keepGoing = [&](Ms candidate, bool admissible) {
    if (candidate == kExhausted) return false;
    if (admissible && candidate > last) {
      AddOccurrence(candidate, length);
      last = candidate;
      stalled = 0;
    } else if (++stalled >= kMaxStallSteps) {
      return false;
    }
    if (Dates.Count() < m_occurrenceLimit) return true;
    m_expansionCut = true;
    return false;
  };

  if (Count > 0) {
    for (int i = 1; i < Count; ++i) {
      x = Step(Frequency, Interval, x);
      if (!keepGoing(x, x != wall::kNoTime)) break;
      if (spanLimit != wall::kNoTime && x > spanLimit) {
        m_expansionCut = i + 1 < Count;
        break;
      }
    }
  } else {
    const Ms until = wall::FromQDateTime(Until);
    // No UNTIL (kNoTime): the loop below does not run, and DayStart of it would overflow.
    const Ms untilDay = until == wall::kNoTime ? wall::kNoTime : wall::DayStart(until);
    bool stopped = false;
    while (x < until && x != wall::kNoTime) {
      x = Step(Frequency, Interval, x);
      // `last` is always the start of the last occurrence in Dates.
      const bool admissible =
          x != wall::kNoTime && x != kExhausted && wall::DayStart(x) <= untilDay && x != last;
      if (!keepGoing(x, admissible)) {
        stopped = true;
        break;
      }
      // The rule's own UNTIL lies beyond the window: stop at the window.
      if (!untilIsWindow && spanLimit != wall::kNoTime && x != wall::kNoTime && x > spanLimit &&
          x < until) {
        m_expansionCut = true;
        stopped = true;
        break;
      }
    }
    if (untilIsWindow && !stopped && x != wall::kNoTime) m_expansionCut = true;
  }
  RemoveExcluded();
}

void TRecurrencyHandler::RemoveExcluded() {
  auto& dates = Dates.Ranges();
  if (ExDates.IsEmpty() || dates.empty()) return;
  // Occurrences start in ascending order and, with a length of 0 or more, an
  // excluded range can only remove those starting from its start to one day
  // past its end: each range looks at that stretch alone.
  const bool ordered = std::all_of(dates.begin(), dates.end(), [](const TDateItems::Range& o) {
    return o.first == wall::kNoTime || o.second == wall::kNoTime || o.second >= o.first;
  });
  std::vector<bool> removed(dates.size(), false);
  for (const TDateItems::Range& e : ExDates.Ranges()) {
    const Ms exStart = e.first;
    const Ms exEnd = e.second;
    if (exStart == wall::kNoTime || exEnd == wall::kNoTime) continue;
    const bool datesOnly = wall::TimeOfDay(exStart) == 0 && wall::TimeOfDay(exEnd) == 0;
    auto byStart = [](const TDateItems::Range& o, Ms value) { return o.first < value; };
    std::size_t from = 0;
    std::size_t to = dates.size();
    if (ordered && exEnd <= wall::kMaxTime) {
      from = static_cast<std::size_t>(std::lower_bound(dates.begin(), dates.end(), exStart, byStart) -
                                      dates.begin());
      to = static_cast<std::size_t>(
          std::lower_bound(dates.begin(), dates.end(), exEnd + wall::kMsPerDay, byStart) - dates.begin());
    }
    for (std::size_t i = from; i < to; ++i) {
      Ms oStart = dates[i].first;
      Ms oEnd = dates[i].second;
      if (oStart == wall::kNoTime || oEnd == wall::kNoTime) continue;
      if (datesOnly) {
        oStart = wall::DayStart(oStart);
        oEnd = wall::DayStart(oEnd);
      }
      if (exStart <= oStart && exEnd >= oEnd) removed[i] = true;
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    if (!removed[i]) dates[kept++] = dates[i];
  }
  dates.resize(kept);
}

}  // namespace zelvane
