/*
 * Edits the exclusion tail of a rule text and works out which occurrences it removes. Adding and
 * stripping treat the rule as a string cut at the marker, so the part before it is never parsed or
 * rewritten. Finding the excluded starts expands the rule twice, with and without its tail, and
 * takes the difference, which leaves the meaning of a range to the recurrence handler alone.
 */
#include "exchange/calendar/rule_exclusions.h"

#include <QStringList>
#include <cmath>
#include <set>

#include "data/recurrence/recurrence_date_time.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/date_serial.h"
#include "platform/exception.h"

namespace zelvane {
namespace {

const QLatin1String kMarker("#EXDATES:");

QString RangeText(const TExclusion& range) {
  return FormatRRuleDateTime(SerialToDateTime(range.first)) + QLatin1Char('/') +
         FormatRRuleDateTime(SerialToDateTime(range.second));
}

// Whole seconds since day 0, so that times compare exactly and keep the
// seconds a file gave them.
constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds because most times of day have no exact double: 08:00 is 0.333..., and truncating the
// product could give 28799 instead of 28800.
std::int64_t Seconds(double serial) {
  return std::llround(serial * kSecondsPerDay);
}

double FromSeconds(std::int64_t seconds) {
  return static_cast<double>(seconds) / kSecondsPerDay;
}

// The occurrence starts of a rule expanded up to `until`.
std::set<std::int64_t> Starts(const QString& rule, double start, std::int64_t minutes, double until) {
  TRecurrencyHandler handler;
  handler.Rule = rule;
  handler.StartTime = SerialToDateTime(start);
  handler.EndTime = SerialToDateTime(FromSeconds(Seconds(start) + minutes * 60));
  handler.SpanLimit = SerialToDateTime(until);
  handler.Generate();
  std::set<std::int64_t> starts;
  for (int i = 0; i < handler.Dates.Count(); ++i) {
    starts.insert(Seconds(DateTimeToSerial(handler.Dates.GetItem(i).StartDate)));
  }
  return starts;
}

}  // namespace

QString RuleWithoutExclusions(const QString& rule) {
  const qsizetype at = rule.indexOf(kMarker);
  return at < 0 ? rule : rule.left(at);
}

QString AddExclusions(const QString& rule, const std::vector<TExclusion>& ranges) {
  const qsizetype at = rule.indexOf(kMarker);
  // Skipping empty parts keeps a bare marker from yielding an empty range, which would put a stray
  // comma before the first added one.
  QStringList held = at < 0 ? QStringList() : rule.mid(at + kMarker.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  QStringList added;
  for (const TExclusion& range : ranges) {
    const QString text = RangeText(range);
    // Ranges are compared as formatted text, so duplicates within the argument are dropped as well
    // as those the rule holds.
    if (!held.contains(text) && !added.contains(text)) added << text;
  }
  if (added.isEmpty()) return rule;
  return RuleWithoutExclusions(rule) + kMarker + (held + added).join(QLatin1Char(','));
}

TExclusion ExclusionForStart(double start, std::int64_t minutes, bool dateOnly) {
  const std::int64_t from = Seconds(start);
  // A negative duration counts as zero, so the range never ends before it starts.
  const std::int64_t to = from + std::max<std::int64_t>(minutes, 0) * 60;
  if (!dateOnly) return {FromSeconds(from), FromSeconds(to)};
  const auto day = [](std::int64_t s) {
    // The double modulo rounds down before day 0 too: -1 second has remainder 86399 and gives
    // -86400, the midnight before it.
    return FromSeconds(s - ((s % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay);
  };
  return {day(from), day(to)};
}

std::vector<double> ExcludedStarts(const QString& rule, double start, std::int64_t minutes) {
  TRecurrencyHandler parsed;
  parsed.Rule = rule;
  try {
    parsed.Parse();
  } catch (const platform::Exception&) {
    return {};
  }
  if (parsed.ExDates.IsEmpty()) return {};
  double latest = start;
  for (int i = 0; i < parsed.ExDates.Count(); ++i) {
    const QDateTime end = parsed.ExDates.GetItem(i).EndDate;
    if (end.isValid()) latest = std::max(latest, DateTimeToSerial(end));
  }
  std::vector<double> excluded;
  try {
    // Far enough for every excluded range, its last day included.
    const double until = latest + 2;
    // Both expansions must share start, duration and limit, or the difference would contain starts
    // that no range excluded.
    const std::set<std::int64_t> kept = Starts(rule, start, minutes, until);
    for (std::int64_t s : Starts(RuleWithoutExclusions(rule), start, minutes, until)) {
      if (kept.count(s) == 0 && FromSeconds(s) <= until) excluded.push_back(FromSeconds(s));
    }
  } catch (const platform::Exception&) {
    return {};
  }
  return excluded;
}

}  // namespace zelvane
