// The list editor and pick dialog beside the main window, over the data
// file's lists, used with keys and clicks: its own transaction or the
// caller's, a read-only pick list,
// picking by double click, and "Remove from all tasks" reaching the items
// the program holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/contact_notes_world.h"
#include "ui/dialogs/list_editor.h"

namespace zelvane {
namespace {

using test::Press;
using test::TContactNotesWorld;
using test::TModalScript;

// The cast is unchecked: it holds where the dialog being answered is the list editor itself. The
// boxes that open over the editor are handled through their plain QDialog reference.
TfrmDatEditor& Editor(QDialog& dialog) { return static_cast<TfrmDatEditor&>(dialog); }

// Types a new name into the list: Insert, the text, Enter.
void TypeNewRow(TfrmDatEditor& editor, const QString& name) {
  // Insert must open a cell editor and give it the focus at once, because the next line finds that
  // editor as the grid's focus widget.
  QTest::keyClick(editor.Grid, Qt::Key_Insert);
  QWidget* cell = editor.Grid->focusWidget();
  // A failed assertion leaves just this helper. The calling step goes on to click its button, so
  // the dialog can still close.
  ASSERT_NE(qobject_cast<QLineEdit*>(cell), nullptr) << "no cell editor opened";
  QTest::keyClicks(cell, name);
  QTest::keyClick(cell, Qt::Key_Return);
}

// Fills the data file for the tests below: two categories, two contacts and one task linked to
// "Home" but not to "Work". The IDs for the link are read back from the file, so they need not be
// known beforehand.
void CategoriesAndContacts(TContactNotesWorld& world) {
  world.Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
  world.Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
  world.Exec("INSERT INTO TContact (UID, DisplayAs, Assignee) VALUES ('u1', 'Adams, Ann', True)");
  world.Exec("INSERT INTO TContact (UID, DisplayAs, Assignee) VALUES ('u2', 'Brown, Bob', True)");
  world.Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Paint the fence')");
  const std::string task = world.Value("SELECT ID FROM TTask").toStdString();
  world.Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (" + task + ", " +
             world.Value("SELECT ID FROM TCategory WHERE Name = 'Home'").toStdString() + ")");
}

TEST(ListEditorTest, InsideAnotherEditorsTransactionItsCancelLeavesThatTransactionAlone) {
  TContactNotesWorld world(CategoriesAndContacts);
  TAppointment& task = *world.window->Appointments()[0];
  DM->DB->StartTransaction();  // as the item dialog holds it
  {
    TModalScript script{[](QDialog& dialog) {
      TypeNewRow(Editor(dialog), QStringLiteral("Garden"));
      QTest::mouseClick(Editor(dialog).Button1, Qt::LeftButton);
    }};
    EXPECT_TRUE(PickItemCategories(task, true));
  }
  EXPECT_TRUE(DM->DB->InTransaction()) << "the list must not end the caller's transaction";
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TCategory WHERE Name = 'Garden'"), 1);
  {
    TModalScript script{[](QDialog& dialog) { QTest::mouseClick(Editor(dialog).Button2, Qt::LeftButton); }};
    EXPECT_FALSE(PickItemCategories(task, true));
  }
  EXPECT_TRUE(DM->DB->InTransaction());
  // "Garden" came from the first round. Cancelling the second dialog must undo that dialog alone,
  // not roll back the rows the caller's transaction already holds.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TCategory WHERE Name = 'Garden'"), 1);
  // The caller's Cancel takes the new category back.
  DM->DB->Rollback();
  // The count falls from 1 to 0, which shows that the OK in the first round had not committed the
  // row.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TCategory WHERE Name = 'Garden'"), 0);

  // On its own, OK commits.
  {
    TModalScript script{[](QDialog& dialog) {
      TypeNewRow(Editor(dialog), QStringLiteral("Travel"));
      QTest::mouseClick(Editor(dialog).Button1, Qt::LeftButton);
    }};
    EditCategories();
  }
  // The rollback above left no transaction open, so the editor was on its own this time and must
  // leave none open behind it.
  EXPECT_FALSE(DM->DB->InTransaction());
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TCategory WHERE Name = 'Travel'"), 1);
}

TEST(ListEditorTest, APickListOfContactsIsReadOnlyAndADoubleClickPicks) {
  TContactNotesWorld world(CategoriesAndContacts);
  TArrayOfInteger picked;
  TModalScript script{[](QDialog& dialog) {
    TfrmDatEditor& editor = Editor(dialog);
    EXPECT_FALSE(editor.SpeedButton1->isVisible());
    editor.Grid->setFocus();
    // Row 0 is selected first, so the delete attempts have a contact to act on, and the later pick
    // of row 1 must come from the mouse.
    editor.Grid->selectRow(0);
    // New and Delete do nothing in a read-only list, whatever asks.
    QTest::keyClick(editor.Grid, Qt::Key_Insert);
    QTest::keyClick(editor.Grid, Qt::Key_Delete, Qt::ControlModifier);
    editor.Delete1->trigger();
    EXPECT_EQ(editor.Model().rowCount(), 2);
    const QRect bob = editor.Grid->visualRect(editor.Model().index(1, 1));
    QTest::mouseClick(editor.Grid->viewport(), Qt::LeftButton, {}, bob.center());
    // No button is pressed in this script: the double click itself must accept the dialog, with
    // Bob's row as the choice.
    QTest::mouseDClick(editor.Grid->viewport(), Qt::LeftButton, {}, bob.center());
  }};
  EXPECT_TRUE(PickContacts(picked));
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TContact"), 2);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], world.Count("SELECT ID FROM TContact WHERE UID = 'u2'"));
}

TEST(ListEditorTest, RemoveFromAllTasksStaysGoneWhenATaskIsSavedAfterwards) {
  TContactNotesWorld world(CategoriesAndContacts);
  ASSERT_EQ(world.window->Appointments().Count(), 1);
  // The link must be in memory beforehand, or the later check for an empty list would prove
  // nothing.
  ASSERT_EQ(world.window->Appointments()[0]->CategoryIDs().size(), 1u);
  {
    // The steps answer the dialogs in the order they appear: the editor, then the question and the
    // closing notice that the trigger brings up while the first step is still running.
    TModalScript script{[](QDialog& dialog) {
                          TfrmDatEditor& editor = Editor(dialog);
                          editor.Grid->selectRow(0);  // "Home"
                          editor.Removefromalltasks1->trigger();
                          QTest::mouseClick(editor.Button1, Qt::LeftButton);
                        },
                        [](QDialog& box) { Press(box, "ButtonYes"); },
                        [](QDialog& box) {
                          EXPECT_NE(box.findChild<QWidget*>("MessageLabel"), nullptr);
                          Press(box, "ButtonOK");
                        }};
    EditCategories();
  }
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TTaskCategory"), 0);
  // The task held in memory is edited and saved: the link is not written back.
  TAppointment& task = *world.window->Appointments()[0];
  EXPECT_TRUE(task.CategoryIDs().empty());
  task.Description = QStringLiteral("Paint the fence white");
  task.SaveToDataset(*DM->Q_Task);
  world.Restart();
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TTaskCategory"), 0);
  // The new description proves that the save reached the file, so the zero links are the result of
  // a real write.
  EXPECT_EQ(world.Value("SELECT Description FROM TTask"), QStringLiteral("Paint the fence white"));
}

}  // namespace
}  // namespace zelvane
