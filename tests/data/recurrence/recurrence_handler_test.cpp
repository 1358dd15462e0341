/*
 * Checks how TRecurrencyHandler turns a rule text with a start and an end time into occurrences.
 * Rule, StartTime, EndTime and the limits are set first; Generate then fills Dates, which the
 * tests read by index or through GetNextOccurrence. Two tables cover ordinary rules in several
 * time zones and rules that would not end by themselves; single tests cover Parse, Compose,
 * StepDate, exclusions and cut expansions. Compose gives different texts after Parse and after
 * Generate, so the tests that edit a rule use a handler that has just parsed. Expected values are
 * UTC date-times that stand for wall-clock times.
 */
#include "data/recurrence/recurrence_handler.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <random>
#include <tuple>

#include "data/recurrence/recurrence_date_time.h"
#include "platform/exception.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

// "yyyy-MM-dd hh:mm" as the handler gives date-times back: zone-free.
QDateTime At(const char* text, Qt::TimeSpec spec = Qt::UTC) {
  // Fixed positions: ten characters of date, one separator, then the time. With the default spec
  // no hour is skipped or repeated, so each wall-clock time has exactly one value.
  const QString t = QString::fromLatin1(text);
  return QDateTime(QDate::fromString(t.left(10), "yyyy-MM-dd"), QTime::fromString(t.mid(11), "hh:mm"), spec);
}

// The same wall-clock time as a caller in the process's zone may hold it; in
// the hour the clocks skip Qt calls such a value invalid.
QDateTime Local(const char* text) {
  return At(text, Qt::LocalTime);
}

// Rereads both clock times as UTC before taking the difference, so a change of the clocks between
// them does not count. From 00:30 to 03:30 on 2024-03-31 in Berlin this gives three hours, though
// two pass.
qint64 WallSeconds(const QDateTime& from, const QDateTime& to) {
  return QDateTime(from.date(), from.time(), Qt::UTC).secsTo(QDateTime(to.date(), to.time(), Qt::UTC));
}

// Reads by index rather than through GetNextOccurrence, so a test can still walk the occurrences
// from the first one afterwards.
QStringList Starts(const TRecurrencyHandler& handler) {
  QStringList out;
  for (int i = 0; i < handler.Dates.Count(); ++i) {
    out << handler.Dates.GetItem(i).StartDate.toString("yyyy-MM-dd hh:mm");
  }
  return out;
}

// Start and end are the first occurrence; the distance between them must hold for the later ones
// too. The name becomes part of the test's name and must be unique in the table.
struct ExpandCase {
  const char* name;
  const char* rule;
  const char* start;
  const char* end;
  const char* spanLimit;  // "" for none
  QStringList expected;   // starts
};

void PrintTo(const ExpandCase& c, std::ostream* os) {
  *os << c.name;
}

// Rule times are wall-clock times with no zone: every case gives the same
// starts whatever the process's zone, and in zones with summer time no
// occurrence in the hour the clocks skip or repeat is lost, moved, doubled or
// invalid. The local times given as StartTime, EndTime and SpanLimit are what
// a caller in that zone holds.
struct ZoneCase {
  const char* name;
  const char* zone;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
  *os << c.zone;
}

// UTC has no summer time and shows the plain result. The other two change their clocks on
// different dates, so a case placed in one zone's skipped hour is an ordinary time in the other.
const ZoneCase kZones[] = {{"Utc", "UTC"}, {"Berlin", "Europe/Berlin"}, {"NewYork", "America/New_York"}};

// Each case runs once in every zone, against the same expected list.
class ExpandTest : public ::testing::TestWithParam<std::tuple<ZoneCase, ExpandCase>> {};

TEST_P(ExpandTest, GivesTheListedStarts) {
  // Must come before the first call of Local, which reads its text in the process's zone, and must
  // live until the end of the test.
  const ScopedTimeZone zone(std::get<0>(GetParam()).zone);
  const ExpandCase& c = std::get<1>(GetParam());
  TRecurrencyHandler handler;
  handler.Rule = QString::fromLatin1(c.rule);
  handler.StartTime = Local(c.start);
  handler.EndTime = Local(c.end);
  // An empty text leaves SpanLimit unset, which is different from setting an invalid date.
  if (*c.spanLimit) handler.SpanLimit = Local(c.spanLimit);
  handler.Generate();
  EXPECT_EQ(Starts(handler), c.expected) << c.rule;
  // Start and end were given as local times, so their distance has to be taken by the clock; the
  // occurrences below are zone-free and can use secsTo directly.
  const qint64 length = WallSeconds(handler.StartTime, handler.EndTime);
  QDateTime start, end;
  // Goes through the same occurrences a second time by the handler's own walk, which also gives
  // the ends that Starts leaves out.
  while (handler.GetNextOccurrence(start, end)) {
    ASSERT_TRUE(start.isValid() && end.isValid()) << c.rule;
    EXPECT_EQ(start.secsTo(end), length);
  }
}

