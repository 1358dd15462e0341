// Recurrence rules of other programs' calendar files, imported through
// ImportCalendarFile, against a model of what the file's format means: each
// case's meaning is written out by hand from the vCalendar 1.0 and iCalendar
// grammars (unit, interval, weekdays with their week start, n-th weekdays,
// months, count, end), and the model finds the occurrences day by day over
// some years. A rule the organiser cannot hold refuses the file with a
// message naming the event and what the rule asks.
#include <gtest/gtest.h>

#include <QDate>
#include <optional>
#include <string>
#include <vector>

#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/exchange_error.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/exchange/calendar/occurrences.h"
#include "tests/exchange/exchange_test_support.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// What a rule means. Weekdays as Qt numbers them: 1 Monday .. 7 Sunday.
struct Meaning {
  // Day, Week, Month and Year are tested one date at a time by DayMatches. Hour can start several
  // times a day, so Expected steps through it by itself.
  enum Unit { Hour, Day, Week, Month, Year } unit = Day;
  int every = 1;
  std::vector<int> weekdays;                 // none: any (Day) or the start's (Week)
  std::vector<std::pair<int, int>> nth;      // (1..5 from the month's start, weekday)
  std::vector<int> months;                   // Year: none is the start's month
  int weekStart = 1;                         // Week with every > 1
  int count = 0;                             // 0: no count
  std::optional<QDateTime> until;            // last moment an occurrence may start
};

bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The ordinal of a weekday in its month is (day - 1) / 7 + 1: Monday 8 January 2024 gives 7 / 7 +
// 1 = 2, the second Monday. A month without a fifth Friday has no day that matches, so it is
// skipped and uses up none of the count.
bool NthMatches(const Meaning& m, const QDate& d) {
  for (const auto& [ordinal, weekday] : m.nth) {
    if (d.dayOfWeek() == weekday && (d.day() - 1) / 7 + 1 == ordinal) return true;
  }
  return false;
}

// Decides for one date whether the rule falls on it, leaving time, count and end to Expected.
// Dates must not lie before the start: Expected begins there, which keeps the differences below
// from going negative.
bool DayMatches(const Meaning& m, const QDate& start, const QDate& d) {
  switch (m.unit) {
    case Meaning::Day:
      return start.daysTo(d) % m.every == 0 && (m.weekdays.empty() || Has(m.weekdays, d.dayOfWeek()));
    case Meaning::Week: {
      // Goes back to the first day of the week the start lies in, so that intervals count calendar
      // weeks and not spans of seven days from the start. With Saturday weeks, Monday 1 January
      // 2024 gives (1 - 6 + 7) % 7 = 2 days back, to 30 December. Saturday 6 January is then 7
      // days on, in week 1, which a fortnightly rule skips; the 13th is in week 2 and counts. With
      // Monday weeks the 6th would have counted.
      const QDate weekOfStart = start.addDays(-((start.dayOfWeek() - m.weekStart + 7) % 7));
      const qint64 week = weekOfStart.daysTo(d) / 7;
      // A weekly rule without weekdays repeats on the weekday of its start.
      const std::vector<int> days = m.weekdays.empty() ? std::vector<int>{start.dayOfWeek()} : m.weekdays;
      return week % m.every == 0 && Has(days, d.dayOfWeek());
    }
    case Meaning::Month: {
      // Counts calendar months whatever the day: from 9 January to any day in March is 2.
      const int months = (d.year() - start.year()) * 12 + d.month() - start.month();
      if (months % m.every != 0) return false;
      // Without n-th weekdays the day of the month must equal that of the start. Months lacking
      // that day would simply be passed over, but the table gives rules from the 29th on only as
      // refusals or with an n-th weekday.
      return m.nth.empty() ? d.day() == start.day() : NthMatches(m, d);
    }
    case Meaning::Year: {
      if ((d.year() - start.year()) % m.every != 0) return false;
      // The interval is tested on the year alone, so a rule for January and June gives two starts
      // in each year that counts.
      if (!Has(m.months.empty() ? std::vector<int>{start.month()} : m.months, d.month())) return false;
      return m.nth.empty() ? d.day() == start.day() : NthMatches(m, d);
    }
    default:
      return false;
  }
}

