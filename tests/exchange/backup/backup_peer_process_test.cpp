// A backup while another organiser instance (a dm_peer process) has the data
// file open: the exclusive access the backup dialog takes makes the other
// instance give way while the file is closed and zipped, and it comes back
// afterwards with its data; the archive holds the file.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// A copy that outlasts the age at which a request counts as abandoned (2 s
// here): the other instance must not take the request for a dead one's and
// come back while the file is being zipped; it stays out until the release.
// The copy is slowed at its first progress report. Runs about 3 seconds.
TEST_F(BackupPeerProcessTest, ACopyLongerThanARequestsAbandonAgeKeepsTheOtherInstanceOutUntilTheRelease) {
  dm->SetLockTimings(ShortLockTimings(2, 0));
  TPeerProcess peer;
  peer.Ok(PeerTimingsLine(dm->LockTimings()));
  peer.Ok("open " + FileName().toStdString());
  peer.Ok("addtask Written by the other instance");
  peer.ClearEvents();

  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Backup data..."), 10));
  const auto requested = std::chrono::steady_clock::now();
  ASSERT_TRUE(peer.WaitFor("overlay Database temporary locked...", 3000));
  std::string duringCopy;
  bool cameBackDuringCopy = false;
  const QString folder = QString::fromStdString(dir.File("backups"));
  const QString archive = RunBackup(
      *dm, TBackupRun{folder, true, 7}, [] { return QDateTime::currentDateTime(); },
      [&](int percent) {
        if (percent != 0) return;
        std::this_thread::sleep_until(requested + std::chrono::milliseconds(2600));
        duringCopy = peer.Ok("state");
        cameBackDuringCopy = peer.Saw("overlay-hidden");
      });
  EXPECT_EQ(duringCopy.rfind("state=waiting connected=0", 0), 0u) << duringCopy;
  EXPECT_FALSE(cameBackDuringCopy);
  // The request is still there for the others, and the file is held again.
  EXPECT_EQ(Column("SELECT LockRequest FROM TSystem", "LockRequest"), std::vector<std::string>{"Backup data..."});
  EXPECT_TRUE(dm->HoldsExclusiveLock());
  EXPECT_FALSE(peer.Saw("overlay-hidden"));
  dm->ReleaseExclusiveLock(true);

  EXPECT_TRUE(peer.WaitFor("overlay-hidden", 5000));
  EXPECT_EQ(peer.Ok("names"), "Written by the other instance");
  EXPECT_EQ(peer.Ok("lockrow"), "|0");
  EXPECT_TRUE(QFileInfo(archive).isFile());
  EXPECT_EQ(peer.Quit(), 0);
}

}  // namespace
}  // namespace zelvane::dmtest
