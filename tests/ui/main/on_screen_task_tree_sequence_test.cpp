// The to-do pane of the real main window driven as a person does, with
// clicks and the commands' keys (Ctrl+Alt+arrows, Ctrl+X/C/V, Delete, the
// check box, Insert with typing), compared after every step with a plain
// model of the rules (tests/data/task_tree/task_tree_user_model.h); the
// tree is the same after the program starts again on the file it made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_model.h"
#include "tests/data/task_tree/task_tree_user_model.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

class OnScreenTaskTreeSequence : public test::TOnScreenTest {
 protected:
  TTaskTreePane& Pane() { return world.window->TaskTree(); }
  TTaskTreeModel& Model() { return Pane().Model(); }
  TTaskTreeView& View() { return Pane().View(); }

  std::int32_t IdNamed(const QString& name, std::int32_t above = 0) {
    for (TAppointment* item : world.window->Appointments()) {
      if (item->IsATask && item->Description == name && item->ID() > above) return item->ID();
    }
    return 0;
  }
  void Click(std::int32_t id, int column = kColTask) {
    Pane().ExpandAll(true);
    const QModelIndex index = Model().IndexOfNode(Model().NodeOfID(id), column);
    ASSERT_TRUE(index.isValid()) << "task " << id << " is not shown";
    View().scrollTo(index);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(index).center());
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&View(), key, modifiers);
    QApplication::processEvents();
  }
  QStringList Shown() {
    QStringList lines;
    for (const TNodeId node : Model().PreOrder(true)) {
      int depth = 0;
      for (TNodeId up = Model().ParentNode(node); Model().IsNode(up); up = Model().ParentNode(up)) ++depth;
      TAppointment* item = Model().NodeItem(node);
      lines << QString(depth * 2, QLatin1Char(' ')) + item->Description + QStringLiteral(" c=") +
                   QString::number(item->GetCompleted());
    }
    return lines;
  }
  QStringList Expected() {
    QStringList lines;
    for (const std::int32_t id : expected.VisiblePreOrder()) {
      lines << QString(expected.Depth(id) * 2, QLatin1Char(' ')) + expected.tasks.at(id).Name + QStringLiteral(" c=") +
                   QString::number(expected.Completed(id));
    }
    return lines;
  }
  void Shoot(const char* name) {
    View().viewport()->update();
    QApplication::processEvents();
    test::SaveScreenshot(test::GrabFromScreen(*world.window), name);
  }

  test::TMainWindowWorld world;
  treetest::TUserTreeModel expected;
};

