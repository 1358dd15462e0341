// The to-do pane of the real main window, used as a person uses it: keys
// and clicks in the tree, the questions answered, and every change read
// back from the data file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_mime.h"
#include "tests/data/qstring_printer.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/task_tree_window.h"
#include "ui/main/notes_pane.h"

namespace zelvane {
namespace {

using test::TModalScript;
using test::TTaskTreeWindow;

// Types a description into the open Task editor and commits it.
void TypeIntoEditor(TTaskTreeView& view, const QString& text) {
  // The editor is found through the keyboard focus, so the window must be active and a cell
  // already in edit. An ASSERT in here ends this helper alone; the calling test runs on with the
  // failure recorded.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no cell editor open";
  ASSERT_EQ(editor->objectName(), QStringLiteral("TaskCellEditor"));
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(test::WaitUntil([&] { return !view.IsEditing(); }));
  QTest::qWait(20);  // the commit runs once the editor has closed
}

// The answer keeps the bare pointer, so the name must outlive it; the string literals passed below
// do.
TModalScript::TAnswer Press(const char* button) {
  return [button](QDialog& form) { QTest::mouseClick(&test::Child<QPushButton>(form, button), Qt::LeftButton); };
}

// The steps build on each other: the dialog makes Garden, the cell editor adds the other three
// tasks, and the sorting and the restart then work on that tree of four.
TEST(TaskTreePaneTest, KeysBuildATreeThatTheFileKeepsAndTheNextStartShows) {
  TTaskTreeWindow world;
  world.Show();
  TTaskTreeView& view = world.View();
  view.setFocus();
  // Ctrl+T opens the properties dialog of a new task; OK puts it in the tree.
  {
    // The script has to stand before the key is pressed: the modal dialog is answered while
    // keyClick is still running, and the script ends with the block right after it.
    TModalScript script{[](QDialog& form) {
      auto& description = test::Child<QLineEdit>(form, "Edit1");
      // Clearing first makes the result exactly "Garden", whatever text the new task opens with.
      description.clear();
      QTest::keyClicks(&description, "Garden");
      QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
    }};
    QTest::keyClick(world.window.get(), Qt::Key_T, Qt::ControlModifier);
  }
  world.Show();  // the window is active again once the dialog has gone
  // Cancel leaves no trace of a new task.
  {
    TModalScript script{[](QDialog& form) { QTest::mouseClick(&test::Child<QPushButton>(form, "Button2"), Qt::LeftButton); }};
    QTest::keyClick(world.window.get(), Qt::Key_T, Qt::ControlModifier);
  }
  world.Show();
  EXPECT_EQ(world.Shape(), QStringList({"Garden"}));
  // Ctrl+Insert adds below the selected task, Insert adds beside it. So Dig goes under Garden,
  // Plant follows beside Dig without a new selection because the fresh task is the current one,
  // and with Garden selected again Attic lands at the top level.
  view.SelectNodes({world.Node("Garden")});
  QTest::keyClick(&view, Qt::Key_Insert, Qt::ControlModifier);
  TypeIntoEditor(view, "Dig");
  QTest::keyClick(&view, Qt::Key_Insert);
  TypeIntoEditor(view, "Plant");
  view.SelectNodes({world.Node("Garden")});
  QTest::keyClick(&view, Qt::Key_Insert);
  TypeIntoEditor(view, "Attic");
  // Two spaces in a shape stand for one level of depth. Attic comes before Garden although it was
  // added last, so the order is by name and not by time of entry.
  EXPECT_EQ(world.Shape(), QStringList({"Attic", "Garden", "  Dig", "  Plant"}));

  // The subtasks are stored under their parent.
  const QString garden = world.Stored("ID", "Garden");
  EXPECT_EQ(world.Stored("ID_Parent", "Dig"), garden);
  EXPECT_EQ(world.Stored("ID_Parent", "Plant"), garden);
  EXPECT_EQ(world.Stored("ID_Parent", "Attic"), QStringLiteral("0"));

  // A click on the header of the Task column sorts descending the second time.
  const auto clickHeader = [&](int column) {
    QHeaderView& header = *view.header();
    // The click goes to the header's viewport, where the sections receive the mouse, and to the
    // middle of the section, because a press near a border would resize the column instead of
    // sorting.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, 5));
  };
  view.SelectNodes({world.Node("Dig")});
  clickHeader(kColTask);
  // Sorting works among siblings: Garden and Attic swap, Plant and Dig swap, and the subtasks stay
  // under their parent.
  EXPECT_EQ(world.Shape(), QStringList({"Garden", "  Plant", "  Dig", "Attic"}));
  EXPECT_EQ(view.CurrentNode(), world.Node("Dig")) << "the sort keeps the focused task";
  clickHeader(kColTask);
  EXPECT_EQ(world.Shape(), QStringList({"Attic", "Garden", "  Dig", "  Plant"}));

  // Closing and starting again shows the same order, expanded and focused nodes.
  world.Reopen();
  world.Show();
  EXPECT_EQ(world.Shape(), QStringList({"Attic", "Garden", "  Dig", "  Plant"}));
  EXPECT_TRUE(world.Model().IsExpanded(world.Node("Garden")));
  EXPECT_EQ(world.View().CurrentNode(), world.Node("Dig"));
}

TEST(TaskTreePaneTest, TheDialogEditsSubtasksTasksAndNotesAndTheAttachmentsCellOpensItsWindow) {
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description) VALUES (True, 'Trip')"});
  world.Show();
  TTaskTreeView& view = world.View();
  // Both columns are shown first, since the clicks further down need cells that have a place on
  // the screen.
  view.setColumnHidden(kColNotes, false);
  view.setColumnHidden(kColAttachments, false);
  // Ctrl+Y: a new subtask of the selected task through the dialog.
  view.SelectNodes({world.Node("Trip")});
  {
    TModalScript script{[](QDialog& form) {
      auto& description = test::Child<QLineEdit>(form, "Edit1");
      description.clear();
      QTest::keyClicks(&description, "Visa");
      QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
    }};
    QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(script.Answered(), 1);
  }
  world.Show();
  EXPECT_EQ(world.Shape(), QStringList({"Trip", "  Visa"}));
  EXPECT_EQ(world.Stored("ID_Parent", "Visa"), world.Stored("ID", "Trip"));
  // Ctrl+E: the selected task in the dialog; OK stores the change.
  view.SelectNodes({world.Node("Visa")});
  {
    // Here the field is not cleared: it must open with the stored text, and the typed " form" is
    // added to it, giving "Visa form".
    TModalScript script{[](QDialog& form) {
      auto& description = test::Child<QLineEdit>(form, "Edit1");
      EXPECT_EQ(description.text(), QStringLiteral("Visa"));
      QTest::keyClicks(&description, " form");
      QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
    }};
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(script.Answered(), 1);
  }
  world.Show();
  // The row is looked up by its new description, so this finds it only if the change has reached
  // the file.
  EXPECT_EQ(world.Stored("Description", "Visa form"), QStringLiteral("Visa form"));
  // The user's selection shows the task's notes in the notes pane.
  world.ClickCell("Trip", kColTask);
  EXPECT_EQ(world.window->NotesPane().ShownItem(), world.Model().NodeItem(world.Node("Trip")));
  // A click in the selected task's Notes cell opens the dialog on it;
  // Cancel changes nothing.
  {
    // Declared before the script, which writes to it through a reference, so that it outlives the
    // script.
    QString shown;
    TModalScript script{[&shown](QDialog& form) {
      shown = test::Child<QLineEdit>(form, "Edit1").text();
      QTest::mouseClick(&test::Child<QPushButton>(form, "Button2"), Qt::LeftButton);
    }};
    world.ClickCell("Trip", kColNotes);
    // The dialog need not be open yet when the click returns, so the wait keeps the script alive
    // until it has answered.
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
    EXPECT_EQ(shown, QStringLiteral("Trip"));
  }
  world.Show();
  // A click in its Attachments cell opens the task's attachments window.
  {
    QString opened;
    TModalScript script{[&opened](QDialog& form) {
      opened = form.objectName();
      // Closing the window is part of the answer: left open, its modal loop would hold up the
      // test.
      form.reject();
    }};
    world.ClickCell("Trip", kColAttachments);
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
    EXPECT_EQ(opened, QStringLiteral("frmAttachments"));
  }
}

TEST(TaskTreePaneTest, TypingADigitInTheByCellOpensTheDateEditorOnThatDay) {
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description, BeginDate) VALUES (True, 'Report', '2026-03-20')"});
  world.Show();
  TTaskTreeView& view = world.View();
  view.setFocus();
  world.ClickCell("Report", kColDue);
  // The digit both opens the editor and replaces the day, while month and year stay: 20 March 2026
  // becomes 7 March 2026.
  QTest::keyClick(&view, Qt::Key_7);
  auto* editor = view.findChild<QDateEdit*>(QStringLiteral("TaskCellEditor"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->date(), QDate(2026, 3, 7));
  QTest::keyClick(editor, Qt::Key_Return);
  // The write may come after the key has returned, so the test first waits for the old date to go
  // and then checks which one replaced it.
  EXPECT_TRUE(test::WaitUntil([&] { return world.Stored("BeginDate", "Report") != QStringLiteral("3/20/2026"); }));
  // The engine writes dates in the class library's short form.
  EXPECT_EQ(world.Stored("BeginDate", "Report"), QStringLiteral("3/7/2026"));
}

TEST(TaskTreePaneTest, AnEditOfThreeSelectedTasksAnsweredNoChangesOnlyTheEditedOne) {
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description, Duration) VALUES (True, 'A', 10)",
                         "INSERT INTO TTask (IsATask, Description, Duration) VALUES (True, 'B', 10)",
                         "INSERT INTO TTask (IsATask, Description, Duration) VALUES (True, 'C', 10)"});
  world.Show();
  TTaskTreeView& view = world.View();
  view.setFocus();
  view.SelectNodes({world.Node("A"), world.Node("B"), world.Node("C")});
  // NoUpdate moves the current cell to B's duration and leaves the selection alone. An ordinary
  // move would select B by itself, and there would be no question about the other two.
  view.selectionModel()->setCurrentIndex(world.Index("B", kColDuration), QItemSelectionModel::NoUpdate);
  // The question comes when the editor commits, so its answer is prepared before the typing
  // starts.
  TModalScript script{Press("ButtonNo")};
  QTest::keyClick(&view, Qt::Key_2);
  QWidget* editor = view.findChild<QWidget*>(QStringLiteral("TaskCellEditor"));
  ASSERT_NE(editor, nullptr);
  // Return goes to whatever holds the focus, which may be a part inside the editor rather than the
  // editor widget itself.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Waiting for B's new value before reading A and C matters: read too early, they would still
  // show 10 even if the edit were about to reach them.
  EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1 && world.Stored("Duration", "B") != QStringLiteral("10"); }));
  EXPECT_EQ(world.Stored("Duration", "A"), QStringLiteral("10"));
  EXPECT_EQ(world.Stored("Duration", "C"), QStringLiteral("10"));
  EXPECT_NE(world.Stored("Duration", "B"), QStringLiteral("10"));
}

