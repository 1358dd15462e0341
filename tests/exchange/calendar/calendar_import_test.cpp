// ImportCalendarFile through a data file made by the data module, with the
// calendar files of other programs and files written for one case each.
#include "exchange/calendar/calendar_import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "exchange/calendar/calendar_export.h"
#include "exchange/exchange_error.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/exchange/exchange_test_support.h"
#include "tests/exchange/calendar/occurrences.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// Runs calendar text and fixture files through ImportCalendarFile and checks the result in three
// places: the list in memory, the rows of TTask and the calls recorded by the host. ImportText and
// ImportFixture pass the same appointments list each time, so a second import within a test meets
// the items of the first and shows whether events find them again by UID. host.calls grows from
// import to import, so tests that look at one import's calls clear it first. The refusal tests put
// a good event before the bad one, so that a half-done import would show.
std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

// The caller's lines must each end in CRLF, since END:VEVENT is appended directly and would
// otherwise run on from the last property.
std::string Event(const std::string& lines) {
  return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

class CalendarImportTest : public exchangetest::ExchangeFileTest {
 protected:
  // Goes through a real file because ImportCalendarFile takes a path. The name in.ics matters: the
  // refusal test looks for it in the error message.
  TCalendarImportResult ImportText(const std::string& text) {
    WriteFile("in.ics", text);
    return ImportCalendarFile(Path("in.ics"), appointments);
  }
  TCalendarImportResult ImportFixture(const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/exchange/vcalendar/fixtures" / name;
    return ImportCalendarFile(QString::fromStdString(path.string()), appointments);
  }
  // Gives the first match in list order, or nullptr, so callers assert on the result before using
  // it. It serves where the UID is not simply the one in the file, as with a moved occurrence.
  TAppointment* ByDescription(const QString& description) {
    for (TAppointment* item : appointments) {
      if (item->Description == description) return item;
    }
    return nullptr;
  }

  // Pinned at noon, while DateCreated is expected as midnight of that day: the creation date
  // carries no time.
  TScopedClock clock{At(2024, 3, 1, 12)};
};

// The same text is imported twice with a month between. The second run must find both items by
// their UIDs and create nothing.
TEST_F(CalendarImportTest, EventsBecomeScheduledItemsAndAgainUpdateThem) {
  const std::string text = Calendar(Event("UID:a\r\nSUMMARY:One\r\nDTSTART:20240305T100000\r\nDTEND:20240305T113000\r\n"
                                          "PRIORITY:2\r\nDESCRIPTION:notes\r\n") +
                                    Event("UID:b\r\nSUMMARY:Two\r\nDTSTART:20240306T000000\r\nDURATION:P1D\r\n"));
  const TCalendarImportResult first = ImportText(text);
  EXPECT_EQ(first.Created, 2);
  EXPECT_EQ(first.Updated, 0);
  ASSERT_EQ(appointments.Count(), 2);
  // This reference is read again after the second import, so the test also relies on an update
  // changing the item in place and not replacing it.
  TAppointment& one = *appointments.GetItem(0);
  EXPECT_FALSE(one.IsATask);
  EXPECT_EQ(one.UID, "a");
  EXPECT_EQ(one.BeginDate, At(2024, 3, 5));
  // Time is the fraction of a day: 10:00 is 10/24. The date stands apart in BeginDate.
  EXPECT_DOUBLE_EQ(one.Time, 10.0 / 24);
  EXPECT_EQ(one.Duration, 90);
  // Calendar priorities count from 1 and item priorities from 0, so PRIORITY:2 arrives as 1.
  EXPECT_EQ(one.Priority, 1);
  EXPECT_EQ(one.DateCreated, At(2024, 3, 1));
  EXPECT_EQ(one.Notes, QStringList{"notes"});
  // The second event starts at midnight and lasts P1D, a full day, which is what makes it a
  // whole-day item.
  EXPECT_TRUE(appointments.GetItem(1)->WholeDay);
  EXPECT_EQ(Count("TTask", "NOT IsATask"), 2);
  EXPECT_EQ(host.calls.last(), "info: 2 tasks created, 0 tasks updated");
  // No backup advice for an empty list; then there is one.
  EXPECT_FALSE(host.calls.contains("backup 0 1"));
  // Without this, first() and calls[1] below would still point at the calls of the first import.
  host.calls.clear();
  // A different month makes a creation date wrongly renewed by the update visible.
  clock.Set(At(2024, 4, 1, 12));
  const TCalendarImportResult again = ImportText(text);
  EXPECT_EQ(again.Created, 0);
  EXPECT_EQ(again.Updated, 2);
  EXPECT_EQ(appointments.Count(), 2);
  EXPECT_EQ(one.DateCreated, At(2024, 3, 1));  // an update keeps the creation date
  EXPECT_EQ(Count("TTask"), 2);
  // The order counts here: the advice comes first and the backup second, before the import, and
  // the totals come last.
  EXPECT_EQ(host.calls.first(), "info: It's advisable to backup data before importing large number of items");
  EXPECT_EQ(host.calls[1], "backup 0 1");
  EXPECT_TRUE(host.calls.contains("scheduled imported"));
  EXPECT_EQ(host.calls.last(), "info: 0 tasks created, 2 tasks updated");
}

// A UID is matched against scheduled items only. The event may not take over the task, nor share
// its UID, so the new item gets one of its own.
TEST_F(CalendarImportTest, ATasksUidMakesANewScheduledItemAndLeavesTheTaskAlone) {
  auto* task = new TAppointment(&appointments);
  task->SetIsATask(true);
  task->UID = "shared";
  task->SetDescription("the task");
  appointments.Add(task);
  // Saved too, so that the task is in the data file as well as in memory when the import runs.
  task->SaveToDataset(*dm->Q_Task);
  const TCalendarImportResult result =
      ImportText(Calendar(Event("UID:shared\r\nSUMMARY:event\r\nDTSTART:20240305T100000\r\n")));
  EXPECT_EQ(result.Created, 1);
  ASSERT_EQ(appointments.Count(), 2);
  EXPECT_TRUE(task->IsATask);
  EXPECT_EQ(task->Description, "the task");
  // Index 1, because the imported item is added behind the task.
  TAppointment& made = *appointments.GetItem(1);
  EXPECT_FALSE(made.IsATask);
  EXPECT_NE(made.UID, "shared");
  EXPECT_EQ(made.UID.size(), 32);
}

// With no UID there is nothing to match on, so importing the same two events twice gives 2 + 2 = 4
// items.
TEST_F(CalendarImportTest, EventsWithoutUidAreEachNewAndFilesWithoutEventsSaySo) {
  const std::string text = Calendar(Event("SUMMARY:x\r\nDTSTART:20240305T100000\r\n") +
                                    Event("SUMMARY:y\r\nDTSTART:20240305T100000\r\n"));
  EXPECT_EQ(ImportText(text).Created, 2);
  EXPECT_EQ(ImportText(text).Created, 2);
  EXPECT_EQ(appointments.Count(), 4);
  // A calendar without events is no error: the result counts 0 events and the host is told so.
  EXPECT_EQ(ImportText(Calendar("")).Events, 0);
  EXPECT_EQ(host.calls.last(), "info: No tasks to import");
}

// Three imports of one event with the same UID work on one item: the user agrees, then declines,
// then the setting is off and no question comes.
TEST_F(CalendarImportTest, FilterCategoryAndAssigneeWhenTheUserAgrees) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
  Exec("INSERT INTO TContact (FirstName, Initials) VALUES ('Ann', 'AL')");
  // The database assigns the IDs, so they are read back and not assumed.
  host.categoryFilter = std::stoi(Column("SELECT ID FROM TCategory", "ID")[0]);
  host.assigneeFilter = std::stoi(Column("SELECT ID FROM TContact", "ID")[0]);
  // The event brings no category or person of its own; what the item ends up with can come only
  // from the filters.
  const std::string text = Calendar(Event("UID:f\r\nDTSTART:20240305T100000\r\n"));
  host.answerYes = true;
  ImportText(text);
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(appointments.GetItem(0)->CategoryIDs(), TArrayOfInteger{host.categoryFilter});
  EXPECT_EQ(appointments.GetItem(0)->AssigneeIDs(), TArrayOfInteger{host.assigneeFilter});
  EXPECT_TRUE(host.calls.contains(
      "confirm: Category or Assignee filters are set. Do you want to set task properties accordingly?\r\n\r\n"
      "Choose YES to set categories and/or assignees from filter\r\nChoose NO to leave categories and assignees "
      "empty"));
  // No: they stay as they are.
  host.answerYes = false;
  ImportText(text);
  // The item still has the category from the first import: answering No adds nothing and also
  // takes nothing away.
  EXPECT_EQ(appointments.GetItem(0)->CategoryIDs(), TArrayOfInteger{host.categoryFilter});
  // Without "ApplyFilterToSchedule" nothing is asked.
  Settings().Values().SetValue("ApplyFilterToSchedule", false);
  // The question of the earlier imports is still recorded and would make the check below fail.
  host.calls.clear();
  ImportText(text);
  Settings().Values().SetValue("ApplyFilterToSchedule", true);
  EXPECT_FALSE(std::any_of(host.calls.begin(), host.calls.end(),
                           [](const QString& call) { return call.startsWith("confirm"); }));
}

