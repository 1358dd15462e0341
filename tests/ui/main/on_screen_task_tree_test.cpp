// The to-do pane on a real display, at 100 % and 200 %: what a person sees
// of the tree in its looks (colour modes, rolled-up parents, flat view,
// narrow columns), saved as screenshots, and a drag with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>

#include "data/settings/program_settings.h"
#include "data/shared/display_switches.h"
#include "data/task_tree/task_columns.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/task_tree_window.h"
#include "ui/main/notes_pane.h"

#include <QGuiApplication>
#include <QTimer>

// Xlib's macros would clash with Qt's names: included last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zelvane {
namespace {

using OnScreen = test::TOnScreenTest;
using test::TTaskTreeWindow;

// A small project: a parent with two subtasks (one done, one due soon), a
// coloured task with notes, attachments and a scheduled item, and a done task.
std::vector<std::string> Sample() {
  return {
      "INSERT INTO TTask (IsATask, Description, Duration, DateCreated) VALUES (True, 'House', 0, '2026-01-02')",
      "INSERT INTO TTask (IsATask, Description, ID_Parent, Duration, Completed, DateCompleted, DateCreated)"
      " VALUES (True, 'Paint the hall', 1, 240, 100, '2026-02-01', '2026-01-02')",
      "INSERT INTO TTask (IsATask, Description, ID_Parent, Duration, Completed, BeginDate, Priority, DateCreated)"
      " VALUES (True, 'Fix the roof', 1, 600, 40, '2020-01-01', 1, '2026-01-03')",
      "INSERT INTO TTask (IsATask, Description, Color, Completed, Priority, NrAttachments, Notes, DateCreated)"
      " VALUES (True, 'Tax return', 8421631, 70, 0, 3, 'Receipts in the blue folder', '2026-01-05')",
      "INSERT INTO TTask (IsATask, Description, Completed, Priority, DateCreated) VALUES (True, 'Old chore', 100, 8, '2025-12-01')",
  };
}

class TSwitches {
 public:
  ~TSwitches() {
    TaskColorMode = m_mode;
    AggregateParentPropOn = m_aggregate;
  }

 private:
  TTaskColorMode m_mode = TaskColorMode;
  bool m_aggregate = AggregateParentPropOn;
};

TEST_F(OnScreen, TaskTreeLooksInEachColourModeFlatViewAndNarrowColumns) {
  TSwitches keep;
  TTaskTreeWindow world(Sample());
  world.Show();
  world.Pane().ExpandAll(true);
  world.View().SelectNodes({world.Node("Fix the roof")});

  const auto shoot = [&](const char* name) {
    world.View().viewport()->update();
    const QImage shot = test::GrabFromScreen(*world.window);
    test::SaveScreenshot(shot, name);
    return shot;
  };
  for (const int mode : {0, 1, 2}) {
    Settings().Values().SetValue(QStringLiteral("TaskColor"), mode);
    world.Pane().ApplySettings();
    world.Pane().ExpandAll(true);
    const QImage shot = shoot(("task_tree_colour_mode_" + std::to_string(mode)).c_str());
    // Mode 2 fills the coloured task's row with its colour (a salmon red).
    const QRect cell = world.Cell("Tax return", kColTask);
    const QRect area = test::AreaInShot(shot, *world.window, *world.View().viewport());
    const qreal ratio = shot.devicePixelRatio();
    const QColor seen = shot.pixelColor(area.left() + qRound((cell.right() - 3) * ratio), area.top() + qRound(cell.center().y() * ratio));
    EXPECT_EQ(seen == QColor(0xFF, 0x80, 0x80), mode == 2) << "mode " << mode << " shows " << seen.name().toStdString();
  }
  Settings().Values().SetValue(QStringLiteral("TaskColor"), 0);
  world.Pane().ApplySettings();

  // Rolled-up parents: the parent's durations in brackets.
  EXPECT_TRUE(world.Model().data(world.Index("House", kColDuration)).toString().startsWith(QLatin1Char('[')));
  shoot("task_tree_aggregated");

  // Flat view: the parent has no row, the Path column shows where each task lives.
  world.Pane().AFlatView->trigger();
  EXPECT_EQ(world.Node("House"), kNoNode);
  EXPECT_FALSE(world.View().isColumnHidden(kColPath));
  shoot("task_tree_flat_view");
  world.Pane().AFlatView->trigger();

  // Narrow columns draw no pictures and no bar, and nothing spills over.
  for (const int column : {kColFinished, kColCompletion, kColPriority, kColColor}) world.View().setColumnWidth(column, 8);
  shoot("task_tree_narrow_columns");
}

TEST_F(OnScreen, TheTaskTreeAnswersTheMouseAndKeysAsItShows) {
  TTaskTreeWindow world(Sample());
  world.Show();
  world.Pane().ExpandAll(true);
  TTaskTreeView& view = world.View();
  // A click on the Finished box of a task ticks it on the screen.
  const QRect box = world.Cell("Tax return", kColFinished);
  const QImage before = test::GrabFromScreen(*world.window);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
  const QImage after = test::GrabFromScreen(*world.window);
  test::SaveScreenshot(after, "task_tree_ticked");
  const QRect area = test::AreaInShot(after, *world.window, *view.viewport());
  const qreal ratio = after.devicePixelRatio();
  const QRect boxInShot(area.left() + qRound(box.left() * ratio), area.top() + qRound(box.top() * ratio),
                        qRound(box.width() * ratio), qRound(box.height() * ratio));
  EXPECT_NE(before.copy(boxInShot), after.copy(boxInShot)) << "the tick is not seen";
  EXPECT_EQ(world.Stored("Completed", "Tax return"), QStringLiteral("100"));
}

// Drags with the real pointer of the display (XTest), as a person does: the
// press, a few moves a moment apart, the release. Positions are in each
// widget's coordinates.
void DragWithPointer(QWidget& from, QPoint start, QWidget& to, QPoint end) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  Display* display = x11->display();
  const qreal ratio = from.devicePixelRatioF();
  const auto device = [ratio](QPoint global) { return QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio)); };
  const QPoint a = device(from.mapToGlobal(start));
  const QPoint b = device(to.mapToGlobal(end));
  const auto moveTo = [display](QPoint at) {
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XFlush(display);
  };
  moveTo(a);
  QTest::qWait(100);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  QTest::qWait(100);
  // Once the drag starts, Qt runs it in a loop of its own until the release:
  // the moves and the release come from timers, which that loop runs.
  bool released = false;
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    const QPoint at = a + (b - a) * step / kSteps;
    QTimer::singleShot(60 * step, [moveTo, at] { moveTo(at); });
  }
  QTimer::singleShot(60 * kSteps + 150, [display, &released] {
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    released = true;
  });
  EXPECT_TRUE(test::WaitUntil([&] { return released; }));
  QTest::qWait(150);
}