TEST(TaskTreePaneTest, ClicksTickTheFinishedBoxAndSetTheBar) {
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description) VALUES (True, 'Wash')"});
  world.Show();
  world.ClickCell("Wash", kColFinished);
  EXPECT_EQ(world.Stored("Completed", "Wash"), QStringLiteral("100"));
  world.ClickCell("Wash", kColFinished);
  EXPECT_EQ(world.Stored("Completed", "Wash"), QStringLiteral("0"));
  // Three pixels inside the bar's left edge is 0 %, inside its right edge 100 %.
  const QRect bar = world.Cell("Wash", kColCompletion);
  // For a bar 100 pixels wide starting at 0 this clicks at 51. The range of 45 to 55 leaves room
  // for rounding, as the width of the column is not fixed here.
  QTest::mouseClick(world.View().viewport(), Qt::LeftButton, {}, QPoint(bar.left() + bar.width() / 2 + 1, bar.center().y()));
  // toInt gives 0 for text that is no number, so an unreadable value fails the lower bound too.
  const int half = world.Stored("Completed", "Wash").toInt();
  EXPECT_GE(half, 45);
  EXPECT_LE(half, 55);
  // QRect::right() is the last pixel inside, so right - 2 is the third from the edge: with pixels
  // 0 to 99 it is 97.
  QTest::mouseClick(world.View().viewport(), Qt::LeftButton, {}, QPoint(bar.right() - 2, bar.center().y()));
  EXPECT_EQ(world.Stored("Completed", "Wash"), QStringLiteral("100"));
}

