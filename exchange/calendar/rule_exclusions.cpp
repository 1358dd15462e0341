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

// Whole minutes since day 0, so that times compare exactly.
std::int64_t Minutes(double serial) {
  return std::llround(serial * 1440);
}

double FromMinutes(std::int64_t minutes) {
  return static_cast<double>(minutes) / 1440.0;
}

// The occurrence starts of a rule expanded up to `until`.
std::set<std::int64_t> Starts(const QString& rule, double start, std::int64_t minutes, double until) {
  TRecurrencyHandler handler;
  handler.Rule = rule;
  handler.StartTime = SerialToDateTime(start);
  handler.EndTime = SerialToDateTime(FromMinutes(Minutes(start) + minutes));
  handler.SpanLimit = SerialToDateTime(until);
  handler.Generate();
  std::set<std::int64_t> starts;
  for (int i = 0; i < handler.Dates.Count(); ++i) {
    starts.insert(Minutes(DateTimeToSerial(handler.Dates.GetItem(i).StartDate)));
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
  QStringList held = at < 0 ? QStringList() : rule.mid(at + kMarker.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  QStringList added;
  for (const TExclusion& range : ranges) {
    const QString text = RangeText(range);
    if (!held.contains(text) && !added.contains(text)) added << text;
  }
  if (added.isEmpty()) return rule;
  return RuleWithoutExclusions(rule) + kMarker + (held + added).join(QLatin1Char(','));
}

TExclusion ExclusionForStart(double start, std::int64_t minutes, bool dateOnly) {
  const std::int64_t from = Minutes(start);
  const std::int64_t to = from + std::max<std::int64_t>(minutes, 0);
  if (!dateOnly) return {FromMinutes(from), FromMinutes(to)};
  const auto day = [](std::int64_t m) { return FromMinutes(m - ((m % 1440) + 1440) % 1440); };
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
    const std::set<std::int64_t> kept = Starts(rule, start, minutes, until);
    for (std::int64_t s : Starts(RuleWithoutExclusions(rule), start, minutes, until)) {
      if (kept.count(s) == 0 && FromMinutes(s) <= until) excluded.push_back(FromMinutes(s));
    }
  } catch (const platform::Exception&) {
    return {};
  }
  return excluded;
}

}  // namespace zelvane
