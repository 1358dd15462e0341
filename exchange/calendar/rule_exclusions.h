// exchange/calendar/rule_exclusions.h
// The excluded ranges of a rule text (data/recurrence/recurrence_handler.h:
// "RRULE:..." optionally followed by "#EXDATES:" and ranges "start/end"
// joined by ","), as calendar files carry them: one EXDATE per start a
// series leaves out.
//
//  * RuleWithoutExclusions: the rule text before "#EXDATES:" (what RRULE
//    carries in a file).
//  * AddExclusions: the rule text as it is with more ranges after its own;
//    a range it holds already is not added again. A range of two midnights
//    excludes the occurrences that start and end within those days; any
//    other range those that lie within it.
//  * ExclusionForStart: the range that leaves out the occurrence starting
//    at `start` of an item lasting `minutes`: for a whole day (`dateOnly`)
//    the days from that day to the one the occurrence ends on, as two
//    midnights; for a date-time, that start to its end.
//  * ExcludedStarts: the starts of the occurrences of the series (starting
//    at `start`, lasting `minutes`) that its exclusions leave out, in order;
//    none for a rule without exclusions or one that cannot be read.
// Date-times are class-library numbers.
// Threads: pure functions.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace zelvane {

using TExclusion = std::pair<double, double>;

QString RuleWithoutExclusions(const QString& rule);
QString AddExclusions(const QString& rule, const std::vector<TExclusion>& ranges);
TExclusion ExclusionForStart(double start, std::int64_t minutes, bool dateOnly);
std::vector<double> ExcludedStarts(const QString& rule, double start, std::int64_t minutes);

}  // namespace zelvane
