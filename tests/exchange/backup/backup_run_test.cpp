// A backup run over a data file the program made: the archive holds the open
// file, which reopens; LastBackup and the folder are stored only after a
// complete archive.
#include "exchange/backup/backup_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "data/shared/date_serial.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "exchange/exchange_error.h"
#include "platform/exception.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane {
namespace {

// Calls RunBackup on the fixture's open data module and then looks at what it left: the zip in the
// folder, the connection and the settings in the TSystem row. Moment is a constant clock, so both
// the archive's name and the stored LastBackup can be predicted. Settings that a run must leave
// alone are stored or read before it, to compare with afterwards. The target folder is nested and
// not made here, so a run has to create the whole chain.
class BackupRunTest : public itemtest::ItemFileTest {
 protected:
  QString Folder() const { return QString::fromStdString(dir.File("deep/er/backups")); }
  // at(0) throws when the query gives no row, so a missing system row fails the test instead of
  // reading past the end.
  std::string SystemValue(const char* field) { return Column("SELECT " + std::string(field) + " FROM TSystem", field).at(0); }
  QStringList Archives() const {
    return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  static QDateTime Moment() { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)); }
};

TEST_F(BackupRunTest, ZipsTheOpenFileReopensItAndRecordsTheRunAfterwards) {
  Exec("INSERT INTO TTask (Description, Deleted, IsATask, Recurring, Remind) VALUES ('Backed up task', FALSE, TRUE, FALSE, FALSE)");
  const std::string lastBefore = SystemValue("LastBackup");
  std::vector<int> percents;
  const QString archive = RunBackup(*dm, TBackupRun{Folder(), true, 7}, [] { return Moment(); },
                                    [&](int percent) { percents.push_back(percent); });
  EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("test 2031-05-06 070809.zip"));
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_EQ(Count("TTask", "Description = 'Backed up task'"), 1);
  EXPECT_EQ(SystemValue("BackupDays"), "7");
  EXPECT_EQ(QString::fromStdString(SystemValue("BackupPath")), Folder());
  EXPECT_NE(SystemValue("LastBackup"), lastBefore);
  EXPECT_EQ(dm->T_System->FieldByName("LastBackup")->GetAsDateTime(), DateTimeToSerial(Moment()));
  EXPECT_EQ(percents.back(), 100);

  // The archive's entry is the data file as it was while closed.
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                               "assert z.namelist() == ['test.zlv']\nassert z.testzip() is None\n"
                               "sys.stdout.write(str(len(z.read('test.zlv'))))"),
                archive});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // toLongLong gives 0 for output that is no number, so this fails for an empty entry and for
  // missing output alike.
  EXPECT_GT(python.readAllStandardOutput().toLongLong(), 0);
}

TEST_F(BackupRunTest, WithoutRememberingThePathTheFolderSettingStays) {
  StoreBackupSettings(*dm, QStringLiteral("/kept/folder"), 3);
  // The false leaves BackupPath alone while the days still go from 3 to 5, and the archive lands
  // in Folder(), not in the stored path.
  RunBackup(*dm, TBackupRun{Folder(), false, 5}, [] { return Moment(); });
  EXPECT_EQ(SystemValue("BackupPath"), "/kept/folder");
  EXPECT_EQ(SystemValue("BackupDays"), "5");
  EXPECT_EQ(Archives().size(), 1);
}

TEST_F(BackupRunTest, AFailedArchiveLeavesLastBackupAndReopensTheFile) {
  StoreBackupSettings(*dm, QStringLiteral("/kept/folder"), 3);
  const std::string lastBefore = SystemValue("LastBackup");
  {
    // The inner block ends the limit before the checks on the reopened file.
    TScopedBackupWriteLimit full(1000);
    EXPECT_THROW(RunBackup(*dm, TBackupRun{Folder(), true, 9}, [] { return Moment(); }), platform::EOSError);
  }
  EXPECT_TRUE(dm->DB->Connected());
  // Reopening has to bring the task query back as well as the connection.
  EXPECT_TRUE(dm->Q_Task->Active());
  EXPECT_EQ(SystemValue("LastBackup"), lastBefore);
  EXPECT_EQ(SystemValue("BackupPath"), "/kept/folder");
  EXPECT_EQ(SystemValue("BackupDays"), "3");
  // Holds whether or not the folder was created, as listing a missing directory gives an empty
  // list.
  EXPECT_TRUE(Archives().isEmpty());
}

TEST_F(BackupRunTest, AFolderThatCannotBeMadeLeavesTheFileOpen) {
  // "deep" is the first component of Folder() below the temporary directory, so no directory can
  // be made under it.
  QFile blocker(QString::fromStdString(dir.File("deep")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where a folder must go
  blocker.close();
  EXPECT_THROW(RunBackup(*dm, TBackupRun{Folder(), true, 9}, [] { return Moment(); }), platform::EOSError);
  EXPECT_TRUE(dm->DB->Connected());
}

TEST_F(BackupRunTest, NoOpenFileIsRefused) {
  // A closed database is a broken precondition, reported as EExchangeError, unlike the EOSError of
  // the failed disk work above.
  dm->DB->Close();
  EXPECT_THROW(RunBackup(*dm, TBackupRun{Folder(), true, 9}, [] { return Moment(); }), EExchangeError);
}

}  // namespace
}  // namespace zelvane
