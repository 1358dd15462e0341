// The data module's datasets as the organiser uses them: posts stamp
// LastChanged and fill a missing UID, the calculated begin and end of
// items, a deleted category takes its links along, attachments of one item,
// the dataset services, and what the registered main window hears.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>
#include <string>
#include <vector>

#include "data/dm/item_times.h"
#include "data/settings/program_settings.h"
#include "data/shared/control_lists.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/blob_fields.h"
#include "platform/date_time.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::dmtest {
namespace {

// Drives the data module's datasets through open, append, edit, post, delete and refresh, then
// checks the fields of the current row or the stored rows read back in SQL. Exec changes tables
// behind the datasets, so an open dataset has to be reopened or refreshed before such a change
// shows. Calls into the main window are logged as text by RecordingHost, which makes their order
// part of what is checked. The last test calls CalcItemTimes directly, without a dataset. Times
// are fractions of a day, and this tolerance is one second of it.
constexpr double kSecond = 1.0 / 86400;

class DatasetEventsTest : public DataModuleTest {
 protected:
  // Appends one row through dataSet with the given UID ("": none written).
  void PostRow(vsx::TVSXQuery& dataSet, const std::string& uid) {
    // Opening on demand lets a test call this several times for one dataset: a later call appends
    // to the result set that is already open.
    if (!dataSet.Active()) dataSet.Open();
    dataSet.Append();
    // An empty uid leaves the field untouched instead of writing an empty text, so the post meets
    // a row whose UID has not been set.
    if (!uid.empty()) dataSet.FieldByName("UID")->SetAsString(uid);
    dataSet.Post();
  }
};

TEST_F(DatasetEventsTest, EveryPostOfATaskItemContactOrNoteStampsLastChangedAndFillsAMissingUid) {
  // The anchors make the whole UID count: 32 lowercase hex digits, with no braces, dashes or
  // capitals. The given PDA42 cannot match, so a kept UID and a generated one are never confused.
  const QRegularExpression newUid(QStringLiteral("^[0-9a-f]{32}$"));
  const std::string givenUid = "PDA42";
  for (vsx::TVSXQuery* dataSet : {dm->Q_Task, dm->Q_App, dm->Q_Contact, dm->Q_Note}) {
    SCOPED_TRACE(dataSet->SQL().Text());
    // The two clock readings enclose the post, so the stamp must lie between them. The second of
    // slack on either side allows for a stored time that is coarser than the clock.
    const double before = platform::Now();
    PostRow(*dataSet, "");
    const double after = platform::Now();
    const double stamped = dataSet->FieldByName("LastChanged")->GetAsDateTime();
    EXPECT_GE(stamped, before - kSecond);
    EXPECT_LE(stamped, after + kSecond);
    EXPECT_TRUE(newUid.match(QString::fromStdString(dataSet->FieldByName("UID")->GetAsString())).hasMatch());

    PostRow(*dataSet, givenUid);
    EXPECT_EQ(dataSet->FieldByName("UID")->GetAsString(), givenUid);
    // An edit keeps the UID and stamps again.
    dataSet->Edit();
    // A stamp left by the previous post could hardly be told from a new one made within the same
    // second. With the field emptied first, a value found afterwards must come from this post.
    dataSet->FieldByName("LastChanged")->Clear();
    dataSet->Post();
    EXPECT_EQ(dataSet->FieldByName("UID")->GetAsString(), givenUid);
    EXPECT_FALSE(dataSet->FieldByName("LastChanged")->IsNull());
  }
  // Two posted rows in each of TTask (task and schedule queries share it), TContact and TNote.
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TTask WHERE UID = 'PDA42'", "N"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TNote WHERE LastChanged IS NULL", "N"), std::vector<std::string>{"0"});
  // Categories are not stamped: their table has neither column.
  PostRow(*dm->Q_Category, "");
}

