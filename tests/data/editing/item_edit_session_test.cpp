// The item dialog's data side on a data file made through the data module:
// OK writes and commits, Cancel leaves every row and the item list as they
// were, a save that fails leaves nothing in memory or in the transaction, a
// session inside another editor's transaction joins it and undoes its own
// rows, and a second process sees the edit only after OK.
#include "data/editing/item_edit_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "data/editing/row_journal.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_names.h"
#include "data/items/item_store.h"
#include "data/shared/clock.h"
#include "engine/sql/components/database.h"
#include "platform/date_time.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/data/editing/file_rows.h"
#include "tests/data/editing/second_process.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane {
namespace {


// Runs edit sessions on a real data file and compares what they leave behind: FileRows for the
// rows, State for the item in memory, ListCount for the list. The dialog's changes go into a
// separate copy; ApplyOk carries them into the item and the file, while Cancel, or leaving the
// scope unfinished, undoes the session. A session starts a transaction if none is open and
// otherwise joins the open one, whose owner then decides on the commit. BeforeNameAdded has to
// come before a new category or contact is written, so that a joined session can take out just
// that row.
double At(int y, int m, int d, int hour = 0, int minute = 0) {
  return platform::EncodeDate(y, m, d) + (hour * 60 + minute) / 1440.0;
}

// Agrees to each new name and counts the questions, so a test can tell that known names were not
// asked about.
class YesToNewNames : public TNameQuestion {
 public:
  bool AskToAdd(const QString&) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// What a person could see of an item in memory.
std::string State(TAppointment& item) {
  std::ostringstream out;
  out << item.ID() << '|' << item.UID.toStdString() << '|' << item.Description.toStdString() << '|'
      << item.IsATask << '|' << item.BeginDate << '|' << item.Time << '|' << item.Duration << '|'
      << item.Completed << '|' << int(item.Status) << '|' << item.DateCompleted << '|' << item.Color << '|'
      << int(item.Priority) << '|' << item.RemindInfo.Remind << item.RemindInfo.RemindMinBefore << '|'
      << item.RemindInfo.RemindTime << '|' << item.NextAlarm << '|' << item.LastChanged << '|' << item.TaskOrder
      << '|' << item.ID_Linked() << '|' << item.ID_Parent() << '|' << item.NrAttachments << '|'
      << item.Notes.join(QStringLiteral("/")).toStdString() << '|' << item.RecurringString().toStdString();
  // The letters keep the two lists apart, so that category 1 and assignee 1 do not give the same
  // text.
  for (std::int32_t id : item.CategoryIDs()) out << "c" << id;
  for (std::int32_t id : item.AssigneeIDs()) out << "a" << id;
  return out.str();
}

class ItemEditSessionTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    SetNameQuestion(&yes);
    // Home has to be in the table before the task names it below, where a new name is neither
    // wanted nor asked about.
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    task = new TAppointment(&list);
    task->IsATask = true;
    task->Description = QStringLiteral("Write the report");
    task->BeginDate = At(2024, 3, 5);
    task->SetDuration(120);
    task->Notes = QStringList{QStringLiteral("{\\rtf1 the notes}")};
    task->SetCategoriesText(QStringLiteral("Home"), false, false);
    // Saving gives the task its row and ID, which the sessions and the links between items rely
    // on.
    task->SaveToDataset(*dm->Q_Task);
    list.Add(task);
  }
  void TearDown() override {
    // Faults are set for the whole process, so one left by a test that stopped early would strike
    // the next.
    platform::FileFaults::Reset();
    // The question object is a member of the fixture, and the pointer to it must not outlive it.
    SetNameQuestion(nullptr);
    // The items go while the data module is still there; the base class takes that down next.
    list.Clear();
    ItemFileTest::TearDown();
  }

  // The dialog's copy of the item, as it makes one.
  std::unique_ptr<TAppointment> EditCopy(TAppointment& source) {
    // The copy belongs to no list, so editing or dropping it leaves the shared list alone.
    auto copy = std::make_unique<TAppointment>(nullptr);
    copy->Assign(source);
    return copy;
  }

  int ListCount() const { return list.Count(); }

  YesToNewNames yes;
  TAppointmentList list;
  TAppointment* task = nullptr;
};

