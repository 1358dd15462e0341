/*
 * Turns the recurrence line of another program's event into the organiser's own rule text, or into
 * a reason why that cannot be done. ForeignRuleText picks one of two readers, iCalendar or
 * vCalendar 1.0, and both fill the same TRuleParts. Compose then checks those parts against the
 * event's start, rewrites them into forms the organiser can hold and lets TRecurrencyHandler write
 * the text. A problem at any depth is thrown as a TRuleError and caught in ForeignRuleText, so a
 * rule is either converted whole or not at all.
 */
#include "exchange/calendar/foreign_rule.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "data/recurrence/recurrence_handler.h"
#include "data/shared/date_serial.h"
#include "exchange/vcalendar/vcal_date_time.h"
#include "platform/exception.h"

namespace zelvane {

namespace {

// The rule as both formats state it, before it is checked against what the
// organiser's rules can hold. Weekdays 1 Sunday .. 7 Saturday.
struct TRuleParts {
  int Frequency = -1;  // kFreqHourly .. kFreqYearly
  int Interval = 1;
  int Count = 0;  // 0: none
  std::optional<double> Until;
  std::vector<std::pair<int, int>> ByDay;  // (ordinal, 0 for every; weekday)
  std::vector<int> ByMonth;
  std::vector<int> ByMonthDay;
  int WeekStart = 2;  // Monday, iCalendar's default
};

// Carries a refusal up to ForeignRuleText. Unreadable decides what the import does next: true
// refuses the whole file, false brings the event in once without its rule. It does not derive from
// std::exception, so a handler for that type would not catch it.
struct TRuleError {
  std::string Why;
  bool Unreadable = false;
};

// A rule its format allows that the organiser's rules cannot hold.
[[noreturn]] void Fail(const std::string& why) { throw TRuleError{why, false}; }
// A rule that breaks its format's grammar.
[[noreturn]] void Bad(const std::string& why) { throw TRuleError{why, true}; }

// Both tables are indexed by weekday minus 1, so Sunday must stay first.
constexpr const char* kDayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Gives 0 for a text that is no weekday code, which ReadVCalendar10 uses to tell weekdays from
// other tokens.
int WeekdayOfCode(const QString& code) {
  for (int i = 0; i < 7; ++i) {
    if (code == QLatin1String(kDayCodes[i])) return i + 1;
  }
  return 0;
}

// An empty text or a number too large for an int is refused as unreadable too, not read as 0.
int Number(const QString& text, const char* what) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) Bad(std::string("its ") + what + " \"" + text.toStdString() + "\" is not a number");
  return value;
}

// An end as a date-time; a date alone stands for the last moment of its day.
double UntilValue(const QString& text) {
  const bool dateAlone = VCalTextIsDate(text.toStdString());
  try {
    const double value = VCalTextToDateTime(text.toStdString());
    // Adds 86399 seconds, so the end becomes 23:59:59 and an occurrence at 15:00 on the last day
    // still counts.
    return dateAlone ? value + (86400.0 - 1) / 86400 : value;
  } catch (const platform::EConvertError&) {
    Bad("its end \"" + text.toStdString() + "\" is no date");
  }
}

// 1 Sunday .. 7 Saturday.
int WeekdayOf(const QDate& date) { return date.dayOfWeek() % 7 + 1; }
// Days 1 to 7 are the first of their weekday and 8 to 14 the second; the 15th gives 14 / 7 + 1 =
// 3.
int OrdinalOf(const QDate& date) { return (date.day() - 1) / 7 + 1; }

// ---- iCalendar

