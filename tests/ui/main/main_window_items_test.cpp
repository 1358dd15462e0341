// The main window's item lists on a data file the program made: loaded when
// the file opens, reloaded when the task query is refreshed, and counted on
// the status bar; on screen, the counts are drawn.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/main/main_window.h"

namespace zelvane {
namespace {

// The window in a folder of its own (settings and data), over a data file
// with two tasks (one done), one scheduled item and one quick note.
class MainWindowItems {
 public:
  MainWindowItems() {
    EXPECT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    vsx::StartUpComponentLayer();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->CreateDataFile(File());
    Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)");
    Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 20)");
    Exec("INSERT INTO TTask (IsATask, Completed, Duration) VALUES (False, 0, 30)");
    Exec("INSERT INTO TNote (Content) VALUES ('note')");
    m_dm->DB->Close();
    window = std::make_unique<TfrmZLVMain>(File());
  }
  ~MainWindowItems() {
    window.reset();
    SetDMHost(nullptr);
    DM = nullptr;
    m_dm.reset();
    vsx::ShutDownComponentLayer();
    SetExeFolderOverride({});
  }

  QString File() const { return m_folder.filePath(QStringLiteral("items.zlv")); }
  void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  QString Status(const char* name) { return test::Child<QLabel>(*window, name).text(); }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  QTemporaryDir m_folder;
  std::unique_ptr<TDM> m_dm;
};

TEST(MainWindowItemsTest, TheListsFollowTheFileAndTheStatusBarCountsThem) {
  MainWindowItems world;
  TfrmZLVMain& window = *world.window;
  EXPECT_EQ(window.Appointments().Count(), 3);
  EXPECT_EQ(window.QuickNotes().Count(), 1);
  EXPECT_EQ(world.Status("TodoStatus"), QStringLiteral("2 / 1 / 2"));
  EXPECT_EQ(world.Status("ScheduleStatus"), QStringLiteral("0 / 1"));
  EXPECT_EQ(world.Status("QuickNotesStatus"), QStringLiteral("1"));

  // Another instance adds a task; refreshing the task query reloads the list.
  world.Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)");
  DM->Q_Task->Refresh();
  EXPECT_EQ(window.Appointments().Count(), 4);
  EXPECT_EQ(world.Status("TodoStatus"), QStringLiteral("3 / 2 / 3"));
}

class OnScreenMainWindowItems : public test::TOnScreenTest {};

TEST_F(OnScreenMainWindowItems, TheStatusBarShowsTheCounts) {
  MainWindowItems world;
  TfrmZLVMain& window = *world.window;
  window.show();
  const QImage shot = test::GrabFromScreen(window);
  test::SaveScreenshot(shot, "main_window_item_counts");
  test::ExpectTextsDrawn(shot, window, {"TodoStatus", "ScheduleStatus", "QuickNotesStatus"});
}

}  // namespace
}  // namespace zelvane
