// The real program's print command on a real display, as a person reaches
// it: Ctrl+P typed into the main window (through XTEST, as a keyboard types)
// opens the print dialog over it; its close box closes it again and the
// program goes on. Runs only on a display server (CTest: the Xvfb runs).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>
#include <chrono>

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

TEST(OnScreenProgramPrint, CtrlPInTheMainWindowOpensThePrintDialog) {
  if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  test::TX11Display display;
  ASSERT_TRUE(display.IsOpen());
  test::TKeyboard keyboard;
  ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the display";
  vsx::EngineStartup();

  test::TOrganiserWorld world;
  const QString file = world.File(QStringLiteral("print.zlv"));
  {
    TDM dataModule;
    dataModule.CreateDataFile(file);
    dataModule.DB->Close();
  }
  auto organiser = world.Start({file});
  const auto window = display.WaitForWindow(organiser->processId(), QStringLiteral("Zelvane - print.zlv"), 30s);
  ASSERT_TRUE(window) << "shown: " << display.TitlesOf(organiser->processId()).join(" | ").toStdString();

  // The window takes the focus once it has painted; type until the dialog
  // shows, as the first keys may come before the window is ready for them.
  std::optional<test::TX11Window> dialog;
  for (int attempt = 0; attempt < 10 && !dialog; ++attempt) {
    keyboard.Focus(window->Id);
    keyboard.TypeWithControl(XK_p);
    dialog = display.WaitForWindow(organiser->processId(), QStringLiteral("Print"), 3s);
  }
  ASSERT_TRUE(dialog) << "shown: " << display.TitlesOf(organiser->processId()).join(" | ").toStdString();
  // Mapped is not yet painted: a sanitized program on a busy machine may
  // take a while to draw its controls.
  QImage shot = display.Grab(*dialog);
  for (const QDeadlineTimer painted(10000); test::InkPixels(shot, shot.rect()) <= 500 && !painted.hasExpired();) {
    shot = display.Grab(*dialog);
  }
  test::SaveScreenshot(shot, "program_print_dialog");
  EXPECT_GT(test::InkPixels(shot, shot.rect()), 500) << "the print dialog shows no text";

  display.Close(*dialog);
  const QDeadlineTimer closing(10000);
  while (!closing.hasExpired() && display.TitlesOf(organiser->processId()).contains(QStringLiteral("Print"))) {
    QThread::msleep(50);
  }
  EXPECT_FALSE(display.TitlesOf(organiser->processId()).contains(QStringLiteral("Print")));
  EXPECT_TRUE(display.TitlesOf(organiser->processId()).contains(QStringLiteral("Zelvane - print.zlv")));

  world.RunToEnd({QStringLiteral("/quit")});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);
}

}  // namespace
}  // namespace zelvane
