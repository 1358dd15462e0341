// The organiser's recurrence against an independent model
// (recurrence_model.h): generated rules of every kind, starting on month
// ends, 29 February, year ends and the days the clocks change, compared
// through the handler, through an item (its next occurrence and next
// reminder) and through what a schedule view collects, under UTC and two
// zones with summer time. Fixed seeds keep a run to a few seconds; set
// ZELVANE_RECURRENCE_LONG=1 for a long run over many more rules.
#include <gtest/gtest.h>

#include <QString>
#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/schedule/schedule_items.h"
#include "data/shared/clock.h"
#include "tests/data/recurrence/recurrence_model.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

namespace rm = recurrence_model;
using rm::Time;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

int RulesPerSeed() {
  const char* longRun = std::getenv("ZELVANE_RECURRENCE_LONG");
  return longRun != nullptr && *longRun != '\0' && *longRun != '0' ? 20000 : 300;
}

// The zone-free date-times the handler reads and gives back.
QDateTime ToQt(Time t) {
  const auto d = rm::Ymd(t);
  const auto ms = rm::TimeOfDay(t).count();
  return QDateTime(QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                         static_cast<int>(static_cast<unsigned>(d.day()))),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}
std::string Show(Time t) { return ToQt(t).toString("yyyy-MM-dd hh:mm:ss").toStdString(); }
std::string Show(const QDateTime& t) { return t.toString("yyyy-MM-dd hh:mm:ss").toStdString(); }

// Class-library date-time numbers of a wall-clock time.
constexpr int kSerialBaseDaysFromEpoch = -25569;  // 1899-12-30
double ToSerial(Time t) {
  const double whole = static_cast<double>(rm::DayOf(t).time_since_epoch().count() - kSerialBaseDaysFromEpoch);
  return whole + static_cast<double>(rm::TimeOfDay(t).count()) / 86400000.0;
}
Time FromSerial(double serial) {
  const double whole = std::floor(serial);
  const auto ms = std::llround((serial - whole) * 86400000.0);
  return Time{rm::sys_days{days{static_cast<long long>(whole) + kSerialBaseDaysFromEpoch}}} + milliseconds{ms};
}

// A rule and the first occurrence of its series, drawn from a seed.
struct Case {
  rm::Rule rule;
  Time start;
  Time end;
  std::string text;
};

class CaseMaker {
 public:
  explicit CaseMaker(unsigned seed) : m_random(seed) {}