void ReadICalendar(const QString& rule, TRuleParts& parts) {
  for (const QString& piece : rule.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    // Without an equals sign left(-1) gives the whole piece, which then counts as a key with an
    // empty value.
    const QString key = piece.left(eq).trimmed().toUpper();
    const QString value = eq < 0 ? QString() : piece.mid(eq + 1).trimmed().toUpper();
    const QStringList list = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (key == QLatin1String("FREQ")) {
      // The position in this list is stored as the frequency, so the order must match the kFreq
      // constants.
      static const char* const kNames[] = {"HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
      for (int f = 0; f < 5; ++f) {
        if (value == QLatin1String(kNames[f])) parts.Frequency = f;
      }
      // SECONDLY and MINUTELY are proper iCalendar, so they end in Fail and cost the event its
      // recurrence, not the user the whole file.
      if (parts.Frequency < 0) Fail("it repeats " + value.toLower().toStdString() + ", more often than every hour");
    } else if (key == QLatin1String("INTERVAL")) {
      parts.Interval = Number(value, "interval");
    } else if (key == QLatin1String("COUNT")) {
      parts.Count = Number(value, "count");
      if (parts.Count < 1) Bad("its count " + value.toStdString() + " gives no occurrence");
    } else if (key == QLatin1String("UNTIL")) {
      parts.Until = UntilValue(value);
    } else if (key == QLatin1String("WKST")) {
      parts.WeekStart = WeekdayOfCode(value);
      if (parts.WeekStart == 0) Bad("its week start \"" + value.toStdString() + "\" is no weekday");
    } else if (key == QLatin1String("BYMONTH")) {
      for (const QString& m : list) parts.ByMonth.push_back(Number(m, "month"));
    } else if (key == QLatin1String("BYMONTHDAY")) {
      for (const QString& d : list) parts.ByMonthDay.push_back(Number(d, "day of the month"));
    } else if (key == QLatin1String("BYDAY")) {
      static const QRegularExpression kEntry(QStringLiteral("^([+-]?\\d{1,2})?(SU|MO|TU|WE|TH|FR|SA)$"));
      for (const QString& entry : list) {
        const QRegularExpressionMatch m = kEntry.match(entry);
        if (!m.hasMatch()) Bad("its weekday \"" + entry.toStdString() + "\" is not one");
        // "MO" gives 0 for every Monday, "2MO" gives 2 and "-1FR" gives -1. Negative numbers are
        // good grammar and pass here; Compose turns them down later. A written zero is an error,
        // as it would otherwise be taken for "every".
        const int ordinal = m.captured(1).isEmpty() ? 0 : Number(m.captured(1), "week number");
        if (m.captured(1).isEmpty() == false && ordinal == 0) Bad("its weekday \"" + entry.toStdString() + "\" is not one");
        parts.ByDay.emplace_back(ordinal, WeekdayOfCode(m.captured(2)));
      }
    } else if (key.startsWith(QLatin1String("X-"))) {
      // Another program's own extension: no part of the rule's meaning here.
    } else {
      // Parts such as BYSETPOS or BYWEEKNO narrow the series, so skipping them silently would put
      // the event on wrong days.
      Fail("it uses " + key.toStdString() + ", which the organiser's rules cannot hold");
    }
  }
  // Can happen although the caller saw "FREQ=", for instance when it was only the tail of a longer
  // key such as X-FREQ.
  if (parts.Frequency < 0) Bad("it names no frequency (FREQ)");
}

// ---- vCalendar 1.0

void ReadVCalendar10(const QString& rule, TRuleParts& parts, const QDate& start) {
  // Reads the rule token by token: the head gives kind and interval, and the rest are days,
  // months, a count or an end. "MP2 1+ MO #6" becomes monthly with interval 2, the pair (1, 2) for
  // the first Monday, and a count of 6.
  const QStringList tokens = rule.toUpper().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  static const QRegularExpression kHead(QStringLiteral("^(D|W|MP|MD|YM|YD)(\\d+)$"));
  const QRegularExpressionMatch head = tokens.isEmpty() ? QRegularExpressionMatch() : kHead.match(tokens[0]);
  if (!head.hasMatch()) Bad("it is neither an iCalendar nor a vCalendar 1.0 rule");
  const QString kind = head.captured(1);
  parts.Interval = Number(head.captured(2), "interval");
  parts.Frequency = kind == QLatin1String("D")   ? kFreqDaily
                    : kind == QLatin1String("W") ? kFreqWeekly
                    : kind.startsWith(QLatin1Char('M')) ? kFreqMonthly
                                                        : kFreqYearly;
  static const QRegularExpression kOccurrence(QStringLiteral("^([1-5])([+-])$"));
  static const QRegularExpression kDayNumber(QStringLiteral("^(\\d{1,3})([+-]?)$"));
  static const QRegularExpression kDate(QStringLiteral("^\\d{8}(T\\d{6}Z?)?$"));
  // These two flags hold the order of the closing tokens: after a count only an end date may
  // follow, and after an end date nothing may.
  bool ended = false;
  bool counted = false;
  int ordinal = 0;  // the occurrence the next weekdays of MP take
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    const QString& t = tokens[i];
    if (ended) Fail("it holds more than one rule or text after its end (\"" + t.toStdString() + "\")");
    if (t.startsWith(QLatin1Char('#'))) {
      if (counted) Bad("it gives two counts");
      counted = true;
      const int n = Number(t.mid(1), "count");
      if (n < 0) Bad("its count " + t.toStdString() + " is below 0");
      parts.Count = n;  // #0: for ever
      continue;
    }
    // Tested before the check on counted below, so that "#5" followed by an end date is accepted
    // as one rule with both limits.
    if (kDate.match(t).hasMatch()) {
      parts.Until = UntilValue(t);
      ended = true;
      continue;
    }
    if (counted) Fail("it holds more than one rule (\"" + t.toStdString() + "\" after its count)");
    const int weekday = WeekdayOfCode(t);
    if (weekday != 0 && (kind == QLatin1String("W") || kind == QLatin1String("MP"))) {
      // One occurrence serves all weekdays up to the next one: "2+ MO WE" gives the second Monday
      // and the second Wednesday. For kind W the ordinal stays 0, meaning every week.
      if (kind == QLatin1String("MP") && ordinal == 0) Bad("its weekday " + t.toStdString() + " has no occurrence (1+ to 5-) before it");
      parts.ByDay.emplace_back(ordinal, weekday);
      continue;
    }
    if (kind == QLatin1String("MP")) {
      const QRegularExpressionMatch m = kOccurrence.match(t);
      if (!m.hasMatch()) Bad("\"" + t.toStdString() + "\" is no week occurrence (1+ to 5-)");
      // "1-" becomes -1, the last of the month; Compose refuses it as the organiser counts from
      // the start only.
      ordinal = m.captured(1).toInt() * (m.captured(2) == QLatin1String("-") ? -1 : 1);
      continue;
    }
    if (kind == QLatin1String("MD") && t == QLatin1String("LD")) {
      parts.ByMonthDay.push_back(-1);
      continue;
    }
    const QRegularExpressionMatch m = kDayNumber.match(t);
    if (m.hasMatch() && (kind == QLatin1String("MD") || kind == QLatin1String("YM") || kind == QLatin1String("YD"))) {
      const int n = m.captured(1).toInt();
      const bool fromEnd = m.captured(2) == QLatin1String("-");
      if (kind == QLatin1String("YM")) {
        if (!m.captured(2).isEmpty()) Bad("\"" + t.toStdString() + "\" is no month");
        parts.ByMonth.push_back(n);
      } else if (kind == QLatin1String("MD")) {
        parts.ByMonthDay.push_back(fromEnd ? -n : n);
      } else {
        // Days of the year match the start's month and day every year only
        // up to 28 February; later ones move by a day in leap years.
        if (fromEnd || n != start.dayOfYear() || n > 59) {
          Fail("it repeats on day " + t.toStdString() + " of the year, which the organiser's rules cannot hold");
        }
      }
      continue;
    }
    Bad("\"" + t.toStdString() + "\" has no meaning in a vCalendar 1.0 rule of kind " + kind.toStdString());
  }
  // An MP rule without days takes its place in the month from the start: a start on Tuesday the
  // 14th means the second Tuesday.
  if (kind == QLatin1String("MP") && parts.ByDay.empty()) parts.ByDay.emplace_back(OrdinalOf(start), WeekdayOf(start));
  // Repeats the limit for a YD rule that lists no days and so means the start's own day. Day 59 is
  // 28 February (31 + 28), the last one that leap years do not shift.
  if (kind == QLatin1String("YD") && start.dayOfYear() > 59) {
    Fail("it repeats on day " + std::to_string(start.dayOfYear()) +
         " of the year, which falls on another date in leap years");
  }
  // Neither a count nor an end: the format's default of two occurrences.
  if (!counted && !parts.Until) parts.Count = 2;
}

