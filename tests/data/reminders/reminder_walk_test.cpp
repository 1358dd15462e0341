// The reminder scheduler over four days of a simulated real clock that
// crosses a night the clocks change (and midnights), with recurring items
// at the times that night makes awkward: every occurrence's reminder comes
// once, neither early nor late (at the jump when it lies in the skipped
// hour), the window names the occurrence the independent model
// (recurrence_model.h) gives, and a snooze lasts its real length. The clock
// is set by real instants, so the scheduler sees the second pass of the
// repeated hour as such.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <map>

#include "data/reminders/reminder_answer.h"
#include "data/reminders/reminder_scheduler.h"
#include "data/shared/date_serial.h"
#include "tests/data/recurrence/recurrence_model.h"
#include "tests/data/reminders/reminder_fixture.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

namespace rm = recurrence_model;
using rm::Time;
using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::minutes;

struct WalkCase {
  const char* name;
  const char* zone;
  int year, month, day;  // the walk starts at noon two days before the change
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

struct Series {
  int id;
  const char* rule;
  int hour, minute, duration, lead;
  bool snoozeFirst;  // the reminder on the night of the change is snoozed 30 minutes
};

// Daily items in and around the hours the clocks skip or repeat, one every
// five hours, one a day ahead, and one snoozed across the night.
const Series kSeries[] = {
    {1, "RRULE:FREQ=DAILY", 2, 30, 30, 0, false},
    {2, "RRULE:FREQ=DAILY", 3, 30, 30, 60, false},
    {3, "RRULE:FREQ=HOURLY;INTERVAL=5", 0, 10, 20, 15, false},
    {4, "RRULE:FREQ=DAILY", 1, 30, 20, 0, false},
    {5, "RRULE:FREQ=DAILY", 10, 0, 30, 1440, false},
    {6, "RRULE:FREQ=DAILY", 23, 50, 30, 20, false},
    {7, "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR,SA,SU", 1, 45, 10, 0, true},
};

Time WallOf(qint64 instant) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toLocalTime();
  return Time{rm::sys_days{days{local.date().toJulianDay() - 2440588}}} +
         milliseconds{local.time().msecsSinceStartOfDay()};
}
double Serial(Time t) {
  return static_cast<double>(rm::DayOf(t).time_since_epoch().count() + 25569) +
         static_cast<double>(rm::TimeOfDay(t).count()) / 86400000.0;
}
std::string Show(Time t) {
  return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC).toString("yyyy-MM-dd hh:mm:ss").toStdString();
}
// The first instant at which the zone's wall clock shows `wall` or later.
qint64 FirstReached(Time wall, const QTimeZone& zone) {
  if (const std::optional<qint64> instant = rm::FirstReading(wall, zone)) return *instant;
  const qint64 w = wall.time_since_epoch().count();
  // In the skipped hour: the moment the clocks jump past it.
  const QTimeZone::OffsetData next =
      zone.nextTransition(QDateTime::fromMSecsSinceEpoch(w - 86400000LL, Qt::UTC));
  return next.atUtc.toMSecsSinceEpoch();
}

struct Shown {
  int id;
  Time alarm;
  Time occurrence;
  qint64 instant;
};

class ReminderWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ReminderWalkTest, EveryOccurrenceIsRemindedOnceAtItsTime) {
  const WalkCase& c = GetParam();
  remindertest::EnsureCoreApplication();
  ScopedTimeZone zoneScope(c.zone);
  const QTimeZone zone(c.zone);
  const QDate first = QDate(c.year, c.month, c.day).addDays(-2);
  qint64 instant = QDateTime(first, QTime(12, 0, 30), zone).toMSecsSinceEpoch();
  const qint64 walkStart = instant;
  const qint64 walkEnd = instant + 4 * 86400000LL;
  TScopedClock clock(Serial(WallOf(instant)));
  clock.SetInstant(instant);

  itemtest::RecordingStore store;
  TAppointmentList items;
  items.SetStore(&store);
  std::map<int, std::vector<rm::Range>> model;
  const Time seriesStart = Time{rm::sys_days{days{first.addDays(-3).toJulianDay() - 2440588}}};
  for (const Series& s : kSeries) {
    TAppointment* item = itemtest::AddItem(items, s.id, false);
    const Time start = seriesStart + std::chrono::hours{s.hour} + minutes{s.minute};
    item->BeginDate = std::floor(Serial(start));
    item->Time = Serial(start) - item->BeginDate;
    item->Duration = s.duration;
    item->SetRecurringString(QString::fromLatin1(s.rule));
    item->RemindInfo.Remind = true;
    item->RemindInfo.RemindMinBefore = s.lead;
    item->UpdateNextAlarm(false, false);
    rm::Rule rule;
    rule.freq = s.rule[11] == 'H' ? rm::Hourly : rm::Daily;
    if (rule.freq == rm::Hourly) rule.interval = 5;
    if (std::string(s.rule).find("BYDAY") != std::string::npos) rule.byDay = {2, 3, 4, 5, 6, 7, 1};
    model[s.id] = rm::Expander::Expand(rule, start, start + minutes{s.duration}, start + days{20});
  }

