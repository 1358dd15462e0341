// Calendar files in the shapes other programs write them (hand-written from
// the published formats: LF line ends, folded lines, escapes, zones, whole
// days, rules with exclusions, alarms, to-dos, unknown properties, UTF-16,
// vCalendar quoted-printable) imported through ImportCalendarFile field by
// field; and damaged files, which are refused naming the file and the line
// with the data file untouched, or skipped with a count the user sees.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/items/item_text.h"
#include "data/shared/clock.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/exchange_error.h"
#include "exchange/vcalendar/vcal_error.h"
#include "platform/exception.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/exchange/calendar/occurrences.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

class CalendarRealWorldTest : public exchangetest::ExchangeFileTest {
 protected:
  TCalendarImportResult ImportFixture(const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/exchange/calendar/fixtures" / name;
    return ImportCalendarFile(QString::fromStdString(path.string()), appointments);
  }
  TCalendarImportResult ImportText(const std::string& text) {
    WriteFile("in.ics", text);
    return ImportCalendarFile(Path("in.ics"), appointments);
  }
  TAppointment& Item(const char* uid) {
    TAppointment* item = appointments.FindByUID(QString::fromLatin1(uid));
    if (item == nullptr) throw std::runtime_error(std::string("no item ") + uid);
    return *item;
  }
  static double Start(const TAppointment& item) { return item.BeginDate + item.Time; }

  ScopedTimeZone zone{"Europe/Berlin"};
  TScopedClock clock{At(2024, 3, 1, 12)};
};

TEST_F(CalendarRealWorldTest, AnIcalendarFileWithLfFoldsZonesAndWholeDaysLandsFieldByField) {
  const TCalendarImportResult result = ImportFixture("lf_zones_all_day.ics");
  EXPECT_EQ(result.Created, 7);
  // The to-dos are not events: the message counts them.
  ASSERT_EQ(result.Log.size(), 1);
  EXPECT_EQ(result.Log[0], "2 to-dos (VTODO) were not read (the first on line 77): only events are");
  EXPECT_EQ(host.calls.last(), "info: 7 tasks created, 0 tasks updated\r\n" + result.Log[0]);

  // 09:00 in New York is 15:00 here; folded summary, escaped notes, the
  // alarm's text not the event's, unknown properties passed over.
  const TAppointment& zoned = Item("zoned-1@example.org");
  EXPECT_FALSE(zoned.IsATask);
  EXPECT_EQ(Start(zoned), At(2024, 3, 5, 15));
  EXPECT_EQ(zoned.Duration, 90);
  EXPECT_EQ(zoned.Description,
            QString::fromUtf8("Caf\xC3\xA9 planning with a summary long enough that the writer folded it over two lines"));
  EXPECT_EQ(zoned.Notes, (QStringList{"Agenda:", "1. Budget, costs", "2. Next steps; dates"}));
  EXPECT_EQ(zoned.Priority, kPriorityHighest);
  EXPECT_EQ(zoned.Status, kStatusActive);
  EXPECT_FALSE(zoned.WholeDay);
  EXPECT_EQ(zoned.DateCreated, At(2024, 3, 1));

  const TAppointment& utc = Item("utc-2@example.org");  // 14:00 UTC
  EXPECT_EQ(Start(utc), At(2024, 3, 6, 15));
  EXPECT_EQ(utc.Duration, 45);
  const TAppointment& floating = Item("floating-3@example.org");  // as written
  EXPECT_EQ(Start(floating), At(2024, 3, 7, 8));
  EXPECT_EQ(floating.Duration, 30);

  // Whole days: an end date three days on, and a date without any end,
  // which lasts its one day (a yearly birthday).
  const TAppointment& weekend = Item("allday-4@example.org");
  EXPECT_EQ(Start(weekend), At(2024, 3, 8));
  EXPECT_EQ(weekend.Duration, 3 * 1440 - 1);
  EXPECT_TRUE(weekend.WholeDay);
  const TAppointment& birthday = Item("birthday-5@example.org");
  EXPECT_EQ(birthday.Duration, 1439);
  EXPECT_TRUE(birthday.WholeDay);
  EXPECT_EQ(Occurrences(birthday, At(2026, 12, 31)),
            (std::vector<platform::TDateTime>{At(2024, 3, 12), At(2025, 3, 12), At(2026, 3, 12)}));

  // Rules with their exclusions, over one and several EXDATE lines.
  const TAppointment& standup = Item("weekly-6@example.org");
  EXPECT_EQ(standup.Duration, 60);
  EXPECT_EQ(standup.Completed, 50);
  EXPECT_EQ(Occurrences(standup, At(2024, 12, 31)),
            (std::vector<platform::TDateTime>{At(2024, 3, 4, 10), At(2024, 3, 18, 10), At(2024, 3, 20, 10)}));
  const TAppointment& holiday = Item("daily-7@example.org");
  EXPECT_TRUE(holiday.WholeDay);
  EXPECT_EQ(Occurrences(holiday, At(2024, 12, 31)),
            (std::vector<platform::TDateTime>{At(2024, 4, 1), At(2024, 4, 2), At(2024, 4, 4), At(2024, 4, 5)}));

  // What landed is in the data file, as a list loaded afresh sees it.
  TAppointmentList fresh;
  ReloadFromFile(fresh);
  ASSERT_EQ(fresh.Count(), 7);
  const TAppointment* stored = fresh.FindByUID("weekly-6@example.org");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->RecurringString(), standup.RecurringString());
  EXPECT_EQ(Start(*stored), Start(standup));
}

