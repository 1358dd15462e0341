// tests/data/recurrence/recurrence_model.h
// An independent model of the recurrence rules, for comparison tests: the
// rule's fields held plainly, its text written from them, and the expansion
// into occurrences written step by step from the rules' own description over
// std::chrono's calendar types (zone-free sys_time), sharing no code with the
// organiser. It is deliberately slow and literal.
//
// Where the organiser knowingly parts from the literal steps, the model does
// the same and says so:
//  * a monthly or yearly BYDAY step whose month has no matching day (a fifth
//    Friday) moves on to the next stepped month that has one, instead of
//    giving a day the rule does not name;
//  * wrapping to the first listed month clamps the day to that month;
//  * a step that gives 0 ends a COUNT series;
//  * an expansion ends after 1000 steps in a row without a later occurrence.
// Times: milliseconds of sys_time, read as wall-clock date and time; the
// offsets of a zone, where a lead needs them, come from QTimeZone.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace recurrence_model {

using namespace std::chrono;
using Time = sys_time<milliseconds>;
using Range = std::pair<Time, Time>;

enum Freq { Hourly = 0, Daily = 1, Weekly = 2, Monthly = 3, Yearly = 4, NoFreq = 5 };

inline Time At(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  return Time{sys_days{year{y} / month{m} / day{d}}} + hours{hh} + minutes{mm} + seconds{ss};
}
inline sys_days DayOf(Time t) { return floor<days>(t); }
inline milliseconds TimeOfDay(Time t) { return t - Time{DayOf(t)}; }
inline year_month_day Ymd(Time t) { return year_month_day{DayOf(t)}; }
// 1 Sunday .. 7 Saturday.
inline int WeekdayOf(Time t) { return static_cast<int>(weekday{DayOf(t)}.c_encoding()) + 1; }
inline int OrdinalOf(Time t) { return (static_cast<int>(static_cast<unsigned>(Ymd(t).day())) - 1) / 7 + 1; }
inline unsigned DaysIn(int y, unsigned m) {
  return static_cast<unsigned>((year{y} / month{m} / last).day());
}
// Calendar months added, the day clamped to the target month, time kept.
inline Time AddMonths(Time t, int n) {
  const year_month_day d = Ymd(t);
  const year_month ym = year_month{d.year(), d.month()} + months{n};
  const unsigned dd = std::min(static_cast<unsigned>(d.day()), static_cast<unsigned>((ym / last).day()));
  return Time{sys_days{ym / day{dd}}} + TimeOfDay(t);
}

inline std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
inline std::string Text(Time t) {
  const year_month_day d = Ymd(t);
  const hh_mm_ss<milliseconds> tod{TimeOfDay(t)};
  return std::to_string(static_cast<int>(d.year())) + TwoDigits(static_cast<int>(static_cast<unsigned>(d.month()))) +
         TwoDigits(static_cast<int>(static_cast<unsigned>(d.day()))) + "T" + TwoDigits(static_cast<int>(tod.hours().count())) +
         TwoDigits(static_cast<int>(tod.minutes().count())) + TwoDigits(static_cast<int>(tod.seconds().count()));
}

struct Rule {
  int freq = NoFreq;
  int count = 0;
  std::optional<Time> until;
  int interval = 1;
  std::vector<int> byMonth;
  std::vector<int> byDay;  // 10 x week ordinal + weekday
  std::vector<int> byHour;
  std::vector<Range> exDates;

  // The rule text, in the order the format writes its parts (BYHOUR last,
  // where the reader still finds it).
  std::string ToText() const {
    static const char* const kFreq[] = {"HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY", ""};
    static const char* const kDay[] = {"", "SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    std::string s = std::string("RRULE:FREQ=") + kFreq[freq];
    if (count > 0) s += ";COUNT=" + std::to_string(count);
    if (until) s += ";UNTIL=" + Text(*until);
    if (interval > 1) s += ";INTERVAL=" + std::to_string(interval);
    auto list = [&](const char* key, const std::vector<int>& values, bool weekdays) {
      if (values.empty()) return;
      s += std::string(";") + key + "=";
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) s += ",";
        if (weekdays) {
          if (values[i] / 10) s += std::to_string(values[i] / 10);
          s += kDay[values[i] % 10];
        } else {
          s += std::to_string(values[i]);
        }
      }
    };
    list("BYMONTH", byMonth, false);
    list("BYDAY", byDay, true);
    list("BYHOUR", byHour, false);
    if (!exDates.empty()) {
      s += "#EXDATES:";
      for (std::size_t i = 0; i < exDates.size(); ++i) {
        if (i) s += ",";
        s += Text(exDates[i].first) + "/" + Text(exDates[i].second);
      }
    }
    return s;
  }
};

// A rule of one frequency with its COUNT (0: none) and INTERVAL.
inline Rule Simple(int freq, int count, int interval = 1) {
  Rule r;
  r.freq = freq;
  r.count = count;
  r.interval = interval;
  return r;
}

