// data/recurrence/recurrence_editor_model.h
// TRecurrenceEditorModel: what the recurrence editor shows and changes,
// between a rule text (recurrence_handler.h) and the editor's choices: the
// kind (none, hourly, daily, weekly on weekdays, monthly on the start's day
// or on the nth weekday, yearly in a month on the start's day or on the nth
// weekday), the interval, the end (none, a count, an until date) and the
// excluded occurrences.
//
// Reading: a fresh TRecurrencyHandler parses the text. A text the choices
// cannot hold exactly (it fails to parse, names no frequency, lists hours,
// has an interval below 1, both a count and an until date, weekdays or months
// its kind cannot take) is not Readable(): Problem() says why, and the
// choices hold what could be read (TRecurrenceKind::Unknown when not even the
// kind could). A readable text gives back exactly the handler's fields when
// its choices are written again (checked on reading; a text that does not
// counts as TRuleProblem::Other).
//
// Writing: ResultRule() is the text read, unchanged, as long as the choices
// are those read (so an unreadable rule, and a readable one in another
// spelling, stay as they were); otherwise the kind none gives the empty text
// (no recurrence), Unknown the text read, and any other kind the Compose of
// a fresh handler that parsed the text read (nothing when that fails) and
// then took the choices. Never after Generate, which fills every weekday.
//
// Defaults: a kind the user picks takes its details from the series' start
// (its weekday, its week ordinal in the month); weekly with no weekday
// repeats on the start's weekday (no BYDAY); yearly with month 0 repeats in
// the start's month (no BYMONTH).
// Threads: one owner; not thread-safe.
#pragma once

#include <QDateTime>
#include <QString>
#include <bitset>
#include <vector>

#include "data/recurrence/date_items.h"

namespace zelvane {

enum class TRecurrenceKind { None, Hourly, Daily, Weekly, Monthly, Yearly, Unknown };
enum class TRecurrenceEnd { Never, AfterCount, ByDate };
enum class TMonthDayMode { DayOfStart, NthWeekday };

enum class TRuleProblem {
  None,
  Unparsable,     // the handler raised an error; ParseError() holds its text
  NoFrequency,    // a text with no FREQ the handler knows
  Hours,          // BYHOUR, which the handler reads and never writes
  Interval,       // an interval below 1
  CountAndUntil,  // both a count and an until date
  Weekdays,       // BYDAY entries the kind cannot take
  Months,         // BYMONTH on a kind other than yearly, or several months
  Other,          // writing the choices would change the rule
};

struct TRecurrenceChoices {
  TRecurrenceKind Kind = TRecurrenceKind::None;
  int Interval = 1;
  std::bitset<8> WeekDays;  // weekly; 1 Sunday .. 7 Saturday; none: the start's weekday
  TMonthDayMode MonthDay = TMonthDayMode::DayOfStart;  // monthly and yearly
  int Ordinal = 1;                                     // 1..5 with NthWeekday
  int Weekday = 2;                                     // 1 Sunday .. 7 Saturday with NthWeekday
  int Month = 0;                                       // yearly: 1..12; 0 the start's month
  TRecurrenceEnd End = TRecurrenceEnd::Never;
  int Count = 1;     // with AfterCount
  QDateTime Until;   // with ByDate
  std::vector<TDateItem> ExDates;

  bool operator==(const TRecurrenceChoices& other) const;
};

class TRecurrenceEditorModel {
 public:
  static constexpr int kMaxInterval = 999;
  static constexpr int kMaxCount = 9999;
  static constexpr int kMaxOrdinal = 5;

  enum class TCheck { Ok, UntilBeforeStart };

  // start: the first occurrence's start; an invalid one counts as today.
  TRecurrenceEditorModel(const QString& rule, const QDateTime& start);

  const QString& RuleRead() const { return m_rule; }
  const QDateTime& Start() const { return m_start; }
  bool Readable() const { return m_problem == TRuleProblem::None; }
  TRuleProblem Problem() const { return m_problem; }
  const QString& ParseError() const { return m_parseError; }

  const TRecurrenceChoices& Choices() const { return m_choices; }
  TRecurrenceChoices& Choices() { return m_choices; }
  bool Changed() const { return !(m_choices == m_read); }

  // Picks a kind, filling details it has none of yet from the start.
  void SetKind(TRecurrenceKind kind);
  // Picks the end; a new until date is the start's day.
  void SetEnd(TRecurrenceEnd end);
  void RemoveExDate(int index);

  // Whether OK may take the choices.
  TCheck Check() const;
  QString ResultRule() const;

  // The text of the choices, written over a fresh parse of baseRule.
  static QString ComposeRule(const TRecurrenceChoices& choices, const QString& baseRule);

 private:
  void Read();

  QString m_rule;
  QDateTime m_start;
  TRuleProblem m_problem = TRuleProblem::None;
  QString m_parseError;
  TRecurrenceChoices m_read;
  TRecurrenceChoices m_choices;
};

}  // namespace zelvane