TEST_F(OnScreen, ATaskDraggedWithTheMouseOntoAnotherBecomesItsSubtask) {
  TTaskTreeWindow world(Sample());
  world.Show();
  TTaskTreeView& view = world.View();
  view.SelectNodes({world.Node("Old chore")});
  QWidget& viewport = *view.viewport();
  DragWithPointer(viewport, world.Cell("Old chore", kColTask).center(), viewport,
                  world.Cell("Tax return", kColTask).center());
  world.Pane().ExpandAll(true);
  EXPECT_EQ(world.Model().ParentNode(world.Node("Old chore")), world.Node("Tax return"));
  EXPECT_EQ(world.ShownRows(), world.Shape());
  EXPECT_EQ(world.Stored("ID_Parent", "Old chore"), world.Stored("ID", "Tax return"));
  test::SaveScreenshot(test::GrabFromScreen(*world.window), "task_tree_dragged");
}

TEST_F(OnScreen, TheWindowShowsTheSelectedTasksNotesItsDialogAndItsAttachments) {
  TTaskTreeWindow world(Sample());
  world.window->resize(1200, 640);
  world.Show();
  TTaskTreeView& view = world.View();
  view.setColumnHidden(kColAttachments, false);
  world.Pane().ExpandAll(true);
  world.ClickCell("Tax return", kColTask);
  ASSERT_TRUE(test::WaitUntil([&] { return world.window->NotesPane().ShownItem() != nullptr; }));
  EXPECT_EQ(world.window->NotesPane().ShownItem()->Description, QStringLiteral("Tax return"));
  QTest::qWait(100);
  test::SaveScreenshot(test::GrabFromScreen(*world.window), "task_tree_window_notes_pane");

  QImage dialog;
  QImage attachments;
  {
    test::TModalScript script{[&](QDialog& form) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
      QTest::qWait(100);
      dialog = test::GrabFromScreen(form);
      form.reject();
    }};
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(script.Answered(), 1);
  }
  world.Show();
  {
    test::TModalScript script{[&](QDialog& form) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
      QTest::qWait(100);
      attachments = test::GrabFromScreen(form);
      form.reject();
    }};
    world.ClickCell("Tax return", kColAttachments);
    EXPECT_TRUE(test::WaitUntil([&] { return script.Answered() == 1; }));
  }
  ASSERT_FALSE(dialog.isNull());
  ASSERT_FALSE(attachments.isNull());
  test::SaveScreenshot(dialog, "task_tree_edit_task_dialog");
  test::SaveScreenshot(attachments, "task_tree_attachments_window");
  EXPECT_GT(test::InkPixels(dialog, dialog.rect()), 1000) << "the dialog shows nothing";
}

}  // namespace
}  // namespace zelvane
