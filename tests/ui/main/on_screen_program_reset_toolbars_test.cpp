// "Reset toolbars" in the real program with "AllowOneInstanceOnly" on, as a
// person uses it: the command's key (given to it in the customiser, so kept
// in "Toolbars.ini"), typed through XTEST, Yes to the restart question; the
// organiser ends and exactly one new one runs, on the same file, with the
// customised toolbar file gone. Runs only on a display server (CTest: the Xvfb runs).
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <optional>
#include <set>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/organiser_process.h"
#include "tests/ui/main/x11_windows.h"
// Last: Xlib defines names the headers above use.
#include "tests/ui/main/x11_keyboard.h"

namespace zelvane {
namespace {

using namespace std::chrono_literals;

// The processes showing a window of that title.
std::set<qint64> ProcessesShowing(const test::TX11Display& display, const QString& title) {
  std::set<qint64> processes;
  for (const test::TX11Window& window : display.ShownWindows()) {
    if (window.Title == title) processes.insert(window.ProcessId);
  }
  return processes;
}

TEST(OnScreenProgramResetToolbars, WithOneInstanceOnlyExactlyOneOrganiserRunsAfterTheRestart) {
  if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  test::TX11Display display;
  ASSERT_TRUE(display.IsOpen());
  test::TKeyboard keyboard;
  ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the display";
  vsx::EngineStartup();

  test::TOrganiserWorld world;
  world.WriteSettings("[\\General]\nAllowOneInstanceOnly=1\n");
  // Alt+F12 (stored 0x8000 + 0x7B) runs "Reset toolbars".
  const QString toolbars = world.File(QStringLiteral("Toolbars.ini"));
  {
    QFile file(toolbars);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[\\Toolbars]\nOrder=TBMain\n[\\Toolbars\\TBMain]\nVisible=1\nItems=ANewDB,AOpenDB\n"
               "[\\Toolbars\\Shortcuts]\nAResetToolbars=32891\n");
  }
  const QString file = world.File(QStringLiteral("reset.zlv"));
  {
    TDM dataModule;
    dataModule.CreateDataFile(file);
    dataModule.DB->Close();
  }
  const QString title = QStringLiteral("Zelvane - reset.zlv");
  auto organiser = world.Start({file});
  const auto window = display.WaitForWindow(organiser->processId(), title, 30s);
  ASSERT_TRUE(window) << "shown: " << display.TitlesOf(organiser->processId()).join(" | ").toStdString();

  // The key (typed again until the question shows: the first keys may come
  // before the window is ready), then Return (Yes) in the question.
  std::optional<test::TX11Window> question;
  for (int attempt = 0; attempt < 10 && !question; ++attempt) {
    keyboard.Focus(window->Id);
    keyboard.TypeWith(XK_Alt_L, XK_F12);
    for (const QDeadlineTimer shown(3000); !shown.hasExpired() && !question; QThread::msleep(50)) {
      for (const test::TX11Window& other : display.ShownWindows()) {
        if (other.ProcessId == organiser->processId() && other.Id != window->Id && !other.Title.isEmpty()) {
          question = other;
        }
      }
    }
  }
  ASSERT_TRUE(question) << "the restart question did not show";
  keyboard.Focus(question->Id);
  keyboard.Type(XK_Return);
  ASSERT_TRUE(organiser->waitForFinished(30000)) << "the organiser did not end for its restart";
  EXPECT_EQ(organiser->exitCode(), 0);
  // Gone; the new organiser may have written its own defaults since.
  QFile left(toolbars);
  EXPECT_FALSE(left.open(QIODevice::ReadOnly) && left.readAll().contains("AResetToolbars=32891"));

  // The new organiser shows the same file and serves the socket; it stays
  // the only one.
  std::set<qint64> showing;
  for (const QDeadlineTimer deadline(30000); !deadline.hasExpired() && showing.empty(); QThread::msleep(100)) {
    showing = ProcessesShowing(display, title);
  }
  ASSERT_EQ(showing.size(), 1u) << "no organiser came back";
  EXPECT_FALSE(showing.count(organiser->processId()));
  EXPECT_TRUE(world.WaitUntilServing());
  QThread::msleep(1500);
  EXPECT_EQ(ProcessesShowing(display, title), showing);
  test::SaveScreenshot(display.Grab(test::TX11Window{}), QStringLiteral("program_after_reset_toolbars"));

  // It ends on request like any organiser.
  world.RunToEnd({QStringLiteral("/quit")});
  bool gone = false;
  for (const QDeadlineTimer deadline(30000); !deadline.hasExpired() && !gone; QThread::msleep(100)) {
    gone = !world.OrganiserAnswers() && ProcessesShowing(display, title).empty();
  }
  EXPECT_TRUE(gone) << "the restarted organiser did not end";
}

}  // namespace
}  // namespace zelvane