TEST_F(DatasetEventsTest, TheCalculatedTimesOfScheduledWholeDayItemsEndAt2359) {
  const double day = platform::EncodeDate(2024, 3, 9);
  struct Case {
    bool wholeDay;
    int duration;
    double appEnd, taskEnd;
  };
  // For 1440 minutes from 9 March, the schedule's end is two days on less one minute, 23:59 on the
  // 10th, while the task query gives 0:00 on the 10th. With a duration of 0 the ends are 23:59 and
  // 0:00 on the 9th. The timed item runs from 12:00 to 13:30 in both queries.
  const Case cases[] = {
      {true, 0, day + 1 - 1.0 / 1440, day},
      {true, 1440, day + 2 - 1.0 / 1440, day + 1},
      {false, 90, day + 0.5 + 90.0 / 1440, day + 0.5 + 90.0 / 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.duration) + (c.wholeDay ? " whole day" : ""));
    // The checks below read whatever row the cursor stands on after opening, so the row of the
    // previous case has to go first.
    Exec("DELETE FROM TTask");
    dm->Q_App->Close();
    dm->Q_App->Open();
    dm->Q_App->Append();
    dm->Q_App->FieldByName("BeginDate")->SetAsDateTime(day);
    // Noon is written for whole-day items too. Their expected begin is still midnight, which shows
    // that the calculation ignores the time for them.
    dm->Q_App->FieldByName("Time")->SetAsDateTime(0.5);
    dm->Q_App->FieldByName("WholeDay")->SetAsBoolean(c.wholeDay);
    dm->Q_App->FieldByName("Duration")->SetAsInteger(c.duration);
    dm->Q_App->Post();
    // Reopening makes the calculated fields come from the stored row and not from what was left
    // over from the edit.
    dm->Q_App->Close();
    dm->Q_App->Open();
    const double begin = c.wholeDay ? day : day + 0.5;
    EXPECT_NEAR(dm->Q_App->FieldByName("CalcBeginTime")->GetAsDateTime(), begin, kSecond);
    EXPECT_NEAR(dm->Q_App->FieldByName("CalcEndTime")->GetAsDateTime(), c.appEnd, kSecond);
    dm->Q_Task->Close();
    dm->Q_Task->Open();
    EXPECT_NEAR(dm->Q_Task->FieldByName("CalcBeginTime")->GetAsDateTime(), begin, kSecond);
    EXPECT_NEAR(dm->Q_Task->FieldByName("CalcEndTime")->GetAsDateTime(), c.taskEnd, kSecond);
  }
}

TEST_F(DatasetEventsTest, DeletingACategoryRemovesItsLinksFirst) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Home');\nINSERT INTO TCategory (Name) VALUES ('Work')");
  // Each pair is a task and a category. Home and Work received the IDs 1 and 2 in the order of
  // their insertion, so Home is linked to tasks 1 and 2, and Work to task 2.
  Exec("INSERT INTO TTaskCategory VALUES (1, 1);\nINSERT INTO TTaskCategory VALUES (2, 1);\n"
       "INSERT INTO TTaskCategory VALUES (2, 2)");
  dm->Q_Category->Open();
  // The delete below acts on the current row, so the test must stop here if Home is not found;
  // going on would delete some other category.
  ASSERT_TRUE(dm->Q_Category->Locate("Name", platform::VarFromString("Home"), 0));
  dm->Q_Category->Delete();
  EXPECT_EQ(Column("SELECT Name FROM TCategory", "Name"), std::vector<std::string>{"Work"});
  // Task 2 had both categories and keeps its link to Work: links are removed by category, not by
  // task.
  EXPECT_EQ(Column("SELECT ID_Category FROM TTaskCategory", "ID_Category"), std::vector<std::string>{"2"});
}

