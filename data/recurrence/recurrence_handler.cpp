// Reading and writing rule texts; the expansion is in recurrence_expansion.cpp.
#include "data/recurrence/recurrence_handler.h"

#include <QStringList>

#include "data/recurrence/recurrence_date_time.h"
#include "data/recurrence/wall_time.h"
#include "platform/exception.h"

namespace zelvane {

namespace {

// The position of each name is its TRecurrenceFrequency value: Parse stores the loop index as
// Frequency, and Compose indexes with it. Reordering the names would change what existing rules
// mean.
constexpr const char* kFrequencyNames[] = {"HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
// Compose order Monday first; the weekday number each code stands for.
constexpr struct {
  const char* code;
  int weekday;
} kComposeDays[] = {{"MO", 2}, {"TU", 3}, {"WE", 4}, {"TH", 5}, {"FR", 6}, {"SA", 7}, {"SU", 1}};
// The position plus one is the weekday number, so SU becomes 1 and SA 7.
constexpr const char* kReplaceOrder[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

QString AfterEquals(const QString& part) {
  const qsizetype eq = part.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : part.mid(eq + 1);
}

void CheckRange(const planrecurr::TIntList& list, int low, int high, const char* what) {
  for (int v : list.Items()) {
    if (v < low || v > high) {
      throw platform::EConvertError(std::string(what) + " value " + std::to_string(v) + " is out of range");
    }
  }
}

}  // namespace

// Each field a rule part can set goes back to its default first, except Days, which changes only
// when a BYDAY part is read. Generate relies on this: it sets every weekday before calling, and a
// rule without BYDAY keeps them. When a key occurs twice, the later part wins.
void TRecurrencyHandler::Parse() {
  Frequency = kFreqNone;
  Count = 0;
  Until = QDateTime();
  Interval = 1;
  ByDay.Clear();
  ByMonth.Clear();
  ByHour.Clear();
  DayWeekNumbers.fill(0);

  QString work = Rule.toUpper() + QLatin1Char(';');
  work.removeIf([](QChar c) { return c.isSpace(); });
  // Keeps the whole text, because the next step cuts off the excluded dates that are read from it
  // at the end.
  const QString full = work;

  const qsizetype hash = work.indexOf(QLatin1Char('#'));
  if (hash >= 0) work = work.left(hash) + QLatin1Char(';');
  if (work.contains(QLatin1String("RRULE:"))) work.remove(0, 6);

  // The parts before each ";" in turn (the text always ends with one).
  QStringList parts = work.split(QLatin1Char(';'));
  // Drops the empty piece behind the closing semicolon.
  parts.removeLast();
  for (const QString& part : parts) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    const QString key = eq < 0 ? QString() : part.left(eq);
    if (key == QLatin1String("FREQ")) {
      for (int f = 0; f < 5; ++f) {
        if (part.contains(QLatin1String(kFrequencyNames[f]))) {
          Frequency = static_cast<std::uint8_t>(f);
          break;
        }
      }
    } else if (key == QLatin1String("COUNT")) {
      Count = TextToInt(AfterEquals(part)).value_or(0);
    } else if (key == QLatin1String("UNTIL")) {
      Until = ParseRRuleDateTime(AfterEquals(part));
    } else if (key == QLatin1String("INTERVAL")) {
      Interval = TextToInt(AfterEquals(part)).value_or(1);
    } else if (key == QLatin1String("BYDAY")) {
      QString days = AfterEquals(part).trimmed();
      // Turns codes into digits so that the list can be read as integers: "2MO,FR" becomes "22,6".
      // "-1FR" becomes -16, whose remainder -6 is no weekday, so it stays in ByDay but sets no bit
      // in Days.
      for (int i = 0; i < 7; ++i) days.replace(QLatin1String(kReplaceOrder[i]), QString::number(i + 1));
      ByDay.SetCommaText(days);
      ByDay.Cursor = 0;
      Days.reset();
      for (int v : ByDay.Items()) {
        const int w = v % 10;
        if (w < 1 || w > 7) continue;
        Days.set(static_cast<std::size_t>(w));
        // An ordinal that does not fit the byte can never match a day.
        const int ordinal = v / 10;
        // Each weekday holds a single ordinal, so the last entry for it counts. Without the cap,
        // 256 would wrap to 0, which means every such weekday.
        DayWeekNumbers[static_cast<std::size_t>(w)] =
            static_cast<std::uint8_t>(ordinal > 255 ? 255 : ordinal);
      }
    } else if (key == QLatin1String("BYHOUR")) {
      // Filled and checked in a local list, so a value out of range throws before ByHour takes it.
      planrecurr::TIntList hours;
      hours.SetCommaText(AfterEquals(part));
      CheckRange(hours, 0, 23, "BYHOUR");
      ByHour = hours;
      ByHour.Cursor = 0;
    } else if (key == QLatin1String("BYMONTH")) {
      planrecurr::TIntList months;
      months.SetCommaText(AfterEquals(part));
      CheckRange(months, 1, 12, "BYMONTH");
      ByMonth = months;
      ByMonth.Cursor = 0;
    }
  }

  // For a single month, cursor 1 equals the count, so StepListedMonths wraps to that month on its
  // first step. Generate then overrides this when the start's month is listed.
  if (!ByDay.IsEmpty() && !ByMonth.IsEmpty()) ByMonth.Cursor = 1;

  const QLatin1String exMarker("#EXDATES:");
  const qsizetype ex = full.indexOf(exMarker);
  if (ex < 0) {
    ExDates.Clear();
    return;
  }
  const QString list = full.mid(ex + exMarker.size()) + QLatin1Char(',');
  for (const QString& piece : list.split(QLatin1Char(','))) {
    const qsizetype slash = piece.indexOf(QLatin1Char('/'));
    if (slash < 0) continue;
    const QDateTime start = ParseRRuleDateTime(piece.left(slash));
    const QDateTime end = ParseRRuleDateTime(piece.mid(slash + 1));
    ExDates.Add(start, end);
  }
}

// Weekdays come from Days and DayWeekNumbers, not from ByDay, so a caller changing weekdays must
// change those two. A Frequency of 5 or more leaves FREQ empty, which Parse reads back as
// kFreqNone.
void TRecurrencyHandler::Compose(QString& text) const {
  text = QStringLiteral("RRULE:FREQ=");
  if (Frequency < 5) text += QLatin1String(kFrequencyNames[Frequency]);
  if (Count > 0) text += QStringLiteral(";COUNT=") + QString::number(Count);
  if (wall::HasTime(Until)) text += QStringLiteral(";UNTIL=") + FormatRRuleDateTime(Until);
  // An interval of 1 or less is left out and so reads back as 1.
  if (Interval > 1) text += QStringLiteral(";INTERVAL=") + QString::number(Interval);
  if (!ByMonth.IsEmpty()) {
    QStringList months;
    for (int m : ByMonth.Items()) months << QString::number(m);
    text += QStringLiteral(";BYMONTH=") + months.join(QLatin1Char(','));
  }
  if (Days.any()) {
    QStringList days;
    for (const auto& d : kComposeDays) {
      if (!Days.test(static_cast<std::size_t>(d.weekday))) continue;
      const int ordinal = DayWeekNumbers[static_cast<std::size_t>(d.weekday)];
      days << (ordinal != 0 ? QString::number(ordinal) : QString()) + QLatin1String(d.code);
    }
    text += QStringLiteral(";BYDAY=") + days.join(QLatin1Char(','));
  }
  // Has to come last: Parse cuts the rule parts at the first "#", so a part written after it would
  // be lost.
  if (!ExDates.IsEmpty()) {
    QStringList ranges;
    for (int i = 0; i < ExDates.Count(); ++i) {
      const TDateItem e = ExDates.GetItem(i);
      ranges << FormatRRuleDateTime(e.StartDate) + QLatin1Char('/') + FormatRRuleDateTime(e.EndDate);
    }
    text += QStringLiteral("#EXDATES:") + ranges.join(QLatin1Char(','));
  }
}

QString TRecurrencyHandler::Compose() const {
  QString text;
  Compose(text);
  return text;
}

std::uint8_t TRecurrencyHandler::GetDayWeekNumber(int weekday) const {
  if (weekday < 1 || weekday > 7) return 0;
  return DayWeekNumbers[static_cast<std::size_t>(weekday)];
}

// Does not touch Days: the ordinal has an effect only while the weekday's bit is set there as
// well.
void TRecurrencyHandler::SetDayWeekNumber(int weekday, std::uint8_t ordinal) {
  if (weekday < 1 || weekday > 7) return;
  DayWeekNumbers[static_cast<std::size_t>(weekday)] = ordinal;
}

// Index moves on even when nothing is found, and start and end then keep their values. Generate
// sets it back to 0.
bool TRecurrencyHandler::GetNextOccurrence(QDateTime& start, QDateTime& end) {
  const bool found = Index >= 0 && Index < Dates.Count();
  if (found) {
    const TDateItem item = Dates.GetItem(Index);
    start = item.StartDate;
    end = item.EndDate;
  }
  ++Index;
  return found;
}

// With no occurrences, for example when all are excluded, this falls back to EndTime, converted to
// the same zone-free form as the entries in Dates.
QDateTime TRecurrencyHandler::GetLastEndDate() const {
  if (Dates.IsEmpty()) return wall::ToQDateTime(wall::FromQDateTime(EndTime));
  return Dates.GetItem(Dates.Count() - 1).EndDate;
}

}  // namespace zelvane
