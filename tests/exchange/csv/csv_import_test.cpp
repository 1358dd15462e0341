// The CSV import through a data file made by the data module: what each mode
// makes of its records, the parents of imported tasks, and what a cancelled
// or failing run leaves (nothing).
#include "exchange/csv/csv_import.h"

#include <gtest/gtest.h>

#include "data/items/item_text.h"
#include "data/rtf/rich_text.h"
#include "data/shared/clock.h"
#include "exchange/csv/csv_error.h"
#include "exchange/csv/csv_export.h"
#include "platform/date_time.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

using exchangetest::CountingNameQuestion;

// Runs CSV text through an import and checks the items, the database rows and the calls made to
// the host. TCsvImport takes the text, its header names feed TCsvFieldLinks, and Run applies those
// links to each record and adds the results to the appointments list and the data file.
// FileTodoExport reads the file into a new list, so tests can compare what was stored before and
// after a run. A run that is cancelled or fails must leave both the list and the file unchanged.
class CsvImportTest : public exchangetest::ExchangeFileTest {
 protected:
  // Imports `text` with the links "Auto-connect" makes.
  TCsvImportResult Import(TCsvImportMode mode, const QString& text) {
    TCsvImport import(mode);
    import.SetText(text);
    // The column names come from the header line, so the text has to be set before the links can
    // be built.
    TCsvFieldLinks links(mode, import.ExternalFieldNames());
    links.AutoConnect();
    return import.Run(links.Links(), appointments);
  }

  TAppointment* Item(int index) { return appointments.GetItem(index); }

  // What the file holds, seen through a to-do export of a list read afresh.
  QStringList FileTodoExport() {
    TAppointmentList fresh;
    ReloadFromFile(fresh);
    return CsvExportLines(TCsvExportKind::Todo, fresh);
  }

  // The clock stands at 9:15, not midnight, so a default date that kept the time of day would fail
  // its check.
  TScopedClock clock{At(2024, 3, 4) + 9.25 / 24};
};

TEST_F(CsvImportTest, TodoRecordsBecomeTasksWithTheirFields) {
  // The first record fills nearly all columns, the second leaves several empty or odd, and the
  // third stops after its first field.
  const auto result = Import(TCsvImportMode::Todo,
                             "Description,Priority,Created,Color,By day,Completed,Duration,Always Visible,"
                             "TaskOrder,Status,Completed Date\r\n"
                             "Write report,High,3/1/2024,255,3/8/2024,50%,1:30,True,2.5,Deferred,\r\n"
                             "\"Call \"\"Bob\"\", then Ann\",7,,,,0.25,45,no,,Nonsense,\r\n"
                             "Plain\r\n");
  EXPECT_EQ(result.Records, 3);
  ASSERT_EQ(appointments.Count(), 3);
  TAppointment& a = *Item(0);
  EXPECT_TRUE(a.IsATask);
  EXPECT_EQ(a.Description, "Write report");
  EXPECT_EQ(a.Priority, kPriorityHighest);
  EXPECT_EQ(a.DateCreated, At(2024, 3, 1));
  EXPECT_EQ(a.Color, 255);
  EXPECT_EQ(a.BeginDate, At(2024, 3, 8));
  // "50%" is read as a percentage. The next record's 0.25 has no percent sign, is taken as a
  // fraction and becomes 25.
  EXPECT_EQ(a.Completed, 50);
  // "1:30" means hours and minutes, 60 + 30 = 90, while the plain 45 of the next record is already
  // minutes.
  EXPECT_EQ(a.Duration, 90);
  EXPECT_TRUE(a.AlwaysVisible);
  EXPECT_DOUBLE_EQ(a.TaskOrder, 2.5);
  EXPECT_EQ(a.Status, kStatusDeferred);
  TAppointment& b = *Item(1);
  EXPECT_EQ(b.Description, "Call \"Bob\", then Ann");
  EXPECT_EQ(b.Priority, 7);
  EXPECT_EQ(b.DateCreated, 0);  // an empty date is no date
  // An empty colour field gives this value, not 0.
  EXPECT_EQ(b.Color, 16777215);
  EXPECT_EQ(b.BeginDate, 0);
  EXPECT_EQ(b.Completed, 25);
  EXPECT_EQ(b.Duration, 45);
  // "Nonsense" is no known status; the item becomes active and the import goes on.
  EXPECT_EQ(b.Status, kStatusActive);
  // Fields the record lacks keep the defaults of a new task.
  TAppointment& c = *Item(2);
  EXPECT_EQ(c.Description, "Plain");
  EXPECT_EQ(c.Priority, kPriorityMedium);
  // This record has no Created field at all, so the task keeps today's date. The second record has
  // the field but empty, and that sets the date to 0.
  EXPECT_EQ(c.DateCreated, At(2024, 3, 4));
  EXPECT_EQ(c.BeginDate, 0);
  EXPECT_EQ(c.TaskOrder, 0);
  // All of them are rows of the file.
  EXPECT_EQ(Count("TTask", "IsATask"), 3);
  EXPECT_EQ(host.calls.back(), "tasks imported");
  EXPECT_TRUE(host.calls.contains("progress Import Importing... 3 1"));
  EXPECT_EQ(host.steps, 3);
}