// The first event is good and the second has month 13 and day 45. An importer that stored events
// while still reading would leave one item behind.
TEST_F(CalendarImportTest, AnUnreadableFileTouchesNothing) {
  EXPECT_THROW(ImportText(Calendar(Event("UID:a\r\nDTSTART:20240305T100000\r\n") + Event("DTSTART:2024-13-45\r\n"))),
               platform::EConvertError);
  EXPECT_EQ(appointments.Count(), 0);
  EXPECT_EQ(Count("TTask"), 0);
  // A file that cannot be opened raises EOSError, unlike one whose content cannot be read, which
  // raises EConvertError.
  EXPECT_THROW(ImportCalendarFile(Path("missing.ics"), appointments), platform::EOSError);
}

// The rule asks for month 13, which is found only when the event is turned into an item, later
// than the date error above. All events must pass that step before the first item is changed.
TEST_F(CalendarImportTest, AnEventTheItemModelRefusesStopsTheImportBeforeAnyItemIsTouched) {
  ImportText(Calendar(Event("UID:good\r\nSUMMARY:Before\r\nDTSTART:20240305T100000\r\n")));
  host.calls.clear();
  const std::string text =
      Calendar(Event("UID:good\r\nSUMMARY:Changed\r\nDTSTART:20240307T100000\r\n") +
               Event("UID:bad\r\nSUMMARY:Bad rule\r\nDTSTART:20240306T100000\r\nRRULE:FREQ=MONTHLY;BYMONTH=13\r\n"));
  try {
    ImportText(text);
    ADD_FAILURE() << "the import went through";
  } catch (const EExchangeError& error) {
    // The file, the event's line and its summary.
    EXPECT_NE(std::string(error.what()).find("in.ics\": the event on line 8 (\"Bad rule\")"), std::string::npos)
        << error.what();
  }
  // The item the first event matched is neither saved nor changed in memory.
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(appointments.GetItem(0)->Description, "Before");
  EXPECT_EQ(appointments.GetItem(0)->BeginDate, At(2024, 3, 5));
  // The index by ID must not have gained an entry for the refused event either.
  EXPECT_EQ(appointments.IDIndex().Count(), 1);
  EXPECT_EQ(Count("TTask"), 1);
  EXPECT_FALSE(host.calls.contains("busy 1"));
}

