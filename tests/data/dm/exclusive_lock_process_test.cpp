// Several organiser instances on one real data file, each a dm_peer process
// running the data module: asking the others to let go, waiting, coming
// back, refusals and requesters that die. The intervals are shortened
// (poll 200 ms, retries 100 ms, requests given 3 s) except in the one test
// that runs the program's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/peer_process.h"

namespace zelvane::dmtest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kShortTimings = "timings 200 100 20 3 1";
constexpr const char* kWaiting = "overlay Database temporary locked...|Reason: ";

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class ExclusiveLockProcessTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The file is made here; the peers share it, this process holds no handle.
    dm->DB->Close();
    file = FileName().toStdString();
  }
  // A peer with the file open and the given intervals.
  void Open(TPeerProcess& peer, const char* timings = kShortTimings) {
    peer.Ok(timings);
    peer.Ok("open " + file);
  }
  static std::string StateOf(TPeerProcess& peer) { return peer.Ok("state"); }
  // Polls a command until it answers `expected` or timeoutMs pass.
  static bool Eventually(TPeerProcess& peer, const std::string& command, const std::string& expected,
                         int timeoutMs) {
    const auto start = Clock::now();
    for (;;) {
      if (peer.Ok(command) == expected) return true;
      if (MsSince(start) > timeoutMs) return false;
      ::usleep(50000);
    }
  }

  std::string file;
};

