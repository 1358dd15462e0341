// exchange/calendar/foreign_rule.h
// ForeignRuleText: the recurrence line of another program's calendar file as
// the organiser's rule text (data/recurrence/recurrence_handler.h) that gives
// the occurrences the file's format defines, or why no rule text can.
//
// The line is "RRULE:" followed by either an iCalendar rule
// ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU;UNTIL=20241231T000000Z") or a
// vCalendar 1.0 rule ("D1 #5", "W2 MO TU 20241231T000000", "MP1 1+ MO",
// "MD1 31", "YM1 6"). The organiser's own rule text is its own format (weeks
// of the weekly skip run Saturday to Friday, UNTIL takes its whole day, a
// monthly day clamps to short months); the calendar import gives lines of
// its own files to the item unchanged and only other programs' lines here.
//
// What is kept, with the format's meaning:
//  * every n hours, days, weeks, months or years, ending never, after a count
//    or by a date-time (an occurrence later on the end's day than its time is
//    not one), or by whichever of a count and an end comes first; vCalendar
//    1.0 "#0" repeats for ever, and a rule with neither a count nor an end
//    date has two occurrences, as that format sets;
//  * daily on chosen weekdays (every day only); weekly on chosen weekdays,
//    every n weeks when the weeks that WKST starts (Monday when not given)
//    group those days as the organiser's do (Saturday, or Saturday and Sunday
//    with other days, in a Monday week of a fortnightly rule do not);
//  * monthly on the start's day (up to the 28th, which every month has) or
//    on the first to fifth of chosen weekdays (a month without a fifth is
//    skipped); yearly on the start's day (not 29 February), in several
//    months on it (up to the 28th), or on the n-th weekday of one month.
// Anything else gives Problem: a text for the user naming what the rule asks
// that the organiser's rules cannot hold (the last Friday, the 31st of
// every month, every second day on weekdays, BYSETPOS, ...), or, with
// Unreadable, what breaks the format's grammar (no FREQ, a weekday "XX",
// month 13, a count that is no number).
// `start` is the first occurrence's start as the item keeps it (local
// wall-clock time, class-library number); UNTIL values in UTC ("Z") are read
// as local time (vcal_date_time.h).
// Threads: pure function (reads the process's time zone for "Z" times).
#pragma once

#include <QString>
#include <string>

#include "platform/date_time.h"

namespace zelvane {

struct TForeignRule {
  QString Rule;         // the organiser's rule text when Problem is empty
  std::string Problem;      // why the rule cannot be kept; empty when it can
  bool Unreadable = false;  // Problem is the rule's fault, not a limit of the organiser's rules
};

TForeignRule ForeignRuleText(const QString& line, platform::TDateTime start);

}  // namespace zelvane
