// The main window's item lists on a data file the program made: loaded when
// the file opens, reloaded when the task query is refreshed, and counted on
// the status bar and in the pane placeholders; on screen, the counts are drawn.
#include <gtest/gtest.h>

#include <QLabel>

#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/main/task_tree/task_tree_pane.h"

namespace zelvane {
namespace {

// The window over a data file with two tasks (one done), one scheduled item
// and one quick note.
class MainWindowItems : public test::TMainWindowWorld {
 public:
  MainWindowItems() {
    MakeDataFile(File("items.zlv"), {"INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)",
                                     "INSERT INTO TTask (IsATask, Completed) VALUES (True, 20)",
                                     "INSERT INTO TTask (IsATask, Completed, Duration) VALUES (False, 0, 30)",
                                     "INSERT INTO TNote (Content) VALUES ('note')"});
    EXPECT_TRUE(Start(File("items.zlv")));
  }
  QString Text(const char* name) { return test::Child<QLabel>(*window, name).text(); }
};

TEST(MainWindowItemsTest, TheListsFollowTheFileAndTheStatusBarAndPanesCountThem) {
  MainWindowItems world;
  TfrmZLVMain& window = *world.window;
  EXPECT_EQ(window.Appointments().Count(), 3);
  EXPECT_EQ(window.QuickNotes().Count(), 1);
  EXPECT_EQ(world.Text("TodoStatus"), QStringLiteral("2 / 1 / 2"));
  EXPECT_EQ(world.Text("ScheduleStatus"), QStringLiteral("0 / 1"));
  EXPECT_EQ(world.Text("QuickNotesStatus"), QStringLiteral("1"));
  EXPECT_EQ(window.TaskTree().Model().rowCount(), 2) << "the two root tasks";
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvane - items.zlv"));

  // Another instance adds a task; refreshing the task query reloads the list.
  world.Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)");
  DM->Q_Task->Refresh();
  EXPECT_EQ(window.Appointments().Count(), 4);
  EXPECT_EQ(world.Text("TodoStatus"), QStringLiteral("3 / 2 / 3"));
}

class OnScreenMainWindowItems : public test::TOnScreenTest {};

TEST_F(OnScreenMainWindowItems, TheStatusBarAndThePanesShowTheCounts) {
  MainWindowItems world;
  TfrmZLVMain& window = *world.window;
  const QImage shot = test::GrabFromScreen(window);
  test::SaveScreenshot(shot, "main_window_item_counts");
  test::ExpectTextsDrawn(shot, window,
                         {"TodoStatus", "ScheduleStatus", "QuickNotesStatus"});
}

}  // namespace
}  // namespace zelvane
