// A backup while another organiser instance (a dm_peer process) has the data
// file open: the exclusive access the backup dialog takes makes the other
// instance give way while the file is closed and zipped, and it comes back
// afterwards with its data; the archive holds the file.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "exchange/backup/backup_run.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/peer_process.h"

namespace zelvane::dmtest {
namespace {

class BackupPeerProcessTest : public DataModuleTest {};

TEST_F(BackupPeerProcessTest, TheOtherInstanceGivesWayForTheBackupAndComesBack) {
  TPeerProcess peer;
  peer.Ok("timings 200 100 20 3 1");
  peer.Ok("open " + FileName().toStdString());
  peer.Ok("addtask Written by the other instance");
  peer.ClearEvents();

  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Backup data..."), 10));
  EXPECT_TRUE(peer.WaitFor("overlay Database temporary locked...|Reason: Backup data...", 3000));
  const QString folder = QString::fromStdString(dir.File("backups"));
  const QString archive = RunBackup(*dm, TBackupRun{folder, true, 7}, [] { return QDateTime::currentDateTime(); });
  EXPECT_TRUE(dm->DB->Connected());
  dm->ReleaseExclusiveLock(true);

  EXPECT_TRUE(peer.WaitFor("overlay-hidden", 5000));
  EXPECT_EQ(peer.Ok("names"), "Written by the other instance");
  EXPECT_TRUE(QFileInfo(archive).isFile());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
  EXPECT_EQ(peer.Quit(), 0);
}

}  // namespace
}  // namespace zelvane::dmtest
