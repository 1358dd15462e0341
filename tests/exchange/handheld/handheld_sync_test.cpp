/*
 * Runs the synchronisation of tasks against the fake handheld, from scan to copied records. Each
 * test sets up tasks in a real data file and records on the device, lets THandheldSync pair them
 * and choose an action, and then looks at both sides. What was equal at the last run passes from
 * one run to the next through the state file, so many tests synchronise once before making the
 * change they are about. The last tests cover missing devices, failing reads, cancelling and
 * moving through records.
 */
#include "exchange/handheld/handheld_sync.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/shared/clock.h"
#include "exchange/exchange_error.h"
#include "exchange/handheld/ce_tasks.h"
#include "tests/exchange/exchange_test_support.h"
#include "tests/exchange/handheld/fake_device.h"

namespace zelvane {
namespace {

using handheldtest::TFakeDevice;
using handheldtest::TScopedEnv;

// Gives each test its own device file and state file in the folder of the data file, so
// identifiers start again at 1001 and no earlier synchronisation is remembered.
class HandheldSyncTest : public exchangetest::ExchangeFileTest {
 protected:
  void SetUp() override {
    ExchangeFileTest::SetUp();
    // Comes after the base class's SetUp, which prepares the folder the path points into.
    device = std::make_unique<TFakeDevice>(dir.File("device.txt"));
    stateFile = Path("HandheldSync.ini");
  }
  void TearDown() override {
    // Puts the environment back before the base class takes the data file down.
    device.reset();
    ExchangeFileTest::TearDown();
  }

  TAppointment* AddTask(const QString& description, TAppointment* parent = nullptr) {
    auto* task = new TAppointment(&appointments);
    task->SetIsATask(true);
    task->Description = description;
    task->BeginDate = 46000;
    appointments.Add(task);
    // The parent is set before saving, so that the saved row already contains the link.
    if (parent != nullptr) task->SetParent(parent);
    task->SaveToDataset(*dm->Q_Task);
    return task;
  }

  // Appends records straight to the device.
  std::uint32_t AddRecord(const QString& subject, double due = 46005) {
    // Goes through TCETasks like the real program, so the record has the true byte form. The
    // connection is this function's own, and the returned identifier is the one the device gave.
    TCETasks tasks;
    EXPECT_TRUE(tasks.Open());
    tasks.Record.Subject = subject;
    tasks.Record.StartDate = 45999;
    tasks.Record.DueDate = due;
    EXPECT_TRUE(tasks.AppendRecord());
    return tasks.CurrentOid();
  }

  // Only scans, so neither side is changed and the pairs can be examined as found.
  std::vector<TTaskPair> Scan() {
    THandheldSync sync(appointments, appointments, stateFile);
    TCETasks tasks;
    EXPECT_TRUE(sync.Scan(tasks));
    return sync.Pairs();
  }

  // Scans and synchronises once; the actions the scan chose.
  QStringList ScanAndSync() {
    // Both objects are new for each run; what the run knows of the last one must come from the
    // state file, the tasks and the device.
    THandheldSync sync(appointments, appointments, stateFile);
    TCETasks tasks;
    EXPECT_TRUE(sync.Scan(tasks));
    QStringList actions;
    for (const TTaskPair& pair : sync.Pairs()) actions << PairActionText(pair.Action);
    EXPECT_TRUE(sync.Synchronize(tasks));
    return actions;
  }

  std::vector<TCETaskRecord> DeviceRecords() {
    TCETasks tasks;
    std::vector<TCETaskRecord> records;
    EXPECT_TRUE(tasks.Open());
    // The count limits the loop, because Next does not move past the last record.
    for (int i = 0; i < tasks.RecordCount(); ++i) {
      tasks.ReadRecord();
      records.push_back(tasks.Record);
      tasks.Next();
    }
    return records;
  }