// The wall-clock date and time a QDateTime shows, as the model's time.
inline Time FromWall(const QDateTime& t) {
  const QDate d = t.date();
  return At(d.year(), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())) +
         milliseconds(t.time().msecsSinceStartOfDay());
}

class Expander {
 public:
  static constexpr int kStallSteps = 1000;

  // The occurrences of `rule` from (start, end); `window`, when given, is the
  // end of the wanted stretch.
  static std::vector<Range> Expand(const Rule& rule, Time start, Time end, std::optional<Time> window = {}) {
    Expander e(rule);
    return e.Run(start, end, window);
  }

 private:
  struct Step {
    enum Kind { Moment, Zero, End } kind;
    Time at{};
  };

  explicit Expander(const Rule& rule) : m_rule(rule) {
    for (int w = 1; w <= 7; ++w) m_days[w] = true;
    if (!rule.byDay.empty()) {
      for (int w = 1; w <= 7; ++w) m_days[w] = false;
      for (int v : rule.byDay) {
        const int w = v % 10;
        if (w < 1 || w > 7) continue;
        m_days[w] = true;
        m_ordinal[w] = v / 10;
      }
    }
    if (!rule.byDay.empty() && !rule.byMonth.empty()) m_monthCursor = 1;
  }

  bool Matches(Time t) const {
    const int w = WeekdayOf(t);
    return m_days[w] && (m_ordinal[w] == 0 || m_ordinal[w] == OrdinalOf(t));
  }

  // One step: the rules' StepDate, in its order.
  Step Next(Time x) {
    const int f = m_rule.freq;
    const int n = m_rule.interval;
    const bool dailyOrWeekly = f == Daily || f == Weekly;
    const milliseconds skip = f == Weekly && n > 1 ? days{7 * (n - 1)} : days{0};
    // Hours.
    if (!m_rule.byHour.empty()) {
      const milliseconds withinHour = TimeOfDay(x) % hours{1};
      if (m_hourCursor < m_rule.byHour.size()) {
        return {Step::Moment, Time{DayOf(x)} + hours{m_rule.byHour[m_hourCursor++]} + withinHour};
      }
      x = Time{DayOf(x)} + hours{m_rule.byHour[0]} + withinHour;
      m_hourCursor = 1;
    }
    // Weekdays ahead.
    if (!m_rule.byDay.empty()) {
      const year_month_day from = Ymd(x);
      for (int scanned = 0;; ++scanned) {
        if (scanned > 3660) return {Step::End, {}};
        x += days{1};
        const year_month_day d = Ymd(x);
        const int w = WeekdayOf(x);
        if (m_days[w] && (d.month() == from.month() || dailyOrWeekly)) {
          if (m_ordinal[w] == 0) return {Step::Moment, x + (w == 7 ? skip : milliseconds{0})};
          if (m_ordinal[w] == OrdinalOf(x)) return {Step::Moment, x + skip};
          continue;
        }
        if (w == 7) x += skip;
        if (d.month() != from.month() && !dailyOrWeekly) {
          x = Time{sys_days{from.year() / from.month() / 1}} + TimeOfDay(x);
          break;
        }
      }
    }
    // Listed months.
    if (!m_rule.byMonth.empty()) {
      const year_month_day d = Ymd(x);
      const int y = static_cast<int>(d.year());
      const unsigned dd = static_cast<unsigned>(d.day());
      if (m_monthCursor < m_rule.byMonth.size()) {
        const unsigned m = static_cast<unsigned>(m_rule.byMonth[m_monthCursor]);
        if (dd <= DaysIn(y, m)) {
          const Time r = At(y, m, dd) + TimeOfDay(x);
          ++m_monthCursor;
          if (!m_rule.byDay.empty()) {
            for (Time t = r; Ymd(t).month() == month{m}; t += days{1}) {
              if (!Matches(t)) continue;
              const int w = WeekdayOf(t);
              milliseconds extra{0};
              if (w == 7 && m_ordinal[w] == 0) extra += skip;
              if (m_ordinal[w] != 0) extra += skip;
              return {Step::Moment, t + extra};
            }
          }
          return {Step::Moment, r};
        }
        const bool atLast = m_monthCursor == m_rule.byMonth.size() - 1;
        ++m_monthCursor;
        if (atLast && dd == 31) return {Step::Zero, {}};
        return {Step::Moment, x};
      }
      m_monthCursor = 0;
      const unsigned first = static_cast<unsigned>(m_rule.byMonth[0]);
      x = At(y, first, std::min(dd, DaysIn(y, first))) + TimeOfDay(x);
      m_monthCursor = 1;
    }
    // Advance.
    Time r = x;
    switch (f) {
      case Hourly: r = x + hours{n}; break;
      case Daily: r = x + days{n}; break;
      case Weekly: r = x + days{7 * n}; break;
      case Monthly: r = AddMonths(x, n); break;
      case Yearly: r = AddMonths(x, 12 * n); break;
      default: break;
    }
    // Weekday after the advance.
    if (m_rule.byDay.empty() || Matches(r)) return {Step::Moment, r};
    for (Time t = r + days{1}; Ymd(t).month() == Ymd(r).month(); t += days{1}) {
      if (Matches(t)) return {Step::Moment, t};
    }
    if (f != Monthly && f != Yearly) return {Step::Moment, r};
    Time monthStart = Time{sys_days{Ymd(r).year() / Ymd(r).month() / 1}} + TimeOfDay(r);
    for (int tries = 0; tries < 130; ++tries) {
      monthStart = AddMonths(monthStart, f == Monthly ? n : 12 * n);
      for (Time t = monthStart; Ymd(t).month() == Ymd(monthStart).month(); t += days{1}) {
        if (Matches(t)) return {Step::Moment, t};
      }
    }
    return {Step::End, {}};
  }

