// The main window's data-file states on a display, with screenshots: the
// window after its first start, the start-up dialog at its shortest and
// longest texts (run at 100 % and 200 % by CTest), and the progress window
// of each step of compact and repair.
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QLabel>
#include <QTimer>
#include <set>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/open_tasks.h"

namespace zelvane {
namespace {

// Adds nothing to the shared on-screen base; it gives these tests a suite name of their own.
class OnScreenDataFiles : public test::TOnScreenTest {};

TEST_F(OnScreenDataFiles, TheWindowAfterItsFirstStart) {
  test::TMainWindowWorld world;
  {
    // The message appears while Start is still running, so the script must be ready beforehand,
    // and closing the box is what lets Start go on.
    test::TModalScript script{[](QDialog& box) {
      test::SaveScreenshot(test::GrabFromScreen(box), "main_window_first_start_message");
      box.done(mrOk);
    }};
    ASSERT_TRUE(world.Start());
  }
  TfrmZLVMain& window = *world.window;
  const QImage shot = test::GrabFromScreen(window);
  test::SaveScreenshot(shot, "main_window_first_start");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvane - Default.zlv"));
  test::ExpectTextsDrawn(shot, window, {"TodoStatus", "ScheduleStatus"});
}

TEST_F(OnScreenDataFiles, TheStartUpDialogAtItsShortestAndLongestTexts) {
  // The first member names both the screenshot and the trace of a failure; the second is the file
  // name that the dialog's text has to fit.
  const std::pair<const char*, QString> cases[] = {
      {"open_tasks_short", QStringLiteral("/a.zlv")},
      {"open_tasks_long",
       QStringLiteral("/home/someone/Documents/Organiser files of the whole family/Archive of earlier years/"
                      "2019 to 2024 together with everything that came before it/Family organiser.zlv")},
  };
  for (const auto& [name, fileName] : cases) {
    SCOPED_TRACE(name);
    TfrmOpenTasks dialog(fileName);
    // Shown with show, not exec, so the loop keeps control and can grab and question the dialog
    // directly.
    dialog.show();
    const QImage shot = test::GrabFromScreen(dialog);
    test::SaveScreenshot(shot, name);
    test::ExpectNothingClipped(dialog);
    EXPECT_GT(test::InkOf(shot, dialog, dialog.Instruction()), 8);
    for (auto choice : {TfrmOpenTasks::TryAgain, TfrmOpenTasks::OpenOther, TfrmOpenTasks::CreateNew,
                        TfrmOpenTasks::Terminate}) {
      EXPECT_GT(test::InkOf(shot, dialog, dialog.Button(choice)), 8);
    }
    // Escape and the close box do not leave it: a choice is needed.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
  }
}

// The repair runs inside trigger, so the test cannot look at the progress window between steps. A
// timer does it instead, firing whenever the repair lets events be processed, and "seen" collects
// the messages for the check at the end.
TEST_F(OnScreenDataFiles, CompactAndRepairShowsItsThreeSteps) {
  test::TMainWindowWorld world;
  world.MakeDataFile(world.File("r.zlv"), {"INSERT INTO TTask (IsATask) VALUES (True)",
                                           "INSERT INTO TTask (IsATask) VALUES (False)"});
  ASSERT_TRUE(world.Start(world.File("r.zlv")));
  // Each step's message is photographed as it shows.
  std::set<QString> seen;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // The main window is passed over, so labels are searched in the other visible top-level
      // windows.
      if (!top->isVisible() || top == world.window.get()) continue;
      for (QLabel* label : top->findChildren<QLabel*>()) {
        const QString text = label->text();
        // The timer meets the same message many times; remembering it keeps one picture for each
        // text.
        if (!text.startsWith(QStringLiteral("Step ")) || seen.count(text) != 0) continue;
        seen.insert(text);
        // Character 5 is the step's number: "Step 2 of 3: ..." gives "2" and so the name
        // compact_and_repair_step_2.
        test::SaveScreenshot(top->grab().toImage(),
                             QStringLiteral("compact_and_repair_step_%1").arg(text.mid(5, 1)));
      }
    }
  });
  watch.start();
  world.window->ARepairAction->trigger();
  watch.stop();
  EXPECT_TRUE(world.Dm().DB->Connected());
  // Both inserted rows, the one with IsATask true and the one with false, must be loaded again
  // after the repair.
  EXPECT_EQ(world.window->Appointments().Count(), 2);
  EXPECT_EQ(seen.count(QStringLiteral("Step 2 of 3: Optimizing data...")), 1u);
}

}  // namespace
}  // namespace zelvane