// The starts the format gives, as wall-clock date-times, up to `horizon`.
std::vector<QDateTime> Expected(const Meaning& m, const QDateTime& start, const QDate& horizon) {
  std::vector<QDateTime> out;
  // Adds a start or reports that the series is over. Starts come in rising order, so after the
  // first refusal no later one could be let in, and both loops stop there. With a count and an
  // end, whichever is reached first refuses.
  auto admit = [&](const QDateTime& t) {
    // The end itself still belongs to the series: a start at exactly 10:00 on 25 March is admitted
    // when that is the end.
    if (m.until && t > *m.until) return false;
    if (m.count > 0 && static_cast<int>(out.size()) == m.count) return false;
    out.push_back(t);
    return true;
  };
  if (m.unit == Meaning::Hour) {
    // The work is done in the condition, hence the empty body. The times are held as UTC, so six
    // hours on are always six hours on the clock. Every 6 hours from midnight on 1 March to 12:00
    // on the 2nd gives seven starts.
    for (QDateTime t = start; t.date() <= horizon && admit(t); t = t.addSecs(3600LL * m.every)) {
    }
    return out;
  }
  for (QDate d = start.date(); d <= horizon; d = d.addDays(1)) {
    // The order of the two tests matters: admit adds to the list, so it may run only for a day
    // that matches.
    if (DayMatches(m, start.date(), d) && !admit(QDateTime(d, start.time(), Qt::UTC))) break;
  }
  return out;
}

// Both lists are compared as text, so a failed test prints dates with their weekdays. Seconds take
// no part in the comparison.
std::vector<std::string> Shown(const std::vector<QDateTime>& times) {
  std::vector<std::string> out;
  for (const QDateTime& t : times) out.push_back(t.toString("yyyy-MM-dd ddd hh:mm").toStdString());
  return out;
}

// UTC serves here as a calendar without summer time, so each wall-clock time exists once. It does
// not mean the event is in UTC.
QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

// Without a problem, the occurrences are compared with meaning. With one, meaning is left empty
// and is not looked at.
struct Case {
  const char* name;
  const char* rule;  // the RRULE line's value
  QDateTime start;
  Meaning meaning;
  const char* problem = nullptr;  // part of the refusal, for a rule the organiser cannot hold
};

// Sets what every rule has. The helpers below take the result by value and return it changed, so
// they can be nested around this call.
Meaning Mean(Meaning::Unit unit, int every, int count = 0, std::optional<QDateTime> until = {}) {
  Meaning m;
  m.unit = unit;
  m.every = every;
  m.count = count;
  m.until = until;
  return m;
}
// The week start makes a difference only for intervals above one week, so it defaults to Monday.
Meaning WithDays(Meaning m, std::vector<int> days, int weekStart = 1) {
  m.weekdays = std::move(days);
  m.weekStart = weekStart;
  return m;
}
// Months have an effect only with the Year unit; DayMatches does not look at them for monthly
// rules.
Meaning WithNth(Meaning m, std::vector<std::pair<int, int>> nth, std::vector<int> months = {}) {
  m.nth = std::move(nth);
  m.months = std::move(months);
  return m;
}
Meaning InMonths(Meaning m, std::vector<int> months) {
  m.months = std::move(months);
  return m;
}