// ---- What the organiser's rules hold

std::string DayName(int ordinal, int weekday) {
  static const char* const kNth[] = {"", "first", "second", "third", "fourth", "fifth"};
  const std::string name = kDayNames[weekday - 1];
  if (ordinal == 0) return name;
  if (ordinal == -1) return "last " + name;
  if (ordinal < 0) return std::to_string(-ordinal) + ". last " + name;
  return ordinal <= 5 ? std::string(kNth[ordinal]) + " " + name : std::to_string(ordinal) + ". " + name;
}

// The weekly skip of the organiser's rules starts a new stretch of weeks on
// Saturday. A fortnightly (or longer) rule keeps the format's meaning when
// the weeks WKST starts put its days (and the start's) in the same weeks:
// all of them on or after the week start counted from Saturday, or all before.
bool WeeksGroupAlike(const std::vector<std::pair<int, int>>& byDay, int startWeekday, int weekStart) {
  // With weeks from Monday the cut is 2, so Saturday (0) and Sunday (1) lie before it and Monday
  // to Friday after. Sunday together with Monday then gives false, while Monday with Friday gives
  // true. With weeks from Saturday the cut is 0, nothing lies before it and every choice of days
  // agrees.
  const int cut = weekStart % 7;  // Saturday 0, Sunday 1, Monday 2, ...
  bool before = false;
  bool after = false;
  auto mark = [&](int weekday) { (weekday % 7 < cut ? before : after) = true; };
  mark(startWeekday);
  for (const auto& [ordinal, weekday] : byDay) mark(weekday);
  return !(before && after);
}

