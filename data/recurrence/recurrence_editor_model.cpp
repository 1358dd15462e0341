/*
 * Translates a recurrence rule's text into the choices an editor offers, and the choices back into
 * text. Construction runs Read, which parses the rule with TRecurrencyHandler, fills the choices
 * and keeps in m_problem the first thing they cannot express. The setters then change m_choices,
 * while m_read keeps what was read. ResultRule hands back the original text until Changed()
 * reports an edit, and after that lets ComposeRule lay the choices over the parsed original. Read
 * also uses ComposeRule, to test that a rule survives the round trip.
 */
#include "data/recurrence/recurrence_editor_model.h"

#include <algorithm>
#include <exception>

#include "data/recurrence/recurrence_date_time.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/recurrence/wall_time.h"

namespace zelvane {

namespace {

int WeekdayNumber(const QDate& date) {
  // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 =
  // 7.
  return date.dayOfWeek() % 7 + 1;  // 1 Sunday .. 7 Saturday
}

// Compares wall-clock values, so two date-times without a date and time are equal, both being
// wall::kNoTime.
bool SameMoment(const QDateTime& a, const QDateTime& b) {
  return wall::FromQDateTime(a) == wall::FromQDateTime(b);
}

bool SameExDates(const std::vector<TDateItem>& a, const std::vector<TDateItem>& b) {
  // With both end iterators given, lists of different lengths are unequal; the order of the ranges
  // counts.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TDateItem& x, const TDateItem& y) {
    return SameMoment(x.StartDate, y.StartDate) && SameMoment(x.EndDate, y.EndDate);
  });
}

// The fields the expansion reads, as Parse leaves them. BYDAY counts by
// Days and DayWeekNumbers (its entries' order and spelling do not matter),
// COUNT below 1 as none.
bool SameFields(const TRecurrencyHandler& a, const TRecurrencyHandler& b) {
  if (a.Frequency != b.Frequency || std::max(a.Count, 0) != std::max(b.Count, 0) || a.Interval != b.Interval ||
      !SameMoment(a.Until, b.Until) || a.ByMonth.Items() != b.ByMonth.Items() ||
      a.ByHour.Items() != b.ByHour.Items() || a.ByDay.IsEmpty() != b.ByDay.IsEmpty() ||
      a.ExDates.Ranges() != b.ExDates.Ranges()) {
    return false;
  }
  // Emptiness was found equal above, so testing one side is enough.
  if (a.ByDay.IsEmpty()) return true;
  if (a.Days != b.Days) return false;
  for (int day = 1; day <= 7; ++day) {
    if (a.Days.test(static_cast<std::size_t>(day)) && a.GetDayWeekNumber(day) != b.GetDayWeekNumber(day)) {
      return false;
    }
  }
  return true;
}

// A fresh handler that parsed rule, or an empty one when the text fails.
TRecurrencyHandler ParsedOrEmpty(const QString& rule) {
  TRecurrencyHandler handler;
  handler.Rule = rule;
  try {
    handler.Parse();
  } catch (const std::exception&) {
    // Parse may have set some fields before it threw; a new handler drops them.
    handler = TRecurrencyHandler();
  }
  return handler;
}

TRecurrenceKind KindOf(std::uint8_t frequency) {
  switch (frequency) {
    case kFreqHourly: return TRecurrenceKind::Hourly;
    case kFreqDaily: return TRecurrenceKind::Daily;
    case kFreqWeekly: return TRecurrenceKind::Weekly;
    case kFreqMonthly: return TRecurrenceKind::Monthly;
    case kFreqYearly: return TRecurrenceKind::Yearly;
    default: return TRecurrenceKind::Unknown;
  }
}

// The inverse of KindOf for the five real kinds. None and Unknown both give kFreqNone, so
// ComposeRule returns before calling this for either.
std::uint8_t FrequencyOf(TRecurrenceKind kind) {
  switch (kind) {
    case TRecurrenceKind::Hourly: return kFreqHourly;
    case TRecurrenceKind::Daily: return kFreqDaily;
    case TRecurrenceKind::Weekly: return kFreqWeekly;
    case TRecurrenceKind::Monthly: return kFreqMonthly;
    case TRecurrenceKind::Yearly: return kFreqYearly;
    default: return kFreqNone;
  }
}

