// Work on the closed data file under the exclusive lock (a repair, a copy)
// while other processes want the file: a dm_peer instance waiting for the
// lock stays out however long the work takes, another opener's brief look
// does not fail the reopen, and the guard keeps openers out of a copy.
#include <gtest/gtest.h>

#include <QFile>
#include <vector>
#include <memory>
#include <chrono>
#include <string>
#include <thread>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/peer_process.h"
#include "tests/platform/child_process.h"

namespace zelvane::dmtest {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using TUse = TDM::TClosedFileUse;

class ClosedFileWorkTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // A request counts as abandoned after 2 s.
    dm->SetLockTimings(ShortLockTimings(2, 0));
    file = FileName().toStdString();
  }
  void Open(TPeerProcess& peer) {
    peer.Ok(PeerTimingsLine(dm->LockTimings()));
    peer.Ok("open " + file);
  }
  // An open as the engine's shared one makes it, from another process; its
  // error code.
  std::uint32_t SharedOpenElsewhere() {
    ChildProcess other([&](ChildChannel&) {
      platform::TFileHandle handle;
      return static_cast<int>(handle.Open(file, platform::TFileAccess::ReadWrite, platform::TFileShare::ReadWrite,
                                          platform::TFileCreation::OpenExisting));
    });
    return static_cast<std::uint32_t>(other.Wait());
  }

  std::string file;
};

// The repair and the compact open the file themselves, so no guard keeps
// the others out: the waiting instance must not look in, nor take the old
// request for a dead requester's, however long they take, nor when the
// rewritten file has just taken the name. Runs about 4 s.
TEST_F(ClosedFileWorkTest, AWaitingInstanceStaysOutOfARepairLongerThanARequestsAbandonAgeAndComesBackAfter) {
  TPeerProcess peer;
  Open(peer);
  peer.Ok("addtask Written by the other instance");
  peer.ClearEvents();
  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Repairing..."), 10));
  const Clock::time_point requested = Clock::now();
  ASSERT_TRUE(peer.WaitFor("overlay Database temporary locked...", 3000));

  std::string log;
  bool repaired = false;
  dm->WorkOnClosedFile(TUse::OpenedByWork, [&](platform::TFileHandle* guard) {
    EXPECT_EQ(guard, nullptr);
    // The repair's copying, slowed past the age.
    std::this_thread::sleep_until(requested + std::chrono::milliseconds(2600));
    repaired = dm->DB->RepairDatabase(log);
    // A slow folder flush or a busy machine: the waiting instance polls
    // several times with the new file already under the name.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  });
  EXPECT_TRUE(repaired) << log;
  EXPECT_TRUE(dm->DB->Connected());
  // The repair put a new file in the old one's place: the mark followed it.
  const std::string afterRepair = peer.Ok("state");
  EXPECT_EQ(afterRepair.rfind("state=waiting connected=0", 0), 0u) << afterRepair;
  dm->WorkOnClosedFile(TUse::OpenedByWork, [&](platform::TFileHandle*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dm->DB->CompactDatabase();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  });
  const std::string afterCompact = peer.Ok("state");
  EXPECT_EQ(afterCompact.rfind("state=waiting connected=0", 0), 0u) << afterCompact;
  EXPECT_FALSE(peer.Saw("overlay-hidden"));
  EXPECT_EQ(Column("SELECT LockRequest FROM TSystem", "LockRequest"), std::vector<std::string>{"Repairing..."});
  dm->ReleaseExclusiveLock(true);

  EXPECT_TRUE(peer.WaitFor("overlay-hidden", 5000));
  // Its row went through the repair.
  EXPECT_EQ(peer.Ok("rows"), "1");
  EXPECT_EQ(peer.Ok("lockrow"), "|0");
  EXPECT_EQ(peer.Quit(), 0);
}

// The holder's exclusive reopen meets another opener's look at the file (a
// new instance starting, a waiting one's retry): it waits it out.
TEST_F(ClosedFileWorkTest, TheExclusiveReopenWaitsOutAnotherOpenersBriefLook) {
  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Repairing..."), 10));
  std::unique_ptr<ChildProcess> look;
  dm->WorkOnClosedFile(TUse::OpenedByWork, [&](platform::TFileHandle*) {
    look = std::make_unique<ChildProcess>([&](ChildChannel& ch) {
      platform::TFileHandle handle;
      if (handle.Open(file, platform::TFileAccess::ReadWrite, platform::TFileShare::ReadWrite,
                      platform::TFileCreation::OpenExisting) != platform::kErrorSuccess)
        return 1;
      ch.Send('o');
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      return 0;
    });
    ASSERT_EQ(look->Receive(), 'o');
  });
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_TRUE(dm->DB->Exclusive());
  EXPECT_FALSE(dm->DB->ReadOnly());
  EXPECT_EQ(look->Wait(), 0);
  dm->ReleaseExclusiveLock(true);
}

// Holding, the guard keeps every opener out while the file is closed and
// reads it; without the lock there is no guard and the file opens shared
// again. A failing work still leaves the file open.
TEST_F(ClosedFileWorkTest, TheGuardKeepsOpenersOutOfACopyAndReadsTheFile) {
  ASSERT_TRUE(dm->RequestExclusiveLock(QStringLiteral("Backup data..."), 10));
  dm->WorkOnClosedFile(TUse::ReadThroughGuard, [&](platform::TFileHandle* guard) {
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(SharedOpenElsewhere(), platform::kErrorSharingViolation);
    // Read through the guard and by a reader that ignores share modes (the
    // backup's): the same bytes.
    QFile data(FileName());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray plain = data.readAll();
    std::vector<std::byte> read(static_cast<std::size_t>(plain.size()) + 1);
    std::size_t done = 0;
    ASSERT_EQ(guard->Read(0, read, done), platform::kErrorSuccess);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.data()), static_cast<qsizetype>(done)), plain);
  });
  EXPECT_THROW(dm->WorkOnClosedFile(TUse::ReadThroughGuard,
                                    [](platform::TFileHandle*) { throw platform::Exception("the copy failed"); }),
               platform::Exception);
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_TRUE(dm->HoldsExclusiveLock());
  dm->ReleaseExclusiveLock(true);

  dm->WorkOnClosedFile(TUse::ReadThroughGuard, [&](platform::TFileHandle* guard) {
    EXPECT_EQ(guard, nullptr);
    EXPECT_EQ(SharedOpenElsewhere(), platform::kErrorSuccess);
  });
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_FALSE(dm->DB->Exclusive());
}

}  // namespace
}  // namespace zelvane::dmtest