TEST_F(OnScreenTaskTreeSequence, KeysAndClicksShowWhatTheRulesSayAndTheFileKeepsIt) {
  world.WriteSettings(
      "[\\Unsorted]\nManualSorting=1\n[\\UserInterface]\nConfirmDelete=0\n[\\Tasks]\nAggregateParentProp=1\n");
  const QString file = world.File(QStringLiteral("sequence.zlv"));
  // SQL text is 8-bit: the rows are made with Latin names, the typed one is not.
  world.MakeDataFile(file, {"INSERT INTO TTask (IsATask, Description, TaskOrder, Duration) VALUES (True, 'Home', 1, 60)",
                            "INSERT INTO TTask (IsATask, Description, TaskOrder, Duration) VALUES (True, 'Garden', 2, 120)",
                            "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Work', 3)",
                            "INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'Reise', 4)"});
  ASSERT_TRUE(world.Start(file));
  world.window->show();
  QApplication::setActiveWindow(world.window.get());
  const QStringList names{QStringLiteral("Home"), QStringLiteral("Garden"), QStringLiteral("Work"), QStringLiteral("Reise")};
  for (int id = 1; id <= 4; ++id) {
    expected.Add(id, 0, 0);
    expected.MoveToEnd(id);
    expected.tasks[id].Name = names[id - 1];
  }
  expected.tasks[1].Duration = 60;
  expected.tasks[2].Duration = 120;
  ASSERT_EQ(Shown(), Expected());

  // Garden a level down, under Home.
  Click(2);
  Keys(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
  expected.tasks[2].Parent = 1;
  ASSERT_EQ(Shown(), Expected()) << "level down";
  // Work up, above Home.
  Click(3);
  Keys(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
  expected.MoveBefore(3, 1);
  ASSERT_EQ(Shown(), Expected()) << "up";
  // Reise cut and pasted under Work.
  Click(4);
  Keys(Qt::Key_X, Qt::ControlModifier);
  Click(3);
  Keys(Qt::Key_V, Qt::ControlModifier);
  expected.tasks[4].Parent = 3;
  ASSERT_EQ(Shown(), Expected()) << "cut and paste";
  // Home with Garden copied and pasted under Reise.
  Click(1);
  Keys(Qt::Key_C, Qt::ControlModifier);
  Click(4);
  Keys(Qt::Key_V, Qt::ControlModifier);
  const std::int32_t homeCopy = IdNamed(QStringLiteral("Home"), 4);
  const std::int32_t gardenCopy = IdNamed(QStringLiteral("Garden"), 4);
  ASSERT_NE(homeCopy, 0);
  ASSERT_NE(gardenCopy, 0);
  expected.Add(gardenCopy, homeCopy, 0);
  expected.MoveToEnd(gardenCopy);
  expected.tasks[gardenCopy].Name = QStringLiteral("Garden");
  expected.tasks[gardenCopy].Duration = 120;
  expected.Add(homeCopy, 4, 0);
  expected.MoveToEnd(homeCopy);
  expected.tasks[homeCopy].Name = QStringLiteral("Home");
  expected.tasks[homeCopy].Duration = 60;
  ASSERT_EQ(Shown(), Expected()) << "copy and paste";
  Shoot("task_tree_sequence_pasted");
  // Reise back to the top level.
  Click(4);
  Keys(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
  expected.tasks[4].Parent = 0;
  ASSERT_EQ(Shown(), Expected()) << "to parent";
  // The copy of Garden done with its check box: its parent rolls up to 100 %
  // and goes to the end of its siblings.
  Click(gardenCopy, kColFinished);
  expected.tasks[gardenCopy].Completed = 100;
  ASSERT_EQ(Shown(), Expected()) << "finished";
  // The original Garden deleted.
  Click(2);
  Keys(Qt::Key_Delete);
  expected.Delete(2);
  ASSERT_EQ(Shown(), Expected()) << "delete";
  // Insert after Work, typed in place (Cyrillic).
  Click(3);
  Keys(Qt::Key_Insert);
  QWidget* editor = nullptr;
  for (int wait = 0; wait < 50 && (editor == nullptr || editor == &View()); ++wait) {
    QTest::qWait(20);
    editor = QApplication::focusWidget();
  }
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, &View()) << "no cell editor opened";
  // Non-Latin text arrives as an input method's commit, as a keyboard
  // layout's composed text does.
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("Новая задача"));
  QApplication::sendEvent(editor, &typed);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(test::WaitUntil([&] { return !View().IsEditing(); }));
  QTest::qWait(20);  // the commit runs once the editor has closed
  const std::int32_t added = IdNamed(QStringLiteral("Новая задача"));
  ASSERT_NE(added, 0) << Shown().join(QLatin1Char('|')).toStdString();
  expected.Add(added, 0, 3);
  expected.tasks[added].Name = QStringLiteral("Новая задача");
  ASSERT_EQ(Shown(), Expected()) << "insert";
  Shoot("task_tree_sequence_done");

  // The program starts again on the file it made.
  world.window.reset();
  frmZLVMain = nullptr;
  ASSERT_TRUE(world.Start(file));
  EXPECT_EQ(Shown(), Expected()) << "after a new start";
}

}  // namespace
}  // namespace zelvane