TEST_F(ItemEditSessionTest, OkWritesTheEditsAndCommitsThem) {
  TScopedClock clock(At(2024, 3, 1, 10, 0));
  {
    TItemEditSession session(*task);
    EXPECT_EQ(session.Mode(), TItemEditSession::TMode::Own);
    // Making the session is enough to open the transaction, before a single edit.
    EXPECT_TRUE(dm->DB->InTransaction());
    auto edit = EditCopy(*task);
    edit->Description = QStringLiteral("Write the final report");
    edit->SetDuration(45);
    edit->SetCompleted(100);
    // The empty second argument asks for no scheduled item, hence the null result.
    EXPECT_EQ(session.ApplyOk(*edit, {}), nullptr);
    EXPECT_TRUE(session.Finished());
  }
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(task->Description, QStringLiteral("Write the final report"));
  EXPECT_EQ(task->Duration, 45);
  EXPECT_EQ(Column("SELECT Description, Duration, Completed FROM TTask WHERE ID = " + std::to_string(task->ID()),
                   "Description"),
            std::vector<std::string>{"Write the final report"});
  EXPECT_EQ(Column("SELECT Completed FROM TTask", "Completed"), std::vector<std::string>{"100"});
}

TEST_F(ItemEditSessionTest, CancelAfterANewCategoryAndAScheduledItemLeavesEveryRowAndTheListAsTheyWere) {
  // Both snapshots are taken before the session exists, so they also cover anything its
  // constructor might change.
  const test::TFileRows before = test::FileRows();
  const std::string sourceBefore = State(*task);
  {
    TItemEditSession session(*task);
    auto edit = EditCopy(*task);
    // The session is told before the row is written, as it can only put back what it knew
    // beforehand.
    session.BeforeNameAdded("TCategory");
    edit->SetCategoriesText(QStringLiteral("Home;Garden"), true, true);
    // Two names are given but one question is asked, because Home is already known.
    EXPECT_EQ(yes.asked, 1);
    // The new category is a real row inside the transaction before OK or Cancel, so Cancel has
    // something to undo.
    EXPECT_EQ(Count("TCategory"), 2);
    edit->Description = QStringLiteral("Changed");
    session.Cancel();
  }
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(test::FileRows(), before);
  EXPECT_EQ(State(*task), sourceBefore);
  EXPECT_EQ(ListCount(), 1);
  // The shared list of categories reads the file again.
  EXPECT_FALSE(dm->Q_Category->Locate("Name", platform::VarFromWideString(u"Garden"), 0));
}

TEST_F(ItemEditSessionTest, AScheduledItemIsMadeOnlyOnOkAndLinkedBothWays) {
  TItemEditSession session(*task);
  auto edit = EditCopy(*task);
  // The second argument asks for a scheduled item and gives its begin. The item is made during OK,
  // so until then neither the list nor the file knows of it.
  TAppointment* made = session.ApplyOk(*edit, {true, At(2024, 3, 6, 14, 0)});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ListCount(), 2);
  EXPECT_FALSE(made->IsATask);
  EXPECT_EQ(made->ID_Linked(), task->ID());
  EXPECT_EQ(task->ID_Linked(), made->ID());
  // Each row holds the other's ID, so both have to exist before the links can be complete. The
  // rows are checked as well as the objects, since a link set only in memory would be lost when
  // the file is opened again.
  EXPECT_EQ(Column("SELECT ID_Linked FROM TTask WHERE ID = " + std::to_string(task->ID()), "ID_Linked"),
            std::vector<std::string>{std::to_string(made->ID())});
  EXPECT_EQ(Column("SELECT ID_Linked FROM TTask WHERE ID = " + std::to_string(made->ID()), "ID_Linked"),
            std::vector<std::string>{std::to_string(task->ID())});
  // The scheduled item carries the task's categories.
  EXPECT_EQ(Count("TTaskCategory", "ID_Task = " + std::to_string(made->ID())), 1);
}

TEST_F(ItemEditSessionTest, ANewTasksAttachmentRowGetsItsID) {
  auto* item = new TAppointment(&list);
  item->IsATask = true;
  item->Description = QStringLiteral("New");
  // Until the list takes the item over, this pointer owns it, so an assertion that ends the test
  // early does not leak it.
  std::unique_ptr<TAppointment> owner(item);
  {
    TItemEditSession session(*item);
    // The attachments frame adds a row while the task has no ID.
    vsx::TVSXQuery& attachments = *dm->Q_Attachment;
    attachments.Append();
    attachments.FieldByName("ItemType")->SetAsInteger(1);
    // The task has no ID yet, so 0 holds its place; OK has to replace it once the task's row has
    // given it a number.
    attachments.FieldByName("ID_Item")->SetAsInteger(0);
    attachments.FieldByName("Filename")->SetAsWideString(u"/tmp/plan.txt");
    attachments.Post();
    auto edit = EditCopy(*item);
    session.ApplyOk(*edit, {});
  }
  ASSERT_NE(item->ID(), 0);
  EXPECT_EQ(item->NrAttachments, 1);
  EXPECT_EQ(Column("SELECT ID_Item FROM TAttachment", "ID_Item"), std::vector<std::string>{std::to_string(item->ID())});
  // Ownership passes to the list only now, after the session that refers to the item has ended.
  list.Add(owner.release());
}