TEST_F(CalendarRealWorldTest, Utf16AndQuotedPrintableFilesReadAsTheirText) {
  EXPECT_EQ(ImportFixture("utf16_with_mark.ics").Created, 1);
  const TAppointment& utf16 = Item("u16-1");
  EXPECT_EQ(utf16.Description, QString::fromUtf8("\xC5\xBDivot \xE6\x97\xA5\xE6\x9C\xAC"));
  EXPECT_EQ(Start(utf16), At(2024, 3, 5, 10));
  EXPECT_EQ(utf16.Duration, 60);

  EXPECT_EQ(ImportFixture("vcal10_quoted_printable.vcs").Created, 1);
  const TAppointment& vcs = Item("vcs-1");
  EXPECT_EQ(vcs.Description, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e an M\xC3\xBCller"));
  EXPECT_EQ(vcs.Notes, (QStringList{"Erste Zeile", "zweite Zeile mit = Zeichen"}));
  EXPECT_EQ(vcs.Priority, 2);
  EXPECT_EQ(vcs.Duration, 90);
  EXPECT_EQ(Start(vcs), At(2024, 3, 5, 10));
}

std::string Calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + body;
}

TEST_F(CalendarRealWorldTest, DamagedFilesAreRefusedNamingFileAndLineAndTouchNothing) {
  ImportText(Calendar("BEGIN:VEVENT\r\nUID:keep\r\nSUMMARY:Kept\r\nDTSTART:20240301T100000\r\nDTEND:20240301T110000\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n"));
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // Each damaged file first names the kept item's UID, so a half import
  // would show in it.
  const std::string changeKept = "BEGIN:VEVENT\r\nUID:keep\r\nSUMMARY:Changed\r\nDTSTART:20240302T100000\r\nEND:VEVENT\r\n";
  const Case cases[] = {
      {"cut short", Calendar(changeKept + "BEGIN:VEVENT\r\nUID:new\r\nSUMMARY:Cut\r\nDTSTART:20240303T1"),
       "the event on line 9 (\"Cut\") cannot be imported: it has no END:VEVENT"},
      {"no END at all, next event begins", Calendar("BEGIN:VEVENT\r\nUID:keep\r\nSUMMARY:Changed\r\nDTSTART:20240302T100000\r\n" +
                                                    changeKept + "END:VCALENDAR\r\n"),
       "the event on line 4 (\"Changed\") cannot be imported: it has no END:VEVENT"},
      {"past the year 9999", Calendar(changeKept + "BEGIN:VEVENT\r\nSUMMARY:Late\r\nDTSTART:99991231T230000\r\nDURATION:PT2H\r\n"
                                                   "END:VEVENT\r\nEND:VCALENDAR\r\n"),
       "the event on line 9 (\"Late\") cannot be imported: it lies outside the years 1 to 9999"},
      {"no date", Calendar(changeKept + "BEGIN:VEVENT\r\nSUMMARY:Bad\r\nDTSTART:20241345T000000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"),
       "Line 11 of the calendar file holds no valid date and time"},
      {"a rule the organiser cannot read",
       Calendar(changeKept + "BEGIN:VEVENT\r\nSUMMARY:Rule\r\nDTSTART:20240303T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=XX\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n"),
       "the event on line 9 (\"Rule\") cannot be imported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ImportText(c.text);
      ADD_FAILURE() << "imported";
    } catch (const platform::Exception& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("in.ics\": "), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    ASSERT_EQ(appointments.Count(), 1);
    EXPECT_EQ(Item("keep").Description, "Kept");
    EXPECT_EQ(Item("keep").BeginDate, At(2024, 3, 1));
    EXPECT_EQ(Count("TTask"), 1);
    TAppointmentList fresh;
    ReloadFromFile(fresh);
    ASSERT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.GetItem(0)->Description, "Kept");
  }
}