TEST_F(CsvImportTest, SubtaskNumbersMakeParentsEvenWhenTheParentComesLater) {
  // The child names record 3 before that record has been read, so its parent can't be settled
  // until later records are in.
  Import(TCsvImportMode::Todo,
         "ID,Description,Subtask Of\r\n1,child,3\r\n2,grandchild,1\r\n3,root,\r\n4,other,0\r\n");
  ASSERT_EQ(appointments.Count(), 4);
  EXPECT_EQ(Item(0)->GetParent(), Item(2));
  EXPECT_EQ(Item(1)->GetParent(), Item(0));
  EXPECT_EQ(Item(2)->GetParent(), nullptr);
  // A parent number of 0 means the same as an empty field: no parent.
  EXPECT_EQ(Item(3)->GetParent(), nullptr);
  TAppointmentList fresh;
  ReloadFromFile(fresh);
  const TAppointment* child = fresh.FindByUID(Item(0)->UID);
  ASSERT_NE(child, nullptr);
  // Compares stored IDs after a fresh read, so the parent link must be in the file and not only in
  // memory.
  EXPECT_EQ(child->ID_Parent(), Item(2)->ID());
}

TEST_F(CsvImportTest, RecordsOverSeveralLinesAndBlankLines) {
  const auto result = Import(TCsvImportMode::Todo,
                             "Description,Notes\r\n"
                             "first,\"line one\r\nline two\"\r\n"
                             "\r\n"
                             "second,\r\n");
  EXPECT_EQ(result.Records, 2);
  // A blank line makes no item and is counted apart from the records.
  EXPECT_EQ(result.BlankLines, 1);
  ASSERT_EQ(appointments.Count(), 2);
  // The break inside the quotes belongs to the value and splits the notes into two lines.
  EXPECT_EQ(Item(0)->Notes, (QStringList{"line one", "line two"}));
  EXPECT_EQ(Item(1)->Description, "second");
  EXPECT_EQ(host.steps, 4);  // once per file line, blank and continued lines too
}

TEST_F(CsvImportTest, ApostrophesInNamesDoNotSwallowFields) {
  Import(TCsvImportMode::Todo, "Description,Priority\r\nCall O'Brien,2\r\n");
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(Item(0)->Description, "Call O'Brien");
  // If the apostrophe opened a quoted value, the comma would become part of the description and
  // Priority would keep its default.
  EXPECT_EQ(Item(0)->Priority, 2);
}

TEST_F(CsvImportTest, ToDoRemindersNeedBothDateAndTime) {
  Import(TCsvImportMode::Todo,
         "Description,Reminder On/Off,Reminder Date,Reminder Time\r\n"
         "both,True,3/10/2024,2:30 PM\r\n"
         "midnight,True,3/10/2024,12:00 AM\r\n");
  EXPECT_TRUE(Item(0)->RemindInfo.Remind);
  // 2:30 PM is 14.5 hours, added to the date as a fraction of a day.
  EXPECT_DOUBLE_EQ(Item(0)->RemindInfo.RemindTime, At(2024, 3, 10) + 14.5 / 24);
  // Midnight is a time value of 0, the same as no time, so no reminder time is set even though the
  // date is given.
  EXPECT_EQ(Item(1)->RemindInfo.RemindTime, 0);
  // Empties the list so that Item(0) below is the item of the second import.
  appointments.Clear();
  Import(TCsvImportMode::Todo, "Description,Reminder Date\r\nonly date,3/10/2024\r\n");
  EXPECT_EQ(Item(0)->RemindInfo.RemindTime, 0);
}