  std::unique_ptr<TFakeDevice> device;
  QString stateFile;
};

TEST_F(HandheldSyncTest, AFirstSyncSendsTasksWithoutSubtasksNeverAParent) {
  TAppointment* parent = AddTask(QStringLiteral("Move house"));
  TAppointment* child = AddTask(QStringLiteral("Book the van"), parent);
  TAppointment* single = AddTask(QStringLiteral("Renew passport"));
  // Three tasks but two actions: the parent is left out, its subtask and the single task go to the
  // device.
  EXPECT_EQ(ScanAndSync(), (QStringList{">>", ">>"}));
  const std::vector<TCETaskRecord> records = DeviceRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Subject, QStringLiteral("Book the van"));
  EXPECT_EQ(records[1].Subject, QStringLiteral("Renew passport"));
  EXPECT_TRUE(parent->UID.isEmpty() || !parent->UID.startsWith("PDA"));
  // The UID is "PDA" and the identifier the device gave, 1001 being the first on an empty device.
  // It ties task and record together in later runs.
  EXPECT_EQ(child->UID, QStringLiteral("PDA1001"));
  EXPECT_EQ(single->UID, QStringLiteral("PDA1002"));
  TAppointmentList reloaded;
  // Read afresh from the data file, which shows that the new UID was saved and not just set in
  // memory.
  ReloadFromFile(reloaded);
  ASSERT_NE(reloaded.FindByUID(QStringLiteral("PDA1002")), nullptr);
  EXPECT_EQ(reloaded.FindByUID(QStringLiteral("PDA1002"))->Description, QStringLiteral("Renew passport"));
}

TEST_F(HandheldSyncTest, ASecondRunFindsEveryPairEqualAndAddsNothing) {
  AddTask(QStringLiteral("Renew passport"));
  ScanAndSync();
  EXPECT_EQ(ScanAndSync(), (QStringList{"="}));
  EXPECT_EQ(DeviceRecords().size(), 1u);
  EXPECT_EQ(appointments.Count(), 1);
}

TEST_F(HandheldSyncTest, ADeviceRecordWithoutTaskComesInAsATaskDatedToday) {
  // Half past the day, so that cutting the time off DateCreated shows: 46100.5 becomes 46100.
  TScopedClock clock(46100.5);
  const std::uint32_t oid = AddRecord(QStringLiteral("Buy stamps"), 46107.25);
  EXPECT_EQ(ScanAndSync(), (QStringList{"<<"}));
  TAppointment* task = appointments.FindByUID(HandheldTaskUID(oid));
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->IsATask);
  EXPECT_EQ(task->Description, QStringLiteral("Buy stamps"));
  EXPECT_DOUBLE_EQ(task->DateCreated, 46100);
  // The task begins on the day of the record's due date, 46107.25 without its time, not on its
  // start date 45999.
  EXPECT_DOUBLE_EQ(task->BeginDate, 46107);
}

TEST_F(HandheldSyncTest, OnlyTheSideChangedSinceTheLastSyncIsCopied) {
  TAppointment* kept = AddTask(QStringLiteral("Water plants"));
  TAppointment* edited = AddTask(QStringLiteral("Call Ilse"));
  ScanAndSync();
  // The device changes one record; the organiser another task.
  {
    TCETasks tasks;
    ASSERT_TRUE(tasks.Open());
    // 1001 is the record of the first task, sent by the synchronisation above.
    ASSERT_GE(tasks.SeekToOid(1001), 0);
    ASSERT_TRUE(tasks.ReadRecord());
    tasks.Record.Subject = QStringLiteral("Water the plants");
    ASSERT_TRUE(tasks.WriteRecord());
  }
  edited->Description = QStringLiteral("Call Ilse back");
  // The whole database changed after the organiser's edit: the old rule
  // would have turned both pairs toward the organiser.
  EXPECT_EQ(ScanAndSync(), (QStringList{"<<", ">>"}));
  EXPECT_EQ(kept->Description, QStringLiteral("Water the plants"));
  EXPECT_EQ(DeviceRecords()[1].Subject, QStringLiteral("Call Ilse back"));
}

TEST_F(HandheldSyncTest, BothSidesChangedIsAConflictLeftUntilTheUserPicks) {
  TAppointment* task = AddTask(QStringLiteral("Dentist"));
  ScanAndSync();
  {
    TCETasks tasks;
    ASSERT_TRUE(tasks.Open());
    tasks.ReadRecord();
    tasks.Record.Subject = QStringLiteral("Dentist 9:00");
    ASSERT_TRUE(tasks.WriteRecord());
  }
  task->Description = QStringLiteral("Dentist 10:00");
  // Synchronize skips a conflict, so the two texts below are still different.
  EXPECT_EQ(ScanAndSync(), (QStringList{"?"}));
  EXPECT_EQ(task->Description, QStringLiteral("Dentist 10:00"));
  EXPECT_EQ(DeviceRecords()[0].Subject, QStringLiteral("Dentist 9:00"));
  // The user picks the organiser's side.
  THandheldSync sync(appointments, appointments, stateFile);
  TCETasks tasks;
  // A new scan finds the conflict again, since leaving it did not count as a synchronisation.
  ASSERT_TRUE(sync.Scan(tasks));
  // Unreadable is something a scan finds, not something a user may choose, so it is refused.
  EXPECT_FALSE(sync.SetAction(0, kPairUnreadable));
  ASSERT_TRUE(sync.SetAction(0, kPairToHandheld));
  ASSERT_TRUE(sync.Synchronize(tasks));
  EXPECT_EQ(DeviceRecords()[0].Subject, QStringLiteral("Dentist 10:00"));
  EXPECT_EQ(ScanAndSync(), (QStringList{"="}));
}

TEST_F(HandheldSyncTest, ARecordTooLargeForTheBufferIsUnreadableAndCopiedNeitherWay) {
  AddRecord(QStringLiteral("small"));
  // 3000 characters are 6000 bytes in UTF-16, more than the read buffer of the tasks takes.
  const std::uint32_t large = AddRecord(QString(3000, QLatin1Char('x')));
  TAppointment* paired = AddTask(QStringLiteral("mine"));
  // Pairs the task with the large record by UID, without a synchronisation having taken place.
  paired->UID = HandheldTaskUID(large);
  const std::vector<TTaskPair> pairs = Scan();
  ASSERT_EQ(pairs.size(), 2u);  // the paired task is not offered again
  EXPECT_EQ(pairs[0].Remote.Subject, QStringLiteral("small"));
  EXPECT_EQ(pairs[1].Action, kPairUnreadable);
  EXPECT_EQ(pairs[1].RemoteOid, large);
  EXPECT_TRUE(pairs[1].Remote.Subject.isEmpty());  // not the small record's
  EXPECT_EQ(pairs[1].LocalItem, paired);
  // Even a full run must leave the task alone: there is no readable text to copy in.
  ScanAndSync();
  EXPECT_EQ(paired->Description, QStringLiteral("mine"));
}

