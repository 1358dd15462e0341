/*
 * Tests the calendar import from its option list and recurrence parser up to whole runs. A run
 * gets its items through a process-wide factory, which Serve points at a fake calendar, and writes
 * them to the appointments of the fixture, so several runs in one test build on each other.
 * Options have to be set and Serve called before Run. The clock stands still at noon of day 46100,
 * from which relative date ranges are counted.
 */
#include "exchange/mailsuite/sync_outlook.h"

#include <gtest/gtest.h>

#include <QFile>

#include "data/shared/clock.h"
#include "exchange/mailsuite/calendar_source.h"
#include "exchange/mailsuite/sync_option_list.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

// A fixture that can't be opened comes back as an empty array, so a wrong path shows up as a
// missing recurrence rule and not as a file error.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(ZELVANE_SOURCE_DIR "/tests/exchange/vcalendar/fixtures/") + QString::fromLatin1(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SyncOptionList, MissingValuesTakeTheirDefaultsAndWritesKeepOtherLines) {
  TSyncOptionList options;
  EXPECT_TRUE(options.Bool(true, QStringLiteral("Sch")));
  EXPECT_FALSE(options.Bool(true, QStringLiteral("SchOverwrite")));
  EXPECT_EQ(options.Int(false, QStringLiteral("NotWhich")), 0);
  options.SetInt(true, QStringLiteral("SchD1"), -7);
  options.SetBool(true, QStringLiteral("Sch"), false);
  options.SetValue(QStringLiteral("Other"), QStringLiteral("kept"));
  options.SetBool(true, QStringLiteral("Sch"), true);
  // The flag true puts "OutlookImp" before the name, while SetValue takes the whole key. Setting
  // "Sch" a second time rewrites its line where it stands, so it stays ahead of "Other" and no
  // second line appears.
  EXPECT_EQ(options.Lines(), (QStringList{"OutlookImpSchD1=-7", "OutlookImpSch=True", "Other=kept"}));
  EXPECT_EQ(options.Int(true, QStringLiteral("SchD1")), -7);
  // The same name under the flag false is another key, so the -7 written above must not be seen
  // here.
  EXPECT_EQ(options.Int(false, QStringLiteral("SchD1")), 0);
}

TEST(SyncOptionList, SavesAndLoadsTheFileWhole) {
  testing_support::TempDir dir;
  const QString file = QString::fromStdString(dir.File("sync.ini"));
  TSyncOptionList options;
  EXPECT_TRUE(options.LoadFromFile(file));  // missing: all defaults
  EXPECT_TRUE(options.Lines().isEmpty());
  options.SetBool(true, QStringLiteral("SchOverwrite"), true);
  options.SetInt(true, QStringLiteral("SchCompleted"), 2);
  ASSERT_TRUE(options.SaveToFile(file));
  TSyncOptionList loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded, options);
  EXPECT_TRUE(loaded.Bool(true, QStringLiteral("SchOverwrite")));
}