// Some results follow from stepping from one occurrence to the next. Monthly from 31 January gives
// 29 February and then stays on the 29th, as each step begins at the last date. COUNT also counts
// excluded occurrences: a count of 2 with the first excluded leaves one. A span limit does not cut
// exactly: the first occurrence at or after it is still kept, so a limit of 6 March 12:00 admits 7
// March 09:00 in a daily series. BYHOUR replaces the hour and keeps the minutes, as in 09:15 and
// 14:15.
const ExpandCase kExpandCases[] = {
        ExpandCase{"Empty", "", "2024-03-05 09:00", "2024-03-05 10:00", "", {"2024-03-05 09:00"}},
        ExpandCase{"DailyCount",
                   "RRULE:FREQ=DAILY;COUNT=3",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"}},
        ExpandCase{"CaseAndBlanks",
                   "rrule: freq = weekly ; count = 3",
                   "2024-01-01 08:00",
                   "2024-01-01 08:30",
                   "",
                   {"2024-01-01 08:00", "2024-01-08 08:00", "2024-01-15 08:00"}},
        ExpandCase{"DailyInterval",
                   "RRULE:FREQ=DAILY;INTERVAL=3;COUNT=3",
                   "2024-02-27 09:00",
                   "2024-02-27 10:00",
                   "",
                   {"2024-02-27 09:00", "2024-03-01 09:00", "2024-03-04 09:00"}},
        // The Saturday found is moved by the weekly skip to the following week.
        ExpandCase{"EverySecondWeekMondaySaturday",
                   "RRULE:FREQ=WEEKLY;COUNT=4;INTERVAL=2;BYDAY=MO,SA",
                   "2024-01-01 09:00",
                   "2024-01-01 10:00",
                   "",
                   {"2024-01-01 09:00", "2024-01-13 09:00", "2024-01-15 09:00", "2024-01-27 09:00"}},
        ExpandCase{"EverySecondSaturday",
                   "RRULE:FREQ=WEEKLY;COUNT=3;INTERVAL=2;BYDAY=SA",
                   "2024-01-06 09:00",
                   "2024-01-06 10:00",
                   "",
                   {"2024-01-06 09:00", "2024-01-20 09:00", "2024-02-03 09:00"}},
        ExpandCase{"WeeklySeveralDays",
                   "RRULE:FREQ=WEEKLY;COUNT=5;BYDAY=TU,TH",
                   "2024-01-02 09:00",
                   "2024-01-02 10:00",
                   "",
                   {"2024-01-02 09:00", "2024-01-04 09:00", "2024-01-09 09:00", "2024-01-11 09:00",
                    "2024-01-16 09:00"}},
        ExpandCase{"MonthlySecondMonday",
                   "RRULE:FREQ=MONTHLY;COUNT=4;BYDAY=2MO",
                   "2024-01-08 18:00",
                   "2024-01-08 19:00",
                   "",
                   {"2024-01-08 18:00", "2024-02-12 18:00", "2024-03-11 18:00", "2024-04-08 18:00"}},
        ExpandCase{"MonthlyFrom31stClamps",
                   "RRULE:FREQ=MONTHLY;COUNT=5",
                   "2024-01-31 12:00",
                   "2024-01-31 13:00",
                   "",
                   {"2024-01-31 12:00", "2024-02-29 12:00", "2024-03-29 12:00", "2024-04-29 12:00",
                    "2024-05-29 12:00"}},
        ExpandCase{"MonthlyDay15",
                   "RRULE:FREQ=MONTHLY;UNTIL=20240415T000000",
                   "2024-01-15 12:00",
                   "2024-01-15 13:00",
                   "",
                   {"2024-01-15 12:00", "2024-02-15 12:00", "2024-03-15 12:00", "2024-04-15 12:00"}},
        // Starts on the 31st, the fifth Friday of May; months without a fifth
        // Friday give none.
        ExpandCase{"MonthlyFifthFridayFrom31st",
                   "RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=5FR",
                   "2024-05-31 09:00",
                   "2024-05-31 10:00",
                   "",
                   {"2024-05-31 09:00", "2024-08-30 09:00", "2024-11-29 09:00"}},
        ExpandCase{"MonthlyLastWeekdaySecondTuesdayFrom31st",
                   "RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=2TU",
                   "2024-01-31 09:00",
                   "2024-01-31 10:00",
                   "",
                   {"2024-01-31 09:00", "2024-02-13 09:00", "2024-03-12 09:00"}},
        ExpandCase{"Yearly",
                   "RRULE:FREQ=YEARLY;COUNT=3",
                   "2024-02-29 08:00",
                   "2024-02-29 09:00",
                   "",
                   {"2024-02-29 08:00", "2025-02-28 08:00", "2026-02-28 08:00"}},
        // The first step gives the start again and uses up one of COUNT.
        ExpandCase{"YearlyMarchSecondSunday",
                   "RRULE:FREQ=YEARLY;COUNT=3;BYMONTH=3;BYDAY=2SU",
                   "2024-03-10 10:00",
                   "2024-03-10 11:00",
                   "",
                   {"2024-03-10 10:00", "2025-03-09 10:00"}},
        // UNTIL at 00:00 still admits a later occurrence on that day.
        ExpandCase{"UntilMidnightAdmitsThatDay",
                   "RRULE:FREQ=DAILY;UNTIL=20240307T000000",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"}},
        ExpandCase{"UntilWithTrailingZ",
                   "RRULE:FREQ=WEEKLY;UNTIL=20240115T235959Z",
                   "2024-01-01 09:00",
                   "2024-01-01 10:00",
                   "",
                   {"2024-01-01 09:00", "2024-01-08 09:00", "2024-01-15 09:00"}},
        ExpandCase{"ByHour",
                   "RRULE:FREQ=DAILY;COUNT=5;BYHOUR=9,14",
                   "2024-03-05 09:15",
                   "2024-03-05 09:45",
                   "",
                   {"2024-03-05 09:15", "2024-03-05 14:15", "2024-03-06 09:15", "2024-03-06 14:15"}},
        ExpandCase{"SpanLimitWindow",
                   "RRULE:FREQ=DAILY",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "2024-03-07 00:00",
                   {"2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"}},
        ExpandCase{"SpanLimitEndsCount",
                   "RRULE:FREQ=DAILY;COUNT=100",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "2024-03-06 12:00",
                   {"2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"}},
        ExpandCase{"ExcludedWholeDay",
                   "RRULE:FREQ=DAILY;COUNT=4#EXDATES:20240306T000000/20240306T000000",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-05 09:00", "2024-03-07 09:00", "2024-03-08 09:00"}},
        // A timed range removes only what lies wholly inside it.
        ExpandCase{"ExcludedTimedRanges",
                   "RRULE:FREQ=DAILY;COUNT=4#EXDATES:20240306T083000/20240306T100000,20240307T093000/"
                   "20240307T120000",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-05 09:00", "2024-03-07 09:00", "2024-03-08 09:00"}},
        ExpandCase{"ExcludedFirst",
                   "RRULE:FREQ=DAILY;COUNT=2#EXDATES:20240305T000000/20240305T000000",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-06 09:00"}},
        ExpandCase{"YearlyListedMonths",
                   "RRULE:FREQ=YEARLY;COUNT=4;BYMONTH=3,9",
                   "2024-03-15 09:00",
                   "2024-03-15 10:00",
                   "",
                   {"2024-03-15 09:00", "2024-09-15 09:00", "2025-03-15 09:00"}},
        // The 31st carried into a listed month without one gives 0, which ends
        // the series.
        ExpandCase{"ListedMonthsFrom31st",
                   "RRULE:FREQ=MONTHLY;COUNT=10;BYMONTH=1,2",
                   "2024-01-31 09:00",
                   "2024-01-31 10:00",
                   "",
                   {"2024-01-31 09:00"}},
        ExpandCase{"BadIntervalReadsAsOne",
                   "RRULE:FREQ=DAILY;COUNT=3;INTERVAL=x",
                   "2024-03-05 09:00",
                   "2024-03-05 10:00",
                   "",
                   {"2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"}},
        // Clocks go forward at 02:00 on 2024-03-31 in Berlin and on 2024-03-10
        // in New York, and back at 03:00 on 2024-10-27 in Berlin and at 02:00
        // on 2024-11-03 in New York.
        ExpandCase{"DailyThroughBerlinSkippedHour",
                   "RRULE:FREQ=DAILY;COUNT=3",
                   "2024-03-30 02:30",
                   "2024-03-30 03:30",
                   "",
                   {"2024-03-30 02:30", "2024-03-31 02:30", "2024-04-01 02:30"}},
        ExpandCase{"HourlyThroughBerlinSkippedHour",
                   "RRULE:FREQ=HOURLY;COUNT=4",
                   "2024-03-31 00:30",
                   "2024-03-31 01:00",
                   "",
                   {"2024-03-31 00:30", "2024-03-31 01:30", "2024-03-31 02:30", "2024-03-31 03:30"}},
        ExpandCase{"HourlyThroughBerlinRepeatedHour",
                   "RRULE:FREQ=HOURLY;COUNT=4",
                   "2024-10-27 00:30",
                   "2024-10-27 01:00",
                   "",
                   {"2024-10-27 00:30", "2024-10-27 01:30", "2024-10-27 02:30", "2024-10-27 03:30"}},
        ExpandCase{"WeeklyFromNewYorkSkippedHour",
                   "RRULE:FREQ=WEEKLY;COUNT=3",
                   "2024-03-10 02:30",
                   "2024-03-10 03:15",
                   "",
                   {"2024-03-10 02:30", "2024-03-17 02:30", "2024-03-24 02:30"}},
        ExpandCase{"DailyThroughNewYorkRepeatedHour",
                   "RRULE:FREQ=DAILY;COUNT=3",
                   "2024-11-02 01:30",
                   "2024-11-02 02:00",
                   "",
                   {"2024-11-02 01:30", "2024-11-03 01:30", "2024-11-04 01:30"}},
        // The second Sunday of March is the day New York's clocks go forward.
        ExpandCase{"YearlySecondSundayOfMarchInTheSkippedHour",
                   "RRULE:FREQ=YEARLY;COUNT=4;BYMONTH=3;BYDAY=2SU",
                   "2023-03-12 02:30",
                   "2023-03-12 03:30",
                   "",
                   {"2023-03-12 02:30", "2024-03-10 02:30", "2025-03-09 02:30"}},
        ExpandCase{"UntilInTheSkippedHour",
                   "RRULE:FREQ=DAILY;UNTIL=20240331T023000",
                   "2024-03-29 02:30",
                   "2024-03-29 03:00",
                   "",
                   {"2024-03-29 02:30", "2024-03-30 02:30", "2024-03-31 02:30"}},
        ExpandCase{"SpanLimitInTheSkippedHour",
                   "RRULE:FREQ=DAILY",
                   "2024-03-08 02:30",
                   "2024-03-08 03:00",
                   "2024-03-10 02:30",
                   {"2024-03-08 02:30", "2024-03-09 02:30", "2024-03-10 02:30"}},
        ExpandCase{"ExcludedSkippedHour",
                   "RRULE:FREQ=DAILY;COUNT=3#EXDATES:20240310T020000/20240310T030000",
                   "2024-03-09 02:30",
                   "2024-03-09 02:45",
                   "",
                   {"2024-03-09 02:30", "2024-03-11 02:30"}},
        ExpandCase{"ExcludedRepeatedHour",
                   "RRULE:FREQ=HOURLY;COUNT=3#EXDATES:20241027T020000/20241027T030000",
                   "2024-10-27 01:15",
                   "2024-10-27 01:45",
                   "",
                   {"2024-10-27 01:15", "2024-10-27 03:15"}},
};

INSTANTIATE_TEST_SUITE_P(Rules, ExpandTest,
                         ::testing::Combine(::testing::ValuesIn(kZones), ::testing::ValuesIn(kExpandCases)),
                         [](const auto& info) {
                           // Uses the short zone name because GoogleTest allows just letters,
                           // digits and underscores here, and "Europe/Berlin" has a slash. The
                           // result reads like Berlin_DailyCount.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Rules whose expansion would not end as written: each must return with what
// it can produce.
struct EndingCase {
  const char* name;
  const char* rule;
  // An exact number where the rule can give nothing but the start, -1 where the number of
  // occurrences is left open.
  int expectedCount;  // -1: only "returns, bounded"
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingTest : public ::testing::TestWithParam<EndingCase> {};

// The return from Generate is itself part of the test: an expansion that kept looking for a date
// that never comes would hang here.
TEST_P(EndingTest, ExpansionEnds) {
  const EndingCase& c = GetParam();
  TRecurrencyHandler handler;
  handler.Rule = QString::fromLatin1(c.rule);
  handler.StartTime = At("2024-01-01 09:00");
  handler.EndTime = At("2024-01-01 10:00");
  handler.Generate();
  if (c.expectedCount >= 0) {
    EXPECT_EQ(handler.Dates.Count(), c.expectedCount) << c.rule;
  } else {
    // The handler's own default limit is the bound, as this test sets none.
    EXPECT_LE(handler.Dates.Count(), handler.OccurrenceLimit());
  }
  // Strictly rising starts rule out a step that stands still or goes back, as an interval of 0 or
  // -1 or the hours 23,1 might produce.
  for (int i = 1; i < handler.Dates.Count(); ++i) {
    EXPECT_LT(handler.Dates.GetItem(i - 1).StartDate, handler.Dates.GetItem(i).StartDate);
  }
}

// A count of 1 is the start alone. No month has a sixth Monday, since 31 days hold at most five,
// and a rule without a known frequency has no step to take, so even COUNT=2000000000 stays at one
// occurrence.
INSTANTIATE_TEST_SUITE_P(
    Rules, EndingTest,
    ::testing::Values(EndingCase{"DailySixthMonday", "RRULE:FREQ=DAILY;BYDAY=6MO", 1},
                      EndingCase{"WeeklyNegativeOrdinal", "RRULE:FREQ=WEEKLY;BYDAY=-1FR", 1},
                      EndingCase{"WeeklyUnknownDayNumber", "RRULE:FREQ=WEEKLY;BYDAY=9", 1},
                      EndingCase{"MonthlySixthMonday", "RRULE:FREQ=MONTHLY;BYDAY=6MO", 1},
                      EndingCase{"HugeOrdinal", "RRULE:FREQ=DAILY;BYDAY=2562MO", 1},
                      EndingCase{"IntervalZero", "RRULE:FREQ=DAILY;INTERVAL=0", 1},
                      EndingCase{"IntervalNegative", "RRULE:FREQ=DAILY;INTERVAL=-1", 1},
                      EndingCase{"NoFrequency", "RRULE:FREQ=SOMETIMES", 1},
                      EndingCase{"NoFrequencyWithCount", "RRULE:COUNT=2000000000", 1},
                      EndingCase{"MonthlyListedOtherMonth", "RRULE:FREQ=MONTHLY;BYMONTH=3", -1},
                      EndingCase{"BackwardHours", "RRULE:FREQ=DAILY;COUNT=50;BYHOUR=23,1", -1},
                      EndingCase{"HugeInterval", "RRULE:FREQ=WEEKLY;INTERVAL=2000000000;BYDAY=SA", -1},
                      EndingCase{"HugeYearlyInterval", "RRULE:FREQ=YEARLY;INTERVAL=2000000000", 1},
                      EndingCase{"ThirtyFirstIntoShortListedMonth", "RRULE:FREQ=MONTHLY;COUNT=10;BYMONTH=1,2",
                                 -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecurrencyHandlerTest, LongHourlyWindowStopsAtTheOccurrenceLimit) {
  TRecurrencyHandler handler;
  // Lowered so that the test reaches the limit quickly; it has to be set before Generate.
  handler.SetOccurrenceLimit(5000);
  handler.Rule = "RRULE:FREQ=HOURLY";
  handler.StartTime = At("2024-01-01 00:00");
  handler.EndTime = At("2024-01-01 00:30");
  // Far enough away that the occurrence limit must stop the expansion: almost 7000 years of hours
  // are some 61 million occurrences.
  handler.SpanLimit = At("9000-01-01 00:00");
  handler.Generate();
  EXPECT_EQ(handler.Dates.Count(), 5000);
  // The start is occurrence 0, so the last of 5000 lies 4999 hours after it; no occurrence is left
  // out on the way.
  EXPECT_EQ(handler.Dates.GetItem(4999).StartDate, At("2024-01-01 00:00").addSecs(4999 * 3600));
}

TEST(RecurrencyHandlerTest, DailyHundredYearsByDefault) {
  TRecurrencyHandler handler;
  handler.Rule = "RRULE:FREQ=DAILY";
  handler.StartTime = At("2000-01-01 09:00");
  handler.EndTime = At("2000-01-01 10:00");
  handler.Generate();
  // With no COUNT, UNTIL or SpanLimit the series covers a hundred years. The first and the last
  // day both count, hence the 1 added to the 36525 days between them.
  EXPECT_EQ(handler.Dates.Count(), QDate(2000, 1, 1).daysTo(QDate(2100, 1, 1)) + 1);
}

TEST(RecurrencyHandlerTest, MalformedTextsRaiseConversionErrors) {
  // An empty item in a list, a number out of range and an impossible date are all errors. An
  // unreadable INTERVAL is not among them: the table of expansions has one that reads as 1.
  for (const char* rule :
       {"RRULE:FREQ=DAILY;BYDAY=XX", "RRULE:FREQ=DAILY;BYDAY=MO,,TU", "RRULE:FREQ=DAILY;BYHOUR=25",
        "RRULE:FREQ=DAILY;BYMONTH=13", "RRULE:FREQ=DAILY;BYMONTH=a", "RRULE:FREQ=DAILY;UNTIL=20241301T000000",
        "RRULE:FREQ=DAILY;UNTIL=2024", "RRULE:FREQ=DAILY#EXDATES:20240230T000000/20240301T000000"}) {
    // A new handler for each text, so nothing parsed before a failure reaches the next case. The
    // times are valid, which leaves the rule as the one reason to throw.
    TRecurrencyHandler handler;
    handler.Rule = rule;
    handler.StartTime = At("2024-01-01 09:00");
    handler.EndTime = At("2024-01-01 10:00");
    EXPECT_THROW(handler.Generate(), platform::EConvertError) << rule;
  }
}

TEST(RecurrencyHandlerTest, ParseReadsFields) {
  TRecurrencyHandler handler;
  handler.Rule =
      "RRULE:FREQ=MONTHLY;COUNT=7;UNTIL=20250102T030405;INTERVAL=2;BYMONTH=3,9;BYDAY=2MO,FR;X-KEY=1";
  // Parse alone, without Generate, leaves the fields as the text gives them. No start is needed,
  // COUNT and UNTIL may stand together, and the unknown X-KEY is passed over.
  handler.Parse();
  EXPECT_EQ(handler.Frequency, kFreqMonthly);
  EXPECT_EQ(handler.Count, 7);
  EXPECT_EQ(handler.Until, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
  EXPECT_EQ(handler.Interval, 2);
  EXPECT_EQ(handler.ByMonth.Items(), (std::vector<int>{3, 9}));
  EXPECT_EQ(handler.ByMonth.Cursor, 1);
  // Each entry is ten times the ordinal plus the weekday, with Sunday as 1: 2MO gives 2 * 10 + 2 =
  // 22, and FR without an ordinal gives 6.
  EXPECT_EQ(handler.ByDay.Items(), (std::vector<int>{22, 6}));
  // Days holds the weekdays alone; the ordinal that belongs to one is asked for through
  // GetDayWeekNumber, where 0 means none was given.
  EXPECT_TRUE(handler.Days.test(2));
  EXPECT_TRUE(handler.Days.test(6));
  EXPECT_EQ(handler.Days.count(), 2u);
  EXPECT_EQ(handler.GetDayWeekNumber(2), 2);
  EXPECT_EQ(handler.GetDayWeekNumber(6), 0);
  EXPECT_TRUE(handler.ExDates.IsEmpty());
}

TEST(RecurrencyHandlerTest, ComposeWritesPartsInOrderAndDropsByHour) {
  TRecurrencyHandler handler;
  // The parts stand in reverse order and in lower case, so the result cannot come from copying the
  // text.
  handler.Rule =
      "rrule:byhour=9;byday=fr,2mo;bymonth=3,9;interval=2;until=20250102T030405;count=7;freq=monthly"
      "#EXDATES:20240306T000000/20240306T000000";
  handler.Parse();
  // The weekdays come out in weekday order, Monday before Friday, each with its ordinal. The
  // exclusions follow the rule after the # sign.
  EXPECT_EQ(handler.Compose(),
            "RRULE:FREQ=MONTHLY;COUNT=7;UNTIL=20250102T030405;INTERVAL=2;BYMONTH=3,9;BYDAY=2MO,FR"
            "#EXDATES:20240306T000000/20240306T000000");
}

TEST(RecurrencyHandlerTest, ComposeAfterGenerateWritesAllDays) {
  TRecurrencyHandler handler;
  handler.Rule = "RRULE:FREQ=DAILY;COUNT=2";
  handler.StartTime = At("2024-01-01 09:00");
  handler.EndTime = At("2024-01-01 10:00");
  handler.Generate();
  // The rule has no BYDAY: Generate sets all seven weekdays for its own search, and Compose then
  // writes them. A rule to be stored is therefore composed after Parse alone.
  EXPECT_EQ(handler.Compose(), "RRULE:FREQ=DAILY;COUNT=2;BYDAY=MO,TU,WE,TH,FR,SA,SU");
}

TEST(RecurrencyHandlerTest, ExcludingOneOccurrenceRoundTrips) {
  TRecurrencyHandler handler;
  handler.Rule = "RRULE:FREQ=WEEKLY;COUNT=3";
  handler.StartTime = At("2024-01-01 09:00");
  handler.EndTime = At("2024-01-01 10:00");
  handler.Generate();
  ASSERT_EQ(handler.Dates.Count(), 3);
  // As the delete command does it: a fresh handler parses, excludes, composes.
  TRecurrencyHandler editor;
  editor.Rule = handler.Rule;
  editor.Parse();
  // The range is exactly the occurrence, 09:00 to 10:00 on 8 January. Both ends are inclusive, so
  // this is enough to exclude it, and the times keep it from counting as a whole-day range.
  editor.ExDates.Add(handler.Dates.GetItem(1).StartDate, handler.Dates.GetItem(1).EndDate);
  handler.Rule = editor.Compose();
  EXPECT_EQ(handler.Rule, "RRULE:FREQ=WEEKLY;COUNT=3#EXDATES:20240108T090000/20240108T100000");
  // Run again on the same handler: Dates is built anew from the changed rule and does not grow
  // from the first result.
  handler.Generate();
  // The third week stays the last one, because the excluded occurrence still uses up one of COUNT.
  EXPECT_EQ(Starts(handler), (QStringList{"2024-01-01 09:00", "2024-01-15 09:00"}));
}

// Compares the handler with a simple model: expand without exclusions, then strike out by hand
// what each range covers. Both must leave the same occurrences.
TEST(RecurrencyHandlerTest, ExclusionsAgainstAModel) {
  // A fixed seed gives the same ranges in every run, so a failing round can be repeated.
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    const bool hourly = round % 2 == 1;
    const QString rule = hourly ? "RRULE:FREQ=HOURLY;INTERVAL=5;COUNT=300" : "RRULE:FREQ=DAILY;COUNT=300";
    TRecurrencyHandler base;
    base.Rule = rule;
    base.StartTime = At("2024-01-01 09:30");
    // Zero to three hours long; zero makes occurrences whose start and end are the same moment.
    base.EndTime = base.StartTime.addSecs(static_cast<int>(random() % 4) * 3600);
    base.Generate();
    std::vector<TDateItem> model;
    for (int i = 0; i < base.Dates.Count(); ++i) model.push_back(base.Dates.GetItem(i));

    QStringList ranges;
    for (int e = 0; e < 6; ++e) {
      // Ranges begin anywhere within 300 days of the start and last less than three days. The
      // hourly series ends after 299 * 5 hours, about 62 days, so in those rounds many ranges lie
      // beyond it.
      QDateTime from = base.StartTime.addSecs(static_cast<qint64>(random() % (300 * 86400)));
      QDateTime to = from.addSecs(static_cast<qint64>(random() % (3 * 86400)));
      // About half of the ranges are cut down to midnight at both ends, so that the whole-day rule
      // is used as well as the timed one.
      if (random() % 2) {
        from = from.date().startOfDay();
        to = to.date().startOfDay();
      }
      // Just the digits of date and time go into the text, so the time spec of the two values does
      // not matter to the handler.
      ranges << FormatRRuleDateTime(from) + "/" + FormatRRuleDateTime(to);
      // Midnight at both ends makes a range count by days. From 5 March to 6 March, both 00:00, it
      // also removes an occurrence at 09:00 on the 6th, which a comparison by time would keep.
      const bool datesOnly = from.time() == QTime(0, 0) && to.time() == QTime(0, 0);
      // Removes an occurrence that lies wholly inside the range, its limits included; one that
      // merely overlaps stays. Overlapping ranges do no harm, since what is gone cannot be removed
      // twice.
      std::erase_if(model, [&](const TDateItem& o) {
        const QDateTime start = datesOnly ? o.StartDate.date().startOfDay() : o.StartDate;
        const QDateTime end = datesOnly ? o.EndDate.date().startOfDay() : o.EndDate;
        return from <= start && to >= end;
      });
    }
    TRecurrencyHandler handler;
    handler.Rule = rule + "#EXDATES:" + ranges.join(',');
    handler.StartTime = base.StartTime;
    handler.EndTime = base.EndTime;
    handler.Generate();
    // Has to stop the test on a difference, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(handler.Dates.Count(), static_cast<int>(model.size())) << "round " << round;
    for (int i = 0; i < handler.Dates.Count(); ++i) {
      ASSERT_EQ(handler.Dates.GetItem(i).StartDate, model[static_cast<std::size_t>(i)].StartDate)
          << "round " << round;
    }
  }
}

TEST(RecurrencyHandlerTest, LongRuleTextsAreRead) {
  TRecurrencyHandler handler;
  // The semicolons make 200000 empty parts, which are passed over, and the 5000 equal ranges
  // exclude the same single day, 2 January. Two of the three occurrences are left.
  handler.Rule = "RRULE:FREQ=DAILY;COUNT=3" + QString(200000, ';') +
                 "#EXDATES:" + QStringList(QList<QString>(5000, "20240102T000000/20240102T000000")).join(',');
  handler.StartTime = At("2024-01-01 09:00");
  handler.EndTime = At("2024-01-01 10:00");
  handler.Generate();
  EXPECT_EQ(Starts(handler), (QStringList{"2024-01-01 09:00", "2024-01-03 09:00"}));
}

// Whatever time spec a caller gives, the handler reads its wall-clock time
// and gives zone-free values back: a local start in the hour Berlin skips,
// which Qt calls invalid, is still the series' start.
TEST(RecurrencyHandlerTest, OccurrencesAreZoneFreeWhateverTheCallersTimeSpec) {
  const ScopedTimeZone zone("Europe/Berlin");
  // The same clock time in three forms: local and invalid in Qt's eyes, UTC, and with a fixed
  // offset of one hour. The results must not differ.
  for (const QDateTime& start :
       {Local("2024-03-31 02:30"), At("2024-03-31 02:30"),
        QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::OffsetFromUTC, 3600)}) {
    TRecurrencyHandler handler;
    handler.Rule = "RRULE:FREQ=DAILY;COUNT=2";
    handler.StartTime = start;
    // The end is local even where the start is not, so the length of 30 minutes can only come from
    // the clock times.
    handler.EndTime = Local("2024-03-31 03:00");
    handler.Generate();
    ASSERT_EQ(handler.Dates.Count(), 2);
    EXPECT_EQ(handler.Dates.GetItem(0).StartDate, At("2024-03-31 02:30"));
    EXPECT_EQ(handler.Dates.GetItem(1).EndDate, At("2024-04-01 03:00"));
    EXPECT_EQ(handler.Dates.GetItem(1).StartDate.timeSpec(), Qt::UTC);
    // One hour on the clock, from 01:30 to 02:30. Adding an hour of real time in Berlin would give
    // 03:30, as the clocks skip the hour between.
    EXPECT_EQ(handler.StepDate(kFreqHourly, 1, Local("2024-03-31 01:30")), At("2024-03-31 02:30"));
    // Without a rule Generate gives just the start, and this value too must be converted to the
    // zone-free form.
    handler.Rule.clear();
    handler.Generate();
    EXPECT_EQ(handler.Dates.GetItem(0).StartDate, At("2024-03-31 02:30"));
  }
}

// Lists filled by hand do not pass the range checks of the parser, so StepDate meets values that
// no rule text can give it.
TEST(RecurrencyHandlerTest, StepDateWithACallersOwnListsDoesNotFail) {
  TRecurrencyHandler handler;
  handler.ByMonth.Add(13);
  const QDateTime from = At("2024-01-31 09:00");
  // There is no month 13, so the result is an invalid date-time and not an exception; the caller
  // has to test for it.
  EXPECT_FALSE(handler.StepDate(kFreqMonthly, 1, from).isValid());
  TRecurrencyHandler hours;
  hours.ByHour.Add(30);
  // Hour 30 runs over into the next day: 31 January 00:00 plus 30 hours is 1 February 06:00.
  EXPECT_EQ(hours.StepDate(kFreqDaily, 1, from), At("2024-02-01 06:00"));
  // An invalid date-time stays invalid.
  EXPECT_FALSE(handler.StepDate(kFreqMonthly, 1, QDateTime()).isValid());
  TRecurrencyHandler plain;
  // With empty lists the step is plain: 31 January is brought back to 29 February, the last day of
  // that month.
  EXPECT_EQ(plain.StepDate(kFreqMonthly, 1, from), At("2024-02-29 09:00"));
  EXPECT_EQ(plain.StepDate(kFreqHourly, 5, from), At("2024-01-31 14:00"));
}

TEST(RecurrencyHandlerTest, NextOccurrenceWalksDatesOnce) {
  TRecurrencyHandler handler;
  handler.Rule = "RRULE:FREQ=DAILY;COUNT=2";
  handler.StartTime = At("2024-01-01 09:00");
  handler.EndTime = At("2024-01-01 10:00");
  handler.Generate();
  EXPECT_TRUE(handler.HasMultipleDates());
  QDateTime start, end;
  ASSERT_TRUE(handler.GetNextOccurrence(start, end));
  // The second call overwrites the first occurrence, so the comparisons below are with 2 January.
  ASSERT_TRUE(handler.GetNextOccurrence(start, end));
  EXPECT_EQ(start, At("2024-01-02 09:00"));
  EXPECT_EQ(end, At("2024-01-02 10:00"));
  // At the end the walk returns false and leaves both variables alone, so the last occurrence can
  // still be read from them.
  EXPECT_FALSE(handler.GetNextOccurrence(start, end));
  EXPECT_EQ(start, At("2024-01-02 09:00"));
  EXPECT_EQ(handler.GetLastEndDate(), At("2024-01-02 10:00"));
}

// A window stops an expansion (also one with an UNTIL of its own beyond it)
// and says so; the occurrences it holds are those of the whole expansion.
TEST(RecurrencyHandlerTest, AWindowCutsTheExpansionAndSaysSo) {
  struct Case {
    const char* rule;
    // Whether the window ends the series before its own COUNT or UNTIL does. COUNT=5 and UNTIL on
    // 5 January both end before 10 January and are not cut.
    bool cut;
  };
  const Case cases[] = {
      {"RRULE:FREQ=DAILY", true},
      {"RRULE:FREQ=DAILY;UNTIL=20300101T000000", true},
      {"RRULE:FREQ=DAILY;COUNT=1000", true},
      {"RRULE:FREQ=DAILY;COUNT=5", false},
      {"RRULE:FREQ=DAILY;UNTIL=20240105T000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TRecurrencyHandler whole;
    whole.Rule = QString::fromLatin1(c.rule);
    whole.StartTime = At("2024-01-01 09:00");
    whole.EndTime = At("2024-01-01 10:00");
    whole.Generate();
    // Reaching the end of the default hundred years does not count as a cut, as the first rule
    // shows.
    EXPECT_FALSE(whole.ExpansionCut());
    TRecurrencyHandler window;
    window.Rule = whole.Rule;
    window.StartTime = whole.StartTime;
    window.EndTime = whole.EndTime;
    window.SpanLimit = At("2024-01-10 00:00");
    window.Generate();
    EXPECT_EQ(window.ExpansionCut(), c.cut);
    ASSERT_LE(window.Dates.Count(), whole.Dates.Count());
    // The daily series gives ten occurrences up to the limit, 1 to 10 January, since the one on
    // the 10th at 09:00 is the first past 00:00; the bound leaves room for one more.
    EXPECT_LE(window.Dates.Count(), 11);
    // The window must hold the beginning of the whole series, without gaps or shifts, so the same
    // index is compared in both.
    for (int i = 0; i < window.Dates.Count(); ++i) {
      EXPECT_EQ(window.Dates.GetItem(i).StartDate, whole.Dates.GetItem(i).StartDate);
    }
    TRecurrencyHandler limited;
    limited.Rule = whole.Rule;
    limited.StartTime = whole.StartTime;
    limited.EndTime = whole.EndTime;
    limited.SetOccurrenceLimit(3);
    limited.Generate();
    // The occurrence limit reports a cut in the same way as the window. Each of these rules has at
    // least five occurrences, so a limit of 3 cuts them all, also the two that fit into the
    // window.
    EXPECT_EQ(limited.ExpansionCut(), whole.Dates.Count() > 3);
  }
}

}  // namespace
}  // namespace zelvane