TEST(TaskTreePaneTest, DeletingAParentAsksAndDeletesItsSubtasksKeepingTheirScheduledItems) {
  // The file numbers the rows in the order of insertion: Parent 1, Child 2, Next 3, Meeting 4.
  // Child's link to Meeting is set by the UPDATE at the end because row 4 does not exist when
  // Child is inserted.
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description) VALUES (True, 'Parent')",
                         "INSERT INTO TTask (IsATask, Description, ID_Parent) VALUES (True, 'Child', 1)",
                         "INSERT INTO TTask (IsATask, Description) VALUES (True, 'Next')",
                         "INSERT INTO TTask (IsATask, Description, ID_Linked, BeginDate) VALUES (False, 'Meeting', 2, '2026-01-05')",
                         "UPDATE TTask SET ID_Linked = 4 WHERE ID = 2"});
  world.Show();
  TTaskTreeView& view = world.View();
  view.setFocus();
  view.SelectNodes({world.Node("Parent")});
  {
    TModalScript script{Press("ButtonNo")};
    QTest::keyClick(&view, Qt::Key_Delete);
  }
  // Three, not four: Meeting is no task and has no node in the tree.
  EXPECT_EQ(world.Shape().size(), 3);
  {
    TModalScript script{Press("ButtonYes")};
    QTest::keyClick(&view, Qt::Key_Delete);
  }
  EXPECT_EQ(world.Shape(), QStringList({"Next"}));
  EXPECT_EQ(view.CurrentNode(), world.Node("Next"));
  // Deleted tasks keep their rows and are only marked, which is why they can still be read by
  // name. Meeting stays unmarked, but its link to Child is reset to 0.
  EXPECT_EQ(world.Stored("Deleted", "Parent"), QStringLiteral("True"));
  EXPECT_EQ(world.Stored("Deleted", "Child"), QStringLiteral("True"));
  EXPECT_EQ(world.Stored("Deleted", "Meeting"), QStringLiteral("False"));
  EXPECT_EQ(world.Stored("ID_Linked", "Meeting"), QStringLiteral("0"));
}