TEST_F(HandheldSyncTest, ARecordPointingPastItsBytesIsUnreadable) {
  TCETaskRecord fine;
  fine.Subject = QStringLiteral("fine");
  const QByteArray bytes = EncodePropValues(TCETasks::EncodeTask(fine));
  // Written by hand because the encoder would not make such a record. Record 3000 is sound; 4000
  // is a lone 16-byte entry whose text is said to begin at 16 and be 64 bytes long, in a record
  // that ends at 16.
  std::ofstream(dir.File("device.txt"))
      << "zelvane-fake-device 1\nnext 5000\ndb 0 Tasks Database\nrec 3000 16 " << bytes.toHex().toStdString()
      << "\nrec 4000 1 1f003700000000001000000040000000\n";
  const std::vector<TTaskPair> pairs = Scan();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].Action, kPairUnreadable);
  EXPECT_EQ(pairs[1].RemoteOid, 4000);
}

TEST_F(HandheldSyncTest, NoDeviceFailsToConnectAfterTheTimeOutOnce) {
  // The fake still reports a successful start but sends no event, so Open must give up by its own
  // time-out.
  TScopedEnv none("ZELVANE_FAKE_DEVICE_FAIL", "connect");
  TCETasks tasks;
  tasks.TimeOut = 50;
  int errors = 0;
  tasks.OnConnectError = [&] { ++errors; };
  EXPECT_FALSE(tasks.Open());
  EXPECT_EQ(errors, 1);
  // Without a connection these calls return false and do not report the connect error again.
  EXPECT_FALSE(tasks.ReadRecord());
  EXPECT_FALSE(tasks.AppendRecord());
}

TEST_F(HandheldSyncTest, NoBridgeLibraryFailsToConnectAtOnce) {
  // The failed load also takes away the fake bridge bound in SetUp, or Open below would succeed.
  ASSERT_FALSE(LoadRapiLibrariesFrom(Path("missing/libzelvane-rapi.so")));
  TCETasks tasks;
  int errors = 0;
  tasks.OnConnectError = [&] { ++errors; };
  EXPECT_FALSE(tasks.Open());
  EXPECT_EQ(errors, 1);
  THandheldSync sync(appointments, appointments, stateFile);
  EXPECT_FALSE(sync.Scan(tasks));
}

TEST_F(HandheldSyncTest, AReadFailureIsAnErrorNotAnEmptyList) {
  AddRecord(QStringLiteral("one"));
  // Switched on only after the record was added, so the scan is the first to meet the failure.
  TScopedEnv failing("ZELVANE_FAKE_DEVICE_FAIL", "read");
  THandheldSync sync(appointments, appointments, stateFile);
  TCETasks tasks;
  EXPECT_THROW(sync.Scan(tasks), EExchangeError);
  // The connection must be closed even though the scan left by an exception.
  EXPECT_FALSE(tasks.Active());
}

TEST_F(HandheldSyncTest, CancellingTheScanLeavesAnEmptyList) {
  AddRecord(QStringLiteral("one"));
  AddRecord(QStringLiteral("two"));
  THandheldSync sync(appointments, appointments, stateFile);
  // Returning true from OnStep asks the scan to stop.
  sync.OnStep = [] { return true; };
  TCETasks tasks;
  // Cancelling is not a failure: the scan returns true but drops whatever pairs it had begun to
  // collect.
  ASSERT_TRUE(sync.Scan(tasks));
  EXPECT_TRUE(sync.Pairs().empty());
}

TEST_F(HandheldSyncTest, MovingThroughRecordsStopsAtTheEnds) {
  AddRecord(QStringLiteral("one"));
  AddRecord(QStringLiteral("two"));
  TCETasks tasks;
  ASSERT_TRUE(tasks.Open());
  EXPECT_EQ(tasks.RecordCount(), 2);
  // Open stands on the first record, so there is nothing before it.
  EXPECT_FALSE(tasks.Prior());
  EXPECT_TRUE(tasks.Next());
  EXPECT_FALSE(tasks.Next());
  // Positions count from 0, so the failed Next has left it on the second of two records.
  EXPECT_EQ(tasks.Position(), 1);
  ASSERT_TRUE(tasks.ReadRecord());
  EXPECT_EQ(tasks.Record.Subject, QStringLiteral("two"));
  EXPECT_TRUE(tasks.DeleteRecord());
  EXPECT_EQ(tasks.RecordCount(), 1);
}

}  // namespace
}  // namespace zelvane