  Case Make() {
    Case c;
    c.start = Start();
    const int lengths[] = {0, 1, 30, 60, 90, 24 * 60, 25 * 60, 3 * 24 * 60};
    c.end = c.start + minutes{lengths[Pick(8)]};
    rm::Rule& r = c.rule;
    const int kind = Pick(14);
    switch (kind) {
      case 0:  // every n days
        r.freq = rm::Daily;
        r.interval = 1 + Pick(3) * Pick(4);
        break;
      case 1:  // weekdays
        r.freq = Pick(2) ? rm::Daily : rm::Weekly;
        r.byDay = {2, 3, 4, 5, 6};
        break;
      case 2:  // weekly on chosen days
      case 3:
        r.freq = rm::Weekly;
        r.interval = 1 + Pick(3);
        for (int w = 1; w <= 7; ++w) {
          if (Pick(3) == 0) r.byDay.push_back(w);
        }
        break;
      case 4:  // weekly without days: the start's weekday
        r.freq = rm::Weekly;
        r.interval = 1 + Pick(3);
        break;
      case 5:  // monthly on the start's day
        r.freq = rm::Monthly;
        r.interval = 1 + Pick(2) * Pick(12);
        break;
      case 6:  // monthly on the n-th weekday (5: the last, where a month has one)
        r.freq = rm::Monthly;
        r.interval = 1 + Pick(2) * Pick(3);
        r.byDay = {10 * (1 + Pick(5)) + 1 + Pick(7)};
        break;
      case 7:  // yearly on the start's day
        r.freq = rm::Yearly;
        r.interval = 1 + Pick(2) * Pick(4);
        break;
      case 8:  // yearly in a month on the n-th weekday
        r.freq = rm::Yearly;
        r.byMonth = {1 + Pick(12)};
        r.byDay = {10 * (1 + Pick(5)) + 1 + Pick(7)};
        break;
      case 9:  // yearly in a listed month on the start's day
        r.freq = rm::Yearly;
        r.byMonth = {static_cast<int>(static_cast<unsigned>(rm::Ymd(c.start).month()))};
        break;
      case 11:  // yearly in several listed months, from a day some lack
        r.freq = rm::Yearly;
        for (int m = 1; m <= 12; ++m) {
          if (Pick(4) == 0) r.byMonth.push_back(m);
        }
        if (r.byMonth.empty()) r.byMonth.push_back(1 + Pick(12));
        if (Pick(2)) r.byDay = {1 + Pick(7)};
        break;
      case 12:  // monthly on several weekdays, or daily every n days on some
        r.freq = Pick(2) ? rm::Monthly : rm::Daily;
        r.interval = 1 + Pick(3);
        for (int w = 1; w <= 7; ++w) {
          if (Pick(3) == 0) r.byDay.push_back(w);
        }
        if (r.byDay.empty()) r.byDay.push_back(1 + Pick(7));
        break;
      case 10:  // daily or weekly at listed hours
        r.freq = Pick(2) ? rm::Daily : rm::Weekly;
        for (int h = 0; h < 24; ++h) {
          if (Pick(8) == 0) r.byHour.push_back(h);
        }
        if (r.byHour.empty()) r.byHour.push_back(Pick(24));
        break;
      default:  // hourly
        r.freq = rm::Hourly;
        r.interval = 1 + Pick(30);
        break;
    }
    // The end: by count, by date, or never (an hourly series always ends).
    const int ending = r.freq == rm::Hourly ? Pick(2) : Pick(3);
    if (ending == 0) {
      r.count = 1 + Pick(40);
    } else if (ending == 1) {
      const int spanDays = r.freq == rm::Hourly ? Pick(20) : Pick(3) ? Pick(120) : Pick(1500);
      const int times[] = {0, 0, 9 * 60, 23 * 60 + 59, 2 * 60 + 30, 12 * 60};
      r.until = Time{rm::DayOf(c.start) + days{spanDays}} + minutes{times[Pick(6)]};
    }
    c.text = r.ToText();
    return c;
  }

  // Excluded ranges drawn from the series itself: exact occurrences, whole
  // days, and a stretch with a time of day.
  void AddExclusions(Case& c, const std::vector<rm::Range>& dates) {
    if (dates.empty() || Pick(3) == 0) return;
    const int n = 1 + Pick(3);
    for (int i = 0; i < n; ++i) {
      const rm::Range& o = dates[static_cast<std::size_t>(Pick(static_cast<int>(std::min<std::size_t>(dates.size(), 60))))];
      switch (Pick(3)) {
        case 0:
          c.rule.exDates.push_back(o);
          break;
        case 1:
          c.rule.exDates.push_back({Time{rm::DayOf(o.first)}, Time{rm::DayOf(o.second)}});
          break;
        default:
          c.rule.exDates.push_back({o.first - hours{1}, o.first + days{2}});
          break;
      }
    }
    c.text = c.rule.ToText();
  }

  // The same text as a user or another program may spell it.
  QString Spelling(const std::string& text) {
    QString s = QString::fromStdString(text);
    if (Pick(4) == 0) s = s.toLower();
    if (Pick(4) == 0) s.replace(QLatin1Char(';'), QLatin1String(" ; "));
    return s;
  }

  int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

