// Tasks and scheduled items on a real data file made through the data
// module: every field through save and reload, one row per item however often
// it is saved, its category and assignee rows, recurring completion, a row
// another process purged, a file whose parents loop, and deleting a task.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "data/items/appointment_list.h"
#include "data/items/item_names.h"
#include "data/items/item_save_batch.h"
#include "data/shared/clock.h"
#include "data/shared/control_lists.h"
#include "platform/date_time.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

class AppointmentFileTest : public ItemFileTest {
 protected:
  TAppointmentList list;

  TAppointment* NewTask(const QString& description, TAppointment* parent = nullptr) {
    auto* item = new TAppointment(&list);
    item->IsATask = true;
    item->Description = description;
    if (parent != nullptr) item->SetParent(parent);
    item->SaveToDataset(*dm->Q_Task);
    list.Add(item);
    return item;
  }
  TAppointment* NewScheduled(const QString& description, double start) {
    auto* item = new TAppointment(&list);
    item->Description = description;
    item->BeginDate = std::trunc(start);
    item->Time = start - item->BeginDate;
    item->SetDuration(30);
    item->SaveToDataset(*dm->Q_App);
    list.Add(item);
    return item;
  }
  // The program's path: the task query refreshed, the list reloaded from it.
  void Reload() {
    dm->RefreshAllDatasets();
    list.LoadFromDataset(*dm->Q_Task);
  }
};

TEST_F(AppointmentFileTest, EveryFieldOfATaskAndAScheduledItemComesBack) {
  TScopedClock clock(At(2024, 4, 2, 9, 15));
  Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
  Exec("INSERT INTO TContact (FirstName, DisplayAs, Initials, Assignee) VALUES ('Ann', 'Ann Lee', 'AL', True)");
  TAppointment* parent = NewTask(QStringLiteral("parent"));
  auto* task = new TAppointment(&list);
  task->IsATask = true;
  task->UID = QStringLiteral("PDA1234");
  task->DateCreated = At(2024, 3, 1, 8, 30);
  task->Color = 0x336699;
  task->BeginDate = Day(2024, 4, 8);
  task->WholeDay = true;
  task->Description = QStringLiteral("Ωmega – задача – 日本語 – עברית – ñ");
  task->Duration = 95;
  task->Completed = 40;
  task->NextAlarm = At(2024, 4, 8, 7);
  task->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi Caf\\'e9 \\u8364?}"), QString(), QStringLiteral("tail")};
  task->Priority = 2;
  task->Time = 13.5 / 24;
  task->RecurringInfo.Recurring = true;
  task->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
  task->RemindInfo = {true, 45, At(2024, 4, 8, 12, 45)};
  task->TaskOrder = 12.25;
  task->AlwaysVisible = true;
  task->Status = 3;
  task->NrAttachments = 2;
  task->SetParent(parent);
  task->SetID_Linked(77);
  task->SetCategoryIDs({1});
  task->SetAssigneeIDs({1});
  task->SaveToDataset(*dm->Q_Task);
  list.Add(task);
  const std::int32_t taskID = task->ID();
  ASSERT_NE(taskID, 0);
  EXPECT_NEAR(task->LastChanged, platform::Now(), 1.0 / 24);  // stamped by the post, read back

  TAppointment* meeting = NewScheduled(QStringLiteral("Besprechung ü"), At(2024, 4, 9, 10));
  meeting->SetID_Linked(taskID);
  meeting->SaveToDataset(*dm->Q_App);
  const std::int32_t meetingID = meeting->ID();
  const QStringList notes = task->Notes;

  Reload();
  ASSERT_EQ(list.Count(), 3);
  TAppointment* back = list.FindByID(taskID);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->UID, QStringLiteral("PDA1234"));
  EXPECT_TRUE(back->IsATask);
  EXPECT_NEAR(back->DateCreated, At(2024, 3, 1, 8, 30), 1e-8);
  EXPECT_EQ(back->Color, 0x336699);
  EXPECT_EQ(back->BeginDate, Day(2024, 4, 8));
  EXPECT_TRUE(back->WholeDay);
  EXPECT_EQ(back->Description, QStringLiteral("Ωmega – задача – 日本語 – עברית – ñ"));
  EXPECT_EQ(back->Duration, 95);
  EXPECT_EQ(back->Completed, 40);
  EXPECT_NEAR(back->NextAlarm, At(2024, 4, 8, 7), 1e-8);
  EXPECT_EQ(back->Notes, notes);
  EXPECT_EQ(back->Priority, 2);
  EXPECT_NEAR(back->Time, 13.5 / 24, 1e-8);
  EXPECT_TRUE(back->RecurringInfo.Recurring);
  EXPECT_EQ(back->RecurringString(), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
  EXPECT_NE(back->GetRecurrencyHandler(), nullptr);
  EXPECT_EQ(back->RemindInfo.Remind, true);
  EXPECT_EQ(back->RemindInfo.RemindMinBefore, 45);
  EXPECT_NEAR(back->RemindInfo.RemindTime, At(2024, 4, 8, 12, 45), 1e-8);
  EXPECT_EQ(back->TaskOrder, 12.25);
  EXPECT_TRUE(back->AlwaysVisible);
  EXPECT_EQ(back->Status, 3);
  EXPECT_EQ(back->NrAttachments, 2);
  EXPECT_EQ(back->GetParent()->ID(), back->ID_Parent());
  EXPECT_EQ(back->GetParent()->Description, QStringLiteral("parent"));
  EXPECT_EQ(back->CategoryIDs(), TArrayOfInteger{1});
  EXPECT_EQ(back->AssigneeIDs(), TArrayOfInteger{1});
  EXPECT_EQ(back->GetCategoriesText(), QStringLiteral("Home"));
  EXPECT_EQ(back->GetAssigneesText(), QStringLiteral("AL"));
  EXPECT_EQ(back->CompletedCache(), -1);
  // Its link named a row that does not exist; the scheduled item points back.
  EXPECT_EQ(back->GetLinked(), list.FindByID(meetingID));

  TAppointment* meetingBack = list.FindByID(meetingID);
  ASSERT_NE(meetingBack, nullptr);
  EXPECT_FALSE(meetingBack->IsATask);
  EXPECT_EQ(meetingBack->Description, QStringLiteral("Besprechung ü"));
  EXPECT_EQ(meetingBack->Duration, 30);
  EXPECT_EQ(meetingBack->GetNotes(), notes);
}

