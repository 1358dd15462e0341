// Files exported by other calendar programs (fixtures/README.md names their
// sources): each reads without error, and summaries, times and recurrence
// lines come out as those programs meant them.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/data/scoped_time_zone.h"
#include "exchange/vcalendar/vcalendar.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

class VCalFixturesTest : public ::testing::Test {
 protected:
  const TvEventCollection& Load(const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/exchange/vcalendar/fixtures" / name;
    m_calendar.LoadFromFile(QString::fromStdString(path.string()));
    return m_calendar.vEvents();
  }
  TvCalendarMy m_calendar{nullptr};
};

TEST_F(VCalFixturesTest, OutlookVcalendar) {
  // The article's own reading: 21:00 GMT is 15:00 in the Central time zone.
  ScopedTimeZone zone("America/Chicago");
  const TvEventCollection& events = Load("outlook_kb287625.vcs");
  ASSERT_EQ(events.Count(), 1);
  const TvEvent& e = events.Items(0);
  EXPECT_EQ(e.Summary, "Meeting to discuss salaries");
  EXPECT_EQ(e.DTStart, At(1998, 1, 14, 15));
  EXPECT_EQ(e.DTEnd, At(1998, 1, 14, 17));
  EXPECT_EQ(e.Location, "My office");
  EXPECT_EQ(e.Categories, TvEventCategories{caBusiness});
  EXPECT_EQ(e.Priority, 3);
  EXPECT_EQ(e.Description, QStringList{"This is a note associated with the meeting\r\n"});
}

TEST_F(VCalFixturesTest, OutlookExchangeIcalendar) {
  // Outlook's Windows zone name is London's zone: 18:30 there is 13:30 here.
  ScopedTimeZone zone("America/New_York");
  const TvEventCollection& events = Load("outlook_exchange_2010.ics");
  ASSERT_EQ(events.Count(), 3);
  const TvEvent& allDay = events.Items(0);
  EXPECT_EQ(allDay.Summary, "test123");
  EXPECT_EQ(allDay.UID, "111");
  EXPECT_EQ(allDay.DTStart, At(2024, 7, 1));
  EXPECT_EQ(allDay.DTEnd, At(2024, 7, 8));
  EXPECT_EQ(allDay.Recurring, "RRULE:FREQ=WEEKLY;UNTIL=20240728T230000Z;INTERVAL=2;BYDAY=MO;WKST=MO");
  EXPECT_EQ(allDay.Priority, 5);
  EXPECT_EQ(allDay.Status, esConfirmed);
  EXPECT_EQ(allDay.Transp, etNotFree);
  // The series starts on a date alone: its exclusion is that date as
  // written, whatever zone it names.
  EXPECT_EQ(allDay.ExDates, (std::vector<TvExDate>{{At(2024, 7, 15), true}}));
  EXPECT_EQ(events.Items(1).Summary, "test123 - edited event!!!!");
  // A folded UID joins without the fold's blank.
  EXPECT_EQ(events.Items(1).UID,
            "040000008200E00074C5B7101A82E00800000000C41E94C5B4F3DA01000000000000000"
            "0100000007EA1D0AA9DB96545A536FABC0B0C1F5A");
  const TvEvent& timed = events.Items(2);
  EXPECT_EQ(timed.Summary, "outlook event with alarm");
  EXPECT_EQ(timed.DTStart, At(2024, 10, 4, 13, 30));
  EXPECT_EQ(timed.DTEnd, At(2024, 10, 4, 14));
  EXPECT_EQ(timed.Description, QStringList{"\r\n"});
  EXPECT_TRUE(timed.Recurring.isEmpty());
}