TEST_F(DatasetEventsTest, AttachmentsOfOneItemWithTheSizeOfEmbeddedContents) {
  // The second and third rows each differ from the wanted item in one part of the key, the type or
  // the ID, so a query that ignored either part would return too many rows.
  Exec("INSERT INTO TAttachment (ItemType, ID_Item, Filename, Embedded) VALUES (1, 7, 'b.txt', False);\n"
       "INSERT INTO TAttachment (ItemType, ID_Item, Filename, Embedded) VALUES (2, 7, 'contact.txt', False);\n"
       "INSERT INTO TAttachment (ItemType, ID_Item, Filename, Embedded) VALUES (1, 8, 'other.txt', False)");
  dm->OpenAttachments(1, 7);
  dm->Q_Attachment->Append();
  dm->Q_Attachment->FieldByName("ItemType")->SetAsInteger(1);
  dm->Q_Attachment->FieldByName("ID_Item")->SetAsInteger(7);
  dm->Q_Attachment->FieldByName("Filename")->SetAsString("a.txt");
  dm->Q_Attachment->FieldByName("Embedded")->SetAsBoolean(true);
  dm->Q_Attachment->FieldByName("FileContent")->SetAsString(std::string(5000, 'x'));
  dm->Q_Attachment->Post();
  // Opening again reads the posted row back from the table and puts the cursor on the first row
  // for the loop.
  dm->OpenAttachments(1, 7);
  std::vector<std::string> rows;
  for (; !dm->Q_Attachment->Eof(); dm->Q_Attachment->Next())
    rows.push_back(dm->Q_Attachment->FieldByName("Filename")->GetAsString() + " " +
                   dm->Q_Attachment->FieldByName("Size")->GetAsString());
  // b.txt was stored first but is expected second, so the order is not that of insertion. Its size
  // is 0 because it is not embedded; a.txt reports the length of its 5000 characters of content.
  EXPECT_EQ(rows, (std::vector<std::string>{"a.txt 5000", "b.txt 0"}));
}

TEST_F(DatasetEventsTest, RefreshOpensEveryDatasetThenRefreshesThemKeepingTheirRows) {
  dm->RefreshAllDatasets();
  const std::vector<platform::TDataSet*> all{dm->T_System, dm->Q_TaskContact, dm->Q_TaskCategory,
                                             dm->Q_Task,     dm->Q_App,         dm->Q_Contact,
                                             dm->Q_Category, dm->Q_Note,        dm->Q_LinkedNumber};
  for (platform::TDataSet* dataSet : all) EXPECT_TRUE(dataSet->Active());
  EXPECT_FALSE(dm->Q_Task->ControlsDisabled());
  Exec("INSERT INTO TTask (Description, IsATask, TaskOrder) VALUES ('new task', True, 1)");
  // The open result set does not notice a row inserted by another query. This check makes sure
  // that the row found below was brought in by the second refresh.
  EXPECT_TRUE(dm->Q_Task->IsEmpty());
  dm->RefreshAllDatasets();
  EXPECT_EQ(dm->Q_Task->RecordCount(), 1);
  // The refresh must leave the controls enabled, otherwise the views bound to the dataset would
  // stop following it.
  EXPECT_FALSE(dm->Q_Task->ControlsDisabled());

  dm->SetControlsEnabled(false);
  EXPECT_TRUE(dm->Q_Note->ControlsDisabled());
  EXPECT_TRUE(dm->Q_TaskContact->ControlsDisabled());
  dm->SetControlsEnabled(true);
  EXPECT_FALSE(dm->Q_Note->ControlsDisabled());
}

TEST_F(DatasetEventsTest, ReopenKeepingRecordFindsTheRowAgainByItsKey) {
  Exec("INSERT INTO TContact (UID, DisplayAs) VALUES ('a', 'Ann');\n"
       "INSERT INTO TContact (UID, DisplayAs) VALUES ('b', 'Bob');\n"
       "INSERT INTO TContact (UID, DisplayAs) VALUES ('c', 'Cid')");
  dm->Q_Contact->Open();
  // Standing on the last row matters: a reopen that lost its place would stand on the first row
  // and show Ann.
  dm->Q_Contact->Last();
  EXPECT_TRUE(dm->ReopenKeepingRecord(*dm->Q_Contact, QStringLiteral("UID")));
  EXPECT_EQ(dm->Q_Contact->FieldByName("DisplayAs")->GetAsString(), "Cid");
  // Gone by the time of the reopen.
  Exec("DELETE FROM TContact WHERE UID = 'c'");
  // The return value tells whether the row was found again. A missing row gives false, not an
  // exception, and the dataset is still open afterwards.
  EXPECT_FALSE(dm->ReopenKeepingRecord(*dm->Q_Contact, QStringLiteral("UID")));
  // An unknown key field is answered in the same way as a missing row.
  EXPECT_FALSE(dm->ReopenKeepingRecord(*dm->Q_Contact, QStringLiteral("NoSuchField")));
  EXPECT_TRUE(dm->Q_Contact->Active());
}

