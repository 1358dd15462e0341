// Rules as a user makes them in the recurrence editor (its choices, through
// the editor's model into a rule text, set on a scheduled item), with the
// occurrences the schedule's week and month views then show: the first ones
// written out by hand for the edges users meet (month ends, 29 February, the
// fifth weekday, an end on an occurrence, count 1, a start on a month's last
// day, the days the clocks change, whole-day items, weeks from Sunday or
// Monday), and three years of them against the independent model
// (recurrence_model.h).
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <ostream>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/recurrence/recurrence_editor_model.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/schedule/schedule_items.h"
#include "data/schedule/schedule_period.h"
#include "tests/data/recurrence/recurrence_model.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

namespace rm = recurrence_model;

struct UserRule {
  const char* name;
  const char* start;  // "yyyy-MM-dd hh:mm"
  int minutes;        // length; 1439 with wholeDay
  TRecurrenceKind kind;
  int interval = 1;
  std::vector<int> weekDays = {};  // weekly: 1 Sunday .. 7 Saturday
  int ordinal = 0;                 // monthly / yearly on the n-th weekday (0: the start's day)
  TRecurrenceEnd end = TRecurrenceEnd::Never;
  int count = 0;
  const char* until = nullptr;  // "yyyy-MM-dd"
  const char* rule;             // the text the editor writes
  std::vector<const char*> first;  // the first starts, "yyyy-MM-dd hh:mm"
  bool wholeDay = false;
};

void PrintTo(const UserRule& rule, std::ostream* out) { *out << rule.name; }

QDateTime Wall(const char* text) {
  const QString t = QString::fromLatin1(text);
  return QDateTime(QDate::fromString(t.left(10), "yyyy-MM-dd"), QTime::fromString(t.mid(11, 5), "hh:mm"), Qt::UTC);
}
std::string Show(double serial) {
  const double whole = std::floor(serial);
  const QDate d = SerialToDate(whole);
  const int minutes = static_cast<int>(std::lround((serial - whole) * 1440));
  return QDateTime(d, QTime(0, 0).addSecs(minutes * 60), Qt::UTC).toString("yyyy-MM-dd hh:mm").toStdString();
}