TEST_F(CsvImportTest, ScheduledItemsTakeTheirLengthAndReminderFromEndAndReminderTimes) {
  Import(TCsvImportMode::Scheduled,
         "Description,Begin Date,Begin Time,End Date,End Time,Reminder Date,Reminder Time\r\n"
         "Meeting,3/5/2024,10:00 AM,3/5/2024,11:30 AM,3/5/2024,9:45 AM\r\n"
         "Two days,3/5/2024,10:00 PM,3/7/2024,10:00 PM,,\r\n"
         "Defaults\r\n");
  ASSERT_EQ(appointments.Count(), 3);
  TAppointment& a = *Item(0);
  EXPECT_FALSE(a.IsATask);
  EXPECT_EQ(a.BeginDate, At(2024, 3, 5));
  EXPECT_DOUBLE_EQ(a.Time, 10.0 / 24);
  // The length is the distance from begin to end: 10:00 to 11:30 is 90 minutes.
  EXPECT_EQ(a.Duration, 90);
  // A scheduled item stores its reminder as minutes before the start, so 9:45 for a 10:00 meeting
  // becomes 15.
  EXPECT_EQ(a.RemindInfo.RemindMinBefore, 15);
  // The dates count as well as the times: two full days are 2 x 1440 = 2880 minutes.
  EXPECT_EQ(Item(1)->Duration, 2880);
  // A record without those fields: today at the planners' first hour
  // ("BeginTime" 16 half hours) for the time resolution (30 minutes).
  TAppointment& c = *Item(2);
  EXPECT_EQ(c.BeginDate, At(2024, 3, 4));
  EXPECT_DOUBLE_EQ(c.Time, 8.0 / 24);
  EXPECT_EQ(c.Duration, 30);
  EXPECT_EQ(host.calls.back(), "scheduled imported");
}

TEST_F(CsvImportTest, LinksApplyInTheOrderMadeAndOneColumnMayFeedTwoFields) {
  // The links are made by hand here, because "Title" equals no field caption and automatic linking
  // would find nothing.
  TCsvImport import(TCsvImportMode::Todo);
  import.SetText("Title\r\nShared\r\n");
  TCsvFieldLinks links(TCsvImportMode::Todo, import.ExternalFieldNames());
  ASSERT_TRUE(links.Add(CsvInternalFieldIndex(TCsvImportMode::Todo, TCsvItemTarget::Description), 0));
  ASSERT_TRUE(links.Add(CsvInternalFieldIndex(TCsvImportMode::Todo, TCsvItemTarget::Notes), 0));
  // A link to a column the record lacks leaves its field as it was.
  ASSERT_TRUE(links.Add(CsvInternalFieldIndex(TCsvImportMode::Todo, TCsvItemTarget::Priority), 0));
  import.Run(links.Links(), appointments);
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(Item(0)->Description, "Shared");
  EXPECT_EQ(Item(0)->Notes, QStringList{"Shared"});
  // Priority is linked to the same column, whose text "Shared" is no priority, so the task keeps
  // the medium default.
  EXPECT_EQ(Item(0)->Priority, kPriorityMedium);
}

TEST_F(CsvImportTest, NotesOutsideWindows1252AreKeptAsRichText) {
  Import(TCsvImportMode::Todo,
         QString::fromUtf8("Description,Notes\r\nGreek,\"Αθήνα 2024\r\nδεύτερη\"\r\nLatin,Café\r\n"));
  // The notes are checked in a list read back from the file, so the test sees the form in which
  // they were stored.
  TAppointmentList fresh;
  ReloadFromFile(fresh);
  const TAppointment* greek = fresh.FindByUID(Item(0)->UID);
  ASSERT_NE(greek, nullptr);
  // Greek letters have no place in Windows-1252, so these notes are stored as RTF, which can carry
  // them.
  EXPECT_TRUE(NotesToBytes(greek->Notes).startsWith("{\\rtf"));
  // Converting back keeps the break between the two lines and ends the last line with a break as
  // well.
  EXPECT_EQ(RtfToPlainText(NotesToBytes(greek->Notes)), QString::fromUtf8("Αθήνα 2024\r\nδεύτερη\r\n"));
  // Text that Windows-1252 holds stays plain.
  EXPECT_EQ(fresh.FindByUID(Item(1)->UID)->Notes, QStringList{QString::fromUtf8("Café")});
}