TEST_F(VCalFixturesTest, OutlookWebAccessTimeZoneNamesWithColons) {
  const TvEventCollection& events = Load("exchange_owa_2012.ics");
  ASSERT_EQ(events.Count(), 4);
  // The value as written, its leading blank included.
  EXPECT_EQ(events.Items(0).Summary, " TEST Syd");
  EXPECT_EQ(events.Items(0).DTStart, At(2020, 10, 28, 13, 30));
  EXPECT_EQ(events.Items(1).DTEnd, At(2020, 10, 28, 15));
  EXPECT_EQ(events.Items(3).Summary, " TEST2");
  // Outlook's display names are no zone names anyone knows: taken as
  // written, and said so once per zone.
  EXPECT_EQ(m_calendar.Log,
            (QStringList{"Time zone \"(GMT+10:00) Canberra, Melbourne, Sydney\" is unknown; its times are taken as "
                         "written",
                         "Time zone \"(UTC-05:00) Eastern Time (US & Canada)\" is unknown; its times are taken as "
                         "written"}));
  EXPECT_EQ(events.Items(3).Recurring,
            "RRULE:FREQ=WEEKLY;UNTIL=20210828T140000Z;INTERVAL=1;BYDAY=TH,FR;WKST=SU");
}

TEST_F(VCalFixturesTest, ThunderbirdAlarmsAreNotTheEvent) {
  ScopedTimeZone zone("Europe/London");
  const TvEventCollection& events = Load("thunderbird_alarms.ics");
  ASSERT_EQ(events.Count(), 1);
  const TvEvent& e = events.Items(0);
  EXPECT_EQ(e.Summary, "event with alarms");
  EXPECT_EQ(e.UID, "5dbcd1f8-4aec-4e7d-a1db-4df8e330dd71");
  EXPECT_EQ(e.DTStart, At(2024, 10, 4, 19));
  EXPECT_EQ(e.DTEnd, At(2024, 10, 4, 20));
  EXPECT_TRUE(e.Description.isEmpty());
  EXPECT_EQ(e.Duration, 0);
}

TEST_F(VCalFixturesTest, GoogleRecurringEvent) {
  // Denver's times, read in Chicago, an hour later.
  ScopedTimeZone zone("America/Chicago");
  const TvEventCollection& events = Load("google_recurrence_order.ics");
  ASSERT_EQ(events.Count(), 2);
  EXPECT_EQ(events.Items(0).Summary, "TEST RECURR 3 - MODIFIED");
  EXPECT_EQ(events.Items(0).DTStart, At(2026, 2, 11, 11, 30));
  // The occurrence it replaces.
  EXPECT_EQ(events.Items(0).RecurrenceID, At(2026, 2, 11, 11));
  EXPECT_EQ(events.Items(1).RecurrenceID, std::nullopt);
  EXPECT_EQ(events.Items(1).Summary, "TEST RECURR 3");
  EXPECT_EQ(events.Items(1).DTStart, At(2026, 2, 10, 11));
  EXPECT_EQ(events.Items(1).DTEnd, At(2026, 2, 10, 11, 30));
  EXPECT_EQ(events.Items(1).Recurring, "RRULE:FREQ=DAILY;COUNT=3");
  EXPECT_EQ(events.Items(1).UID, "aaaaaaaaaa888se1rr0b24sm4p@google.com");
}

TEST_F(VCalFixturesTest, AppleCalendarStatusesAndUtcTimes) {
  ScopedTimeZone zone("America/Vancouver");
  const TvEventCollection& events = Load("apple_tentative.ics");
  ASSERT_EQ(events.Count(), 4);
  EXPECT_EQ(events.Items(0).Summary, "Tentative");
  EXPECT_EQ(events.Items(0).DTStart, At(2022, 7, 4, 16));
  EXPECT_EQ(events.Items(0).DTEnd, At(2022, 7, 4, 16, 50));
  EXPECT_EQ(events.Items(0).Status, esTentative);
  EXPECT_EQ(events.Items(0).Description, QStringList{""});
  EXPECT_EQ(events.Items(1).Status, esConfirmed);
  EXPECT_EQ(events.Items(1).DTStart, At(2022, 7, 5, 9));
  EXPECT_EQ(events.Items(2).Status, esNeedsAction);
  EXPECT_EQ(events.Items(3).Summary, "No Status");
  EXPECT_EQ(events.Items(3).Status, esNeedsAction);
}

}  // namespace
}  // namespace zelvane