// A moved occurrence carries the same UID as its series in the file. Matching on the UID alone
// would let one overwrite the other, so the moved one is stored under a longer UID.
TEST_F(CalendarImportTest, AReplacedOccurrenceNeverOverwritesItsSeries) {
  ScopedTimeZone zone("America/Denver");
  const TCalendarImportResult result = ImportFixture("google_recurrence_order.ics");
  EXPECT_EQ(result.Created, 2);
  TAppointment* series = ByDescription("TEST RECURR 3");
  TAppointment* moved = ByDescription("TEST RECURR 3 - MODIFIED");
  ASSERT_NE(series, nullptr);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(series->UID, "aaaaaaaaaa888se1rr0b24sm4p@google.com");
  // The 11th is missing because the moved item stands in for it.
  EXPECT_EQ(Occurrences(*series, At(2026, 3, 1)),
            (std::vector<platform::TDateTime>{At(2026, 2, 10, 10), At(2026, 2, 12, 10)}));
  // The suffix is the occurrence's original start, 10:00, not the 10:30 it was moved to, so a
  // later import finds the same item.
  EXPECT_EQ(moved->UID, "aaaaaaaaaa888se1rr0b24sm4p@google.com#20260211T100000");
  EXPECT_EQ(moved->BeginDate + moved->Time, At(2026, 2, 11, 10, 30));
  EXPECT_TRUE(moved->RecurringString().isEmpty());
  // Importing it again updates both and excludes the occurrence once.
  const QString rule = series->RecurringString();
  const TCalendarImportResult again = ImportFixture("google_recurrence_order.ics");
  EXPECT_EQ(again.Created, 0);
  EXPECT_EQ(again.Updated, 2);
  // The whole text is compared because an exclusion stored twice would give the same occurrences
  // and go unnoticed there.
  EXPECT_EQ(series->RecurringString(), rule);
}