TEST_F(ItemEditSessionTest, ASaveThatFailsLeavesNothingInMemoryAndCanBeTriedAgain) {
  const test::TFileRows before = test::FileRows();
  const std::string sourceBefore = State(*task);
  TItemEditSession session(*task);
  auto edit = EditCopy(*task);
  edit->Description = QStringLiteral("Changed");
  edit->SetDuration(15);
  // A write fails while the transaction is written to the file, and so does
  // the engine's second try.
  platform::FileFaults::FailNext(dm->DB->DatabaseFileName(), platform::TFileOp::Write, platform::kErrorDiskFull, 2);
  // The commit comes last, so by now the item, its links, the list and the rows have all been
  // changed and have to be put back.
  EXPECT_ANY_THROW(session.ApplyOk(*edit, {true, At(2024, 3, 6, 14, 0)}));
  platform::FileFaults::Reset();
  // The session is neither finished nor out of its transaction, which is what allows a second OK
  // on the same object.
  EXPECT_FALSE(session.Finished());
  EXPECT_TRUE(dm->DB->InTransaction());
  EXPECT_EQ(State(*task), sourceBefore);
  EXPECT_EQ(ListCount(), 1);
  // These rows are read inside the open transaction, so equality means that the failed save was
  // undone there and not merely left uncommitted.
  EXPECT_EQ(test::FileRows(), before);

  // Another OK saves it once: one scheduled item, not two.
  TAppointment* made = session.ApplyOk(*edit, {true, At(2024, 3, 6, 14, 0)});
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(task->Description, QStringLiteral("Changed"));
  // One row is the task and one the scheduled item; a leftover from the failed try would make it
  // three.
  EXPECT_EQ(Count("TTask"), 2);
  EXPECT_EQ(ListCount(), 2);
}

TEST_F(ItemEditSessionTest, WhileTheDiskStaysFullTheFailedSaveIsUndoneInsideTheTransaction) {
  const test::TFileRows before = test::FileRows();
  const std::string sourceBefore = State(*task);
  TItemEditSession session(*task);
  auto edit = EditCopy(*task);
  edit->Description = QStringLiteral("Changed");
  // The disk stays full and stops reading: the commit fails, and putting the
  // rows back must not need the disk (it is done inside the open
  // transaction), so the dialog may still be cancelled or saved again.
  platform::FileFaults::FailNext(dm->DB->DatabaseFileName(), platform::TFileOp::Write, platform::kErrorDiskFull, 1000);
  platform::FileFaults::FailNext(dm->DB->DatabaseFileName(), platform::TFileOp::Read, platform::kErrorDiskFull, 1000);
  EXPECT_ANY_THROW(session.ApplyOk(*edit, {true, At(2024, 3, 6, 14, 0)}));
  // Only memory and the transaction's state are checked while the faults are on; comparing rows
  // may need to read the file and waits until they are lifted.
  EXPECT_EQ(State(*task), sourceBefore);
  EXPECT_EQ(ListCount(), 1);
  EXPECT_TRUE(dm->DB->InTransaction());
  platform::FileFaults::Reset();
  session.Cancel();
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(State(*task), sourceBefore);
  EXPECT_EQ(test::FileRows(), before);
}

// A store whose save of a scheduled item fails after the item joined the list.
class FailingScheduleStore : public TItemStore {
 public:
  void SaveTask(TAppointment& item) override { DataModuleItemStore().SaveTask(item); }
  void SaveScheduled(TAppointment& item) override {
    // The real save runs first, so at the moment of the exception there is both a row and a list
    // entry to take back.
    DataModuleItemStore().SaveScheduled(item);
    throw std::runtime_error("saving the scheduled item failed");
  }
  void MarkDeleted(TAppointment& item) override { DataModuleItemStore().MarkDeleted(item); }
};

TEST_F(ItemEditSessionTest, AScheduledItemWhoseSaveFailsLeavesNeitherTheListNorItsRow) {
  const test::TFileRows before = test::FileRows();
  const std::string sourceBefore = State(*task);
  FailingScheduleStore store;
  // The list hands its saves to this store, which brings the failure into the session without
  // touching the file.
  list.SetStore(&store);
  TItemEditSession session(*task);
  auto edit = EditCopy(*task);
  edit->Description = QStringLiteral("Changed");
  EXPECT_THROW(session.ApplyOk(*edit, {true, At(2024, 3, 6, 14, 0)}), std::runtime_error);
  // The store is a local object and the fixture's list outlives it, so the pointer is taken back
  // before the test ends.
  list.SetStore(nullptr);
  EXPECT_EQ(State(*task), sourceBefore);
  EXPECT_EQ(ListCount(), 1);
  // No item in the list may still point to the task, even though the task's own link was already
  // compared through State.
  EXPECT_TRUE(list.ItemsLinkedTo(task->ID()).empty());
  EXPECT_EQ(test::FileRows(), before);
  EXPECT_TRUE(dm->DB->InTransaction());
}