// Records what the module asks of the main window.
class RecordingHost : public TDMHost {
 public:
  // One entry per call, in the order the calls arrive. Tests clear it between steps so that each
  // comparison covers one step.
  std::vector<std::string> calls;
  // One switch answers both focus questions below, so a test cannot set the memo and the cards
  // apart.
  bool focused = true;
  void StopReminderTimer() override { calls.push_back("stop timer"); }
  void ClearNotesPaneObject() override { calls.push_back("clear notes pane"); }
  void ReloadItemList(vsx::TVSXQuery& tasks) override {
    // The row count in the entry shows that the dataset was already filled when the list was asked
    // to reload.
    calls.push_back("reload " + std::to_string(tasks.RecordCount()));
  }
  void RebuildTaskTree() override { calls.push_back("tree"); }
  void RebuildAlarmQueue() override { calls.push_back("alarms"); }
  void StartReminderTimer() override { calls.push_back("start timer"); }
  void RequerySchedule() override { calls.push_back("schedule"); }
  void RedrawContactCards() override { calls.push_back("cards"); }
  void FreeCurrentContact() override { calls.push_back("free contact"); }
  void MakeCurrentContact(vsx::TVSXQuery& contacts) override {
    // Reads the name at the time of the call, so the entry also proves which contact the dataset
    // stood on.
    calls.push_back("contact " + contacts.FieldByName("DisplayAs")->GetAsString());
  }
  bool NotesMemoCanFocus() override { return focused; }
  bool ContactCardsFocused() override { return focused; }
  void ShowCurrentContactInNotesPane() override { calls.push_back("notes pane"); }
  void UpdateActionStates() override { calls.push_back("actions"); }
  void SetProgressPosition(int percent) override { calls.push_back("progress " + std::to_string(percent)); }
  void SetProgressMessage(const QString& message) override { calls.push_back(message.toStdString()); }
};

TEST_F(DatasetEventsTest, TheRegisteredMainWindowHearsRefreshesContactsAndProgress) {
  Exec("INSERT INTO TTask (Description, IsATask, TaskOrder) VALUES ('t', True, 1);\n"
       "INSERT INTO TContact (DisplayAs) VALUES ('Ann')");
  // With no main window nothing is asked, and nothing fails.
  dm->RefreshAllDatasets();
  // The first call opened the datasets and this one refreshes them, so both paths run without a
  // main window.
  dm->RefreshAllDatasets();
  dm->DBBeforeCompact();

  RecordingHost host;
  SetDMHost(&host);
  // The expected order has the reminder timer stopped before the list, tree and alarm queue are
  // rebuilt and started after the last of them, so it cannot fire on a half-built queue.
  dm->Q_Task->Refresh();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"stop timer", "clear notes pane", "reload 1", "tree", "alarms",
                                                  "start timer"}));
  host.calls.clear();
  dm->Q_App->Refresh();
  dm->Q_Contact->Refresh();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"schedule", "cards"}));

  host.calls.clear();
  // The setting stays on for both scrolls. They differ only in focused, and only the first logs
  // the notes pane.
  Settings().Values().SetValue(QStringLiteral("UseForTaskNotes"), true);
  dm->Q_ContactAfterScroll();
  host.focused = false;
  dm->Q_ContactAfterScroll();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"free contact", "contact Ann", "notes pane", "actions",
                                                  "free contact", "contact Ann", "actions"}));
  host.calls.clear();
  Exec("DELETE FROM TContact");
  dm->Q_Contact->Close();
  dm->Q_Contact->Open();
  // An empty dataset scrolls nowhere; the main window calls the handler
  // itself when its cards change.
  EXPECT_TRUE(host.calls.empty());
  // With no row to stand on, the old contact is still freed but no new one is made, and the action
  // states are updated all the same.
  dm->Q_ContactAfterScroll();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"free contact", "actions"}));

  host.calls.clear();
  // The two Before handlers set the bar to 0 and then name their step; the two Progress handlers
  // pass their percentage on unchanged.
  dm->DBBeforeRepair();
  dm->DBCompactProgress(40);
  dm->DBBeforeCompact();
  dm->DBChangeDatabaseSettingsProgress(70);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"progress 0", "Step 1 of 3: Repairing...", "progress 40",
                                                  "progress 0", "Step 3 of 3: Compacting...", "progress 70"}));
}

