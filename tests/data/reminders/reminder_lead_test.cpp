// Reminder times around the nights the clocks change, and leads as long as
// the gap between two occurrences: the next reminder of an item, a snooze
// from now and before the start, and the occurrence the window names.
#include <gtest/gtest.h>

#include "data/items/appointment_list.h"
#include "data/reminders/reminder_answer.h"
#include "data/reminders/second_pass_alarms.h"
#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/data/scoped_time_zone.h"

namespace zelvane {
namespace {

using itemtest::At;
constexpr double kSecond = 1.0 / 86400;

struct LeadCase {
  const char* name;
  const char* zone;
  double start;  // the daily item's first occurrence
  int lead;      // minutes before
  double now;
  double alarm;  // the next reminder expected
};

void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

class ReminderLeadTest : public ::testing::TestWithParam<LeadCase> {};

// Whole days of lead keep the time of day; minutes are real minutes, so an
// item the morning the clocks go forward is still reminded of a whole lead
// before it (before: at the wall-clock sum, in the skipped hour, which fires
// when the clocks jump: half the lead).
TEST_P(ReminderLeadTest, NextReminderComesTheLeadBeforeTheOccurrence) {
  const LeadCase& c = GetParam();
  ScopedTimeZone zone(c.zone);
  TScopedClock clock(c.now);
  TAppointmentList list;
  TAppointment* item = itemtest::AddItem(list, 1, false);
  item->BeginDate = std::trunc(c.start);
  item->Time = c.start - item->BeginDate;
  item->Duration = 30;
  item->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  item->RemindInfo.Remind = true;
  item->RemindInfo.RemindMinBefore = c.lead;
  item->UpdateNextAlarm(false, false);
  EXPECT_NEAR(item->NextAlarm, c.alarm, kSecond);
  // Dismissing moves on to the next day's occurrence, the same lead before it.
  const double first = item->NextAlarm;
  item->UpdateNextAlarm(false, true);
  EXPECT_GT(item->NextAlarm, first + 0.9);
  EXPECT_LT(item->NextAlarm, first + 1.1);
}

INSTANTIATE_TEST_SUITE_P(
    Leads, ReminderLeadTest,
    ::testing::Values(
        LeadCase{"BerlinHourBeforeSpringForward", "Europe/Berlin", At(2026, 3, 20, 3, 30), 60,
                 At(2026, 3, 28, 12), At(2026, 3, 29, 1, 30)},
        LeadCase{"NewYorkHourBeforeSpringForward", "America/New_York", At(2026, 3, 1, 3, 30), 60,
                 At(2026, 3, 7, 12), At(2026, 3, 8, 1, 30)},
        LeadCase{"BerlinQuarterBeforeSpringForward", "Europe/Berlin", At(2026, 3, 20, 3, 10), 15,
                 At(2026, 3, 28, 12), At(2026, 3, 29, 1, 55)},
        LeadCase{"BerlinDayBeforeKeepsTheTimeOfDay", "Europe/Berlin", At(2026, 3, 20, 10), 1440,
                 At(2026, 3, 28, 11), At(2026, 3, 28, 10)},
        LeadCase{"BerlinDayAndHourBefore", "Europe/Berlin", At(2026, 3, 20, 3, 30), 1500,
                 At(2026, 3, 28, 12), At(2026, 3, 28, 2, 30)},
        LeadCase{"BerlinFallBackHourBefore", "Europe/Berlin", At(2026, 10, 20, 2, 30), 60,
                 At(2026, 10, 24, 12), At(2026, 10, 25, 1, 30)},
        LeadCase{"UtcPlainArithmetic", "UTC", At(2026, 3, 20, 3, 30), 60, At(2026, 3, 28, 12),
                 At(2026, 3, 29, 2, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

struct SnoozeCase {
  const char* name;
  const char* zone;
  double now;
  const char* lead;
  double alarm;
  long long realMinutes;  // until the reminder comes
};

void PrintTo(const SnoozeCase& c, std::ostream* os) { *os << c.name; }

class SnoozeFromNowTest : public ::testing::TestWithParam<SnoozeCase> {};

// "Remind me again in 30 minutes" lasts 30 minutes, also across the night the
// clocks go forward (before: the wall-clock sum fell in the skipped hour and
// came back when the clocks jumped, 10 minutes later), across the night they
// go back (before: 15 minutes after 02:50 came at 03:05, 75 minutes later)
// and across midnight.
TEST_P(SnoozeFromNowTest, SnoozeLastsTheRealLeadTime) {
  const SnoozeCase& c = GetParam();
  ScopedTimeZone zone(c.zone);
  TScopedClock clock(c.now);
  TAppointmentList list;
  TAppointment* item = itemtest::AddItem(list, 1, false);
  item->BeginDate = std::trunc(c.now);
  item->Time = 0.75;
  item->RemindInfo.Remind = true;
  item->NextAlarm = c.now;
  ASSERT_EQ(SnoozeReminder(*item, QString::fromLatin1(c.lead), TSnoozeFrom::Now), TSnoozeResult::Done);
  EXPECT_NEAR(item->NextAlarm, c.alarm, kSecond);
  EXPECT_EQ(AlarmInstant(*item) - ClockNowInstant(), c.realMinutes * 60000);
}

INSTANTIATE_TEST_SUITE_P(
    Snoozes, SnoozeFromNowTest,
    ::testing::Values(
        SnoozeCase{"BerlinAcrossSpringForward", "Europe/Berlin", At(2026, 3, 29, 1, 50), "30 minutes",
                   At(2026, 3, 29, 3, 20), 30},
        SnoozeCase{"NewYorkAcrossSpringForward", "America/New_York", At(2026, 3, 8, 1, 50), "30 minutes",
                   At(2026, 3, 8, 3, 20), 30},
        SnoozeCase{"BerlinAcrossFallBack", "Europe/Berlin", At(2026, 10, 25, 2, 50), "15 minutes",
                   At(2026, 10, 25, 2, 5), 15},
        SnoozeCase{"NewYorkAcrossFallBack", "America/New_York", At(2026, 11, 1, 1, 40), "30 minutes",
                   At(2026, 11, 1, 1, 10), 30},
        SnoozeCase{"AcrossMidnight", "Europe/Berlin", At(2026, 5, 4, 23, 50), "20 minutes",
                   At(2026, 5, 5, 0, 10), 20},
        SnoozeCase{"DaysAcrossSpringForward", "Europe/Berlin", At(2026, 3, 28, 9), "1 day",
                   At(2026, 3, 29, 9), 23 * 60},
        SnoozeCase{"UtcPlain", "UTC", At(2026, 3, 29, 1, 50), "30 minutes", At(2026, 3, 29, 2, 20), 30}),
    [](const auto& info) { return std::string(info.param.name); });

// A daily item reminded a day ahead: the reminder is for tomorrow's
// occurrence, not today's, which is starting as it rings (before: the window
// named today's and "before start" was refused as past).
TEST(ReminderOccurrenceTest, LeadOfADayNamesTheNextDaysOccurrence) {
  TScopedClock clock(At(2026, 6, 9, 10));
  TAppointmentList list;
  TAppointment* item = itemtest::AddItem(list, 1, false);
  item->BeginDate = At(2026, 6, 1, 0);
  item->Time = 10.0 / 24;
  item->Duration = 30;
  item->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
  item->RemindInfo.Remind = true;
  item->RemindInfo.RemindMinBefore = 1440;
  item->NextAlarm = At(2026, 6, 9, 10);
  EXPECT_NEAR(ReminderOccurrence(*item), At(2026, 6, 10, 10), kSecond);
  ASSERT_EQ(SnoozeReminder(*item, QStringLiteral("15 minutes"), TSnoozeFrom::BeforeStart), TSnoozeResult::Done);
  EXPECT_NEAR(item->NextAlarm, At(2026, 6, 10, 9, 45), kSecond);
}

struct ComingCase {
  const char* name;
  const char* rule;
  double start;
  int duration, lead;
  double now;
  double alarm;  // 0: none
};

void PrintTo(const ComingCase& c, std::ostream* os) { *os << c.name; }

class ComingAlarmTest : public ::testing::TestWithParam<ComingCase> {};

// After a move, a copy or a deleted occurrence the next reminder still to
// come is kept: a series whose current reminder is past moves on to the next
// occurrence (before: every later reminder of the series was dropped).
TEST_P(ComingAlarmTest, TheNextReminderStillToCome) {
  const ComingCase& c = GetParam();
  TScopedClock clock(c.now);
  TAppointmentList list;
  TAppointment* item = itemtest::AddItem(list, 1, false);
  item->BeginDate = std::trunc(c.start);
  item->Time = c.start - item->BeginDate;
  item->Duration = c.duration;
  item->SetRecurringString(QString::fromLatin1(c.rule));
  item->RemindInfo.Remind = true;
  item->RemindInfo.RemindMinBefore = c.lead;
  item->UpdateComingAlarm();
  EXPECT_NEAR(item->NextAlarm, c.alarm, kSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ComingAlarmTest,
    ::testing::Values(
        ComingCase{"OccurrenceInProgress", "RRULE:FREQ=DAILY", At(2026, 6, 1, 9), 8 * 60, 15, At(2026, 6, 9, 10),
                   At(2026, 6, 10, 8, 45)},
        ComingCase{"LeadLongerThanTheGap", "RRULE:FREQ=DAILY", At(2026, 6, 1, 10), 30, 1440, At(2026, 6, 9, 11),
                   At(2026, 6, 10, 10)},
        ComingCase{"NextReminderAhead", "RRULE:FREQ=DAILY", At(2026, 6, 1, 10), 30, 15, At(2026, 6, 9, 8),
                   At(2026, 6, 9, 9, 45)},
        ComingCase{"SeriesOverKeepsNone", "RRULE:FREQ=DAILY;COUNT=3", At(2026, 6, 1, 10), 30, 15,
                   At(2026, 6, 9, 8), 0},
        ComingCase{"OneTimeItemPastIsCleared", "", At(2026, 6, 9, 9), 60, 15, At(2026, 6, 9, 10), 0},
        ComingCase{"OneTimeItemAheadKeepsIt", "", At(2026, 6, 9, 12), 60, 15, At(2026, 6, 9, 10),
                   At(2026, 6, 9, 11, 45)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
