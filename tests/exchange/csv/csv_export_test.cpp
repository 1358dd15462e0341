// The four CSV exports: the file's form, the columns and their values.
#include "exchange/csv/csv_export.h"

#include <gtest/gtest.h>

#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "data/shared/clock.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/files/text_encoding.h"
#include "platform/date_time.h"
#include "platform/data_access/field.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

// Builds a small list of tasks and scheduled items, or contact rows in the database, and checks
// the CSV text made from them. CsvExportLines returns the header and records as strings, which
// Fields splits back into values, while ExportCsvFile writes a file whose bytes are read again and
// decoded. Items live in the shared appointments list, and their position in it decides the
// numbers an export gives them. Where a test needs a parent or a link, it calls SaveAll first and
// then uses ID().
class CsvExportTest : public exchangetest::ExchangeFileTest {
 protected:
  // The UID is built from the description, so expected records can name it, as in "child-uid". The
  // fixed creation date makes the Created column read 2/1/2024 in every record.
  TAppointment& Add(bool task, const QString& description) {
    auto* item = new TAppointment(&appointments);
    item->SetIsATask(task);
    item->SetDescription(description);
    item->UID = description + QStringLiteral("-uid");
    item->DateCreated = At(2024, 2, 1);
    appointments.Add(item);
    return *item;
  }
  // Saves each item in list order through the task query. Tests run this before they pass one
  // item's ID() to another.
  void SaveAll() {
    for (TAppointment* item : appointments) item->SaveToDataset(*dm->Q_Task);
  }
  // The fields of line `n` of an export.
  QStringList Fields(const QStringList& lines, int n) { return SplitCsvFields(lines[n]); }

  TScopedClock clock{At(2024, 3, 4, 9)};
};

TEST_F(CsvExportTest, FileIsUtf16WithItsMarkAndCrLfAfterEveryLine) {
  TAppointment& task = Add(true, QString::fromUtf8("Grüße \"quoted\""));
  task.Notes = {"first line", "second"};
  ExportCsvFile(TCsvExportKind::Todo, Path("out.csv"), appointments);
  const QByteArray bytes = ReadFile("out.csv");
  // FF FE is the byte order mark of little-endian UTF-16, so this is checked on the raw bytes
  // before any decoding.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString text = DecodeTextFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  EXPECT_TRUE(text.startsWith("\"ID\",\"UID\",\"Description\",\"TaskOrder\",\"Priority\",\"Created\",\"Color\","
                              "\"By day\",\"Completed\",\"Completed Date\",\"Duration\",\"Reminder On/Off\","
                              "\"Reminder Date\",\"Reminder Time\",\"Recurring String\",\"Categories\","
                              "\"Assignees\",\"Always Visible\",\"Status\",\"Subtask Of\",\"Notes\"\r\n"));
  EXPECT_TRUE(text.endsWith("\"first line\r\nsecond\"\r\n"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("\"Grüße \"\"quoted\"\"\"")));
  // One break ends the header, one sits inside the quoted notes and one ends the record, which
  // makes three.
  EXPECT_EQ(text.count(QLatin1String("\r\n")), 3);
  // The same count for the bare line feed proves that each one has its carriage return, also
  // inside the notes.
  EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
}

TEST_F(CsvExportTest, TodoValuesAndNumbers) {
  TAppointment& child = Add(true, "child");
  Add(false, "meeting");
  TAppointment& parent = Add(true, "parent");
  SaveAll();
  // The parent is third in the list but second among the tasks, so the child's "Subtask Of" value,
  // c[19], is "2".
  child.SetID_Parent(parent.ID());
  // A date of 0 is day zero of the date type and is written as 12/30/1899, not as an empty field.
  // The completed date, never set here, comes out the same way.
  child.BeginDate = 0;
  child.Duration = 1500;  // 25 hours
  child.Priority = 2;
  child.TaskOrder = 1.25;
  child.Color = 255;
  // For a task the reminder date and time both come from this one value, split into 3/10/2024 and
  // 2:30:00 PM.
  child.RemindInfo = {true, 0, At(2024, 3, 10, 14, 30)};
  child.AlwaysVisible = true;
  child.SetRecurringString("");
  parent.BeginDate = At(2024, 3, 8);
  const QStringList lines = CsvExportLines(TCsvExportKind::Todo, appointments);
  // Header plus two tasks; the meeting gets no line. The check stops the test before lines[2]
  // could be read out of range.
  ASSERT_EQ(lines.size(), 3);
  const QStringList c = Fields(lines, 1);
  EXPECT_EQ(c, (QStringList{"1", "child-uid", "child", "1.250", "2", "2/1/2024", "255", "12/30/1899", "0%",
                            "12/30/1899", "1500", "True", "3/10/2024", "2:30:00 PM", "", "", "", "True", "Active",
                            "2", ""}));
  const QStringList p = Fields(lines, 2);
  EXPECT_EQ(p[0], "2");  // numbered among the tasks: the scheduled item is not counted
  EXPECT_EQ(p[7], "3/8/2024");
  EXPECT_EQ(p[10], "1500");  // rolled up from its subtask
  EXPECT_EQ(p[19], "");
}

