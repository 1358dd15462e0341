// The list editor's grid over the category list and the contact pick list,
// the links "Remove from all tasks" takes away (in the file and in memory),
// and the editor's transaction, its own or its caller's.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "data/dm/data_module_host.h"
#include "data/items/main_item_lists.h"
#include "data/items/program_item_lists.h"
#include "data/lists/item_links.h"
#include "data/lists/list_editor_model.h"
#include "data/lists/list_transaction.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::itemtest {
namespace {

// Starts each test with two categories, two contacts and two tasks, each task linked to all four.
// That makes four rows in TTaskCategory and four in TTaskContact, the numbers the tests count down
// from.
class ListEditorTest : public ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
    Exec("INSERT INTO TContact (DisplayAs, Assignee) VALUES ('Ann', True)");
    Exec("INSERT INTO TContact (DisplayAs, Assignee) VALUES ('Bob', False)");
    // The file hands out the IDs, so they are read back by name.
    home = std::stoi(Column("SELECT ID FROM TCategory WHERE Name = 'Home'", "ID")[0]);
    work = std::stoi(Column("SELECT ID FROM TCategory WHERE Name = 'Work'", "ID")[0]);
    ann = std::stoi(Column("SELECT ID FROM TContact WHERE DisplayAs = 'Ann'", "ID")[0]);
    bob = std::stoi(Column("SELECT ID FROM TContact WHERE DisplayAs = 'Bob'", "ID")[0]);
    // The rows were added by SQL behind the open datasets, which have to be refreshed before the
    // lists load from them.
    dm->RefreshAllDatasets();
    lists.LoadFromDataModule(*dm);
    // Two tasks linked to both categories and both contacts.
    for (int i = 0; i < 2; ++i) {
      auto* task = new TAppointment(&lists.Appointments);
      task->IsATask = true;
      task->SetCategoryIDs({home, work});
      task->SetAssigneeIDs({ann, bob});
      // Saving the task also writes its link rows.
      task->SaveToDataset(*dm->Q_Task);
      lists.Appointments.Add(task);
    }
    SetProgramItemLists(&lists);
  }
  // Undoes SetUp in reverse: the program-wide pointer is cleared before the lists are emptied, and
  // the data module goes last.
  void TearDown() override {
    SetProgramItemLists(nullptr);
    lists.Appointments.Clear();
    ItemFileTest::TearDown();
  }

  // Each column is a heading with its field name. The first switch adds the check mark column, the
  // second allows adding, renaming and deleting rows.
  TListEditorModel Categories(bool canCheck) {
    return TListEditorModel(*dm->Q_Category, {{"Category", "Name"}}, canCheck, true);
  }
  void LoadContactsIntoTemp() {
    // The query is closed before its text is replaced, then opened again on the contacts in name
    // order, so Ann is row 0 and Bob row 1.
    dm->Q_Temp->Close();
    dm->Q_Temp->SetSQLText("SELECT ID, DisplayAs FROM TContact\nWHERE NOT Deleted\nORDER BY DisplayAs");
    dm->Q_Temp->Open();
  }

  TMainItemLists lists;
  int home = 0, work = 0, ann = 0, bob = 0;
};

TEST_F(ListEditorTest, CheckMarksMirrorTheCheckedIDs) {
  auto model = Categories(true);
  // Qt's tester watches the model's signals and indexes during the test; in this mode it logs a
  // broken rule as a warning and does not fail the test.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  // The same ID twice, as the model has to cope with duplicates in the list it is given.
  model.CheckedIDs = {work, work};
  model.Reload();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 2);
  // Column 0 holds the check marks, so the names start at column 1. Without check marks they start
  // at column 0, as in the tests that call Categories(false).
  EXPECT_EQ(model.FirstDataColumn(), 1);
  EXPECT_EQ(model.index(0, 1).data().toString(), "Home");
  EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), TListEditorModel::kCheckedRowColor);
  EXPECT_TRUE(model.index(1, 1).data(Qt::FontRole).value<QFont>().bold());
  // Unchecking removes one occurrence; checking adds once.
  model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  // From {work, work} one is left, so the row still counts as checked.
  EXPECT_EQ(model.CheckedIDs, TArrayOfInteger{work});
  model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
  model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
  // The second check of Home finds its ID already there and adds nothing.
  EXPECT_EQ(model.CheckedIDs, (TArrayOfInteger{work, home}));
}

TEST_F(ListEditorTest, ANewRowIsPostedByItsFirstTextAndDroppedByDeleteWithoutAQuestion) {
  auto model = Categories(false);
  model.Reload();
  const int row = model.NewRow();
  // The new row goes below the two existing ones.
  EXPECT_EQ(row, 2);
  EXPECT_TRUE(model.IsPending(row));
  // A pending row is not in the file yet, so BeginDelete can drop it at once; for a stored row it
  // answers Ask and leaves the deletion to DeleteRow.
  EXPECT_EQ(model.BeginDelete(row), TListEditorModel::TDeleteStep::DroppedNewRow);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(Count("TCategory"), 2);

  const int again = model.NewRow();
  ASSERT_TRUE(model.setData(model.index(again, 0), QStringLiteral("Křeček")));
  EXPECT_FALSE(model.HasPendingRow());
  // Setting the name posted the row, and a row in the file has an ID.
  EXPECT_NE(model.IDAt(again), 0);
  EXPECT_EQ(Count("TCategory"), 3);
  // Renaming posts the row.
  ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("House")));
  EXPECT_EQ(Column("SELECT Name FROM TCategory WHERE ID = " + std::to_string(home), "Name")[0], "House");
  // OK with an empty new row adds nothing.
  model.NewRow();
  model.PostPending();
  EXPECT_EQ(Count("TCategory"), 3);
}

