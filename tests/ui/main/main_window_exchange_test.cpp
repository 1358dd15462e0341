// The exchange commands of the real main window on a data file the program
// made: the Tools menu holds them, and "Synchronize to Pocket PC" runs the
// handheld synchronisation against the fake device (or fails to connect
// without the bridge library); the daily update check at a window start
// runs in the background and says nothing when there is nothing to say.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "engine/sql/components/query.h"
#include "data/dm/data_module.h"
#include "exchange/handheld/ce_tasks.h"
#include "exchange/handheld/task_pair_model.h"
#include "tests/exchange/handheld/fake_device.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/dialogs/handheld/ppc_sync.h"
#include "ui/dialogs/update/check_updates.h"

namespace zelvane {
namespace {

using test::Child;

class MainWindowExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    world.MakeDataFile(world.File("Tasks.zlv"));
    ASSERT_TRUE(world.Start(world.File("Tasks.zlv")));
    ASSERT_EQ(world.window->DataFileName(), world.File("Tasks.zlv"));
  }

  // Adds a task both to the window's list and to the file, so that a reload still finds it. The
  // parent is set once the task is in the list and before the save, so the saved record can carry
  // the link.
  TAppointment* AddTask(const char* description, TAppointment* parent = nullptr) {
    TAppointmentList& list = world.window->Appointments();
    auto* task = new TAppointment(&list);
    task->SetIsATask(true);
    task->Description = QString::fromUtf8(description);
    task->BeginDate = 46000;
    list.Add(task);
    if (parent != nullptr) task->SetParent(parent);
    task->SaveToDataset(*DM->Q_Task);
    return task;
  }

  test::TMainWindowWorld world;
};

TEST_F(MainWindowExchange, TheToolsMenuHoldsTheThreeCommands) {
  auto* tools = world.window->menuBar()->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
  ASSERT_NE(tools, nullptr);
  const QList<QAction*> actions = tools->actions();
  for (const char* name : {"APPCSync", "ASyncOutlook", "ACheckForUpdates"}) {
    // The action is found through the window and then checked against the menu's own list, so one
    // that exists but is not in the menu fails.
    QAction& action = Child<QAction>(*world.window, name);
    EXPECT_TRUE(actions.contains(&action)) << name;
  }
  EXPECT_EQ(Child<QAction>(*world.window, "APPCSync").text(), QStringLiteral("Synchronize to &Pocket PC"));
  EXPECT_EQ(Child<QAction>(*world.window, "ASyncOutlook").text(), QStringLiteral("Synchronize with &Outlook "));
  EXPECT_EQ(Child<QAction>(*world.window, "ACheckForUpdates").text(), QStringLiteral("Check For &Updates"));
}

TEST_F(MainWindowExchange, AFirstSyncSendsTheTasksWithoutSubtasksAndTakesTheDevicesRecords) {
  handheldtest::TFakeDevice device(world.File("device.txt").toStdString());
  {
    // The inner scope destroys this TCETasks before the synchronisation runs, so the two do not
    // work on the device's tasks at the same time.
    TCETasks tasks;
    ASSERT_TRUE(tasks.Open());
    tasks.Record.Subject = QStringLiteral("From the phone");
    ASSERT_TRUE(tasks.AppendRecord());
  }
  // The inner call runs first and gives the parent, so "Book the van" becomes a subtask of "Move
  // house".
  AddTask("Book the van", AddTask("Move house"));
  QStringList actions;
  test::TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmPPCSync&>(dialog);
    QTest::mouseClick(&Child<QPushButton>(form, "btnGet"), Qt::LeftButton);
    // The actions are read between Get and Sync: Get fills the list, and the marks are noted
    // before Sync carries them out.
    for (int row = 0; row < form.Model().rowCount(); ++row) {
      actions << form.Model().index(row, TTaskPairModel::kActionColumn).data().toString();
    }
    QTest::mouseClick(&Child<QPushButton>(form, "btnSync"), Qt::LeftButton);
    QTest::mouseClick(&Child<QPushButton>(form, "btnClose"), Qt::LeftButton);
  }};
  Child<QAction>(*world.window, "APPCSync").trigger();
  // Three tasks are involved, two here and one on the device, yet the list has two rows: "Move
  // house" has a subtask and so is left out.
  EXPECT_EQ(actions, (QStringList{"<<", ">>"}));
  // The window loaded its items afresh after the synchronisation.
  TAppointment* van = world.window->Appointments().FindByUID(QStringLiteral("PDA1002"));
  ASSERT_NE(van, nullptr);
  EXPECT_EQ(van->Description, QStringLiteral("Book the van"));
  // The two synchronised tasks are found by a UID starting with "PDA", so "Move house" must not
  // have one.
  for (TAppointment* item : world.window->Appointments()) {
    if (item->Description == QStringLiteral("Move house")) {
      EXPECT_FALSE(item->UID.startsWith(QStringLiteral("PDA")));
    }
  }
  TAppointment* fromPhone = world.window->Appointments().FindByUID(QStringLiteral("PDA1001"));
  ASSERT_NE(fromPhone, nullptr);
  EXPECT_TRUE(fromPhone->IsATask);
  EXPECT_EQ(fromPhone->Description, QStringLiteral("From the phone"));
  TCETasks tasks;
  ASSERT_TRUE(tasks.Open());
  // Two records: the one made on the phone and "Book the van".
  EXPECT_EQ(tasks.RecordCount(), 2);
}