 private:
  Time Start() {
    // Month ends, 29 February, year ends and the days the clocks change in
    // Europe and North America, at the times that matter there.
    static const Time kDays[] = {
        rm::At(2026, 1, 31), rm::At(2026, 4, 30), rm::At(2026, 2, 28), rm::At(2024, 2, 29),
        rm::At(2028, 2, 29), rm::At(2025, 12, 31), rm::At(2026, 1, 1), rm::At(2026, 3, 29),
        rm::At(2026, 10, 25), rm::At(2026, 3, 8), rm::At(2026, 11, 1), rm::At(2026, 8, 31),
        rm::At(2027, 3, 28), rm::At(2026, 5, 29), rm::At(2026, 1, 30)};
    static const int kTimes[] = {0, 2 * 60 + 30, 60 + 30, 23 * 60 + 30, 9 * 60, 2 * 60, 3 * 60};
    Time day = kDays[Pick(static_cast<int>(std::size(kDays)))];
    if (Pick(4) == 0) day = rm::At(1995 + Pick(40), 1 + Pick(12), 1 + Pick(28));
    if (Pick(5) == 0) return day + minutes{Pick(1440)};
    return day + minutes{kTimes[Pick(static_cast<int>(std::size(kTimes)))]};
  }

  std::mt19937 m_random;
};

std::string Describe(unsigned seed, int index, const Case& c) {
  std::ostringstream s;
  s << "seed " << seed << " case " << index << ": " << c.text << " from " << Show(c.start) << " to " << Show(c.end);
  return s.str();
}

// The first place two lists of occurrences part, or "" when they agree.
std::string FirstDifference(const std::vector<rm::Range>& expected, const TDateItems& got) {
  const std::size_t n = std::min<std::size_t>(expected.size(), static_cast<std::size_t>(got.Count()));
  for (std::size_t i = 0; i < n; ++i) {
    const TDateItem item = got.GetItem(static_cast<int>(i));
    if (item.StartDate != ToQt(expected[i].first) || item.EndDate != ToQt(expected[i].second)) {
      return "occurrence " + std::to_string(i) + ": model " + Show(expected[i].first) + " - " +
             Show(expected[i].second) + ", organiser " + Show(item.StartDate) + " - " + Show(item.EndDate);
    }
  }
  if (expected.size() != static_cast<std::size_t>(got.Count())) {
    return "model " + std::to_string(expected.size()) + " occurrences, organiser " + std::to_string(got.Count()) +
           (expected.size() > n ? "; next in model " + Show(expected[n].first) : "; next in organiser " +
                                                                                  Show(got.GetItem(static_cast<int>(n)).StartDate));
  }
  return {};
}

class RecurrenceModelTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { m_zone.emplace(GetParam()); }
  void TearDown() override { m_zone.reset(); }
  std::optional<ScopedTimeZone> m_zone;
};

INSTANTIATE_TEST_SUITE_P(Zones, RecurrenceModelTest,
                         ::testing::Values("UTC", "Europe/Berlin", "America/New_York"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name) {
                             if (ch == '/') ch = '_';
                           }
                           return name;
                         });

// The handler's Generate, with and without a window, gives the model's list.
TEST_P(RecurrenceModelTest, HandlerExpandsLikeTheModel) {
  for (unsigned seed : {11u, 29u, 2026u}) {
    CaseMaker maker(seed);
    for (int i = 0; i < RulesPerSeed(); ++i) {
      Case c = maker.Make();
      std::optional<Time> window;
      if (c.rule.count == 0 && !c.rule.until) window = c.start + days{maker.Pick(400)} + hours{maker.Pick(24)};
      maker.AddExclusions(c, rm::Expander::Expand(c.rule, c.start, c.end, window));
      const std::vector<rm::Range> expected = rm::Expander::Expand(c.rule, c.start, c.end, window);

      TRecurrencyHandler handler;
      handler.Rule = maker.Spelling(c.text);
      // A caller may hold the start as a local time of its zone.
      const Qt::TimeSpec spec = maker.Pick(2) ? Qt::LocalTime : Qt::UTC;
      handler.StartTime = QDateTime(ToQt(c.start).date(), ToQt(c.start).time(), spec);
      handler.EndTime = QDateTime(ToQt(c.end).date(), ToQt(c.end).time(), spec);
      if (window) handler.SpanLimit = ToQt(*window);
      handler.Generate();
      const std::string difference = FirstDifference(expected, handler.Dates);
      ASSERT_EQ(difference, "") << Describe(seed, i, c);
    }
  }
}