TEST_F(CsvExportTest, ScheduledValuesEndAtStartPlusDuration) {
  TAppointment& item = Add(false, "late");
  item.BeginDate = At(2024, 3, 5);
  // Time is a fraction of a day, so 22/24 is 10 PM.
  item.Time = 22.0 / 24;
  // In minutes: 22:00 plus 2:30 passes midnight, so the record ends on 3/6/2024 at 12:30:00 AM, a
  // day after it begins.
  item.Duration = 150;
  item.RemindInfo.Remind = true;
  // A scheduled item's reminder columns show this alarm time, whereas a task's show the time held
  // in RemindInfo.
  item.NextAlarm = At(2024, 3, 5, 21, 45);
  item.SetStatusText("Delegated");
  // Rich text is exported as its plain text: the record holds "bold note", without control words
  // or a closing line break.
  item.Notes = {"{\\rtf1\\ansi {\\b bold} note\\par}"};
  Add(true, "task not exported");
  const QStringList lines = CsvExportLines(TCsvExportKind::Scheduled, appointments);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0],
            "\"UID\",\"Description\",\"Created\",\"Color\",\"Begin Date\",\"Begin Time\",\"End Date\",\"End Time\","
            "\"Completed\",\"Completed Date\",\"Reminder On/Off\",\"Reminder Date\",\"Reminder Time\","
            "\"Recurring String\",\"Categories\",\"Assignees\",\"Status\",\"Notes\"");
  EXPECT_EQ(Fields(lines, 1), (QStringList{"late-uid", "late", "2/1/2024", "16777215", "3/5/2024", "10:00:00 PM",
                                           "3/6/2024", "12:30:00 AM", "0%", "12/30/1899", "True", "3/5/2024",
                                           "9:45:00 PM", "", "", "", "Delegated", "bold note"}));
}

TEST_F(CsvExportTest, CombinedNumbersAreListPositionsOfAllItems) {
  TAppointment& parent = Add(true, "parent");
  TAppointment& meeting = Add(false, "meeting");
  TAppointment& child = Add(true, "child");
  SaveAll();
  child.SetID_Parent(parent.ID());
  // Links are stored as item IDs but exported as numbers, so the child's ID has to come out as its
  // place in the list.
  meeting.SetID_Linked(child.ID());
  const QStringList lines = CsvExportLines(TCsvExportKind::Combined, appointments);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(Fields(lines, 0).size(), 27);
  const QStringList m = Fields(lines, 2);
  // Here every item counts: parent 1, meeting 2, child 3. A to-do export would number the same
  // child 2, because it skips the meeting.
  EXPECT_EQ(m[0], "2");
  EXPECT_EQ(m[2], "Scheduled");
  EXPECT_EQ(m[4], "");  // TaskOrder does not apply
  EXPECT_EQ(m[25], "3");  // linked to the child, third in the list
  const QStringList c = Fields(lines, 3);
  EXPECT_EQ(c[2], "Todo");
  EXPECT_EQ(c[24], "1");
  EXPECT_EQ(c[12], "");  // Begin Date does not apply
}

TEST_F(CsvExportTest, WithoutTasksOnlyTheHeader) {
  Add(false, "only scheduled");
  // The result counts records, so it is 0 even though a file with the header line is written.
  EXPECT_EQ(ExportCsvFile(TCsvExportKind::Todo, Path("none.csv"), appointments), 0);
  const QByteArray bytes = ReadFile("none.csv");
  const QString text = DecodeTextFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  EXPECT_EQ(text.count(QLatin1String("\r\n")), 1);
}

TEST_F(CsvExportTest, ContactsInTheQuerysOrderWithoutMovingIt) {
  Exec("INSERT INTO TContact (UID, FirstName, LastName, DisplayAs, Email, Birthdate, Assignee, Notes) "
       "VALUES ('u2', 'Zoe', 'Adams', 'Adams, Zoe', 'zoe@x', '1980-03-04', True, 'plain note')");
  Exec("INSERT INTO TContact (UID, FirstName, DisplayAs) VALUES ('u1', 'Al', 'Zed, Al')");
  // The rows were inserted by direct SQL, so the open queries must be read again before they show
  // them.
  dm->RefreshAllDatasets();
  // Puts the cursor on Al's row. The export has to walk all rows, and the check on "u1" after it
  // shows the cursor is back where it stood.
  dm->Q_Contact->Last();
  const QStringList lines = CsvExportLines(TCsvExportKind::Contacts, appointments);
  EXPECT_EQ(FieldText(*dm->Q_Contact->FieldByName("UID")), "u1");
  ASSERT_EQ(lines.size(), 3);
  const QStringList header = Fields(lines, 0);
  ASSERT_EQ(header.size(), 28);
  EXPECT_EQ(header[0], "UID");
  EXPECT_EQ(header[18], "Birthdate");
  EXPECT_EQ(header[27], "Notes");
  const QStringList zoe = Fields(lines, 1);
  EXPECT_EQ(zoe[0], "u2");
  EXPECT_EQ(zoe[1], "Zoe");
  EXPECT_EQ(zoe[6], "zoe@x");
  EXPECT_EQ(zoe[18], "3/4/1980");
  // The insert gave this column no value, and the export still writes a definite "False" for it.
  EXPECT_EQ(zoe[19], "False");
  EXPECT_EQ(zoe[22], "True");
  EXPECT_EQ(zoe[27], "plain note");
  EXPECT_EQ(Fields(lines, 2)[0], "u1");
}

TEST_F(CsvExportTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  Add(true, "x");
  // The test makes no such folder, so the file can't be created. The failure arrives as an
  // exception and can't be mistaken for the 0 of an export without records.
  EXPECT_THROW(ExportCsvFile(TCsvExportKind::Todo, Path("no such folder/out.csv"), appointments),
               platform::EOSError);
}

}  // namespace
}  // namespace zelvane
