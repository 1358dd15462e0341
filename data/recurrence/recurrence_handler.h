// data/recurrence/recurrence_handler.h
// TRecurrencyHandler: reads a recurrence rule text into fields (Parse),
// expands it into occurrences (Generate) and writes fields back (Compose).
//
// Rule text (one line; case and blanks do not matter on reading):
//   "RRULE:FREQ=" HOURLY|DAILY|WEEKLY|MONTHLY|YEARLY [";COUNT=" n] [";UNTIL=" dt]
//   [";INTERVAL=" n] [";BYMONTH=" m,...] [";BYDAY=" [ordinal]dd,...]
//   ["#EXDATES:" dt "/" dt "," ...]
// BYHOUR is read but never written. Weekdays are 1 Sunday .. 7 Saturday; a
// BYDAY entry is kept as 10 x week ordinal + weekday (2MO is 22). Date-times
// carry no time zone: the handler reads the date and time of day of whatever
// it is given (StartTime, EndTime, SpanLimit, Until, ExDates; a local time in
// the hour the clocks skip included) and gives back every date-time (Dates,
// Until and ExDates after Parse, StepDate) as a zone-free Qt::UTC value
// (wall_time.h), so the process's time zone and its summer time never move,
// drop or invalidate an occurrence. A field without a valid date and time
// counts as none.
//
// Use: set Rule, StartTime, EndTime (and SpanLimit for a window), call
// Generate, read Dates. To change a rule: Parse, change fields, Compose.
//
// Windows: with SpanLimit set, Dates holds at least every occurrence that
// starts on or before it (a rule without COUNT and UNTIL also keeps those on
// its day, and a COUNT series one beyond it); a rule with its own UNTIL stops
// there too. ExpansionCut() tells whether the last Generate stopped at
// SpanLimit or at OccurrenceLimit() while the series would have gone on, so a
// caller that needs more can widen the window and generate again.
//
// Bounds: an expansion always ends. Without COUNT, UNTIL and SpanLimit it runs
// 100 years from StartTime; it also stops after kMaxStallSteps steps in a row
// that give no later occurrence (INTERVAL 0 or below, no FREQ, a step that
// goes back), when a day-by-day search for a BYDAY match finds none within
// kMaxDayScan days (e.g. BYDAY=6MO or -1FR on a daily rule), at the year 9999,
// and when Dates holds OccurrenceLimit() occurrences.
// A monthly or yearly BYDAY rule whose stepped month has no matching day (a
// fifth Friday in June) skips that month rather than giving a day the rule
// does not name; a step from an occurrence of 0 (the 31st carried into a
// listed month that lacks it) ends a COUNT series.
// Errors: a BYDAY, BYHOUR or BYMONTH entry that is not an integer (after the
// weekday codes are replaced), an hour outside 0..23, a month outside 1..12
// and a date-time text that is no real date throw platform::EConvertError out
// of Parse and Generate. An unreadable COUNT reads as 0, INTERVAL as 1.
// Threads: one owner; not thread-safe.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

#include "data/recurrence/date_items.h"
#include "data/recurrence/recurrence_int_list.h"
#include "data/recurrence/wall_time.h"

namespace zelvane {

enum TRecurrenceFrequency : std::uint8_t {
  kFreqHourly = 0,
  kFreqDaily = 1,
  kFreqWeekly = 2,
  kFreqMonthly = 3,
  kFreqYearly = 4,
  kFreqNone = 5,
};

class TRecurrencyHandler {
 public:
  static constexpr int kMaxStallSteps = 1000;
  static constexpr int kMaxDayScan = 3660;
  static constexpr int kDefaultOccurrenceLimit = 1'000'000;

  QString Rule;
  QDateTime EndTime;
  QDateTime StartTime;
  int Index = 0;
  TDateItems Dates;
  TDateItems ExDates;
  std::uint8_t Frequency = 0;
  int Count = 0;
  QDateTime Until;  // invalid: none
  int Interval = 0;
  planrecurr::TIntList ByMonth;
  planrecurr::TIntList ByDay;
  planrecurr::TIntList ByHour;
  std::bitset<8> Days;                           // bits 1..7 used
  std::array<std::uint8_t, 8> DayWeekNumbers{};  // entries 1..7 used; 0 = every
  QDateTime SpanLimit;                           // invalid: none

  void Parse();
  void Generate();
  void Compose(QString& text) const;
  QString Compose() const;

  std::uint8_t GetDayWeekNumber(int weekday) const;
  void SetDayWeekNumber(int weekday, std::uint8_t ordinal);
  bool HasMultipleDates() const { return Dates.Count() > 1; }
  bool GetNextOccurrence(QDateTime& start, QDateTime& end);
  QDateTime GetLastEndDate() const;
  QDateTime GetStartTime() const { return StartTime; }
  // One expansion step from `from`; invalid when the step gives 0 or the
  // series has no further step.
  QDateTime StepDate(std::uint8_t frequency, int interval, const QDateTime& from);

  int OccurrenceLimit() const { return m_occurrenceLimit; }
  void SetOccurrenceLimit(int limit) { m_occurrenceLimit = limit > 0 ? limit : 1; }
  bool ExpansionCut() const { return m_expansionCut; }

 private:
  static constexpr wall::Ms kExhausted = wall::kNoTime + 1;

  wall::Ms Step(std::uint8_t frequency, int interval, wall::Ms from);
  wall::Ms StepHours(wall::Ms x, bool& done);
  wall::Ms StepListedMonths(wall::Ms x, std::int64_t weeklySkip, bool& done);
  bool Matches(wall::Ms day) const;
  // First matching day from `from` to the end of its month; kNoTime if none.
  wall::Ms FirstMatchInMonth(wall::Ms from) const;
  bool AnyDayCanMatch() const;
  void AddOccurrence(wall::Ms start, wall::Ms length);
  void RemoveExcluded();

  int m_occurrenceLimit = kDefaultOccurrenceLimit;
  bool m_expansionCut = false;
};

}  // namespace zelvane
