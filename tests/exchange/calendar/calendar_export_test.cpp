// The calendar export, and round trips through calendar files between two
// data files.
#include "exchange/calendar/calendar_export.h"

#include <gtest/gtest.h>

#include "data/shared/clock.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/calendar/rule_exclusions.h"
#include "exchange/vcalendar/vcalendar.h"
#include "tests/exchange/exchange_test_support.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// Runs the calendar export on items held in memory and compares the written file's text, the
// returned count and the message left in the host's call log. Two of the tests also feed the file
// to the import, once into the same list and once into a new data file. Items go into the shared
// appointment list first, and those that are to be imported again are also saved to the data file
// before the export.
class CalendarExportTest : public exchangetest::ExchangeFileTest {
 protected:
  // Splits the start into a whole day number and a fraction of a day: 10:00 on 5 March gives that
  // day's number and 10/24. The item is only put in the list, so a test that needs it in the data
  // file saves it after its last change. UIDs derive from descriptions, so descriptions within a
  // test must differ.
  TAppointment& Add(bool task, const QString& description, platform::TDateTime start, int minutes) {
    auto* item = new TAppointment(&appointments);
    item->SetIsATask(task);
    item->SetDescription(description);
    item->BeginDate = std::trunc(start);
    item->Time = start - std::trunc(start);
    item->Duration = minutes;
    item->UID = description + "-uid";
    appointments.Add(item);
    return *item;
  }
  QString Text(const char* name) { return QString::fromUtf8(ReadFile(name)); }

  TScopedClock clock{At(2024, 3, 1, 12)};
};

TEST_F(CalendarExportTest, WritesTheScheduledItemsOfTheRange) {
  TAppointment& meeting = Add(false, QString::fromUtf8("Café – Αθήνα"), At(2024, 3, 5, 10), 90);
  meeting.Notes = {"{\\rtf1\\ansi {\\b Agenda}\\par second line\\par}"};
  meeting.SetRecurringString("RRULE:FREQ=DAILY;COUNT=4");
  // The rule is set first because the exclusion is added to the text the item already holds, and
  // the result then replaces it.
  meeting.SetRecurringString(
      AddExclusions(meeting.RecurringString(), {ExclusionForStart(At(2024, 3, 6, 10), 90, false)}));
  Add(false, "later", At(2024, 4, 20, 9), 30);
  // Falls on the same day as the meeting, so only its being a task can keep it out of the count of
  // 1.
  Add(true, "a task", At(2024, 3, 5, 9), 30);
  EXPECT_EQ(ExportCalendarFile(Path("out.ics"), appointments, At(2024, 3, 1), At(2024, 3, 31)), 1);
  EXPECT_EQ(host.calls.last(), "info: 1 tasks exported");
  const QString text = Text("out.ics");
  EXPECT_TRUE(text.startsWith("BEGIN:VCALENDAR\r\nPRODID:Morrowtide Software Zelvane\r\nVERSION:1.0\r\n"));
  // 10:00 plus 90 minutes gives the end at 11:30.
  EXPECT_TRUE(text.contains("DTSTART:20240305T100000\r\nDTEND:20240305T113000\r\n"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("SUMMARY;CHARSET=UTF-8:Café – Αθήνα\r\n")));
  // The rule goes out without its exclusions, which become EXDATE lines.
  EXPECT_TRUE(text.contains("RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:20240306T100000\r\n"));
  EXPECT_FALSE(text.contains("#EXDATES"));
  // Notes as plain text.
  EXPECT_TRUE(text.contains("DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Agenda=0D=0A=\r\n second line\r\n"));
  EXPECT_FALSE(text.contains("later"));
  EXPECT_FALSE(text.contains("a task"));
}

