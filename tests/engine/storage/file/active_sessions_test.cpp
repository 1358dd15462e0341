#include "engine/storage/file/active_sessions.h"

#include <gtest/gtest.h>

#include "engine/storage/file/lock_map.h"
#include "tests/engine/storage/file/table_locks_test_support.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_locks::NativeErrorOf;
using testing_locks::TFileRegion;
using testing_locks::TRegionFaults;
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

int g_sleeps = 0;
void CountSleep(int) {
  ++g_sleeps;
}

// The sessions file of MaxConnections bytes over one real database file, so
// that slots are platform byte locks between processes.
struct TSessionsOver {
  TSessionsOver(const std::string& name, std::int32_t maxConnections, bool create = false) {
    if (create) {
      testing_locks::MakeLockFile(db, name, 1, maxConnections);
    } else {
      db.OpenFile(name, kAccessReadWrite, kShareReadWrite);
    }
    sessions.Open(std::make_unique<TFileRegion>(db, 0, 5, maxConnections, faults));
    sessions.SetSleepProc(CountSleep);
  }
  TVSXDatabaseFile db;
  TRegionFaults faults;
  TVSXActiveSessionsFile sessions;
};

class ActiveSessionsTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  std::string m_name = m_dir.File("sessions.db");
};

TEST_F(ActiveSessionsTest, SessionsOfOneProcessGetTheFirstFreeSlots) {
  TSessionsOver here(m_name, 2, true);
  EXPECT_EQ(here.sessions.MaxSessions(), 2);
  EXPECT_EQ(here.sessions.AddSession(), 0);
  EXPECT_EQ(here.sessions.AddSession(), 1);
  EXPECT_EQ(here.sessions.CountActiveSessions(), 2);
  EXPECT_EQ(
      testutil::MessageOf([&] { here.sessions.AddSession(); }),
      "Cannot connect session. Maximum connections quantity exceeded or database is open in single-user "
      "mode - Native error: 20094");
  here.sessions.RemoveSession(0);
  EXPECT_EQ(here.sessions.CountActiveSessions(), 1);
  EXPECT_EQ(here.sessions.AddSession(), 0);
  here.sessions.RemoveSession(0);
  here.sessions.RemoveSession(1);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.RemoveSession(1); }), 20095);
  EXPECT_EQ(here.sessions.CountActiveSessions(), 0);
}

TEST_F(ActiveSessionsTest, ProcessesGetDifferentSlotsAndAKilledOnesSlotIsFreed) {
  TSessionsOver here(m_name, 3, true);
  ASSERT_EQ(here.sessions.AddSession(), 0);
  ChildProcess child([&](ChildChannel& ch) {
    TSessionsOver there(m_name, 3);
    ch.Send(static_cast<char>('0' + there.sessions.AddSession()));
    ch.Receive();  // killed here
    return 0;
  });
  EXPECT_EQ(child.Receive(), '1');
  EXPECT_EQ(here.sessions.CountActiveSessions(), 2);
  EXPECT_EQ(here.sessions.AddSession(), 2);
  child.KillHard();
  EXPECT_EQ(here.sessions.CountActiveSessions(), 2);
  EXPECT_EQ(here.sessions.AddSession(), 1);
  for (int slot : {0, 1, 2}) here.sessions.RemoveSession(slot);
}

TEST_F(ActiveSessionsTest, ASingleUserHolderKeepsOthersOut) {
  TSessionsOver here(m_name, 3, true);
  ChildProcess child([&](ChildChannel& ch) {
    TSessionsOver there(m_name, 3);
    ch.Send(there.sessions.RegisterSingleUser() ? 'S' : 'F');
    if (ch.Receive() != 'U') return 1;
    there.sessions.UnregisterSingleUser();
    ch.Send('D');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'S');
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.AddSession(); }), 20094);
  EXPECT_FALSE(here.sessions.RegisterSingleUser());
  EXPECT_EQ(here.sessions.CountActiveSessions(), 3);
  child.Send('U');
  ASSERT_EQ(child.Receive(), 'D');
  EXPECT_EQ(here.sessions.CountActiveSessions(), 0);
  // A multi-user connection elsewhere keeps a single-user opener out too.
  ASSERT_EQ(here.sessions.AddSession(), 0);
  EXPECT_FALSE(here.sessions.RegisterSingleUser());
  here.sessions.RemoveSession(0);
  EXPECT_TRUE(here.sessions.RegisterSingleUser());
  here.sessions.UnregisterSingleUser();
  child.Send('Q');
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(ActiveSessionsTest, SingleUserModeDoesNotTouchTheFile) {
  TSessionsOver here(m_name, 2, true);
  here.sessions.SetMultiUser(false);
  EXPECT_EQ(here.sessions.AddSession(), 0);
  EXPECT_EQ(here.sessions.AddSession(), 0);
  here.sessions.RemoveSession(0);
  EXPECT_EQ(here.faults.fileLockCalls, 0);
}

// A wait for the sessions file that fails must not let the operation go on
// without the lock.
TEST_F(ActiveSessionsTest, AFailedWaitIsAnError) {
  TSessionsOver here(m_name, 2, true);
  ASSERT_EQ(here.sessions.AddSession(), 0);
  here.faults.refuseFileLock = true;
  g_sleeps = 0;
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.AddSession(); }), 20094);
  EXPECT_EQ(g_sleeps, kLockAttempts);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.RemoveSession(0); }), 20095);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.CountActiveSessions(); }), 30484);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.UnregisterSingleUser(); }), 20241);
  EXPECT_FALSE(here.sessions.RegisterSingleUser());
  here.faults.refuseFileLock = false;
  EXPECT_EQ(here.sessions.CountActiveSessions(), 1);  // slot 0 still held
  here.sessions.RemoveSession(0);
}

TEST_F(ActiveSessionsTest, LostLocksFailAtOnce) {
  TSessionsOver here(m_name, 2, true);
  ASSERT_EQ(here.sessions.AddSession(), 0);
  here.faults.locksLost = true;
  g_sleeps = 0;
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.AddSession(); }), 20094);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.RemoveSession(0); }), 20095);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.CountActiveSessions(); }), 30484);
  EXPECT_EQ(NativeErrorOf([&] { here.sessions.RegisterSingleUser(); }), 20240);
  EXPECT_EQ(g_sleeps, 0);
  here.faults.locksLost = false;
  here.sessions.RemoveSession(0);
}

TEST(ActiveSessionsClosed, OperationsNameTheClosedFile) {
  TVSXActiveSessionsFile sessions;
  EXPECT_EQ(NativeErrorOf([&] { sessions.AddSession(); }), 20156);
  EXPECT_EQ(NativeErrorOf([&] { sessions.CountActiveSessions(); }), 20156);
}

}  // namespace
}  // namespace vsx