TEST_F(DatasetEventsTest, TheLinkedCountOpensWithTheTasksAndCountsDeletedRowsToo) {
  // Two rows share the link 5, one of them deleted and not a task. The third has the link 0.
  Exec("INSERT INTO TTask (ID_Linked, IsATask) VALUES (5, True);\n"
       "INSERT INTO TTask (ID_Linked, IsATask, Deleted) VALUES (5, False, True);\n"
       "INSERT INTO TTask (ID_Linked, IsATask) VALUES (0, True)");
  // Only the task query is opened here; the count query has to follow by itself.
  dm->Q_Task->Open();
  ASSERT_TRUE(dm->Q_LinkedNumber->Active());
  std::vector<std::string> counts;
  for (; !dm->Q_LinkedNumber->Eof(); dm->Q_LinkedNumber->Next())
    counts.push_back(dm->Q_LinkedNumber->Fields()[0]->GetAsString() + ":" +
                     dm->Q_LinkedNumber->Fields()[1]->GetAsString());
  // Each entry is the linked ID and its number of rows. Rows with the link 0 form a group of their
  // own, so a reader of this query must expect it.
  EXPECT_EQ(counts, (std::vector<std::string>{"0:1", "5:2"}));
  EXPECT_EQ(dm->Q_LinkedNumber->FieldCount(), 2);
}

TEST_F(DatasetEventsTest, TheModuleTextsAndStatusNamesComeFromItsTextTable) {
  EXPECT_NE(dm->strErrExclusive.indexOf(QStringLiteral("not possible to open file exclusively")), -1);
  // Spoiling one entry first proves that UpdateStrings writes the names anew and does not merely
  // leave them as they were.
  StatusNames[4] = QStringLiteral("changed");
  dm->UpdateStrings();
  EXPECT_EQ(StatusNames[0], QStringLiteral("Active"));
  EXPECT_EQ(StatusNames[4], QStringLiteral("Completed"));
  // The interval of a QTimer is in milliseconds, so this is two seconds.
  EXPECT_EQ(dm->LockTimer->interval(), 2000);
}

TEST(ItemTimes, WholeDayEndsAt2359OfTheEndsDayOnlyOnTheSchedule) {
  const double day = 45000;
  struct Case {
    bool wholeDay;
    double time;
    int duration;
    bool wholeDayEnd;
    double begin, end;
  };
  // 2000 minutes from midnight end at 9:20 on the following day, so the whole-day end moves to
  // 23:59 of that day, the same result as for 1440. Without wholeDayEnd the end is not moved. For
  // timed items the flag changes nothing: 6:00 plus 60 minutes is 7:00 either way.
  const Case cases[] = {
      {true, 0.5, 0, true, day, day + 1 - 1.0 / 1440},     {true, 0.5, 1440, true, day, day + 2 - 1.0 / 1440},
      {true, 0.5, 2000, true, day, day + 2 - 1.0 / 1440},  {true, 0.5, 0, false, day, day},
      {false, 0.25, 60, true, day + 0.25, day + 0.25 + 1.0 / 24}, {false, 0.25, 60, false, day + 0.25, day + 0.25 + 1.0 / 24},
  };
  for (const Case& c : cases) {
    const TItemTimes times = CalcItemTimes(c.wholeDay, day, c.time, c.duration, c.wholeDayEnd);
    EXPECT_DOUBLE_EQ(times.Begin, c.begin);
    // The end is a sum of fractions such as 1/1440 that have no exact binary form, so it gets a
    // tolerance of 1e-9 day, less than a tenth of a millisecond.
    EXPECT_NEAR(times.End, c.end, 1e-9);
  }
}

}  // namespace
}  // namespace zelvane::dmtest