TEST_F(ItemEditSessionTest, InsideAnotherEditorsTransactionItJoinsAndUndoesOnlyItsOwnRows) {
  // The contact editor's transaction, with a contact it has added.
  dm->DB->StartTransaction();
  Exec("INSERT INTO TContact (FirstName, DisplayAs) VALUES ('Ann', 'Ann Lee')");
  // Taken after Ann was added, so her uncommitted row is part of what the session has to leave in
  // place.
  const test::TFileRows ownerState = test::FileRows();
  const std::string sourceBefore = State(*task);
  {
    TItemEditSession session(*task);
    EXPECT_EQ(session.Mode(), TItemEditSession::TMode::Joined);
    // The lists of names may not be edited in a joined session, though single names can still be
    // added through the item, as below.
    EXPECT_FALSE(session.ListsEditable());
    auto edit = EditCopy(*task);
    session.BeforeNameAdded("TCategory");
    edit->SetCategoriesText(QStringLiteral("Garden"), true, true);
    // Each table is announced on its own, before its first new row.
    session.BeforeNameAdded("TContact");
    edit->SetAssigneesText(QStringLiteral("Bob Ray"), true, true);
    EXPECT_EQ(Count("TCategory"), 2);
    session.Cancel();
    // Cancel may not roll back here, since that would take Ann along with Garden and Bob.
    EXPECT_TRUE(dm->DB->InTransaction());
  }
  EXPECT_EQ(test::FileRows(), ownerState);
  EXPECT_EQ(State(*task), sourceBefore);
  dm->DB->Commit(true);
  // The owner's commit keeps Ann alone, and the category left is Home.
  EXPECT_EQ(Count("TContact"), 1);
  EXPECT_EQ(Count("TCategory"), 1);
}

TEST_F(ItemEditSessionTest, InsideAnotherEditorsTransactionOkLeavesTheCommitToItsOwner) {
  dm->DB->StartTransaction();
  {
    TItemEditSession session(*task);
    auto edit = EditCopy(*task);
    edit->Description = QStringLiteral("Changed");
    session.ApplyOk(*edit, {});
  }
  EXPECT_TRUE(dm->DB->InTransaction());
  EXPECT_EQ(Column("SELECT Description FROM TTask", "Description"), std::vector<std::string>{"Changed"});
  // The owner's rollback takes the session's edit with it, which shows that OK wrote the row but
  // did not commit.
  dm->DB->Rollback();
  EXPECT_EQ(Column("SELECT Description FROM TTask", "Description"), std::vector<std::string>{"Write the report"});
}

TEST_F(ItemEditSessionTest, ASessionEndedByAnExceptionRollsBack) {
  const test::TFileRows before = test::FileRows();
  try {
    TItemEditSession session(*task);
    auto edit = EditCopy(*task);
    session.BeforeNameAdded("TCategory");
    edit->SetCategoriesText(QStringLiteral("Garden"), true, true);
    // The exception leaves the block without Cancel, so the session's destructor is what has to
    // roll back.
    throw std::runtime_error("the dialog failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(test::FileRows(), before);
}

TEST_F(ItemEditSessionTest, ASecondProcessSeesTheEditOnlyAfterOk) {
  // The other process runs both queries for each look and gives the counts in the order of the
  // queries.
  test::TSecondProcess other(dm->DB->DatabaseFileName(),
                             {"SELECT COUNT(*) AS N FROM TCategory",
                              "SELECT COUNT(*) AS N FROM TTask WHERE Description = 'Changed'"});
  using TCounts = std::vector<int>;
  EXPECT_EQ(other.Seen(), (TCounts{1, 0}));  // one category, no change
  TItemEditSession session(*task);
  auto edit = EditCopy(*task);
  session.BeforeNameAdded("TCategory");
  edit->SetCategoriesText(QStringLiteral("Garden"), true, true);
  edit->Description = QStringLiteral("Changed");
  // Garden is a row of the open transaction and the new description is only in the copy, so the
  // other process still counts 1 and 0.
  EXPECT_EQ(other.Seen(), (TCounts{1, 0}));
  session.ApplyOk(*edit, {});
  // After the commit it counts Home and Garden, and one task with the new description.
  EXPECT_EQ(other.Seen(), (TCounts{2, 1}));
}

}  // namespace
}  // namespace zelvane