TEST(TaskTreePaneTest, CopiesPasteAsNewTasksAndCutTasksMoveButNeverBelowThemselves) {
  // Source starts at 40 % so that the copy's 0 below shows a reset and not merely a value carried
  // over.
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description, Completed) VALUES (True, 'Source', 40)",
                         "INSERT INTO TTask (IsATask, Description, ID_Parent) VALUES (True, 'Sub', 1)",
                         "INSERT INTO TTask (IsATask, Description) VALUES (True, 'Target')"});
  world.Show();
  TTaskTreeView& view = world.View();
  view.setFocus();
  world.Pane().ExpandAll(true);
  view.SelectNodes({world.Node("Source")});
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  view.SelectNodes({world.Node("Target")});
  ASSERT_TRUE(world.Pane().APaste->isEnabled());
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  // Expanded again so that the pasted branch is open too; ShownRows can equal the whole shape only
  // when no node is collapsed.
  world.Pane().ExpandAll(true);
  EXPECT_EQ(world.Shape(), QStringList({"Source", "  Sub", "Target", "  Source", "    Sub"}));
  EXPECT_EQ(world.ShownRows(), world.Shape());
  // Two tasks are now called Source, so the copy is reached through Target and not by its name.
  const TNodeId copy = world.Model().ChildNodes(world.Node("Target")).front();
  TAppointment& copied = *world.Model().NodeItem(copy);
  EXPECT_NE(copied.ID(), world.Model().NodeItem(world.Node("Source"))->ID());
  EXPECT_EQ(copied.Completed, 0);
  EXPECT_EQ(copied.ID_Linked(), 0);

  // Cut Source: pasting it into its own subtask is refused.
  view.SelectNodes({world.Node("Source")});
  QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
  view.SelectNodes({world.Node("Sub")});
  EXPECT_FALSE(world.Pane().APaste->isEnabled());
  // The key is pressed although the action is disabled, to show that the shortcut does not get
  // past it.
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(world.Shape().front(), QStringLiteral("Source"));
}

TEST(TaskTreePaneTest, ADropOnATaskMakesTheDraggedOneItsSubtaskButNotOntoItsOwnSubtask) {
  TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description) VALUES (True, 'Mover')",
                         "INSERT INTO TTask (IsATask, Description, ID_Parent) VALUES (True, 'Inner', 1)",
                         "INSERT INTO TTask (IsATask, Description) VALUES (True, 'Home')"});
  world.Show();
  world.Pane().ExpandAll(true);
  TTaskTreeView& view = world.View();
  // Plays a drag by hand, sending the viewport the events it would get from a real one, and
  // returns whether the move over the target was accepted. The drop is sent only after an accepted
  // move, as Qt does it.
  const auto drop = [&](const char* dragged, const char* onto) {
    // The events hold only a bare pointer to this data, so it is owned here until the last of them
    // has been handled.
    std::unique_ptr<QMimeData> data(world.Model().MimeDataOfNodes({world.Node(dragged)}, false));
    // The middle of the cell means the task itself, well away from the borders to its neighbours.
    const QPoint at = world.Cell(onto, kColTask).center();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    const bool accepted = move.isAccepted();
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    if (accepted) QApplication::sendEvent(view.viewport(), &dropped);
    // Lets work queued by the drop run before the caller reads the tree or the file.
    QApplication::processEvents();
    return accepted;
  };
  EXPECT_FALSE(drop("Mover", "Inner")) << "a task cannot go below itself";
  EXPECT_EQ(world.Stored("ID_Parent", "Mover"), QStringLiteral("0"));
  EXPECT_TRUE(drop("Mover", "Home"));
  world.Pane().ExpandAll(true);
  // Mover takes its subtask along, so Inner ends up one level deeper.
  EXPECT_EQ(world.Shape(), QStringList({"Home", "  Mover", "    Inner"}));
  EXPECT_EQ(world.ShownRows(), world.Shape());
  EXPECT_EQ(world.Stored("ID_Parent", "Mover"), world.Stored("ID", "Home"));
}