TEST_F(MainWindowExchange, WithoutTheBridgeLibraryTheSyncFailsToConnect) {
  // The path leads to a file this test does not create. It is set before the command, so the
  // connection attempt meets it.
  LoadRapiLibrariesFrom(world.File("none/libzelvane-rapi.so"));
  AddTask("Renew passport");
  test::TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmPPCSync&>(dialog);
    // The answer is queued before the click, since the error box opens while the click is being
    // handled. The lambda can use the script by reference because it runs after the script has
    // been built.
    script.Add(test::Box(QStringLiteral("Error connecting to Pocket PC")));
    QTest::mouseClick(&Child<QPushButton>(form, "btnGet"), Qt::LeftButton);
    EXPECT_EQ(form.Model().rowCount(), 0);
    QTest::mouseClick(&Child<QPushButton>(form, "btnClose"), Qt::LeftButton);
  }};
  Child<QAction>(*world.window, "APPCSync").trigger();
}

// An update address where nothing answers, on this machine: tests never
// reach the network.
const QByteArray kNoUpdateServer = "[\\Unsorted]\nUpdateURL=https://127.0.0.1:1/update.htm\n";

// The window's running update check, if any.
TfrmCheckUpdates* RunningCheck(TfrmZLVMain& window) {
  return window.findChild<TfrmCheckUpdates*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(MainWindowUpdateCheck, TheDailyCheckNeverHoldsTheStartAndSaysNothingWhenNoServerAnswers) {
  test::TMainWindowWorld world;
  // Settings and data file must be in place before Start, because the check is begun during the
  // start.
  world.WriteSettings(kNoUpdateServer + "[\\General]\nAutoCheck=1\n");
  world.MakeDataFile(world.File("Tasks.zlv"));
  test::TModalScript script;  // no dialog may show
  ASSERT_TRUE(world.Start(world.File("Tasks.zlv")));
  // A QPointer turns null when the object is destroyed, which is how the test sees the check end;
  // a plain pointer would dangle.
  QPointer<TfrmCheckUpdates> check = RunningCheck(*world.window);
  ASSERT_FALSE(check.isNull()) << "the start did not begin the daily check";
  EXPECT_FALSE(check->isVisible());
  // The start records the time of the check even though no server answers it.
  EXPECT_GT(world.window->RC.Values().GetFloat(QStringLiteral("LastAutoCheck")), 0);
  EXPECT_TRUE(test::WaitUntil([&] { return check.isNull(); }, 30000)) << "the check never ended";
}

TEST(MainWindowUpdateCheck, TheFirstStartsQuestionTurnsTheDailyCheckOnOrOff) {
  for (const int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
    test::TMainWindowWorld world;
    // kNoUpdateServer ends inside its [\Unsorted] section, so FirstStart lands there too, while
    // the test above opens [\General] for AutoCheck.
    world.WriteSettings(kNoUpdateServer + "FirstStart=1\n");
    world.MakeDataFile(world.File("Tasks.zlv"));
    test::TModalScript script{test::Box(QStringLiteral("auto check for updates"), answer)};
    ASSERT_TRUE(world.Start(world.File("Tasks.zlv")));
    EXPECT_EQ(world.window->RC.Values().GetBool(QStringLiteral("AutoCheck")), answer == mrYes);
    QPointer<TfrmCheckUpdates> check = RunningCheck(*world.window);
    // After No there is no check; after Yes one begins in this very start, not at the next one.
    EXPECT_EQ(check.isNull(), answer == mrNo);
    if (!check.isNull()) {
      EXPECT_TRUE(test::WaitUntil([&] { return check.isNull(); }, 30000));
    }
  }
}

}  // namespace
}  // namespace zelvane