TEST_F(CsvImportTest, ADeclinedCategoryIsNotAskedAgainInTheSameRun) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
  // The category was added by direct SQL, so the queries must be read again before the import can
  // match "home" to it.
  dm->RefreshAllDatasets();
  CountingNameQuestion question;
  SetNameQuestion(&question);
  Import(TCsvImportMode::Todo, "Description,Categories\r\na,Garden;home\r\nb,GARDEN\r\nc,Garden\r\n");
  // Garden is asked about for the first record only. The refusal also covers "GARDEN" in the
  // second, so case doesn't matter, and "home" matches an existing category without a question.
  EXPECT_EQ(question.asked.size(), 1) << question.asked.join("|").toStdString();
  ASSERT_EQ(appointments.Count(), 3);
  EXPECT_EQ(Item(0)->CategoryIDs().size(), 1u);
  EXPECT_EQ(Item(0)->GetCategoriesText(), "Home");
  // The declined name must not be created, so Home is still the only row.
  EXPECT_EQ(Count("TCategory"), 1);
  // The question the user registered is back after the run.
  EXPECT_EQ(NameQuestion(), &question);
}

TEST_F(CsvImportTest, CancelLeavesTheFileAndTheListAsTheyWere) {
  Import(TCsvImportMode::Todo, "Description\r\nkept\r\n");
  // Taken from the file and not from the list, so a row left over from the cancelled run would
  // show up in the comparison below.
  const QStringList before = FileTodoExport();
  ASSERT_EQ(appointments.Count(), 1);
  // Makes the host cancel while the four-record import is under way.
  host.cancelAfterSteps = 2;
  const auto result = Import(TCsvImportMode::Todo, "Description\r\none\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_TRUE(result.Cancelled);
  // The count is 0 for a cancelled run, whatever had been read before the cancel.
  EXPECT_EQ(result.Records, 0);
  EXPECT_EQ(appointments.Count(), 1);
  EXPECT_EQ(FileTodoExport(), before);
  EXPECT_EQ(Count("TTask"), 1);
  // The progress display is closed on this path too, and no "tasks imported" call follows it.
  EXPECT_EQ(host.calls.back(), "close progress");
}

struct FailingCase {
  // Used as the suffix of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* csv;
  // Compared with the exception text as a whole, so the quoted value and the line number must
  // match exactly.
  const char* message;
};

// Adds the case parameter to the import fixture, so each failing text runs against a fresh fixture
// object.
class CsvImportFailureTest : public CsvImportTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(CsvImportFailureTest, RollsEverythingBackAndNamesTheLine) {
  // One task is imported first, so the checks show that a failure removes its own records and
  // spares earlier ones.
  Import(TCsvImportMode::Todo, "Description\r\nkept\r\n");
  const QStringList before = FileTodoExport();
  try {
    Import(TCsvImportMode::Todo, GetParam().csv);
    // Reached only when the import returns normally. Exceptions of other types are not caught
    // below and fail the test as well.
    FAIL() << "no error";
  } catch (const ECsvError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
  EXPECT_EQ(appointments.Count(), 1);
  // The list's ID index is checked separately, since entries for undone items could stay there
  // even when the list itself is right.
  EXPECT_EQ(appointments.IDIndex().Count(), 1);
  EXPECT_EQ(FileTodoExport(), before);
  // A transaction left open would take in later writes and keep them from being committed.
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(host.calls.back(), "close progress");
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvImportFailureTest,
    ::testing::Values(
        FailingCase{"DanglingParent", "ID,Description,Subtask Of\r\n1,a,\r\n2,b,7\r\n",
                    "\"Subtask Of\" 7 names no imported record (Line 3)"},
        FailingCase{"SelfParent", "ID,Description,Subtask Of\r\n1,a,\r\n2,b,2\r\n",
                    "\"Subtask Of\" 2 closes a cycle of parents (Line 3)"},
        FailingCase{"TwoNamingEachOther", "ID,Description,Subtask Of\r\n1,a,2\r\n2,b,1\r\n",
                    "\"Subtask Of\" 1 closes a cycle of parents (Line 3)"},
        FailingCase{"NumberTooLarge", "Description,Color\r\na,1\r\n\r\nb,\"99999999999\"\r\n",
                    "Number out of range: \"99999999999\" (Line 4)"},
        FailingCase{"DurationTooLarge", "Description,Duration\r\na,\"multi\r\nline\"\r\nb,99999999999\r\n",
                    "Duration out of range: \"99999999999\" (Line 4)"}),
    [](const ::testing::TestParamInfo<FailingCase>& info) { return std::string(info.param.name); });

TEST_F(CsvImportTest, ContactsMatchByUidElseByNamesIgnoringCase) {
  Import(TCsvImportMode::Contacts, "UID,First Name,Last Name,Email\r\nu1,Ann,Lee,ann@old\r\n");
  ASSERT_EQ(Count("TContact"), 1);
  // A UID that matches updates that contact.
  Import(TCsvImportMode::Contacts, "UID,Email\r\nu1,ann@new\r\n");
  // A single row comes back, so the contact was updated and not added a second time.
  EXPECT_EQ(Column("SELECT Email FROM TContact", "Email"), std::vector<std::string>{"ann@new"});
  // A UID that matches none makes a new contact, even of the same name.
  Import(TCsvImportMode::Contacts, "UID,First Name,Last Name\r\nu2,Ann,Lee\r\n");
  // Ann Lee already exists, but once a UID is given the names are not used for matching, so u2
  // becomes a second contact.
  EXPECT_EQ(Count("TContact"), 2);
  // UIDs compare exactly.
  Import(TCsvImportMode::Contacts, "UID,Email\r\nU1,upper@case\r\n");
  EXPECT_EQ(Count("TContact"), 3);
  // Without a UID link the names decide, ignoring case.
  Exec("DELETE FROM TContact");
  // The delete bypassed the data module's queries; reading them again keeps the next import from
  // matching rows that are gone.
  dm->RefreshAllDatasets();
  Import(TCsvImportMode::Contacts, "First Name,Last Name,Company\r\nAnn,Lee,First\r\n");
  // "ANN,lee" finds Ann Lee and replaces First with Second. Ann Other shares only the first name,
  // so she becomes a new contact.
  Import(TCsvImportMode::Contacts, "First Name,Last Name,Company\r\nANN,lee,Second\r\nAnn,Other,Third\r\n");
  EXPECT_EQ(Column("SELECT Company FROM TContact ORDER BY Company", "Company"),
            (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(host.calls.back(), "contacts imported");
}

TEST_F(CsvImportTest, NewContactsGetInitialsAndDisplayNames) {
  Import(TCsvImportMode::Contacts,
         "First Name,Middle Name,Last Name,Initials,Birthdate,Assignee,Notes\r\n"
         "Ann,,Lee,,3/4/1980,True,note\r\n"
         "Ann,,,,,,\r\n"
         "Bo,Al,Ek,XY,,,\r\n");
  const auto rows = [&](const char* column) {
    return Column(std::string("SELECT ") + column + " FROM TContact ORDER BY ID", column);
  };
  // Missing initials are built from the first letters of the names: Ann Lee gives AL, Ann alone
  // gives A. Initials given in the file, such as XY, are kept.
  EXPECT_EQ(rows("Initials"), (std::vector<std::string>{"AL", "A", "XY"}));
  // The display name is last name, comma, first name. Without a last name the comma stays, and a
  // middle name is left out.
  EXPECT_EQ(rows("DisplayAs"), (std::vector<std::string>{"Lee, Ann", ", Ann", "Ek, Bo"}));
  EXPECT_EQ(rows("Assignee"), (std::vector<std::string>{"True", "False", "False"}));
  const std::vector<std::string> uids = rows("UID");
  EXPECT_EQ(uids[0].size(), 32u);  // a new contact gets a UID when posted
}

TEST_F(CsvImportTest, WholeCommandAdvisesABackupAndRunsOnOk) {
  // The literal is split after the mark because D is a hex digit: written in one piece, it would
  // be read as part of the \xBF escape.
  WriteFile("tasks.csv", "\xEF\xBB\xBF" "Description\r\nfrom file\r\n");
  EXPECT_TRUE(ImportCSVFile(TCsvImportMode::Todo, Path("tasks.csv"), appointments));
  ASSERT_GE(host.calls.size(), 3);
  // The order matters: the advice and the backup come before the links dialog, and so before
  // anything is imported.
  EXPECT_EQ(host.calls[0], "info: It's advisable to backup data before importing large number of items");
  EXPECT_EQ(host.calls[1], "backup 0 1");
  EXPECT_EQ(host.calls[2], "links");
  ASSERT_EQ(appointments.Count(), 1);
  EXPECT_EQ(Item(0)->Description, "from file");
  // Cancel in the dialog imports nothing; an empty file shows no dialog.
  host.editLinks = [](TCsvFieldLinksModel&) { return false; };
  // Declining the dialog is an ordinary result, reported as false and not as an exception.
  EXPECT_FALSE(ImportCSVFile(TCsvImportMode::Todo, Path("tasks.csv"), appointments));
  WriteFile("empty.csv", "");
  // Clears the calls recorded so far; the "links" entry of the earlier runs would otherwise spoil
  // the check on the empty file.
  host.calls.clear();
  EXPECT_FALSE(ImportCSVFile(TCsvImportMode::Todo, Path("empty.csv"), appointments));
  EXPECT_FALSE(host.calls.contains("links"));
  EXPECT_EQ(appointments.Count(), 1);
  // A file that can't be opened is an error, unlike an empty one, which only returns false.
  EXPECT_THROW(ImportCSVFile(TCsvImportMode::Todo, Path("missing.csv"), appointments), platform::EOSError);
}

TEST_F(CsvImportTest, WithoutAHostTheDialogIsCancelled) {
  // With no host there is nobody to confirm the links, so the command ends as if the dialog had
  // been cancelled and adds no rows.
  SetExchangeHost(nullptr);
  WriteFile("tasks.csv", "Description\r\nx\r\n");
  EXPECT_FALSE(ImportCSVFile(TCsvImportMode::Todo, Path("tasks.csv"), appointments));
  EXPECT_EQ(Count("TTask"), 0);
}

struct EncodingCase {
  const char* name;
  // A std::string and not a char pointer, because the UTF-16 cases contain zero bytes that would
  // end a C string.
  std::string bytes;
};

class CsvEncodingTest : public CsvImportTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(CsvEncodingTest, DecodesByMarkElseUtf8ElseWindows1252) {
  WriteFile("enc.csv", GetParam().bytes);
  TCsvImport import(TCsvImportMode::Todo);
  import.LoadFile(Path("enc.csv"));
  // All cases expect the same two lines, though the files also differ in their line breaks: CR LF,
  // LF alone or CR alone.
  EXPECT_EQ(import.Lines(), (QStringList{"Description", QString::fromUtf8("Café €")}));
}

// The UTF-16 strings pass their length, since the constructor would otherwise stop at the first
// zero byte: 2 for the mark, 22 for "Description", 4 for CR LF and 12 for the six characters of
// the second line make 40. The big-endian text has only LF, hence 38. In the Windows-1252 case E9
// followed by a space is not valid UTF-8, which forces the fallback.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvEncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8Mark", "\xEF\xBB\xBF" "Description\r\nCaf\xC3\xA9 \xE2\x82\xAC\r\n"},
        EncodingCase{"Utf8", "Description\nCaf\xC3\xA9 \xE2\x82\xAC\n"},
        EncodingCase{"Windows1252", "Description\rCaf\xE9 \x80"},
        EncodingCase{"Utf16LE", std::string("\xFF\xFE" "D\0e\0s\0c\0r\0i\0p\0t\0i\0o\0n\0\r\0\n\0C\0a\0f\0\xE9\0 \0\xAC\x20", 40)},
        EncodingCase{"Utf16BE", std::string("\xFE\xFF\0D\0e\0s\0c\0r\0i\0p\0t\0i\0o\0n\0\n\0C\0a\0f\0\xE9\0 \x20\xAC", 38)}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