TEST_F(CalendarImportTest, OutlooksWeeklyRuleWithItsExclusionAsOccurrences) {
  ScopedTimeZone zone("Europe/Berlin");
  const TCalendarImportResult result = ImportFixture("outlook_exchange_2010.ics");
  EXPECT_EQ(result.Created, 3);
  TAppointment* series = appointments.FindByUID("111");
  ASSERT_NE(series, nullptr);
  EXPECT_TRUE(series->WholeDay);
  // Seven days of 1440 minutes less one, 10079, so the item ends at 23:59 of its last day.
  EXPECT_EQ(series->Duration, 7 * 1440 - 1);
  EXPECT_EQ(series->Priority, 4);
  EXPECT_EQ(series->Status, kStatusActive);
  // Every second Monday from July 1st; the 15th is excluded. The end,
  // 20240728T230000Z, is midnight starting the 29th in London (and 01:00 of
  // the 29th here): the Monday of that midnight is the series' last day.
  EXPECT_EQ(Occurrences(*series, At(2024, 9, 1)), (std::vector<platform::TDateTime>{At(2024, 7, 1), At(2024, 7, 29)}));
  // The timed one, 18:30 in London, is 19:30 in Berlin.
  TAppointment* timed = ByDescription("outlook event with alarm");
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->BeginDate + timed->Time, At(2024, 10, 4, 19, 30));
  EXPECT_EQ(timed->Duration, 30);
}

// All four files go into one list, so this also shows that no event of one file is taken for an
// item of another.
TEST_F(CalendarImportTest, OtherProgramsFilesImportWhole) {
  ScopedTimeZone zone("America/Vancouver");
  EXPECT_EQ(ImportFixture("apple_tentative.ics").Created, 4);
  EXPECT_EQ(ImportFixture("thunderbird_alarms.ics").Created, 1);
  const TCalendarImportResult owa = ImportFixture("exchange_owa_2012.ics");
  EXPECT_EQ(owa.Created, 4);
  // Zones nobody knows are taken as written, and the message says so.
  EXPECT_EQ(owa.Log.size(), 2);
  // Only the start is compared, since the text of the zone messages follows the totals on new
  // lines.
  EXPECT_TRUE(host.calls.last().startsWith("info: 4 tasks created, 0 tasks updated\r\nTime zone"));
  EXPECT_EQ(ImportFixture("outlook_kb287625.vcs").Created, 1);
  TAppointment* meeting = ByDescription("Meeting to discuss salaries");
  ASSERT_NE(meeting, nullptr);
  EXPECT_EQ(meeting->Priority, 2);
  EXPECT_EQ(meeting->Notes, QStringList{"This is a note associated with the meeting"});
  // 4 + 1 + 4 + 1 rows, one for each event created above.
  EXPECT_EQ(Count("TTask"), 10);
}

// The ending is compared without regard to case and needs its dot: the bare name "ics" is no
// calendar file.
TEST(CalendarFileNameTest, IcsAndVcsInAnyCase) {
  EXPECT_TRUE(IsCalendarFileName("/home/a/Calendar.ICS"));
  EXPECT_TRUE(IsCalendarFileName("x.vcs"));
  EXPECT_TRUE(IsCalendarFileName("x.Vcs"));
  EXPECT_FALSE(IsCalendarFileName("x.zlv"));
  EXPECT_FALSE(IsCalendarFileName("ics"));
}

}  // namespace
}  // namespace zelvane