// A name typed into the Categories or Assignees cell that the file does not
// hold yet is asked about, added and linked on Yes, left out on No.
TEST(TaskTreePaneTest, ANewNameTypedInTheCategoriesOrAssigneesCellIsAskedAboutAndKeptOnYes) {
  struct TCase {
    int column;
    const char* answer;
    // A part of the question's text; the rest of the wording is left open.
    const char* asked;
    const char* stored;  // the new name's table and column
    const char* link;    // the task's link table and its name column
    bool kept;
  };
  const TCase cases[] = {
      {kColCategories, "ButtonYes", "Category \"Errands\" does not exist", "SELECT Name AS N FROM TCategory",
       "SELECT C.Name AS N FROM TTaskCategory L INNER JOIN TCategory C ON C.ID = L.ID_Category", true},
      {kColCategories, "ButtonNo", "Category \"Errands\" does not exist", "SELECT Name AS N FROM TCategory",
       "SELECT C.Name AS N FROM TTaskCategory L INNER JOIN TCategory C ON C.ID = L.ID_Category", false},
      {kColAssignees, "ButtonYes", "Contact \"Errands\" does not exist",
       "SELECT DisplayAs AS N FROM TContact",
       "SELECT C.DisplayAs AS N FROM TTaskContact L INNER JOIN TContact C ON C.ID = L.ID_Contact", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("column ") + std::to_string(c.column) + " " + c.answer);
    // Each case gets its own file. With a shared one, the category added by the first Yes would
    // already exist in the No case and nothing would be asked.
    TTaskTreeWindow world({"INSERT INTO TTask (IsATask, Description) VALUES (True, 'Report')"});
    world.Show();
    TTaskTreeView& view = world.View();
    view.setColumnHidden(c.column, false);
    view.setFocus();
    QString asked;
    TModalScript script{[&](QDialog& box) {
      for (QLabel* label : box.findChildren<QLabel*>()) asked += label->text();
      // True for the first case alone, so the picture is taken once.
      if (c.column == kColCategories && c.kept)
        test::SaveScreenshot(box.grab().toImage(), QStringLiteral("task_tree_new_category_question"));
      QTest::mouseClick(&test::Child<QPushButton>(box, c.answer), Qt::LeftButton);
    }};
    world.ClickCell("Report", c.column);
    QTest::keyClick(&view, Qt::Key_F2);
    ASSERT_NE(view.findChild<QWidget*>(QStringLiteral("TaskCellEditor")), nullptr) << "no cell editor open";
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Errands"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
    // Gives the commit time to finish after the question has closed; the tables are read next.
    QTest::qWait(20);
    EXPECT_TRUE(asked.contains(QString::fromUtf8(c.asked))) << asked.toStdString();
    // Every statement names its result column N, so this one reader serves both the name tables
    // and the link tables.
    const auto names = [&](const std::string& sql) {
      QStringList found;
      vsx::TVSXQuery query(nullptr);
      query.SetDatabaseName("DB");
      query.SetSQLText(sql);
      query.Open();
      for (; !query.Eof(); query.Next())
        found << QString::fromStdString(query.FieldByName("N")->GetAsString());
      return found;
    };
    const QStringList expected = c.kept ? QStringList{QStringLiteral("Errands")} : QStringList{};
    // The name table is filtered because it may hold other names. The link table is read whole:
    // the file's single task must be linked to Errands alone after Yes and to nothing after No.
    EXPECT_EQ(names(std::string(c.stored) + " WHERE " + (c.column == kColCategories ? "Name" : "DisplayAs") +
                    " = 'Errands'"),
              expected);
    EXPECT_EQ(names(c.link), expected);
  }
}

}  // namespace
}  // namespace zelvane