// The weekdays of a rule: its first problem, or None.
TRuleProblem ReadWeekdays(const TRecurrencyHandler& h, TRecurrenceChoices& c) {
  if (h.ByDay.IsEmpty()) return TRuleProblem::None;
  switch (c.Kind) {
    case TRecurrenceKind::Weekly: {
      c.WeekDays = h.Days;
      if (h.Days.none()) return TRuleProblem::Weekdays;
      for (int day = 1; day <= 7; ++day) {
        // A weekly choice holds plain days; a numbered one, such as the second Tuesday, has no
        // place in it.
        if (h.Days.test(static_cast<std::size_t>(day)) && h.GetDayWeekNumber(day) != 0) return TRuleProblem::Weekdays;
      }
      return TRuleProblem::None;
    }
    case TRecurrenceKind::Monthly:
    case TRecurrenceKind::Yearly: {
      int first = 0;
      // Takes the lowest weekday set: days 3 and 5 give 3, and the count test below then reports
      // the problem.
      for (int day = 1; day <= 7 && first == 0; ++day) {
        if (h.Days.test(static_cast<std::size_t>(day))) first = day;
      }
      if (first == 0) return TRuleProblem::Weekdays;
      const int ordinal = h.GetDayWeekNumber(first);
      c.MonthDay = TMonthDayMode::NthWeekday;
      c.Weekday = first;
      // The clamped value goes into the choices, but the raw ordinal decides the result: 0 is held
      // as 1 and still reported as Weekdays.
      c.Ordinal = std::clamp(ordinal, 1, TRecurrenceEditorModel::kMaxOrdinal);
      const bool one = h.Days.count() == 1;
      return one && ordinal >= 1 && ordinal <= TRecurrenceEditorModel::kMaxOrdinal ? TRuleProblem::None
                                                                                   : TRuleProblem::Weekdays;
    }
    default:
      return TRuleProblem::Weekdays;
  }
}

TRuleProblem ReadMonths(const TRecurrencyHandler& h, TRecurrenceChoices& c) {
  if (h.ByMonth.IsEmpty()) return TRuleProblem::None;
  if (c.Kind != TRecurrenceKind::Yearly) return TRuleProblem::Months;
  // Of several months the first is kept, and the rule is reported as Months.
  c.Month = h.ByMonth.GetItem(0);
  return h.ByMonth.Count() == 1 ? TRuleProblem::None : TRuleProblem::Months;
}

}  // namespace

bool TRecurrenceChoices::operator==(const TRecurrenceChoices& other) const {
  return Kind == other.Kind && Interval == other.Interval && WeekDays == other.WeekDays &&
         MonthDay == other.MonthDay && Ordinal == other.Ordinal && Weekday == other.Weekday &&
         Month == other.Month && End == other.End && Count == other.Count && SameMoment(Until, other.Until) &&
         SameExDates(ExDates, other.ExDates);
}

// An invalid start becomes today at midnight, because the default weekday, the default end date
// and Check all use its date. Both members are set before Read, which needs them.
TRecurrenceEditorModel::TRecurrenceEditorModel(const QString& rule, const QDateTime& start)
    : m_rule(rule),
      m_start(start.isValid() ? start : QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC)) {
  Read();
}

void TRecurrenceEditorModel::Read() {
  TRecurrenceChoices c;
  c.Weekday = WeekdayNumber(m_start.date());
  // The weekday defaults follow the start: the 10th of a month gives (10 - 1) / 7 + 1 = 2, the
  // second such weekday. A rule with its own weekday overwrites them.
  c.Ordinal = std::min(WeekdayOrdinalInMonth(m_start.date()), kMaxOrdinal);
  m_problem = TRuleProblem::None;
  if (!m_rule.trimmed().isEmpty()) {
    TRecurrencyHandler h;
    h.Rule = m_rule;
    try {
      h.Parse();
    } catch (const std::exception& error) {
      m_problem = TRuleProblem::Unparsable;
      m_parseError = QString::fromUtf8(error.what());
      // Unknown makes ComposeRule return the text as it stands, so a rule that cannot be parsed is
      // not rewritten.
      c.Kind = TRecurrenceKind::Unknown;
    }
    if (m_problem == TRuleProblem::None) {
      // Keeps the first problem only. The checks after it still run, because they also fill the
      // choices.
      auto note = [this](TRuleProblem problem) {
        if (m_problem == TRuleProblem::None) m_problem = problem;
      };
      c.Kind = KindOf(h.Frequency);
      if (c.Kind == TRecurrenceKind::Unknown) note(TRuleProblem::NoFrequency);
      if (!h.ByHour.IsEmpty()) note(TRuleProblem::Hours);
      if (h.Interval < 1) note(TRuleProblem::Interval);
      // An interval above kMaxInterval is lowered here without a note; the round trip below then
      // finds the fields different and reports Other. The same holds for a count above kMaxCount.
      c.Interval = std::clamp(h.Interval, 1, kMaxInterval);
      const bool until = wall::HasTime(h.Until);
      if (h.Count > 0 && until) note(TRuleProblem::CountAndUntil);
      // When a rule has both limits, the count is the one taken into the choices.
      if (h.Count > 0) {
        c.End = TRecurrenceEnd::AfterCount;
        c.Count = std::min(h.Count, kMaxCount);
      } else if (until) {
        c.End = TRecurrenceEnd::ByDate;
        c.Until = h.Until;
      }
      note(ReadWeekdays(h, c));
      note(ReadMonths(h, c));
      for (int i = 0; i < h.ExDates.Count(); ++i) c.ExDates.push_back(h.ExDates.GetItem(i));
      // What passed the checks must write back as the same fields.
      if (m_problem == TRuleProblem::None) {
        TRecurrencyHandler again;
        again.Rule = ComposeRule(c, m_rule);
        try {
          again.Parse();
          if (!SameFields(h, again)) m_problem = TRuleProblem::Other;
        } catch (const std::exception&) {
          m_problem = TRuleProblem::Other;
        }
      }
    }
  }
  m_read = c;
  m_choices = c;
}