// What an item answers about its series: where a new rule puts its start,
// the next occurrence from any moment, the next reminder, and the
// occurrences a schedule view shows for a week or a month.
TEST_P(RecurrenceModelTest, ItemAndScheduleAgreeWithTheModel) {
  for (unsigned seed : {5u, 77u}) {
    CaseMaker maker(seed);
    for (int i = 0; i < RulesPerSeed() / 5; ++i) {
      Case c = maker.Make();
      if (c.rule.freq == rm::Hourly && c.rule.count == 0 && !c.rule.until) continue;
      c.end = c.start + minutes{1 + maker.Pick(180)};
      maker.AddExclusions(c, rm::Expander::Expand(c.rule, c.start, c.end));
      const std::string what = Describe(seed, i, c);

      // A new rule moves the item onto its first real occurrence; a rule of
      // plain steps always gives its start.
      Time start = c.start;
      const milliseconds length = c.end - c.start;
      std::vector<rm::Range> dates = rm::Expander::Expand(c.rule, start, start + length);
      const bool matchesDays = !c.rule.byDay.empty() || !c.rule.byMonth.empty() || !c.rule.byHour.empty();
      if (dates.size() >= 2 && matchesDays) {
        const auto earlier = rm::Expander::Expand(c.rule, start - days{1}, start - days{1} + length);
        if (earlier.size() >= 2 && earlier[1].first == dates[1].first) {
          start = dates[1].first;
          dates = rm::Expander::Expand(c.rule, start, start + length);
        }
      }

      TAppointmentList list;
      auto* item = new TAppointment(&list);
      item->IsATask = false;
      item->SetID(1);
      list.Add(item);
      item->BeginDate = std::floor(ToSerial(c.start));
      item->Time = ToSerial(c.start) - item->BeginDate;
      item->Duration = static_cast<int>(std::chrono::duration_cast<minutes>(length).count());
      // A whole-day item asks from the start of the day.
      item->WholeDay = maker.Pick(5) == 0;
      item->SetRecurringString(QString::fromStdString(c.text));
      ASSERT_EQ(Show(FromSerial(item->BeginDate + item->Time)), Show(start)) << what;

      for (int q = 0; q < 6; ++q) {
        const Time from = start - days{2} + days{maker.Pick(500)} + minutes{maker.Pick(1440)};
        const std::optional<Time> next =
            rm::NextStart(dates, item->WholeDay ? Time{rm::DayOf(from)} : from);
        const double got = item->NextOccurrence(ToSerial(from));
        ASSERT_EQ(got == 0 ? std::string("none") : Show(FromSerial(got)), next ? Show(*next) : "none")
            << what << " from " << Show(from);

        // A reminder some minutes or days before the next occurrence.
        const int leads[] = {0, 5, 15, 60, 24 * 60, 2 * 24 * 60};
        const int lead = leads[maker.Pick(6)];
        TRemindInfo remind;
        remind.Remind = true;
        remind.RemindMinBefore = lead;
        item->SetRemindInfo(remind);
        TScopedClock clock(ToSerial(from));
        item->UpdateNextAlarm(false, false);
        ASSERT_EQ(item->NextAlarm == 0 ? std::string("none") : Show(FromSerial(item->NextAlarm)),
                  next ? Show(rm::LeadBefore(*next, lead, QTimeZone(GetParam()))) : "none")
            << what << " now " << Show(from) << " lead " << lead;

        if (item->WholeDay) continue;
        // A week or a month of the schedule: every occurrence that reaches
        // into it, once.
        const bool month = maker.Pick(2) != 0;
        const auto fromDay = rm::Ymd(from);
        const QDate first = month ? QDate(static_cast<int>(fromDay.year()), static_cast<int>(static_cast<unsigned>(fromDay.month())), 1)
                                  : ToQt(from).date();
        const TSchedulePeriod period{first, month ? first.addMonths(1).addDays(-1) : first.addDays(6)};
        const Time periodFrom = Time{rm::sys_days{days{first.toJulianDay() - 2440588}}};
        const Time periodTo = periodFrom + days{period.Days()};
        std::vector<std::string> expected;
        for (const rm::Range& o : dates) {
          if (o.first < periodTo && (o.second > periodFrom || (o.second <= o.first && o.first >= periodFrom))) {
            expected.push_back(Show(o.first));
          }
        }
        std::vector<std::string> shown;
        for (const TScheduleItem& s : CollectScheduleItems(list, period, month ? TScheduleView::Month : TScheduleView::Week)) {
          shown.push_back(Show(FromSerial(s.Start)));
        }
        ASSERT_EQ(shown, expected) << what << " period " << period.From.toString(Qt::ISODate).toStdString();
      }
    }
  }
}