TEST_F(CalendarExportTest, NothingToExportStillWritesTheCalendarAndAFailureIsAnError) {
  EXPECT_EQ(ExportCalendarFile(Path("none.ics"), appointments, At(2024, 3, 1), At(2024, 3, 31)), 0);
  EXPECT_EQ(host.calls.last(), "info: No tasks to export");
  EXPECT_EQ(Text("none.ics"), "BEGIN:VCALENDAR\r\nPRODID:Morrowtide Software Zelvane\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n");
  // Drops the message of the export above, so that the log can be checked for being empty after
  // the failure.
  host.calls.clear();
  EXPECT_THROW(ExportCalendarFile(Path("no such folder/x.ics"), appointments, 0, 1), platform::EOSError);
  EXPECT_TRUE(host.calls.isEmpty());  // no count for a file never written
}

TEST_F(CalendarExportTest, ExportingAndImportingIntoTheSameFileUpdatesEveryItem) {
  for (TAppointment* item : {&Add(false, "a", At(2024, 3, 5, 10), 90), &Add(false, "b", At(2024, 3, 6), 1439)}) {
    item->SaveToDataset(*dm->Q_Task);
  }
  ExportCalendarFile(Path("same.ics"), appointments, At(2024, 3, 1), At(2024, 3, 31));
  const TCalendarImportResult result = ImportCalendarFile(Path("same.ics"), appointments);
  EXPECT_EQ(result.Created, 0);
  EXPECT_EQ(result.Updated, 2);
  // Still two items, so the import added no duplicates beside the originals.
  EXPECT_EQ(appointments.Count(), 2);
}

TEST_F(CalendarExportTest, RoundTripThroughANewDataFile) {
  TAppointment& meeting = Add(false, QString::fromUtf8("Treffen – Αθήνα"), At(2024, 3, 5, 10), 90);
  meeting.UID = "meeting-uid";
  meeting.Notes = {QString::fromUtf8("Agenda €"), "  indented", "last"};
  meeting.Priority = 2;
  meeting.SetCompleted(30);
  meeting.Status = kStatusDeferred;
  meeting.SetRecurringString("RRULE:FREQ=WEEKLY;BYDAY=TU");
  // Both dates are Tuesdays of the series; one exclusion names a start and length, the other a
  // whole day.
  meeting.SetRecurringString(AddExclusions(meeting.RecurringString(),
                                           {ExclusionForStart(At(2024, 3, 12, 10), 90, false),
                                            ExclusionForStart(At(2024, 3, 19), 90, true)}));
  // 4319 minutes, from midnight on 8 March to 23:59 on 10 March.
  TAppointment& holiday = Add(false, "Holiday", At(2024, 3, 8), 3 * 1440 - 1);
  holiday.WholeDay = true;
  Add(false, "Short", At(2024, 3, 9, 20, 30), 60);
  for (TAppointment* item : appointments) item->SaveToDataset(*dm->Q_Task);
  ExportCalendarFile(Path("first.ics"), appointments, At(2024, 3, 1), At(2024, 3, 31));

  // With the list emptied and a new data file open, the import has to create all three items
  // instead of updating them.
  appointments.Clear();
  dm->CreateDataFile(FileName("second.zlv"));
  dm->RefreshAllDatasets();
  const TCalendarImportResult result = ImportCalendarFile(Path("first.ics"), appointments);
  EXPECT_EQ(result.Created, 3);
  ExportCalendarFile(Path("second.ics"), appointments, At(2024, 3, 1), At(2024, 3, 31));
  // Equal texts show that whatever the export writes survived the import.
  EXPECT_EQ(Text("second.ics"), Text("first.ics"));
  TAppointmentList fresh;
  // Reads the items from the data file, so the checks below cover what the import stored, not just
  // its list in memory.
  ReloadFromFile(fresh);
  const TAppointment* back = fresh.FindByUID("meeting-uid");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Description, QString::fromUtf8("Treffen – Αθήνα"));
  EXPECT_EQ(back->Priority, 2);
  EXPECT_TRUE(fresh.FindByUID("Holiday-uid")->WholeDay);
}

}  // namespace
}  // namespace zelvane