// An empty list gives false. The ordinals are not looked at, which holds because Compose has
// already refused them for the daily and weekly rules that ask.
bool EveryDay(const std::vector<std::pair<int, int>>& byDay) {
  bool seen[8] = {};
  for (const auto& entry : byDay) seen[entry.second] = true;
  return std::all_of(seen + 1, seen + 8, [](bool b) { return b; });
}

// The date of the count-th occurrence of a yearly rule kept with BYMONTH,
// whose first step repeats the start in the organiser's expansion, so that
// its COUNT would give one occurrence fewer: such a rule ends by this date.
QDate LastOfYearly(const TRuleParts& parts, const QDate& start) {
  // Relies on checks made by Compose: the interval is at least 1, or the loop would not advance;
  // the months are sorted, so dates are met in order; and ByDay holds at most one entry. From 10
  // March with months 3 and 9 and a count of 3, it passes 10 March and 10 September and returns 10
  // March of the next year.
  int found = 0;
  for (int year = start.year(); year <= 9999; year += parts.Interval) {
    for (int month : parts.ByMonth) {
      QDate day;
      if (parts.ByDay.empty()) {
        day = QDate(year, month, start.day());
      } else {
        const auto [ordinal, weekday] = parts.ByDay.front();
        const QDate first(year, month, 1);
        // Goes to the first such weekday of the month, then on by whole weeks. If the 1st is a
        // Wednesday (4), the second Monday (2) lies (2 - 4 + 7) % 7 + 7 = 12 days later, on the
        // 13th. A fifth weekday the month lacks lands in the next month and leaves day invalid, so
        // it is not counted.
        const QDate candidate = first.addDays((weekday - WeekdayOf(first) + 7) % 7 + 7 * (ordinal - 1));
        if (candidate.month() == month) day = candidate;
      }
      if (!day.isValid() || day < start) continue;
      if (++found == parts.Count) return day;
    }
  }
  Fail("it ends after the year 9999");
}