TEST_F(AppointmentFileTest, ARowOfNullsLoadsAsEmptyValues) {
  Exec("INSERT INTO TTask (IsATask, Deleted, Recurring, Remind) VALUES (True, False, False, False)");
  Exec("UPDATE TTask SET Notes = NULL, Description = NULL, Duration = NULL, Priority = NULL, Color = NULL");
  Reload();
  ASSERT_EQ(list.Count(), 1);
  TAppointment* item = list[0];
  EXPECT_TRUE(item->Notes.isEmpty());
  EXPECT_EQ(item->Description, QString());
  EXPECT_EQ(item->Duration, 0);
  EXPECT_EQ(item->RecurringString(), QString());
  EXPECT_EQ(item->GetRecurrencyHandler(), nullptr);
  EXPECT_EQ(item->UID.size(), 32);  // the row had none: the item keeps its own
}

TEST_F(AppointmentFileTest, ANewItemSavedTwiceIsOneRow) {
  auto* item = new TAppointment(&list);
  item->IsATask = true;
  item->SaveToDataset(*dm->Q_Task);
  const std::int32_t id = item->ID();
  EXPECT_EQ(list.FindByID(id), item);
  item->Description = QStringLiteral("again");
  item->SaveToDataset(*dm->Q_Task);
  list.Add(item);
  EXPECT_EQ(item->ID(), id);
  EXPECT_EQ(Count("TTask"), 1);
  EXPECT_EQ(Column("SELECT Description FROM TTask", "Description"), std::vector<std::string>{"again"});
}