  std::vector<Shown> shown;
  std::map<int, qint64> snoozedAt;
  auto queue = TAppointmentList::CreateView();
  TReminderScheduler scheduler(items, *queue, [&](TAppointment& item) {
    shown.push_back({item.ID(), rm::Time{} + milliseconds{std::llround((item.NextAlarm - 25569) * 86400000.0)},
                     rm::Time{} + milliseconds{std::llround((ReminderOccurrence(item) - 25569) * 86400000.0)},
                     instant});
    const Series& s = kSeries[item.ID() - 1];
    const QDate today = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toLocalTime().date();
    if (s.snoozeFirst && snoozedAt.count(item.ID()) == 0 && today == QDate(c.year, c.month, c.day)) {
      snoozedAt[item.ID()] = instant;
      EXPECT_EQ(SnoozeReminder(item, QStringLiteral("30 minutes"), TSnoozeFrom::Now), TSnoozeResult::Done);
      return false;
    }
    DismissReminder(item);
    return true;
  });
  scheduler.Rebuild();
  while (instant < walkEnd) {
    instant = remindertest::NextWakeUp(scheduler, instant);
    remindertest::WakeUp(scheduler, clock, instant);
  }
  queue->Clear();

  for (const Series& s : kSeries) {
    SCOPED_TRACE(std::string("item ") + std::to_string(s.id) + " " + s.rule);
    std::vector<const Shown*> got;
    for (const Shown& w : shown) {
      if (w.id == s.id) got.push_back(&w);
    }
    // The model's reminders that fall due during the walk, one per occurrence.
    std::vector<std::pair<Time, Time>> expected;  // alarm, occurrence
    const Time nowWall = WallOf(walkStart);
    for (const rm::Range& o : model[s.id]) {
      if (o.second < nowWall) continue;
      const Time alarm = rm::LeadBefore(o.first, s.lead, zone);
      if (FirstReached(alarm, zone) >= walkEnd) break;
      expected.push_back({alarm, o.first});
    }
    std::size_t next = 0;
    for (const Shown* w : got) {
      if (snoozedAt.count(s.id) != 0 && w->instant > snoozedAt[s.id] && w->instant <= snoozedAt[s.id] + 2 * 3600000LL &&
          next > 0 && got[next - 1]->instant == snoozedAt[s.id] && w == got[next]) {
        // The snoozed reminder again, 30 real minutes later, also where
        // that is the second pass of the repeated hour.
        EXPECT_NEAR(static_cast<double>(w->instant), static_cast<double>(snoozedAt[s.id] + 30 * 60000LL), 1000.0);
        got.erase(got.begin() + static_cast<std::ptrdiff_t>(next));
        break;
      }
      ++next;
    }
    next = 0;
    for (const Shown* w : got) {
      ASSERT_LT(next, expected.size()) << "an extra reminder at " << Show(WallOf(w->instant));
      EXPECT_EQ(Show(w->alarm), Show(expected[next].first));
      EXPECT_EQ(Show(w->occurrence), Show(expected[next].second));
      const qint64 due = std::max(FirstReached(expected[next].first, zone), walkStart);
      EXPECT_GE(w->instant, due) << "early: " << Show(WallOf(w->instant));
      EXPECT_LE(w->instant, due + 1000) << "late: " << Show(WallOf(w->instant));
      ++next;
    }
    EXPECT_EQ(next, expected.size()) << "reminders never shown";
  }
}

INSTANTIATE_TEST_SUITE_P(Nights, ReminderWalkTest,
                         ::testing::Values(WalkCase{"BerlinSpringForward", "Europe/Berlin", 2026, 3, 29},
                                           WalkCase{"BerlinFallBack", "Europe/Berlin", 2026, 10, 25},
                                           WalkCase{"NewYorkSpringForward", "America/New_York", 2026, 3, 8},
                                           WalkCase{"NewYorkFallBack", "America/New_York", 2026, 11, 1},
                                           WalkCase{"Utc", "UTC", 2026, 3, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