  std::vector<Range> Run(Time start, Time end, std::optional<Time> window) {
    std::vector<Range> out{{start, end}};
    const milliseconds length = end - start;
    std::optional<Time> until = m_rule.until;
    if (m_rule.count == 0 && !until) until = window ? *window : AddMonths(start, 1200);
    if (!m_rule.byMonth.empty()) {
      const auto it = std::find(m_rule.byMonth.begin(), m_rule.byMonth.end(),
                                static_cast<int>(static_cast<unsigned>(Ymd(start).month())));
      if (it != m_rule.byMonth.end()) m_monthCursor = static_cast<std::size_t>(it - m_rule.byMonth.begin());
    }
    Time last = start;
    Time x = start;
    int stalled = 0;
    auto admit = [&](Time t, bool ok) {
      if (ok && t > last) {
        out.push_back({t, t + length});
        last = t;
        stalled = 0;
        return true;
      }
      return ++stalled < kStallSteps;
    };
    if (m_rule.count > 0) {
      for (int i = 1; i < m_rule.count; ++i) {
        const Step s = Next(x);
        if (s.kind != Step::Moment) break;
        x = s.at;
        if (!admit(x, true)) break;
        if (window && x > *window) break;
      }
    } else {
      while (x < *until) {
        const Step s = Next(x);
        if (s.kind != Step::Moment) break;
        x = s.at;
        const bool ok = DayOf(x) <= DayOf(*until) && x != out.back().first;
        if (!admit(x, ok)) break;
      }
    }
    for (const Range& e : m_rule.exDates) {
      const bool datesOnly = TimeOfDay(e.first) == milliseconds{0} && TimeOfDay(e.second) == milliseconds{0};
      std::erase_if(out, [&](const Range& o) {
        const Time s = datesOnly ? Time{DayOf(o.first)} : o.first;
        const Time t = datesOnly ? Time{DayOf(o.second)} : o.second;
        return e.first <= s && e.second >= t;
      });
    }
    return out;
  }

  const Rule& m_rule;
  bool m_days[8] = {};
  int m_ordinal[8] = {};
  std::size_t m_monthCursor = 0;
  std::size_t m_hourCursor = 0;
};

// The first occurrence whose end is at or after `from`, as an item asks it;
// nullopt when the last one ends at or before `from`.
inline std::optional<Time> NextStart(const std::vector<Range>& dates, Time from) {
  if (dates.empty() || dates.back().second <= from) return std::nullopt;
  for (const Range& o : dates) {
    if (o.second >= from) return o.first;
  }
  return std::nullopt;
}

// The first instant (ms since the epoch) at which `zone`'s wall clock reads
// `wall`; nullopt in the hour the clocks skip.
inline std::optional<qint64> FirstReading(Time wall, const QTimeZone& zone) {
  const qint64 wallMs = wall.time_since_epoch().count();
  std::optional<qint64> instant;
  for (qint64 probe : {wallMs - 86400000LL, wallMs + 86400000LL}) {
    const qint64 offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(probe, Qt::UTC)) * 1000LL;
    const qint64 candidate = wallMs - offset;
    if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(candidate, Qt::UTC)) * 1000LL != offset) continue;
    if (!instant || candidate < *instant) instant = candidate;
  }
  return instant;
}

// `minutes` before the wall-clock time `t` in `zone`, as reminder leads
// count: whole days by the calendar, the rest in real time, a wall time of
// the repeated hour read at its first pass, one of the skipped hour by plain
// arithmetic.
inline Time LeadBefore(Time t, int leadMinutes, const QTimeZone& zone) {
  const Time day = t - days{leadMinutes / 1440};
  const int rest = leadMinutes % 1440;
  if (rest == 0) return day;
  const std::optional<qint64> instant = FirstReading(day, zone);
  if (!instant) return day - minutes{rest};
  const qint64 earlier = *instant - rest * 60000LL;
  return Time{milliseconds{earlier + zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(earlier, Qt::UTC)) * 1000LL}};
}

}  // namespace recurrence_model