TEST_F(AppointmentFileTest, ATaskSavedThroughTheSchedulesQueryIsRefusedNotDoubled) {
  TAppointment* task = NewTask(QStringLiteral("t"));
  const std::int32_t id = task->ID();
  EXPECT_THROW(task->SaveToDataset(*dm->Q_App), EItemError);
  EXPECT_EQ(task->ID(), id);
  EXPECT_EQ(Count("TTask"), 1);
  EXPECT_EQ(dm->Q_App->State(), platform::dsBrowse);
  // A scheduled item turned into a task still saves through it: its row is
  // a scheduled item's until then.
  TAppointment* dropped = NewScheduled(QStringLiteral("s"), At(2024, 5, 2, 10));
  bool deleteIt = true;
  dropped->ConvertToTask(deleteIt);
  ASSERT_FALSE(deleteIt);
  dropped->SaveToDataset(*dm->Q_App);
  EXPECT_EQ(Count("TTask", "IsATask"), 2);
}

TEST_F(AppointmentFileTest, ChangedAssigneesKeepTheCommonRowAndSwapTheOthers) {
  TAppointment* task = NewTask(QStringLiteral("t"));
  task->SetAssigneeIDs({3, 5});
  task->SetCategoryIDs({8});
  task->SaveToDataset(*dm->Q_Task);
  const std::string id = std::to_string(task->ID());
  EXPECT_EQ(Column("SELECT ID_Contact FROM TTaskContact WHERE ID_Task = " + id + " ORDER BY ID_Contact", "ID_Contact"),
            (std::vector<std::string>{"3", "5"}));
  task->SetAssigneeIDs({5, 7});
  task->SetCategoryIDs({});
  task->SaveToDataset(*dm->Q_Task);
  EXPECT_EQ(Column("SELECT ID_Contact FROM TTaskContact WHERE ID_Task = " + id + " ORDER BY ID_Contact", "ID_Contact"),
            (std::vector<std::string>{"5", "7"}));
  EXPECT_EQ(Count("TTaskCategory"), 0);
  // A task whose ID comes first keeps the rows of the other.
  TAppointment* other = NewTask(QStringLiteral("o"));
  other->SetAssigneeIDs({5});
  other->SaveToDataset(*dm->Q_Task);
  const std::int32_t taskID = task->ID();
  const std::int32_t otherID = other->ID();
  Reload();
  EXPECT_EQ(list.FindByID(taskID)->AssigneeIDs(), (TArrayOfInteger{5, 7}));
  EXPECT_EQ(list.FindByID(otherID)->AssigneeIDs(), TArrayOfInteger{5});
}