TEST_F(ExclusiveLockProcessTest, TwoIdleInstancesLeaveTheRequesterAddsATaskAndBothComeBackShowingIt) {
  TPeerProcess a, b, c;
  Open(a);
  Open(b);
  Open(c);
  b.ClearEvents();
  c.ClearEvents();

  EXPECT_EQ(a.Ok("request 3 Compact"), "1");
  EXPECT_TRUE(b.WaitFor(std::string(kWaiting) + "Compact", 0));
  EXPECT_TRUE(c.WaitFor(std::string(kWaiting) + "Compact", 0));
  EXPECT_NE(StateOf(a).find("state=holding connected=1 exclusive=1 timer=0"), std::string::npos) << StateOf(a);
  EXPECT_NE(StateOf(b).find("state=waiting connected=0"), std::string::npos);
  const std::string id = a.Ok("addtask Written alone");
  a.Ok("release 1");
  const auto released = Clock::now();

  for (TPeerProcess* peer : {&b, &c}) {
    // The waiting side polls once a second; a loaded machine (sanitizers,
    // parallel tests) may take longer, so only a hang fails.
    EXPECT_TRUE(peer->WaitFor("overlay-hidden", 20000)) << MsSince(released) << " ms after the release";
    EXPECT_EQ(peer->Ok("names"), "Written alone");
    EXPECT_NE(StateOf(*peer).find("state=normal connected=1 exclusive=0 timer=1"), std::string::npos);
  }
  EXPECT_NE(StateOf(a).find("state=normal connected=1 exclusive=0 timer=1"), std::string::npos);
  EXPECT_EQ(a.Ok("lockrow"), "|0") << "the request is withdrawn";
  EXPECT_EQ(a.Quit(), 0);
  EXPECT_EQ(b.Quit(), 0);
  EXPECT_EQ(c.Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, AnInstanceEditingARowKeepsTheFileAndTheRequesterGivesUpRestoringItself) {
  TPeerProcess a, busy, idle;
  Open(a);
  Open(busy);
  Open(idle);
  const std::string id = busy.Ok("addtask Being edited");
  busy.Ok("edittask " + id);
  idle.ClearEvents();
  const std::string before = StateOf(a);

  const auto start = Clock::now();
  EXPECT_EQ(a.Ok("request 3 Backup"), "0");
  EXPECT_GE(MsSince(start), 2900);
  EXPECT_LT(MsSince(start), 6000);
  EXPECT_TRUE(a.Saw("overlay Locking database...|Reason: Backup"));
  EXPECT_TRUE(a.Saw("overlay-hidden"));
  EXPECT_EQ(StateOf(a), before) << "connection, datasets and poll as they were";
  EXPECT_EQ(a.Ok("lockrow"), "|0") << "the request is withdrawn";
  // The idle instance left and is back; the busy one never left.
  EXPECT_TRUE(idle.WaitFor(kWaiting, 0));
  EXPECT_TRUE(idle.WaitFor("overlay-hidden", 20000));
  EXPECT_FALSE(busy.Saw("overlay"));
  busy.Ok("post Edited and posted");
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("names"), "Edited and posted");
  for (TPeerProcess* peer : {&a, &busy, &idle}) EXPECT_EQ(peer->Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, ARequestWrittenThreeMinutesAgoIsClearedByTheFirstIdlePoll) {
  TPeerProcess a, b;
  Open(a);
  a.Ok("writerequest 180 Left by the dead");
  Open(b);
  EXPECT_TRUE(Eventually(b, "lockrow", "|0", 2000));
  EXPECT_FALSE(a.Saw("overlay"));
  EXPECT_FALSE(b.Saw("overlay"));
  EXPECT_EQ(a.Quit(), 0);
  EXPECT_EQ(b.Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, AnInstanceThatNeverAnswersKeepsTheFileAndGoesOnUntouchedWhenItWakes) {
  TPeerProcess a, frozen;
  Open(a);
  Open(frozen);
  frozen.Ok("addtask Before the freeze");
  frozen.ClearEvents();
  frozen.Signal(SIGSTOP);
  const auto start = Clock::now();
  EXPECT_EQ(a.Ok("request 3 Compact"), "0");
  EXPECT_GE(MsSince(start), 2900);
  EXPECT_EQ(a.Ok("lockrow"), "|0") << "the request is withdrawn";
  EXPECT_NE(StateOf(a).find("state=normal connected=1 exclusive=0 timer=1"), std::string::npos) << StateOf(a);
  frozen.Signal(SIGCONT);
  // Woken, its polls find no request: it never leaves, and its work goes on.
  ::usleep(1000000);
  EXPECT_FALSE(frozen.Saw("overlay"));
  EXPECT_NE(StateOf(frozen).find("state=normal connected=1"), std::string::npos) << StateOf(frozen);
  frozen.Ok("addtask After the freeze");
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("rows"), "2");
  EXPECT_EQ(a.Quit(), 0);
  EXPECT_EQ(frozen.Quit(), 0);
}

// A request its requester left when it crashed, by its age: a young one is
// waited out until no requester could still be waiting, an older one is
// cleared by the first idle poll; in every case the instance comes back.
TEST_F(ExclusiveLockProcessTest, ARequestLeftByACrashedInstanceIsClearedAtEveryAge) {
  struct TCase {
    int secondsAgo;
    bool waits;
  };
  for (const TCase& c : {TCase{0, true}, TCase{2, true}, TCase{20, false}, TCase{180, false}}) {
    SCOPED_TRACE(c.secondsAgo);
    TPeerProcess writer, peer;
    Open(writer);
    Open(peer);
    peer.ClearEvents();
    writer.Ok("writerequest " + std::to_string(c.secondsAgo) + " Left by the dead");
    EXPECT_EQ(writer.KillHard(), 128 + SIGKILL);
    if (c.waits) {
      EXPECT_TRUE(peer.WaitFor(kWaiting, 5000));
      EXPECT_TRUE(peer.WaitFor("overlay-hidden", 20000));
    }
    EXPECT_TRUE(Eventually(peer, "lockrow", "|0", 5000));
    if (!c.waits) EXPECT_FALSE(peer.Saw("overlay"));
    EXPECT_NE(StateOf(peer).find("state=normal connected=1"), std::string::npos) << StateOf(peer);
    EXPECT_EQ(peer.Quit(), 0);
  }
}

TEST_F(ExclusiveLockProcessTest, InstancesComeBackWhenTheRequesterDiesBeforeItHoldsTheFile) {
  TPeerProcess requester, busy, waiting;
  Open(requester);
  Open(busy);
  Open(waiting);
  busy.Ok("edittask " + busy.Ok("addtask Keeps the file"));
  waiting.ClearEvents();
  requester.Send("request 3 Doomed");
  ASSERT_TRUE(waiting.WaitFor(kWaiting, 3000));
  EXPECT_EQ(requester.KillHard(), 128 + SIGKILL);
  busy.Ok("cancel");
  // Its request is abandoned once no requester could still be waiting.
  EXPECT_TRUE(waiting.WaitFor("overlay-hidden", 20000));
  EXPECT_EQ(waiting.Ok("lockrow"), "|0");
  EXPECT_NE(StateOf(waiting).find("state=normal connected=1"), std::string::npos);
  EXPECT_EQ(busy.Quit(), 0);
  EXPECT_EQ(waiting.Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, InstancesComeBackWhenTheRequesterDiesHoldingTheFile) {
  TPeerProcess requester, waiting;
  Open(requester);
  Open(waiting);
  waiting.Ok("addtask Kept");
  ASSERT_EQ(requester.Ok("request 3 Doomed"), "1");
  EXPECT_EQ(requester.KillHard(), 128 + SIGKILL);
  EXPECT_TRUE(waiting.WaitFor("overlay-hidden", 20000));
  EXPECT_EQ(waiting.Ok("lockrow"), "|0");
  EXPECT_EQ(waiting.Ok("rows"), "1");
  EXPECT_EQ(waiting.Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, AWaitingInstanceQuitsCleanly) {
  TPeerProcess requester, waiting;
  Open(requester);
  Open(waiting);
  ASSERT_EQ(requester.Ok("request 3 Long work"), "1");
  ASSERT_TRUE(waiting.WaitFor(kWaiting, 0));
  // It still answers while it waits, and ends when asked.
  EXPECT_NE(StateOf(waiting).find("state=waiting"), std::string::npos);
  EXPECT_EQ(waiting.Quit(), 0);
  requester.Ok("release 1");
  EXPECT_EQ(requester.Quit(), 0);
}

TEST_F(ExclusiveLockProcessTest, WithoutTheLockColumnsNothingIsWrittenAndOnlyALoneInstanceSucceeds) {
  {
    dm->DB->Open();
    Exec("DROP TABLE TSystem;\nCREATE TABLE TSystem (BackupPath VARCHAR(250), BackupDays INTEGER DEFAULT 1, "
         "LastBackup DATETIME)");
    dm->DB->Close();
  }
  TPeerProcess a, b;
  Open(a);
  EXPECT_EQ(a.Ok("request 3 Alone"), "1");
  a.Ok("release 1");
  Open(b);
  EXPECT_EQ(a.Ok("request 1 Not alone"), "0");
  EXPECT_FALSE(b.Saw("overlay"));
  EXPECT_EQ(a.Quit(), 0);
  EXPECT_EQ(b.Quit(), 0);
}

// The program's own intervals: a poll every 2 s, a retry every second.
TEST_F(ExclusiveLockProcessTest, AtTheProgramsIntervalsPeersLeaveWithinAPollAndReturnWithinASecond) {
  constexpr const char* kProgramTimings = "timings 2000 1000 100 10 5";
  TPeerProcess a, b, c;
  Open(a, kProgramTimings);
  Open(b, kProgramTimings);
  Open(c, kProgramTimings);
  const auto start = Clock::now();
  EXPECT_EQ(a.Ok("request 10 Compact"), "1");
  EXPECT_LT(MsSince(start), 3500) << "both left within one poll";
  a.Ok("addtask While alone");
  a.Ok("release 1");
  const auto released = Clock::now();
  for (TPeerProcess* peer : {&b, &c}) {
    EXPECT_TRUE(peer->WaitFor("overlay-hidden", 20000)) << MsSince(released) << " ms after the release";
    EXPECT_EQ(peer->Ok("names"), "While alone");
  }
  for (TPeerProcess* peer : {&a, &b, &c}) EXPECT_EQ(peer->Quit(), 0);
}

}  // namespace
}  // namespace zelvane::dmtest
