// The handheld synchronisation dialog on a real display against the fake
// device, with a data file made through the data module: Get, the list,
// Synchronize, a second Synchronize, a conflict picked with the keyboard,
// and no device.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <functional>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/clock.h"
#include "exchange/handheld/ce_tasks.h"
#include "exchange/handheld/handheld_sync.h"
#include "exchange/handheld/task_pair_model.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/exchange/handheld/fake_device.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "ui/controls/modal_result.h"
#include "tests/ui/controls/on_screen.h"
#include "ui/dialogs/handheld/ppc_sync.h"

namespace zelvane {
namespace {

using test::Child;

// A message box whose text holds part, closed with result.
test::TModalScript::TAnswer Box(const QString& part, int result = mrOk) {
  return [part, result](QDialog& dialog) {
    QStringList texts;
    // All labels are joined, so it does not matter which one of the box holds the text; the found
    // text is printed when the check fails.
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(part)) << texts.join(QLatin1Char('\n')).toStdString();
    dialog.done(result);
  };
}

// Transfers and the sanitizers take their time.
constexpr int kLongWait = 15000;

class OnScreenPPCSync : public dmtest::DataModuleTest {
 protected:
  void SetUp() override {
    // Returns before the data module and the device are made; the test body is then left out, but
    // TearDown still runs.
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display";
    DataModuleTest::SetUp();
    dm->RefreshAllDatasets();
    device = std::make_unique<handheldtest::TFakeDevice>(dir.File("device.txt"));
  }
  void TearDown() override {
    // The device and the tasks are let go while the data module still stands, the reverse of the
    // order in which they came.
    device.reset();
    list.Clear();
    DataModuleTest::TearDown();
  }

  TAppointment* Task(const char* description, TAppointment* parent = nullptr) {
    auto* task = new TAppointment(&list);
    task->SetIsATask(true);
    task->Description = QString::fromUtf8(description);
    task->BeginDate = ClockToday() + 3;
    list.Add(task);
    if (parent != nullptr) task->SetParent(parent);
    // Saved last, when the parent is set, so the dataset gets the finished task.
    task->SaveToDataset(*dm->Q_Task);
    return task;
  }

  // Puts a record on the fake device as if it had been entered there. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void DeviceRecord(const char* subject) {
    TCETasks tasks;
    ASSERT_TRUE(tasks.Open());
    tasks.Record.Subject = QString::fromUtf8(subject);
    ASSERT_TRUE(tasks.AppendRecord());
  }

  // Reads one column from the model, row by row in its order, independent of what the grid has
  // painted.
  static QStringList Column(TfrmPPCSync& form, int column) {
    QStringList texts;
    for (int row = 0; row < form.Model().rowCount(); ++row) {
      texts << form.Model().index(row, column).data().toString();
    }
    return texts;
  }

  TAppointmentList list;
  std::unique_ptr<handheldtest::TFakeDevice> device;
};

// Three local tasks and one device record give three rows: "Buy stamps" comes from the device,
// "Book the van" and the passport go to it, and "Move house" is not listed because it has a
// subtask.
TEST_F(OnScreenPPCSync, GetListsThePairsAndSynchronizeCopiesThemOnce) {
  TAppointment* parent = Task("Move house");
  Task("Book the van", parent);
  Task("Renew passport \u2013 urgent, with a description long enough to need its tool tip");
  DeviceRecord("Buy stamps");
  int refreshed = 0;
  TfrmPPCSync form(list, list, QString::fromStdString(dir.File("HandheldSync.ini")));
  form.OnRefresh = [&] { ++refreshed; };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(&Child<QPushButton>(form, "btnGet"), Qt::LeftButton);
  // The click only starts the transfer, so the test waits for the rows to arrive.
  ASSERT_TRUE(test::WaitUntil([&] { return form.Model().rowCount() == 3; }, kLongWait));
  EXPECT_EQ(Column(form, TTaskPairModel::kActionColumn), (QStringList{"<<", ">>", ">>"}));
  EXPECT_EQ(Column(form, TTaskPairModel::kRemoteColumn).first(), QStringLiteral("Buy stamps"));
  EXPECT_FALSE(Column(form, TTaskPairModel::kLocalColumn).contains(QStringLiteral("Move house")));
  const QImage listed = test::GrabFromScreen(form);
  test::SaveScreenshot(listed, "ppc_sync_listed");
  test::ExpectNothingClipped(form);
  test::ExpectTextsDrawn(listed, form, {"btnGet", "btnSync", "btnOptions", "btnClose"});

  QTest::mouseClick(&Child<QPushButton>(form, "btnSync"), Qt::LeftButton);
  // The refresh call alone is not enough to go by: the list is also rebuilt, and the actions are
  // read only when its three rows are back.
  ASSERT_TRUE(test::WaitUntil([&] { return refreshed == 1 && Column(form, TTaskPairModel::kActionColumn).size() == 3; }, kLongWait));
  EXPECT_EQ(Column(form, TTaskPairModel::kActionColumn), (QStringList{"=", "=", "="}));
  TAppointment* stamps = list.FindByUID(QStringLiteral("PDA1001"));
  ASSERT_NE(stamps, nullptr);
  EXPECT_EQ(stamps->Description, QStringLiteral("Buy stamps"));
  EXPECT_DOUBLE_EQ(stamps->DateCreated, ClockToday());
  test::SaveScreenshot(test::GrabFromScreen(form), "ppc_sync_synchronized");

  // The list was built anew: a second press sends nothing twice.
  QTest::mouseClick(&Child<QPushButton>(form, "btnSync"), Qt::LeftButton);
  // The rows already show "=" from the first run, so only the second refresh tells that this run
  // is over.
  ASSERT_TRUE(test::WaitUntil([&] { return refreshed == 2; }, kLongWait));
  TCETasks tasks;
  ASSERT_TRUE(tasks.Open());
  // One record made on the device and two sent to it; sending the two again would make five.
  EXPECT_EQ(tasks.RecordCount(), 3);
}