using K = TRecurrenceKind;
using E = TRecurrenceEnd;
const UserRule kRules[] = {
    {"daily, count 3, over a month end", "2024-01-30 09:00", 60, K::Daily, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=DAILY;COUNT=3", {"2024-01-30 09:00", "2024-01-31 09:00", "2024-02-01 09:00"}},
    {"every 3 days to a date that is an occurrence", "2024-02-27 18:00", 30, K::Daily, 3, {}, 0, E::ByDate, 0,
     "2024-03-04", "RRULE:FREQ=DAILY;UNTIL=20240304T000000;INTERVAL=3",
     {"2024-02-27 18:00", "2024-03-01 18:00", "2024-03-04 18:00"}},
    {"weekdays", "2024-03-01 08:00", 30, K::Weekly, 1, {2, 3, 4, 5, 6}, 0, E::AfterCount, 4, nullptr,
     "RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO,TU,WE,TH,FR", {"2024-03-01 08:00", "2024-03-04 08:00", "2024-03-05 08:00",
                                                         "2024-03-06 08:00"}},
    // The rules' weekly skip moves a Saturday into the next stretch: the
    // Saturday of the following week, as the rules have it.
    {"fortnightly Monday and Saturday", "2024-01-01 10:00", 60, K::Weekly, 2, {2, 7}, 0, E::Never, 0, nullptr,
     "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SA",
     {"2024-01-01 10:00", "2024-01-13 10:00", "2024-01-15 10:00", "2024-01-27 10:00", "2024-01-29 10:00"}},
    {"fortnightly Tuesday and Thursday", "2024-01-02 10:00", 60, K::Weekly, 2, {3, 5}, 0, E::Never, 0, nullptr,
     "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH",
     {"2024-01-02 10:00", "2024-01-04 10:00", "2024-01-16 10:00", "2024-01-18 10:00"}},
    // Months without the 31st clamp the day, which then stays.
    {"monthly from the 31st", "2024-01-31 09:00", 60, K::Monthly, 1, {}, 0, E::AfterCount, 4, nullptr,
     "RRULE:FREQ=MONTHLY;COUNT=4", {"2024-01-31 09:00", "2024-02-29 09:00", "2024-03-29 09:00", "2024-04-29 09:00"}},
    {"monthly from the 30th of a common year", "2023-01-30 09:00", 60, K::Monthly, 1, {}, 0, E::AfterCount, 3,
     nullptr, "RRULE:FREQ=MONTHLY;COUNT=3", {"2023-01-30 09:00", "2023-02-28 09:00", "2023-03-28 09:00"}},
    {"monthly from a month's last day", "2024-04-30 09:00", 60, K::Monthly, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=MONTHLY;COUNT=3", {"2024-04-30 09:00", "2024-05-30 09:00", "2024-06-30 09:00"}},
    {"second Monday", "2024-01-08 09:00", 60, K::Monthly, 1, {}, 2, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=2MO", {"2024-01-08 09:00", "2024-02-12 09:00", "2024-03-11 09:00"}},
    // The fifth Friday: months without one are skipped.
    {"fifth Friday", "2024-03-29 09:00", 60, K::Monthly, 1, {}, 5, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=5FR", {"2024-03-29 09:00", "2024-05-31 09:00", "2024-08-30 09:00"}},
    {"yearly from 29 February", "2024-02-29 12:00", 60, K::Yearly, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=YEARLY;COUNT=3", {"2024-02-29 12:00", "2025-02-28 12:00", "2026-02-28 12:00"}},
    // In the start's month, the editor writes no BYMONTH (whose first step
    // would give the start again and use up one of the count).
    {"yearly second Sunday of March", "2024-03-10 09:00", 60, K::Yearly, 1, {}, 2, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=YEARLY;COUNT=3;BYDAY=2SU", {"2024-03-10 09:00", "2025-03-09 09:00", "2026-03-08 09:00"}},
    {"count 1", "2024-05-05 09:00", 60, K::Weekly, 1, {}, 0, E::AfterCount, 1, nullptr, "RRULE:FREQ=WEEKLY;COUNT=1;BYDAY=SU",
     {"2024-05-05 09:00"}},
    {"until the start's own day", "2024-05-05 09:00", 60, K::Daily, 1, {}, 0, E::ByDate, 0, "2024-05-05",
     "RRULE:FREQ=DAILY;UNTIL=20240505T000000", {"2024-05-05 09:00"}},
    // The hour the clocks skip (Berlin, New York) and the hour they repeat:
    // the wall-clock time stays, one occurrence a day.
    {"daily at 02:30 over the spring change", "2024-03-30 02:30", 30, K::Daily, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=DAILY;COUNT=3", {"2024-03-30 02:30", "2024-03-31 02:30", "2024-04-01 02:30"}},
    {"New York spring day", "2024-03-09 02:30", 30, K::Daily, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=DAILY;COUNT=3", {"2024-03-09 02:30", "2024-03-10 02:30", "2024-03-11 02:30"}},
    {"weekly in the repeated autumn hour", "2024-10-20 02:30", 20, K::Weekly, 1, {}, 0, E::AfterCount, 3, nullptr,
     "RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=SU", {"2024-10-20 02:30", "2024-10-27 02:30", "2024-11-03 02:30"}},
    {"whole day, daily over the spring change", "2024-03-30 00:00", 1439, K::Daily, 1, {}, 0, E::AfterCount, 3,
     nullptr, "RRULE:FREQ=DAILY;COUNT=3", {"2024-03-30 00:00", "2024-03-31 00:00", "2024-04-01 00:00"}, true},
    {"whole day, weekly on Sunday", "2024-02-25 00:00", 1439, K::Weekly, 1, {}, 0, E::Never, 0, nullptr,
     "RRULE:FREQ=WEEKLY;BYDAY=SU", {"2024-02-25 00:00", "2024-03-03 00:00", "2024-03-10 00:00"}, true},
};

class RecurrenceUserRulesTest : public ::testing::TestWithParam<std::tuple<UserRule, const char*>> {};

TEST_P(RecurrenceUserRulesTest, TheEditorsRuleGivesTheseOccurrencesInEveryView) {
  const UserRule& r = std::get<0>(GetParam());
  ScopedTimeZone zone(std::get<1>(GetParam()));
  const QDateTime start = Wall(r.start);

  // The editor: a new series, the kind and its details, the end.
  TRecurrenceEditorModel editor(QString(), start);
  editor.SetKind(r.kind);
  TRecurrenceChoices& c = editor.Choices();
  c.Interval = r.interval;
  if (!r.weekDays.empty()) {
    c.WeekDays.reset();
    for (int d : r.weekDays) c.WeekDays.set(static_cast<std::size_t>(d));
  }
  if (r.ordinal > 0) {
    c.MonthDay = TMonthDayMode::NthWeekday;
    c.Ordinal = r.ordinal;
  }
  editor.SetEnd(r.end);
  if (r.end == E::AfterCount) c.Count = r.count;
  if (r.until != nullptr) c.Until = QDateTime(QDate::fromString(QString::fromLatin1(r.until), "yyyy-MM-dd"), QTime(), Qt::UTC);
  ASSERT_EQ(editor.Check(), TRecurrenceEditorModel::TCheck::Ok);
  const QString rule = editor.ResultRule();
  ASSERT_EQ(rule, QString::fromLatin1(r.rule));

  // The scheduled item that takes it.
  TAppointmentList list;
  auto* item = new TAppointment(&list);
  item->IsATask = false;
  item->SetID(1);
  list.Add(item);
  item->BeginDate = DateToSerial(start.date());
  item->Time = start.time().msecsSinceStartOfDay() / 86400000.0;
  item->Duration = r.minutes;
  item->WholeDay = r.wholeDay;
  item->SetRecurringString(rule);

  // The occurrences the model gives over three years.
  rm::Rule modelRule;
  {
    TRecurrencyHandler parsed;
    parsed.Rule = rule;
    parsed.Parse();
    modelRule.freq = parsed.Frequency;
    modelRule.count = parsed.Count;
    if (parsed.Until.isValid()) modelRule.until = rm::FromWall(parsed.Until);
    modelRule.interval = parsed.Interval;
    modelRule.byMonth = parsed.ByMonth.Items();
    modelRule.byDay = parsed.ByDay.Items();
  }
  const rm::Time modelStart = rm::FromWall(start);
  const std::vector<rm::Range> model =
      rm::Expander::Expand(modelRule, modelStart, modelStart + std::chrono::minutes{r.minutes});
  std::vector<std::string> modelStarts;
  for (const rm::Range& o : model) {
    if (rm::DayOf(o.first) < rm::DayOf(modelStart) + std::chrono::days{3 * 366}) modelStarts.push_back(rm::Text(o.first).substr(0, 8) + " " + rm::Text(o.first).substr(9, 4));
  }

  // What the month views show, month by month for three years, and each
  // week view from Sunday and from Monday, one week after another.
  std::vector<std::string> shownByMonth;
  for (QDate month(start.date().year(), start.date().month(), 1); month < start.date().addDays(3 * 366);
       month = month.addMonths(1)) {
    const TSchedulePeriod period = SchedulePeriod(TScheduleView::Month, month, 1, 0);
    for (const TScheduleItem& s : CollectScheduleItems(list, period, TScheduleView::Month)) {
      // An item reaching into the next month is shown there too; count each once.
      const QDate day = SerialToDate(std::floor(s.Start));
      if (day >= period.From && day < start.date().addDays(3 * 366)) shownByMonth.push_back(Show(s.Start));
      EXPECT_EQ(s.WholeDay, r.wholeDay);
      EXPECT_NEAR(s.End - s.Start, r.minutes / 1440.0, 1e-6);
    }
  }
  std::vector<std::string> asModel;
  for (const std::string& s : shownByMonth) {
    QString t = QString::fromStdString(s);
    asModel.push_back(t.remove(QLatin1Char('-')).replace(QLatin1Char(':'), QString()).toStdString());
  }
  EXPECT_EQ(asModel, modelStarts) << r.name;
  for (std::size_t i = 0; i < r.first.size(); ++i) {
    ASSERT_LT(i, shownByMonth.size()) << r.name;
    EXPECT_EQ(shownByMonth[i], r.first[i]) << r.name << " occurrence " << i;
  }
  if (r.end == E::AfterCount || r.until != nullptr) {
    EXPECT_EQ(shownByMonth.size(), r.first.size()) << r.name;
  }

  for (const int weekStart : {0, 1}) {
    // Week after week from the one holding the start: every occurrence once.
    std::vector<std::string> shownByWeek;
    const TSchedulePeriod firstWeek = SchedulePeriod(TScheduleView::Week, start.date(), 1, weekStart);
    EXPECT_EQ(firstWeek.From.dayOfWeek() % 7, weekStart);
    QDate lastDay;
    for (QDate day = firstWeek.From; day < start.date().addDays(120); day = day.addDays(7)) {
      const TSchedulePeriod period = SchedulePeriod(TScheduleView::Week, day, 1, weekStart);
      ASSERT_EQ(period.From, day);
      ASSERT_EQ(period.Days(), 7);
      lastDay = period.To;
      for (const TScheduleItem& s : CollectScheduleItems(list, period, TScheduleView::Week)) {
        if (SerialToDate(std::floor(s.Start)) >= period.From) shownByWeek.push_back(Show(s.Start));
      }
    }
    std::vector<std::string> expected;
    for (const std::string& s : shownByMonth) {
      if (QDate::fromString(QString::fromStdString(s.substr(0, 10)), "yyyy-MM-dd") <= lastDay) expected.push_back(s);
    }
    EXPECT_EQ(shownByWeek, expected) << r.name << " weeks from " << weekStart;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RecurrenceUserRulesTest,
                         ::testing::Combine(::testing::ValuesIn(kRules),
                                            ::testing::Values("Europe/Berlin", "America/New_York")),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).name;
                           name += std::string("_") + std::get<1>(info.param);
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zelvane