// Settles a rule with two limits first, then refuses what the organiser cannot hold, then
// simplifies by frequency, and only then fills the handler. It changes parts as it goes, so later
// steps see the simplified rule.
QString Compose(TRuleParts& parts, double start) {
  const QDateTime startTime = SerialToDateTime(start);
  const QDate startDate = startTime.date();
  const int startWeekday = WeekdayOf(startDate);
  const int f = parts.Frequency;
  if (parts.Interval < 1) Bad("its interval " + std::to_string(parts.Interval) + " is below 1");
  if (parts.Count > 0 && parts.Until) {
    // Both: the series ends with whichever comes first (vCalendar 1.0 says
    // so; iCalendar forbids the pair, whose meaning is the same).
    TRuleParts byCount = parts;
    // Without its end the copy cannot enter this branch again, so the call goes only one level
    // deep.
    byCount.Until.reset();
    const QString countRule = Compose(byCount, start);
    TRecurrencyHandler series;
    series.Rule = countRule;
    series.StartTime = startTime;
    series.EndTime = startTime;
    series.Generate();
    // Compares where the count alone would stop with the end. Ten daily occurrences with an end on
    // the fifth day stop too late, so the count is dropped and the end rules; with an end on the
    // twentieth day the count rule is returned as it is.
    const double last = DateTimeToSerial(series.Dates.GetItem(series.Dates.Count() - 1).StartDate);
    if (last <= *parts.Until) return countRule;
    parts.Count = 0;
  }
  for (int m : parts.ByMonth) {
    if (m < 1 || m > 12) Bad("its month " + std::to_string(m) + " is not one");
  }
  for (std::size_t i = 0; i < parts.ByDay.size(); ++i) {
    const auto [ordinal, weekday] = parts.ByDay[i];
    if (ordinal < 0) Fail("it repeats on the " + DayName(ordinal, weekday) + ", counted from the end of the month");
    if (ordinal > 5) Fail("it repeats on the " + DayName(ordinal, weekday) + " of the year");
    if (ordinal > 0 && f != kFreqMonthly && f != kFreqYearly) {
      Fail("it repeats on the " + DayName(ordinal, weekday) + " in a rule that is neither monthly nor yearly");
    }
    // Each weekday gets a single week number in the handler, so the first and the third Monday
    // together cannot be stored. The same entry given twice does no harm and passes.
    for (std::size_t j = i + 1; j < parts.ByDay.size(); ++j) {
      if (parts.ByDay[j].second == weekday && parts.ByDay[j].first != ordinal) {
        Fail("it repeats on " + std::string(kDayNames[weekday - 1]) + " in two places of the month");
      }
    }
  }
  // A day of the month is kept only as the start's own day.
  for (int d : parts.ByMonthDay) {
    if (d < 0) {
      Fail("it repeats on the " + (d == -1 ? std::string("last day") : std::to_string(-d) + ". day from the end") +
           " of the month, counted from its end");
    }
    // A lone entry equal to the start's day is accepted and then never written, because the rule
    // repeats on that day anyway: day 15 needs a start on the 15th.
    if (d != startDate.day() || parts.ByMonthDay.size() > 1 || (f != kFreqMonthly && f != kFreqYearly)) {
      Fail("it repeats on day " + std::to_string(d) + " of the month, not on the start's day alone");
    }
  }
  if (!parts.ByMonthDay.empty() && !parts.ByDay.empty()) Fail("it repeats on weekdays that are also given days of the month");
  // LastOfYearly needs the months in ascending order, and the tests for a single month below would
  // miss one that is written twice.
  std::sort(parts.ByMonth.begin(), parts.ByMonth.end());
  parts.ByMonth.erase(std::unique(parts.ByMonth.begin(), parts.ByMonth.end()), parts.ByMonth.end());
  if (!parts.ByMonth.empty() && f != kFreqYearly) Fail("it limits a rule that is not yearly to some months");

  const double startDay = std::floor(start);
  const double timeOfDay = start - startDay;
  switch (f) {
    case kFreqHourly:
      if (!parts.ByDay.empty() || !parts.ByMonthDay.empty()) Fail("it limits an hourly rule to some days");
      // UNTIL counts whole days in the organiser's rules: an hourly series
      // ends by its count instead.
      if (parts.Until) {
        // From 08:00 until 17:00 every 4 hours gives 9 / 4 = 2.25, so 2 steps and a count of 3:
        // 08:00, 12:00 and 16:00. The small addition keeps an occurrence exactly on the end from
        // being lost to rounding.
        const double steps = std::floor((*parts.Until - start) * 24.0 / parts.Interval + 1e-7);
        // An end before the start still leaves the start itself, and the cap keeps a distant end
        // within the range of int.
        parts.Count = steps < 0 ? 1 : static_cast<int>(std::min(steps, 1e6)) + 1;
        parts.Until.reset();
      }
      break;
    case kFreqDaily:
    case kFreqWeekly:
      if (EveryDay(parts.ByDay)) parts.ByDay.clear();
      if (f == kFreqDaily && !parts.ByDay.empty() && parts.Interval > 1) {
        Fail("it repeats every " + std::to_string(parts.Interval) + " days on chosen weekdays only");
      }
      // A weekly rule falls on the start's weekday by itself, so naming only that day adds
      // nothing.
      if (f == kFreqWeekly && parts.ByDay.size() == 1 && parts.ByDay.front().second == startWeekday) parts.ByDay.clear();
      if (f == kFreqWeekly && parts.Interval > 1 && !WeeksGroupAlike(parts.ByDay, startWeekday, parts.WeekStart)) {
        Fail("it repeats every " + std::to_string(parts.Interval) + " weeks on days its weeks (from " +
             kDayNames[parts.WeekStart - 1] + ") group otherwise than the organiser's");
      }
      break;
    case kFreqMonthly:
      if (parts.ByDay.empty() && startDate.day() > 28) {
        Fail("it repeats on day " + std::to_string(startDate.day()) + " of every month, which some months lack");
      }
      break;
    default:  // yearly
      if (!parts.ByDay.empty()) {
        // Accepts, for example, the fourth Thursday of month 11, provided the start itself is such
        // a day, as checked next.
        if (parts.ByMonth.size() != 1 || parts.ByDay.size() != 1 || parts.ByDay.front().first == 0) {
          Fail("it repeats yearly on weekdays other than the first to fifth of one weekday in one month");
        }
        const auto [ordinal, weekday] = parts.ByDay.front();
        if (startDate.month() != parts.ByMonth.front() || WeekdayOf(startDate) != weekday ||
            OrdinalOf(startDate) != ordinal) {
          Fail("its start is not on the " + DayName(ordinal, weekday) + " of its month");
        }
      } else {
        // Dropping the start's own month leaves a plain yearly rule, which can keep its count
        // instead of having it turned into an end date below.
        if (parts.ByMonth.size() == 1 && parts.ByMonth.front() == startDate.month()) parts.ByMonth.clear();
        if (startDate.month() == 2 && startDate.day() == 29) Fail("it repeats on 29 February, which most years lack");
        if (!parts.ByMonth.empty()) {
          if (std::find(parts.ByMonth.begin(), parts.ByMonth.end(), startDate.month()) == parts.ByMonth.end()) {
            Fail("its start is not in one of its months");
          }
          if (startDate.day() > 28) Fail("it repeats on day " + std::to_string(startDate.day()) + " of months some lack");
        }
      }
      if (!parts.ByMonth.empty() && parts.Count > 0) {
        // Adding the start's time of day makes the end fall exactly on the last occurrence, so the
        // comparison of times further down does not cut that day off.
        parts.Until = DateTimeToSerial(QDateTime(LastOfYearly(parts, startDate), QTime(), Qt::UTC)) + timeOfDay;
        parts.Count = 0;
      }
      break;
  }

  TRecurrencyHandler handler;
  handler.Frequency = static_cast<std::uint8_t>(f);
  handler.Interval = parts.Interval;
  handler.Count = parts.Count;
  if (parts.Until) {
    // The organiser takes every occurrence on the end's day: one later on
    // that day than the end is not in the format's series.
    double day = std::floor(*parts.Until);
    // A series at 15:00 that ends at 12:00 on the 10th must stop on the 9th: 0.5 is less than
    // 0.625, so the day moves back by one. Half a second of tolerance keeps an end equal to the
    // time of day on its own day.
    if (*parts.Until - day < timeOfDay - 0.5 / 86400) day -= 1;
    handler.Until = SerialToDateTime(std::max(day, startDay));
    if (day < startDay) {
      // Ends before it starts: the start alone.
      handler.Until = QDateTime();
      // No count is overwritten here: the steps above leave parts.Count at 0 whenever an end
      // remains.
      handler.Count = 1;
    }
  } else if (parts.Count == 0 && f == kFreqHourly) {
    // The organiser's hourly rules without an end stop after a hundred years
    // as every rule does; nothing to write.
  }
  for (int m : parts.ByMonth) handler.ByMonth.Add(m);
  for (const auto& [ordinal, weekday] : parts.ByDay) {
    handler.Days.set(static_cast<std::size_t>(weekday));
    // The cast loses nothing, since the checks above leave ordinals from 0 (every week) to 5.
    handler.SetDayWeekNumber(weekday, static_cast<std::uint8_t>(ordinal));
  }
  return handler.Compose();
}

}  // namespace

// Gives a Rule on success, or a Problem with Rule left empty; callers must test Problem first. The
// start matters to the result, because many rules are accepted only when they agree with its date.
TForeignRule ForeignRuleText(const QString& line, platform::TDateTime start) {
  TForeignRule result;
  // Drops a leading property name, so "RRULE:FREQ=DAILY" and "FREQ=DAILY" read alike. If nothing
  // is left, both Rule and Problem stay empty, which means no recurrence rather than an error.
  const qsizetype colon = line.indexOf(QLatin1Char(':'));
  const QString rule = (colon < 0 ? line : line.mid(colon + 1)).trimmed();
  try {
    if (rule.isEmpty()) return result;
    TRuleParts parts;
    // iCalendar rules must name FREQ and vCalendar 1.0 rules have no such key, so this one word
    // decides the reader, in either case of letters.
    if (rule.toUpper().contains(QLatin1String("FREQ="))) {
      ReadICalendar(rule, parts);
    } else {
      ReadVCalendar10(rule, parts, SerialToDateTime(start).date());
    }
    result.Rule = Compose(parts, start);
  } catch (const TRuleError& error) {
    result.Problem = error.Why;
    result.Unreadable = error.Unreadable;
  }
  return result;
}

}  // namespace zelvane