TEST_F(ListEditorTest, DeletingACategoryTakesItsLinksFromTheFileAndFromMemory) {
  auto model = Categories(false);
  model.Reload();
  EXPECT_EQ(model.BeginDelete(0), TListEditorModel::TDeleteStep::Ask);
  // The tasks are passed along because they hold category IDs of their own, apart from the link
  // rows in the file.
  model.DeleteRow(0, &lists.Appointments);
  EXPECT_EQ(Count("TCategory"), 1);
  EXPECT_EQ(Count("TTaskCategory", "ID_Category = " + std::to_string(home)), 0);
  for (TAppointment* task : lists.Appointments) EXPECT_EQ(task->CategoryIDs(), TArrayOfInteger{work});
}

// Every way to change the contacts is tried in turn, and the counts at the end must be those of
// SetUp.
TEST_F(ListEditorTest, AReadOnlyPickListNeverAddsOrDeletesContacts) {
  LoadContactsIntoTemp();
  TListEditorModel model(*dm->Q_Temp, {{"Name", "DisplayAs"}}, true, false);
  model.Reload();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.NewRow(), -1);
  EXPECT_EQ(model.BeginDelete(0), TListEditorModel::TDeleteStep::Nothing);
  // Called in spite of the answer Nothing, to show that DeleteRow itself refuses on a read-only
  // list.
  model.DeleteRow(0, &lists.Appointments);
  EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("Renamed")));
  EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
  EXPECT_EQ(Count("TContact"), 2);
  EXPECT_EQ(Count("TTaskContact"), 4);
}

TEST_F(ListEditorTest, RemoveFromAllTasksDeletesTheRightLinksAndTheyStayGoneAfterASave) {
  // A contact list removes from TTaskContact...
  LoadContactsIntoTemp();
  TListEditorModel contacts(*dm->Q_Temp, {{"Name", "DisplayAs"}}, true, false);
  contacts.Reload();
  // The result is the number of links removed: Ann was on both tasks, so 2, and a repeat finds
  // none.
  EXPECT_EQ(contacts.RemoveFromAllTasks(contacts.RowOfID(ann), &lists.Appointments), 2);
  EXPECT_EQ(Count("TTaskContact", "ID_Contact = " + std::to_string(ann)), 0);
  // Contacts and categories are numbered separately and may share an ID, so the other link table
  // has to be checked as well.
  EXPECT_EQ(Count("TTaskCategory"), 4);
  EXPECT_EQ(contacts.RemoveFromAllTasks(contacts.RowOfID(ann), &lists.Appointments), 0);
  // ... the category list from TTaskCategory.
  auto categories = Categories(true);
  categories.Reload();
  EXPECT_EQ(categories.RemoveFromAllTasks(categories.RowOfID(work), &lists.Appointments), 2);
  EXPECT_EQ(Count("TTaskCategory", "ID_Category = " + std::to_string(work)), 0);
  // Only the links go; the category itself stays in the list.
  EXPECT_EQ(Count("TCategory"), 2);

  // Saving the items later writes no removed link back.
  for (TAppointment* task : lists.Appointments) {
    task->Description = "edited";
    // A save writes the links a task holds in memory, so an ID left there would bring its row
    // back.
    task->SaveToDataset(*dm->Q_Task);
  }
  EXPECT_EQ(Count("TTaskContact", "ID_Contact = " + std::to_string(ann)), 0);
  EXPECT_EQ(Count("TTaskCategory", "ID_Category = " + std::to_string(work)), 0);
  // Bob's links to the two tasks are untouched.
  EXPECT_EQ(Count("TTaskContact"), 2);
}

TEST_F(ListEditorTest, AnEditorOwnsItsTransactionOnlyWhenNoneWasOpen) {
  {
    TListTransaction own(*dm->DB);
    // No transaction was open, so this object started one and decides how it ends.
    EXPECT_TRUE(own.Own());
    Exec("INSERT INTO TCategory (Name) VALUES ('Dropped')");
  }  // no Commit: rolled back
  EXPECT_EQ(Count("TCategory"), 2);
  {
    TListTransaction own(*dm->DB);
    Exec("INSERT INTO TCategory (Name) VALUES ('Kept')");
    own.Commit();
  }
  EXPECT_EQ(Count("TCategory"), 3);

  // Inside the caller's transaction: the editor's Cancel rolls nothing back,
  // the caller's Cancel does.
  dm->DB->StartTransaction();
  {
    TListTransaction joined(*dm->DB);
    // A transaction is already open, so this object joins it and its end leaves the caller's
    // transaction running.
    EXPECT_FALSE(joined.Own());
    Exec("INSERT INTO TCategory (Name) VALUES ('Inner')");
  }
  EXPECT_TRUE(dm->DB->InTransaction());
  // Three stored categories and "Inner", which is still there because only the caller can roll it
  // back.
  EXPECT_EQ(Count("TCategory"), 4);
  dm->DB->Rollback();
  EXPECT_EQ(Count("TCategory"), 3);
}

}  // namespace
}  // namespace zelvane::itemtest