using M = Meaning;
// Some meanings need working out. 15 February 2024 is a Thursday and (15 - 1) / 7 + 1 = 3, so a
// bare MP1 means the third Thursday. The midnight end of 31 December shuts out that Tuesday's
// 10:00 start, making Monday the 30th the last. An end given as a date covers its whole day, hence
// 23:59. 08:00 UTC in June is 10:00 in Berlin, equal to that day's start, so the 10th is included.
// A vCalendar rule with neither count nor end happens twice.
const Case kCases[] = {
    // vCalendar 1.0
    {"vcal daily count", "D1 #5", Wall(2024, 3, 1, 9), Mean(M::Day, 1, 5)},
    {"vcal every 2 days to a date", "D2 20240320T000000", Wall(2024, 3, 1, 9), Mean(M::Day, 2, 0, Wall(2024, 3, 20))},
    {"vcal fortnightly Mon Tue to a midnight end", "W2 MO TU 20241231T000000", Wall(2024, 1, 1, 10),
     WithDays(Mean(M::Week, 2, 0, Wall(2024, 12, 31)), {1, 2})},
    {"vcal weekly for ever", "W1 #0", Wall(2024, 2, 29, 8), Mean(M::Week, 1)},
    {"vcal first Monday", "MP1 1+ MO #6", Wall(2024, 1, 1, 9), WithNth(Mean(M::Month, 1, 6), {{1, 1}})},
    {"vcal second Tuesday and Thursday every 2 months", "MP2 2+ TU TH #7", Wall(2024, 1, 9, 9),
     WithNth(Mean(M::Month, 2, 7), {{2, 2}, {2, 4}})},
    {"vcal by position of the start", "MP1 #4", Wall(2024, 2, 15, 9), WithNth(Mean(M::Month, 1, 4), {{3, 4}})},
    {"vcal day 15", "MD1 15 #4", Wall(2024, 1, 15, 9), Mean(M::Month, 1, 4)},
    {"vcal June", "YM1 6 #3", Wall(2024, 6, 10, 9), Mean(M::Year, 1, 3)},
    {"vcal January and June", "YM1 1 6 #5", Wall(2024, 1, 10, 9), InMonths(Mean(M::Year, 1, 5), {1, 6})},
    {"vcal day 1 of the year", "YD1 1 #3", Wall(2024, 1, 1, 9), Mean(M::Year, 1, 3)},
    {"vcal without count or end: two", "D1", Wall(2024, 3, 1, 9), Mean(M::Day, 1, 2)},
    {"vcal last Friday", "MP1 1- FR", Wall(2024, 1, 26, 9), {}, "counted from the end of the month"},
    {"vcal 31st", "MD1 31", Wall(2024, 1, 31, 9), {}, "day 31 of every month, which some months lack"},
    {"vcal last day", "MD1 LD", Wall(2024, 1, 31, 9), {}, "counted from its end"},
    {"vcal two rules", "D1 #3 W1 MO", Wall(2024, 1, 1, 9), {}, "more than one rule"},
    {"vcal day 100 of the year", "YD1 100", Wall(2024, 4, 9, 9), {}, "of the year"},
    // iCalendar
    {"ical weekdays", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;COUNT=10", Wall(2024, 3, 1, 9),
     WithDays(Mean(M::Day, 1, 10), {1, 2, 3, 4, 5})},
    {"ical every 3 days", "FREQ=DAILY;INTERVAL=3;COUNT=20", Wall(2024, 2, 27, 23, 30), Mean(M::Day, 3, 20)},
    {"ical date alone as the end", "FREQ=DAILY;UNTIL=20240305", Wall(2024, 3, 1, 10), Mean(M::Day, 1, 0, Wall(2024, 3, 5, 23, 59))},
    {"ical end before the day's time", "FREQ=DAILY;UNTIL=20240305T080000", Wall(2024, 3, 1, 10),
     Mean(M::Day, 1, 0, Wall(2024, 3, 5, 8))},
    {"ical end equal to an occurrence", "FREQ=WEEKLY;UNTIL=20240325T100000", Wall(2024, 3, 4, 10),
     Mean(M::Week, 1, 0, Wall(2024, 3, 25, 10))},
    {"ical end in UTC", "FREQ=DAILY;UNTIL=20240610T080000Z", Wall(2024, 6, 1, 10), Mean(M::Day, 1, 0, Wall(2024, 6, 10, 10))},
    {"ical fortnightly Tue Thu", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;UNTIL=20240531T235959", Wall(2024, 1, 2, 18),
     WithDays(Mean(M::Week, 2, 0, Wall(2024, 5, 31, 23, 59)), {2, 4})},
    {"ical fortnightly Sun Mon in Sunday weeks", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;WKST=SU;COUNT=9", Wall(2024, 1, 7, 9),
     WithDays(Mean(M::Week, 2, 9), {7, 1}, 7)},
    {"ical fortnightly Mon Sat in Saturday weeks", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA;WKST=SA;COUNT=9", Wall(2024, 1, 1, 9),
     WithDays(Mean(M::Week, 2, 9), {1, 6}, 6)},
    {"ical fortnightly Mon Sat in Monday weeks", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA", Wall(2024, 1, 1, 9), {},
     "weeks (from Monday)"},
    {"ical fortnightly Sun Mon in Monday weeks", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO", Wall(2024, 1, 7, 9), {},
     "weeks (from Monday)"},
    {"ical monthly second Monday", "FREQ=MONTHLY;BYDAY=2MO;COUNT=12", Wall(2024, 1, 8, 9),
     WithNth(Mean(M::Month, 1, 12), {{2, 1}})},
    {"ical fifth Friday skips months", "FREQ=MONTHLY;BYDAY=5FR;COUNT=4", Wall(2024, 3, 29, 9),
     WithNth(Mean(M::Month, 1, 4), {{5, 5}})},
    {"ical monthly on the 28th", "FREQ=MONTHLY;BYMONTHDAY=28;COUNT=14", Wall(2024, 1, 28, 9), Mean(M::Month, 1, 14)},
    {"ical quarterly", "FREQ=MONTHLY;INTERVAL=3", Wall(2024, 2, 10, 9), Mean(M::Month, 3)},
    {"ical yearly second Sunday of March", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU;COUNT=3", Wall(2024, 3, 10, 9),
     WithNth(Mean(M::Year, 1, 3), {{2, 7}}, {3})},
    {"ical yearly in two months", "FREQ=YEARLY;BYMONTH=4,10;COUNT=5", Wall(2024, 4, 20, 9), InMonths(Mean(M::Year, 1, 5), {4, 10})},
    {"ical every other year", "FREQ=YEARLY;INTERVAL=2;COUNT=3", Wall(2024, 7, 4, 9), Mean(M::Year, 2, 3)},
    {"ical every 6 hours to a time", "FREQ=HOURLY;INTERVAL=6;UNTIL=20240302T120000", Wall(2024, 3, 1, 0),
     Mean(M::Hour, 6, 0, Wall(2024, 3, 2, 12))},
    {"ical last Friday", "FREQ=MONTHLY;BYDAY=-1FR", Wall(2024, 1, 26, 9), {}, "counted from the end of the month"},
    {"ical 31st of every month", "FREQ=MONTHLY;BYMONTHDAY=31", Wall(2024, 1, 31, 9), {}, "which some months lack"},
    {"ical monthly from the 30th", "FREQ=MONTHLY", Wall(2024, 1, 30, 9), {}, "which some months lack"},
    {"ical 29 February", "FREQ=YEARLY", Wall(2024, 2, 29, 9), {}, "29 February"},
    {"ical every 2 days on Mondays", "FREQ=DAILY;INTERVAL=2;BYDAY=MO", Wall(2024, 1, 1, 9), {}, "on chosen weekdays"},
    {"ical last workday", "FREQ=MONTHLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR", Wall(2024, 1, 31, 9), {}, "BYSETPOS"},
    {"ical every minute", "FREQ=MINUTELY;COUNT=5", Wall(2024, 1, 1, 9), {}, "more often than every hour"},
    // A count and an end: whichever comes first.
    {"vcal count before the end", "D1 #3 20240305T000000", Wall(2024, 3, 1, 9), Mean(M::Day, 1, 3, Wall(2024, 3, 5))},
    {"vcal end before the count", "D1 #10 20240305T000000", Wall(2024, 3, 1, 9), Mean(M::Day, 1, 10, Wall(2024, 3, 5))},
    {"ical count and end", "FREQ=WEEKLY;COUNT=3;UNTIL=20240110", Wall(2024, 1, 1, 9), Mean(M::Week, 1, 3, Wall(2024, 1, 10, 23, 59))},
};