TEST_F(CalendarRealWorldTest, WhatCannotBecomeAnItemIsSkippedWithACountTheUserSees) {
  // Events without a start, beside one that has it.
  const TCalendarImportResult result =
      ImportText(Calendar("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Fine\r\nDTSTART:20240305T100000\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:No start either\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
  EXPECT_EQ(result.Created, 1);
  EXPECT_EQ(Item("b").Description, "Fine");
  EXPECT_EQ(host.calls.last(),
            "info: 1 tasks created, 0 tasks updated\r\n2 events without a start (DTSTART) were not imported "
            "(the first on line 4)");
  // Binary garbage holds no event: nothing changes, and the user hears so.
  host.calls.clear();
  const TCalendarImportResult garbage = ImportText(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0", 19));
  EXPECT_EQ(garbage.Events, 0);
  EXPECT_EQ(host.calls.last(), "info: No tasks to import");
  EXPECT_EQ(Count("TTask"), 1);
}

// Outlook writes UIDs of 200 characters and more, other programs UIDs in any
// script; the data file keeps 150 Windows-1252 characters. Imported twice
// (the second time into a list loaded afresh from the file), such events
// update their items instead of making them again.
TEST_F(CalendarRealWorldTest, LongAndNonLatinUidsMatchAgainOnTheNextImport) {
  const std::string outlook = "040000008200E00074C5B7101A82E00800000000" + std::string(180, 'A');
  const std::string text = Calendar("BEGIN:VEVENT\r\nUID:" + outlook +
                                    "\r\nSUMMARY:Long\r\nDTSTART:20240305T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:" + outlook +
                                    "\r\nRECURRENCE-ID:20240306T100000\r\nSUMMARY:Moved\r\nDTSTART:20240306T120000\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:\xE6\x97\xA5\xE6\x9C\xAC-1@example.jp\r\nSUMMARY:Japan\r\n"
                                    "DTSTART:20240305T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const TCalendarImportResult first = ImportText(text);
  EXPECT_EQ(first.Created, 3);
  for (const TAppointment* item : appointments) {
    EXPECT_LE(item->UID.size(), 150) << item->Description.toStdString();
    EXPECT_EQ(FromWindows1252(ToWindows1252(item->UID)), item->UID);
  }
  appointments.Clear();
  ReloadFromFile(appointments);
  const TCalendarImportResult second = ImportText(text);
  EXPECT_EQ(second.Created, 0);
  EXPECT_EQ(second.Updated, 3);
  EXPECT_EQ(Count("TTask"), 3);
}

}  // namespace
}  // namespace zelvane