// A new row gets its link rows without the search an existing row's save
// makes: one row per value, a value named twice once, inside a batch or not.
TEST_F(AppointmentFileTest, ANewItemGetsOneLinkRowPerValueInsideABatchOrNot) {
  for (const bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "in a batch" : "alone");
    std::optional<TItemSaveBatch> batch;
    if (inBatch) batch.emplace();
    auto* task = new TAppointment(&list);
    task->IsATask = true;
    task->SetAssigneeIDs({5, 3, 5});
    task->SetCategoryIDs({8});
    task->SaveToDataset(*dm->Q_Task);
    list.Add(task);
    auto* bare = new TAppointment(&list);
    bare->IsATask = true;
    bare->SaveToDataset(*dm->Q_Task);
    list.Add(bare);
    const std::string id = std::to_string(task->ID());
    EXPECT_EQ(Column("SELECT ID_Contact FROM TTaskContact WHERE ID_Task = " + id + " ORDER BY ID_Contact", "ID_Contact"),
              (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(Column("SELECT ID_Category FROM TTaskCategory WHERE ID_Task = " + id, "ID_Category"),
              std::vector<std::string>{"8"});
    EXPECT_EQ(Count("TTaskContact", "ID_Task = " + std::to_string(bare->ID())), 0);
    // Saved again, the row's links are compared and kept.
    task->SetAssigneeIDs({3});
    task->SaveToDataset(*dm->Q_Task);
    EXPECT_EQ(Column("SELECT ID_Contact FROM TTaskContact WHERE ID_Task = " + id, "ID_Contact"),
              std::vector<std::string>{"3"});
  }
  const std::int32_t firstID = list[0]->ID();
  Reload();
  EXPECT_EQ(list.FindByID(firstID)->AssigneeIDs(), TArrayOfInteger{3});
  EXPECT_EQ(list.FindByID(firstID)->CategoryIDs(), TArrayOfInteger{8});
}

// Notes and the rule text are memo columns; an empty one is left unwritten
// only where the column is empty already, never over a value.
TEST_F(AppointmentFileTest, NotesAndRuleTextsComeBackAsSavedAlsoWhenEmptied) {
  struct TCase {
    const char* name;
    QStringList notesBefore;
    QString ruleBefore;
    QStringList notesAfter;
    QString ruleAfter;
  };
  const QString rule = QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=2");
  const TCase cases[] = {
      {"empty stays empty", {}, {}, {}, {}},
      {"new values", {}, {}, {QStringLiteral("first"), QStringLiteral("second")}, rule},
      {"values emptied", {QStringLiteral("old")}, rule, {}, {}},
      {"values changed", {QStringLiteral("old")}, rule, {QStringLiteral("new")}, QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* item = new TAppointment(&list);
    item->IsATask = true;
    item->BeginDate = At(2024, 5, 2, 0);
    item->Notes = c.notesBefore;
    item->SetRecurringString(c.ruleBefore);
    item->SaveToDataset(*dm->Q_Task);
    list.Add(item);
    const std::int32_t id = item->ID();
    item->Notes = c.notesAfter;
    item->SetRecurringString(c.ruleAfter);
    item->SaveToDataset(*dm->Q_Task);
    Reload();
    TAppointment* back = list.FindByID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Notes, c.notesAfter);
    EXPECT_EQ(back->RecurringString(), c.ruleAfter);
  }
}

TEST_F(AppointmentFileTest, CategoryNamesOfMissingCategoriesLeaveTheirPlace) {
  Exec("INSERT INTO TCategory (Name) VALUES ('Garden')");
  TAppointment* task = NewTask(QStringLiteral("t"));
  task->SetCategoryIDs({1, 9});
  EXPECT_EQ(task->GetCategoriesText(), QStringLiteral("Garden;"));
  task->SetCategoryIDs({});
  EXPECT_EQ(task->GetCategoriesText(), QString());
}

class AlwaysYes : public TNameQuestion {
 public:
  bool AskToAdd(const QString& question) override {
    asked << question;
    return true;
  }
  QStringList asked;
};

TEST_F(AppointmentFileTest, ANewAssigneeNameBecomesAContactWhenTheUserSaysYes) {
  Exec("INSERT INTO TContact (FirstName, DisplayAs, Initials, Assignee) VALUES ('Bob', 'Bob Ray', 'BR', True)");
  TAppointment* task = NewTask(QStringLiteral("t"));
  // Nobody to ask: the unknown name is left out.
  task->SetAssigneesText(QStringLiteral("br;Ann Lee Smith"), true, true);
  EXPECT_EQ(task->AssigneeIDs(), TArrayOfInteger{1});
  AlwaysYes yes;
  SetNameQuestion(&yes);
  task->SetAssigneesText(QStringLiteral("bob ray;Ann Lee Smith;AnN LeE SmItH"), true, true);
  SetNameQuestion(nullptr);
  ASSERT_EQ(yes.asked.size(), 1);
  EXPECT_EQ(yes.asked[0], QStringLiteral("Contact \"Ann Lee Smith\" does not exist. Do you want to add it now?"));
  ASSERT_EQ(task->AssigneeIDs().size(), 3u);
  EXPECT_EQ(task->AssigneeIDs()[0], 1);
  EXPECT_EQ(task->AssigneeIDs()[1], task->AssigneeIDs()[2]);
  const std::string added = std::to_string(task->AssigneeIDs()[1]);
  const std::string where = " FROM TContact WHERE ID = " + added;
  EXPECT_EQ(Column("SELECT FirstName" + where, "FirstName"), std::vector<std::string>{"Ann"});
  EXPECT_EQ(Column("SELECT MiddleName" + where, "MiddleName"), std::vector<std::string>{"Lee"});
  EXPECT_EQ(Column("SELECT LastName" + where, "LastName"), std::vector<std::string>{"Smith"});
  EXPECT_EQ(Column("SELECT DisplayAs" + where, "DisplayAs"), std::vector<std::string>{"Ann Lee Smith"});
  EXPECT_EQ(Column("SELECT Initials" + where, "Initials"), std::vector<std::string>{"ALS"});
  EXPECT_EQ(Column("SELECT Assignee" + where, "Assignee"), std::vector<std::string>{"True"});
  EXPECT_EQ(task->GetAssigneesText(), QStringLiteral("BR;ALS;ALS"));
}

TEST_F(AppointmentFileTest, ARecurringTaskCompletedOnFileReopensUntilItsLastOccurrence) {
  TScopedClock clock(At(2024, 1, 1, 8));
  TAppointment* task = NewTask(QStringLiteral("water plants"));
  task->BeginDate = Day(2024, 1, 10);
  task->Time = 9.0 / 24;
  task->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY;COUNT=2"));
  task->SetCompleted(100);
  task->SaveToDataset(*dm->Q_Task);
  Reload();
  TAppointment* back = list[0];
  EXPECT_EQ(back->GetCompleted(), 0);
  EXPECT_EQ(back->GetStatus(), 0);
  EXPECT_EQ(std::trunc(back->DateCompleted), Day(2024, 1, 10));
  back->SetCompleted(100);
  back->SaveToDataset(*dm->Q_Task);
  Reload();
  back = list[0];
  EXPECT_EQ(back->GetCompleted(), 100);
  EXPECT_EQ(back->GetStatus(), 4);
  EXPECT_EQ(std::trunc(back->DateCompleted), Day(2024, 1, 11));
}

// Another instance purges the row between this one's read and its save: the
// save writes a new row, the item takes its ID, and later saves edit it.
TEST_F(AppointmentFileTest, ARowPurgedByAnotherProcessIsWrittenAgainAsOneRow) {
  TAppointment* parent = NewTask(QStringLiteral("parent"));
  const std::int32_t childID = NewTask(QStringLiteral("child"), parent)->ID();
  const std::int32_t oldID = parent->ID();
  const std::string file = FileName().toStdString();
  dm->DB->Close();
  // Forked while this process holds no handle on the file.
  ChildProcess other([file, oldID](ChildChannel& ch) {
    if (ch.Receive() != 'p') return 1;
    vsx::TVSXDatabase db(nullptr);
    db.SetDatabaseName("other");
    db.SetDatabaseFileName(file);
    db.SetMultiUser(true);
    db.Open();
    vsx::TVSXQuery purge(nullptr);
    purge.SetDatabaseName("other");
    purge.SetSQLText("DELETE FROM TTask WHERE ID = " + std::to_string(oldID));
    purge.ExecSQL();
    purge.Close();
    db.Close();
    ch.Send('d');
    return ch.Receive() == 'q' ? 0 : 2;
  });
  Reload();
  parent = list.FindByID(oldID);
  TAppointment* child = list.FindByID(childID);
  ASSERT_NE(parent, nullptr);
  other.Send('p');
  ASSERT_EQ(other.Receive(), 'd');

  parent->Description = QStringLiteral("parent, edited");
  parent->SetCategoryIDs({4});
  parent->SaveToDataset(*dm->Q_Task);
  EXPECT_NE(parent->ID(), oldID);
  // The new row has the item's link rows.
  EXPECT_EQ(Column("SELECT ID_Category FROM TTaskCategory WHERE ID_Task = " + std::to_string(parent->ID()),
                   "ID_Category"),
            std::vector<std::string>{"4"});
  EXPECT_EQ(list.FindByID(parent->ID()), parent);
  EXPECT_EQ(list.FindByID(oldID), nullptr);
  EXPECT_EQ(child->GetParent(), parent);
  parent->SaveToDataset(*dm->Q_Task);
  EXPECT_EQ(Count("TTask", "Description = 'parent, edited'"), 1);
  other.Send('q');
  EXPECT_EQ(other.Wait(), 0);
  Reload();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindByID(childID)->GetParent()->Description, QStringLiteral("parent, edited"));
}