TEST(EventRecurrence, TheEventsRuleNotTheTimeZonesSummerTimeRule) {
  EXPECT_EQ(EventRecurrenceRule(Fixture("outlook_exchange_2010.ics")),
            QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20240728T230000Z;INTERVAL=2;BYDAY=MO;WKST=MO"));
  // Folded over two lines, as such exports fold long lines.
  const QByteArray folded =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nBEGIN:DAYLIGHT\r\n"
      "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
      "DTSTART:20240101T090000\r\nRRULE:FREQ=DAILY;INTER\r\n VAL=3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // The yearly rule of the time zone comes first in the text and has to be passed over. Unfolding
  // drops the line break and the one space after it, which joins "INTER" and "VAL=3".
  EXPECT_EQ(EventRecurrenceRule(folded), QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=3"));
  EXPECT_TRUE(EventRecurrenceRule("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n").isEmpty());
}

class TFakeCalendar : public TCalendarSource {
 public:
  explicit TFakeCalendar(std::vector<TCalendarSourceItem> items) : m_items(std::move(items)) {}
  int Count() override { return static_cast<int>(m_items.size()); }
  TCalendarSourceItem Item(int index) override { return m_items.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<TCalendarSourceItem> m_items;
};

class SyncOutlookTest : public exchangetest::ExchangeFileTest {
 protected:
  // The factory outlives the fixture object, so it is cleared here; otherwise the test that
  // expects no source could be served the calendar of an earlier one.
  void TearDown() override {
    SetCalendarSourceFactory(nullptr);
    ExchangeFileTest::TearDown();
  }

  void Serve(std::vector<TCalendarSourceItem> items) {
    // The items are captured by value and copied again for each source, so the factory can serve
    // any number of runs after the caller's vector is gone.
    SetCalendarSourceFactory([items] { return std::make_unique<TFakeCalendar>(items); });
  }

  static TCalendarSourceItem Item(const char* id, const char* subject, double start, int importance = 1) {
    TCalendarSourceItem item;
    item.EntryID = QString::fromLatin1(id);
    item.Subject = QString::fromLatin1(subject);
    item.Start = start;
    item.Duration = 60;
    item.CreationTime = 45000;
    item.Importance = importance;
    return item;
  }

  TSyncOutlook::TResult Run() {
    TSyncOutlook import(options);
    import.ItemList = &appointments;
    return import.Run();
  }

  TSyncOptionList options;
  TScopedClock clock{46100.5};
};

TEST_F(SyncOutlookTest, WithoutASourceTheImportFailsToConnectAndChangesNothing) {
  // Caught by hand instead of with EXPECT_THROW so that the message can be compared too; FAIL is
  // reached only if Run returns normally.
  try {
    Run();
    FAIL() << "no error";
  } catch (const ESyncConnectError& error) {
    EXPECT_STREQ(error.what(), "Error connecting to MS Outlook");
  }
  EXPECT_EQ(appointments.Count(), 0);
}

TEST_F(SyncOutlookTest, ImportsEveryItemWithItsValuesAndImportance) {
  TCalendarSourceItem recurring = Item("E2", "Team meeting", 46101.375, 2);
  recurring.IsRecurring = true;
  recurring.ICalendarText = Fixture("outlook_exchange_2010.ics");
  recurring.ReminderSet = true;
  recurring.ReminderMinutesBeforeStart = 15;
  recurring.Body = QStringLiteral("Room 4");
  Serve({Item("E1", "Dentist", 46102.5, 0), recurring});
  const TSyncOutlook::TResult result = Run();
  EXPECT_EQ(result.Created, 2);
  TAppointmentList reloaded;
  // The values are checked on a list read back from the file, which proves that the import saved
  // them and didn't only change the list in memory.
  ReloadFromFile(reloaded);
  TAppointment* dentist = reloaded.FindByUID(QStringLiteral("E1"));
  TAppointment* meeting = reloaded.FindByUID(QStringLiteral("E2"));
  ASSERT_NE(dentist, nullptr);
  ASSERT_NE(meeting, nullptr);
  EXPECT_FALSE(dentist->IsATask);
  EXPECT_EQ(dentist->Description, QStringLiteral("Dentist"));
  EXPECT_EQ(dentist->Priority, 6);
  // The start 46102.5 is split into the day 46102 and the time 0.5, which is noon.
  EXPECT_DOUBLE_EQ(dentist->BeginDate, 46102);
  EXPECT_NEAR(dentist->Time, 0.5, 1e-9);
  EXPECT_EQ(dentist->Duration, 60);
  EXPECT_DOUBLE_EQ(dentist->DateCreated, 45000);
  EXPECT_EQ(meeting->Priority, 2);
  EXPECT_TRUE(meeting->RecurringString().startsWith(QStringLiteral("RRULE:FREQ=WEEKLY"))) << meeting->RecurringString().toStdString();
  EXPECT_TRUE(meeting->RemindInfo.Remind);
  EXPECT_EQ(meeting->RemindInfo.RemindMinBefore, 15);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("scheduled imported")));
}

TEST_F(SyncOutlookTest, ASecondImportAddsNoDuplicatesAndOverwritesOnlyWhenAsked) {
  Serve({Item("E1", "Dentist", 46102.5)});
  Run();
  Serve({Item("E1", "Dentist moved", 46103.5)});
  // The entry ID is kept as the UID, so the second run recognises E1. Without SchOverwrite the
  // stored item keeps its old text; with it, the next run changes that same item, and the count
  // stays at one both times.
  EXPECT_EQ(Run().Updated, 0);
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ((*appointments.begin())->Description, QStringLiteral("Dentist"));
  options.SetBool(true, QStringLiteral("SchOverwrite"), true);
  EXPECT_EQ(Run().Updated, 1);
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ((*appointments.begin())->Description, QStringLiteral("Dentist moved"));
}

TEST_F(SyncOutlookTest, ADateRangeOfTheLastWeekTakesOnlyItsItems) {
  options.SetInt(true, QStringLiteral("SchWhich"), 3);
  options.SetInt(true, QStringLiteral("SchD1"), -7);
  options.SetInt(true, QStringLiteral("SchD2"), 0);
  // With today at 46100 the offsets -7 and 0 give the days 46093 to 46100. Both end days count in
  // full: 46093.25 is taken, and so is 46100.9 although it lies after the clock's 46100.5, while
  // 46092.5 and 46101.1 fall outside.
  Serve({Item("old", "Eight days ago", 46092.5), Item("first", "Seven days ago", 46093.25),
         Item("today", "Today late", 46100.9), Item("tomorrow", "Tomorrow", 46101.1)});
  EXPECT_EQ(Run().Created, 2);
  EXPECT_NE(appointments.FindByUID(QStringLiteral("first")), nullptr);
  EXPECT_NE(appointments.FindByUID(QStringLiteral("today")), nullptr);
}

TEST_F(SyncOutlookTest, SchedulingOffImportsNothing) {
  options.SetBool(true, QStringLiteral("Sch"), false);
  // A source is served, so the zero below comes from the switch and not from a failed connection.
  Serve({Item("E1", "Dentist", 46102.5)});
  EXPECT_EQ(Run().Created, 0);
  EXPECT_EQ(appointments.Count(), 0);
}

}  // namespace
}  // namespace zelvane
