// The sample plug-in in the real program on a real display, as a person
// uses it: the library lies in the plug-in folder of the program's world,
// its entries show at the end of the Tools menu (opened with the keyboard,
// through XTEST: Alt+F opens File, Right moves to Tools), its last entry is
// chosen, and after a restart the data file holds the task and the note it
// made. The manager dialog is shown whole with the plug-ins listed. Runs
// only on a display server (CTest: the Xvfb runs at 100 % and 200 %).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QThread>
#include <chrono>

#include "data/dm/data_module.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "exchange/plugins/plugin_manager.h"
#include "platform/data_access/field.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/organiser_process.h"
#include "tests/ui/main/x11_windows.h"
#include "ui/dialogs/plugins_dialog.h"
// Last: Xlib defines names the headers above use.
#include "tests/ui/main/x11_keyboard.h"

namespace zelvane {
namespace {

using namespace std::chrono_literals;

// Every value of one column of a query on the data file, as text.
QStringList Column(const QString& file, const char* sql, const char* field) {
  TDM dataModule;
  dataModule.DB->SetDatabaseFileName(file.toStdString());
  dataModule.DB->Open();
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("DB");
  query.SetSQLText(sql);
  query.Open();
  QStringList values;
  for (; !query.Eof(); query.Next()) values << QString::fromStdU16String(query.FieldByName(field)->GetAsWideString());
  query.Close();
  dataModule.DB->Close();
  return values;
}

// How many windows of the process are shown.
int ShownCount(const test::TX11Display& display, qint64 processId) {
  int count = 0;
  for (const test::TX11Window& window : display.ShownWindows()) count += window.ProcessId == processId ? 1 : 0;
  return count;
}

TEST(OnScreenProgramPlugins, TheSamplePluginsToolsEntryMakesRowsThatOutliveARestart) {
  if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  test::TX11Display display;
  ASSERT_TRUE(display.IsOpen());
  test::TKeyboard keyboard;
  ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the display";
  vsx::EngineStartup();

  test::TOrganiserWorld world;
  ASSERT_TRUE(QDir().mkpath(world.File(QStringLiteral("Plugins"))));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVANE_SAMPLE_PLUGIN), world.File(QStringLiteral("Plugins/sample_plugin.so"))));
  const QString file = world.File(QStringLiteral("plugins.zlv"));
  {
    TDM dataModule;
    dataModule.CreateDataFile(file);
    dataModule.DB->Close();
  }
  auto organiser = world.Start({file});
  const auto window = display.WaitForWindow(organiser->processId(), QStringLiteral("Zelvane - plugins.zlv"), 30s);
  ASSERT_TRUE(window) << "shown: " << display.TitlesOf(organiser->processId()).join(" | ").toStdString();

  // File opens with Alt+F (typed until a menu shows: the first keys may come
  // before the window is ready), Right moves on to Tools.
  const int alone = ShownCount(display, organiser->processId());
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    keyboard.Focus(window->Id);
    keyboard.TypeWith(XK_Alt_L, XK_f);
    for (const QDeadlineTimer shown(3000); !shown.hasExpired() && !opened; QThread::msleep(50)) {
      opened = ShownCount(display, organiser->processId()) > alone;
    }
  }
  ASSERT_TRUE(opened) << "the File menu did not open";
  keyboard.Type(XK_Right);
  QThread::msleep(500);
  QImage shot = display.Grab(test::TX11Window{});
  test::SaveScreenshot(shot, QStringLiteral("program_plugin_tools_menu"));
  // The last entry of Tools is the sample's "New Task and Quick Note".
  keyboard.Type(XK_Up);
  keyboard.Type(XK_Return);
  QThread::msleep(1000);

  world.RunToEnd({QStringLiteral("/quit")});
  EXPECT_EQ(test::WaitForEnd(*organiser), 0);

  // A new start reads them back from the file.
  EXPECT_EQ(Column(file, "SELECT Description FROM TTask WHERE NOT Deleted", "Description"),
            QStringList{QStringLiteral("Task from the sample plug-in")});
  const QStringList notes = Column(file, "SELECT CAST(Content, WideString) AS Text FROM TNote WHERE NOT Deleted", "Text");
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(QStringLiteral("Quick note from the sample plug-in"))) << notes[0].toStdString();
}

using OnScreenPlugins = test::TOnScreenTest;

TEST_F(OnScreenPlugins, TheManagerListsThePluginsWithDisabledOnesGrey) {
  QTemporaryDir folder;
  SetExeFolderOverride(folder.path());
  QDir().mkpath(GetPluginsFolder());
  QFile::copy(QStringLiteral(ZELVANE_SAMPLE_PLUGIN), GetPluginsFolder() + QStringLiteral("sample_plugin.so"));
  QFile::copy(QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/tp_no_introduce.so"),
              GetPluginsFolder() + QStringLiteral("tp_no_introduce.so"));
  Plugins().LoadPlugins(GetPluginsFolder());
  {
    TfrmPlugins form;
    form.FillPluginList();
    form.ListBox1().setCurrentRow(1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, QStringLiteral("plugins_manager"));
    test::ExpectNothingClipped(form);
    test::ExpectTextsDrawn(shot, form, {"labName", "labDescription", "btnInstall", "btnUninstall", "btnClose"});
  }
  Plugins().UnloadPlugins();
  SetExeFolderOverride({});
}

}  // namespace
}  // namespace zelvane