TEST_F(OnScreenPPCSync, AConflictIsLeftUntilTheUserPicksASideWithSpace) {
  TAppointment* task = Task("Dentist");
  TfrmPPCSync form(list, list, QString::fromStdString(dir.File("HandheldSync.ini")));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Called directly, and what it did is used right after it returns, without waiting. This first
  // Get and Synchronize bring the task to the device, so that both sides can then change the same
  // pair.
  form.btnGetClick();
  form.btnSyncClick();
  {
    // Has a block of its own, so this access to the device ends before the form reads it again.
    TCETasks tasks;
    ASSERT_TRUE(tasks.Open());
    ASSERT_TRUE(tasks.ReadRecord());
    tasks.Record.Subject = QStringLiteral("Dentist 9:00");
    ASSERT_TRUE(tasks.WriteRecord());
  }
  // Now both sides differ from what was synchronized, 9:00 on the device and 10:00 here, so
  // neither can simply be copied over the other.
  task->Description = QStringLiteral("Dentist 10:00");
  form.btnGetClick();
  ASSERT_EQ(Column(form, TTaskPairModel::kActionColumn), (QStringList{"?"}));
  test::SaveScreenshot(test::GrabFromScreen(form), "ppc_sync_conflict");
  form.Grid().setFocus();
  // The key goes to the grid, so the row to decide must be its current one first.
  form.Grid().setCurrentIndex(form.Model().index(0, 0));
  QTest::keyClick(&form.Grid(), Qt::Key_Space);
  EXPECT_EQ(Column(form, TTaskPairModel::kActionColumn), (QStringList{">>"}));
  form.btnSyncClick();
  TCETasks tasks;
  ASSERT_TRUE(tasks.Open());
  ASSERT_TRUE(tasks.ReadRecord());
  // Space chose ">>", the way to the device, so the local text has replaced "Dentist 9:00".
  EXPECT_EQ(tasks.Record.Subject, QStringLiteral("Dentist 10:00"));
}

TEST_F(OnScreenPPCSync, NoDeviceSaysSoAndLeavesTheListEmpty) {
  // Set before the form is made and kept for the whole test, so the fake device refuses the
  // connection when Get is pressed.
  handheldtest::TScopedEnv none("ZELVANE_FAKE_DEVICE_FAIL", "connect");
  Task("Renew passport");
  TfrmPPCSync form(list, list, QString::fromStdString(dir.File("HandheldSync.ini")));
  form.CETasks().TimeOut = 100;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Must stand ready before the click, since the message box waits for an answer.
  test::TModalScript script{Box(QStringLiteral("Error connecting to Pocket PC"))};
  QTest::mouseClick(&Child<QPushButton>(form, "btnGet"), Qt::LeftButton);
  // An answered box does not yet mean that Get has ended. The Close button being enabled again
  // shows that the form is back at rest, and only then are the list and the caption checked.
  ASSERT_TRUE(test::WaitUntil([&] { return script.Answered() == 1 && Child<QPushButton>(form, "btnClose").isEnabled(); }, kLongWait));
  EXPECT_EQ(form.Model().rowCount(), 0);
  EXPECT_EQ(Child<QPushButton>(form, "btnGet").text(), QStringLiteral("&Get"));
}

}  // namespace
}  // namespace zelvane