// A recurring task: its due date is the first occurrence on a day after the
// last one completed; completing it moves on occurrence by occurrence (one
// per day) and it stays done only after the last.
TEST_P(RecurrenceModelTest, RecurringTaskWalksItsOccurrencesAsTheModel) {
  for (unsigned seed : {3u, 41u}) {
    CaseMaker maker(seed);
    for (int i = 0; i < RulesPerSeed() / 3; ++i) {
      Case c = maker.Make();
      if (c.rule.count == 0 && !c.rule.until) {
        c.rule.count = 1 + maker.Pick(30);
        c.text = c.rule.ToText();
      }
      const std::string what = Describe(seed, i, c);
      TAppointmentList list;
      auto* task = new TAppointment(&list);
      task->IsATask = true;
      task->SetID(1);
      list.Add(task);
      task->BeginDate = std::floor(ToSerial(c.start));
      task->Time = ToSerial(c.start) - task->BeginDate;
      task->Duration = 30;
      task->SetRecurringString(QString::fromStdString(c.text));
      const Time start = FromSerial(task->BeginDate + task->Time);
      const std::vector<rm::Range> dates = rm::Expander::Expand(c.rule, start, start + minutes{30});
      // Nothing done yet: the due date is the first occurrence after the day
      // before the first one... counted from the completion date 0.
      Time done = start - days{1};
      task->DateCompleted = ToSerial(Time{rm::DayOf(done)});
      for (int step = 0; step < 12; ++step) {
        const std::optional<Time> due = rm::NextStart(dates, Time{rm::DayOf(done) + days{1}});
        const double got = task->GetBeginDate();
        if (!due) {
          ASSERT_EQ(Show(FromSerial(got)), Show(FromSerial(task->BeginDate))) << what << " step " << step;
          task->SetCompleted(100);
          EXPECT_EQ(task->Completed, 100) << what << " the last occurrence done";
          break;
        }
        ASSERT_EQ(Show(FromSerial(got)), Show(*due)) << what << " step " << step;
        // The task filter's date range: the due day inside it, or the first
        // occurrence not yet done that starts in it ending by its end.
        const Time from = *due - days{maker.Pick(40)} + minutes{maker.Pick(1440)};
        const Time to = from + days{maker.Pick(10)} + minutes{maker.Pick(1440)};
        bool inPeriod = rm::DayOf(*due) >= rm::DayOf(from) && rm::DayOf(*due) <= rm::DayOf(to);
        if (!inPeriod && !dates.empty() && from <= dates.back().first && to >= dates.front().first) {
          for (const rm::Range& o : dates) {
            if (ToSerial(Time{rm::DayOf(o.first)}) <= task->DateCompleted || o.first < from) continue;
            inPeriod = o.second <= to;
            break;
          }
        }
        ASSERT_EQ(task->IsInPeriod(ToSerial(from), ToSerial(to)), inPeriod)
            << what << " step " << step << " period " << Show(from) << " - " << Show(to);
        task->SetCompleted(100);
        done = *due;
        ASSERT_EQ(Show(FromSerial(task->DateCompleted)).substr(0, 10), Show(done).substr(0, 10)) << what;
        const bool more = rm::NextStart(dates, Time{rm::DayOf(done) + days{1}}).has_value();
        ASSERT_EQ(task->Completed, more ? 0 : 100) << what << " step " << step;
        if (!more) break;
      }
    }
  }
}

}  // namespace
}  // namespace zelvane