class ForeignRuleImportTest : public exchangetest::ExchangeFileTest, public ::testing::WithParamInterface<Case> {
 protected:
  TScopedClock clock{At(2024, 1, 1, 12)};
};

std::string CalendarWith(const Case& c, const char* prodId = "-//Another program//EN") {
  return std::string("BEGIN:VCALENDAR\r\nPRODID:") + prodId + "\r\nVERSION:2.0\r\n" +
         "BEGIN:VEVENT\r\nUID:kept\r\nSUMMARY:Before\r\nDTSTART:20240101T080000\r\nEND:VEVENT\r\n" +
         "BEGIN:VEVENT\r\nUID:series\r\nSUMMARY:" + c.name + "\r\nDTSTART:" +
         c.start.toString("yyyyMMdd'T'hhmmss").toStdString() + "\r\nDURATION:PT45M\r\nRRULE:" + c.rule +
         "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Takes one of two ways for each case. A rule that can be held is compared start by start with the
// model and then read back from the data file; one that cannot must still leave a single event and
// an explanation.
TEST_P(ForeignRuleImportTest, GivesTheOccurrencesItsFormatDefinesOrSaysWhyNot) {
  // A zone with summer time: the file's local times and a UTC end.
  ScopedTimeZone zone("Europe/Berlin");
  const Case& c = GetParam();
  WriteFile("in.ics", CalendarWith(c));
  if (c.problem != nullptr) {
    // The rest of the file comes in; the series comes in once, at its
    // start, and the log names it, its rule and why.
    const TCalendarImportResult result = ImportCalendarFile(Path("in.ics"), appointments);
    // The series is second in the file and so has index 1; the assertion keeps the access below
    // within the list.
    ASSERT_EQ(appointments.Count(), 2);
    const TAppointment& item = *appointments.GetItem(1);
    // Only the recurrence is dropped. The start below must be the one the file gives, in the local
    // time of the zone set above.
    EXPECT_EQ(item.RecurringString(), "");
    EXPECT_EQ(SerialToDateTime(item.BeginDate + item.Time), c.start);
    const QString log = result.Log.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QString::fromStdString("line 9 (\"" + std::string(c.name) + "\")"))) << log.toStdString();
    // The rule must appear in the log as the file wrote it, so that the user can find it and enter
    // the series by hand.
    EXPECT_TRUE(log.contains(QString::fromLatin1(c.rule))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromLatin1(c.problem))) << log.toStdString();
    EXPECT_EQ(Count("TTask"), 2);
    return;
  }
  ImportCalendarFile(Path("in.ics"), appointments);
  ASSERT_EQ(appointments.Count(), 2);
  const TAppointment& item = *appointments.GetItem(1);
  // Rules without an end are compared over these four years only, a span that takes in at least
  // one leap day for each start in the table.
  const QDate horizon = c.start.date().addYears(4);
  std::vector<QDateTime> got;
  // The limit is the last minute of the horizon day, because the model includes every start on
  // that date.
  for (double s : Occurrences(item, DateTimeToSerial(QDateTime(horizon, QTime(23, 59), Qt::UTC)))) {
    got.push_back(SerialToDateTime(s));
  }
  EXPECT_EQ(Shown(got), Shown(Expected(c.meaning, c.start, horizon))) << c.rule << " stored as "
                                                                        << item.RecurringString().toStdString();
  // DURATION:PT45M applies to each occurrence, and the rule must not change it.
  EXPECT_EQ(item.Duration, 45);

  // Stored and read back from the data file, the item keeps that series.
  TAppointmentList reloaded;
  // Loaded into a second list, so that the text comes from the data file and not from the item
  // still in memory.
  ReloadFromFile(reloaded);
  const TAppointment* again = reloaded.FindByUID(QStringLiteral("series"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->RecurringString(), item.RecurringString());
}