// A change to Weekly with no days chosen starts with the start's weekday, so a Wednesday start
// sets day 4. Days chosen earlier are kept, and a rule that was already weekly without days is
// left alone.
void TRecurrenceEditorModel::SetKind(TRecurrenceKind kind) {
  if (kind == TRecurrenceKind::Weekly && m_choices.Kind != kind && m_choices.WeekDays.none()) {
    m_choices.WeekDays.set(static_cast<std::size_t>(WeekdayNumber(m_start.date())));
  }
  m_choices.Kind = kind;
}

void TRecurrenceEditorModel::SetEnd(TRecurrenceEnd end) {
  // Only a missing end date is filled in, so one set earlier survives switching the end mode back
  // and forth. The start's own date passes Check.
  if (end == TRecurrenceEnd::ByDate && !wall::HasTime(m_choices.Until)) {
    m_choices.Until = QDateTime(m_start.date(), QTime(0, 0), Qt::UTC);
  }
  // A count below 1 stands for no limit in the handler, so it is raised to 1 here.
  if (end == TRecurrenceEnd::AfterCount) m_choices.Count = std::clamp(m_choices.Count, 1, kMaxCount);
  m_choices.End = end;
}

void TRecurrenceEditorModel::RemoveExDate(int index) {
  if (index < 0 || index >= static_cast<int>(m_choices.ExDates.size())) return;
  m_choices.ExDates.erase(m_choices.ExDates.begin() + index);
}

TRecurrenceEditorModel::TCheck TRecurrenceEditorModel::Check() const {
  // Tests only what ResultRule would compose anew: an unchanged rule passes even if it ends before
  // the start. Dates alone are compared, so an end on the start's day is accepted whatever its
  // time.
  const bool writes = Changed() && m_choices.Kind != TRecurrenceKind::None && m_choices.Kind != TRecurrenceKind::Unknown;
  if (writes && m_choices.End == TRecurrenceEnd::ByDate && m_choices.Until.date() < m_start.date()) {
    return TCheck::UntilBeforeStart;
  }
  return TCheck::Ok;
}

QString TRecurrenceEditorModel::ResultRule() const {
  // Returning the text itself, not a recomposed one, keeps the spelling of a rule nobody edited.
  if (!Changed()) return m_rule;
  if (m_choices.Kind == TRecurrenceKind::None) return QString();
  if (m_choices.Kind == TRecurrenceKind::Unknown) return m_rule;
  return ComposeRule(m_choices, m_rule);
}

QString TRecurrenceEditorModel::ComposeRule(const TRecurrenceChoices& c, const QString& baseRule) {
  if (c.Kind == TRecurrenceKind::None) return QString();
  if (c.Kind == TRecurrenceKind::Unknown) return baseRule;
  // Starting from the parsed base carries over handler fields that are not set below. Each field
  // the choices govern must therefore be overwritten or cleared, or its old value would stay in
  // the result.
  TRecurrencyHandler h = ParsedOrEmpty(baseRule);
  h.Frequency = FrequencyOf(c.Kind);
  h.Interval = c.Interval;
  h.Count = c.End == TRecurrenceEnd::AfterCount ? c.Count : 0;
  h.Until = c.End == TRecurrenceEnd::ByDate ? c.Until : QDateTime();
  // The choices have no hours, so these are always dropped; Read reports a rule that has them as
  // Hours.
  h.ByHour.Clear();
  h.ByMonth.Clear();
  if (c.Kind == TRecurrenceKind::Yearly && c.Month >= 1 && c.Month <= 12) h.ByMonth.Add(c.Month);
  // ByDay, Days and DayWeekNumbers describe the same weekdays and must change together; all three
  // are emptied before being refilled.
  h.ByDay.Clear();
  h.Days.reset();
  h.DayWeekNumbers.fill(0);
  if (c.Kind == TRecurrenceKind::Weekly) {
    for (int day = 1; day <= 7; ++day) {
      if (!c.WeekDays.test(static_cast<std::size_t>(day))) continue;
      h.Days.set(static_cast<std::size_t>(day));
      h.ByDay.Add(day);
    }
  } else if ((c.Kind == TRecurrenceKind::Monthly || c.Kind == TRecurrenceKind::Yearly) &&
             c.MonthDay == TMonthDayMode::NthWeekday && c.Weekday >= 1 && c.Weekday <= 7) {
    h.Days.set(static_cast<std::size_t>(c.Weekday));
    h.SetDayWeekNumber(c.Weekday, static_cast<std::uint8_t>(c.Ordinal));
    // An entry packs the ordinal in front of the weekday: the second Tuesday is 10 * 2 + 3 = 23,
    // while a weekly Tuesday above is plain 3.
    h.ByDay.Add(10 * c.Ordinal + c.Weekday);
  }
  // Rebuilt from the choices, so a range taken out by RemoveExDate does not return from the base
  // rule.
  h.ExDates.Clear();
  for (const TDateItem& item : c.ExDates) h.ExDates.Add(item.StartDate, item.EndDate);
  return h.Compose();
}

}  // namespace zelvane