TEST_F(AppointmentFileTest, AFileWhoseParentsLoopLoadsAndShowsItsTasks) {
  std::vector<std::string> id;
  for (int i = 0; i < 5; ++i) id.push_back(std::to_string(NewTask(QStringLiteral("t%1").arg(i + 1))->ID()));
  // t1 -> t2 -> t3 -> t1 loops, t4 is its own parent, t5 hangs below the loop.
  auto setParent = [&](int child, int parent) {
    Exec("UPDATE TTask SET ID_Parent = " + id[static_cast<std::size_t>(parent)] + " WHERE ID = " +
         id[static_cast<std::size_t>(child)]);
  };
  setParent(0, 1);
  setParent(1, 2);
  setParent(2, 0);
  setParent(3, 3);
  setParent(4, 1);
  Reload();
  ASSERT_EQ(list.Count(), 5);
  int topLevel = 0;
  for (TAppointment* item : list) {
    EXPECT_LE(item->GetParentPath().count(QLatin1Char('\\')), 4);
    item->GetCompleted();
    if (item->GetParent() == nullptr) ++topLevel;
  }
  EXPECT_EQ(topLevel, 2);
  EXPECT_EQ(list[0]->GetParent(), nullptr);  // the first of its loop
  EXPECT_EQ(list[3]->GetParent(), nullptr);
  EXPECT_EQ(list[4]->GetParentPath().count(QLatin1Char('\\')), 3);
  // The mend is saved: the next load finds no loop.
  EXPECT_EQ(Column("SELECT ID_Parent FROM TTask WHERE ID = " + id[0], "ID_Parent"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT ID_Parent FROM TTask WHERE ID = " + id[3], "ID_Parent"), std::vector<std::string>{"0"});
}

TEST_F(AppointmentFileTest, DeletingATaskFreesItsSubtasksAndLeavesItsScheduledItemsUnlinkedAndSaved) {
  TAppointment* task = NewTask(QStringLiteral("task"));
  TAppointment* sub = NewTask(QStringLiteral("sub"), task);
  NewTask(QStringLiteral("subsub"), sub);
  TAppointment* meeting = task->CreateScheduledItem(At(2024, 5, 2, 10));
  task->SaveToDataset(*dm->Q_Task);
  const std::int32_t meetingID = meeting->ID();
  ASSERT_EQ(Column("SELECT ID_Linked FROM TTask WHERE ID = " + std::to_string(meetingID), "ID_Linked"),
            std::vector<std::string>{std::to_string(task->ID())});
  list.DeleteItem(task);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], meeting);
  EXPECT_EQ(meeting->ID_Linked(), 0);
  EXPECT_EQ(Column("SELECT ID_Linked FROM TTask WHERE ID = " + std::to_string(meetingID), "ID_Linked"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(Count("TTask", "Deleted"), 3);
  Reload();
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(AppointmentFileTest, AReloadLinksEachTaskToTheFirstItemThatNamesIt) {
  TAppointment* task = NewTask(QStringLiteral("task"));
  NewScheduled(QStringLiteral("a"), At(2024, 5, 2, 10))->SetID_Linked(task->ID());
  list[1]->SaveToDataset(*dm->Q_App);
  const std::int32_t taskID = task->ID();
  Reload();
  TAppointment* back = list.FindByID(taskID);
  EXPECT_EQ(back->ID_Linked(), list[1]->ID());
  int tasks = 0, scheduled = 0, doneTasks = 0, doneScheduled = 0;
  list.GetCounts(tasks, scheduled, doneTasks, doneScheduled);
  EXPECT_EQ(tasks, 1);
  EXPECT_EQ(scheduled, 1);
}

}  // namespace
}  // namespace zelvane::itemtest