// Test names may hold only letters, digits and underscores, so anything else becomes an
// underscore: "vcal 31st" is listed as vcal_31st. Two case names that differ only in such
// characters would collide.
INSTANTIATE_TEST_SUITE_P(Rules, ForeignRuleImportTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

// The organiser's own files carry its own rule text, whose meaning the
// organiser defines: a monthly series from the 31st goes back in as it was.
class OwnRuleImportTest : public exchangetest::ExchangeFileTest {
 protected:
  TScopedClock clock{At(2024, 1, 1, 12)};
};

// One rule is imported twice, and the two files differ only in PRODID. That line decides whether
// the text is kept as the organiser's own or read as another program's rule.
TEST_F(OwnRuleImportTest, TheOrganisersOwnFilesKeepTheirRuleText) {
  // The meaning stays empty, as this test compares the rule text and does not work out
  // occurrences.
  const Case own{"own monthly from the 31st", "FREQ=MONTHLY;COUNT=4", Wall(2024, 1, 31, 9), {}};
  WriteFile("own.ics", CalendarWith(own, "Morrowtide Software Zelvane"));
  ImportCalendarFile(Path("own.ics"), appointments);
  ASSERT_EQ(appointments.Count(), 2);
  // The stored text has the property name in front of the value; otherwise it is what the file
  // held.
  EXPECT_EQ(appointments.GetItem(1)->RecurringString(), "RRULE:FREQ=MONTHLY;COUNT=4");
  // The same text from another program is that program's rule, which the
  // organiser's cannot hold: the event comes in once, and the log says so.
  WriteFile("other.ics", CalendarWith(own));
  // Both files use the same UIDs, so this import updates the items of the first. The rule at index
  // 1 is therefore cleared on an existing item, not merely absent from a new one.
  const TCalendarImportResult other = ImportCalendarFile(Path("other.ics"), appointments);
  // An assertion, because the next line reads the first log entry.
  ASSERT_EQ(other.Log.size(), 1);
  EXPECT_TRUE(other.Log[0].contains(QStringLiteral("without its recurrence"))) << other.Log[0].toStdString();
  EXPECT_EQ(appointments.GetItem(1)->RecurringString(), "");
}

}  // namespace
}  // namespace zelvane
