#include "engine/storage/file/database_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::MessageOf;
using testutil::NativeErrorOf;

using platform::FileFaults;
using platform::TFileOp;
using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

int g_sleeps = 0;
void CountSleep(int) {
  ++g_sleeps;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::byte> Bytes(const std::string& text) {
  std::vector<std::byte> out;
  for (char c : text) out.push_back(static_cast<std::byte>(c));
  return out;
}

class DatabaseFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    g_sleeps = 0;
    m_name = m_dir.File("test.vsx");
  }
  void TearDown() override {
    FileFaults::Reset();
    SetDesignTimeMode(false);
  }
  void CreateWith(const std::string& text) {
    TVSXDatabaseFile file;
    file.CreateFile(m_name);
    file.WriteBuffer(Bytes(text), 1, 0);
    file.CloseFile();
  }
  TempDir m_dir;
  std::string m_name;
};

TEST_F(DatabaseFileTest, StateAndModeErrors) {
  TVSXDatabaseFile file;
  EXPECT_EQ(file.AccessMode(), kAccessReadWrite);
  EXPECT_EQ(file.ShareMode(), kShareNone);
  EXPECT_FALSE(file.Opened());
  std::vector<std::byte> buffer(4);
  EXPECT_EQ(MessageOf([&] { file.GetSize(); }),
            "Cannot perform this operation (GetSize) on a closed file - Native error: 30376");
  EXPECT_EQ(NativeErrorOf([&] { file.LockByte(1, 0); }), 30376);
  EXPECT_EQ(NativeErrorOf([&] { file.CloseFile(); }), 30376);
  EXPECT_EQ(NativeErrorOf([&] { file.CreateFile("  "); }), 30374);
  EXPECT_EQ(MessageOf([&] { file.OpenFile(m_name, 2, 0); }),
            "Unknown Access mode: '2' - Native error: 30366");
  EXPECT_EQ(MessageOf([&] { file.OpenFile(m_name, 0, 3); }), "Unknown Share mode: '3' - Native error: 30367");
  EXPECT_EQ(
      MessageOf([&] { file.OpenFile(m_name, 0, 1); }),
      "Cannot open file:'" + m_name +
          "' Error code: 2. ErrorMessage: The system cannot find the file specified. - Native error: 30364");
  file.CreateFile(m_name);
  EXPECT_TRUE(file.Opened());
  EXPECT_EQ(MessageOf([&] { file.OpenFile(m_name, 1, 1); }),
            "Cannot perform this operation (OpenFile) on a opened file - Native error: 30377");
  EXPECT_EQ(NativeErrorOf([&] { file.CreateFile(m_name); }), 30377);
}

TEST_F(DatabaseFileTest, ReadsWritesSizesAndShortReads) {
  TVSXDatabaseFile file;
  file.CreateFile(m_name);
  file.WriteBuffer(Bytes("0123456789"), 10462, 0);
  EXPECT_EQ(file.GetPosition(), 10);
  EXPECT_EQ(file.GetSize(), 10);

  std::vector<std::byte> buffer(6, std::byte{'#'});
  ASSERT_TRUE(file.ReadBuffer(buffer, 7));
  EXPECT_EQ(buffer, Bytes("789###"));
  file.ReadBufferExact(buffer, 10464, 8);  // short at the end: no error either
  EXPECT_EQ(buffer, Bytes("899###"));

  file.SetSize(4);
  EXPECT_EQ(file.GetSize(), 4);
  file.SetSize(1LL << 33);  // 64-bit sizes and positions
  EXPECT_EQ(file.GetSize(), 1LL << 33);
  file.WriteBuffer(Bytes("end"), 10462, (1LL << 33) - 3);
  ASSERT_TRUE(file.ReadBuffer(std::span(buffer).first(3), (1LL << 33) - 3));
  EXPECT_EQ(buffer, Bytes("end###"));
  file.SetSize(4);
  file.FlushFileBuffers();
  EXPECT_EQ(NativeErrorOf([&] { file.SetPosition(-1); }), 30372);
  EXPECT_EQ(NativeErrorOf([&] { file.SetPosition(-1, 777); }), 777);
  file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), "0123");

  file.OpenFile(m_name, kAccessReadOnly, kShareReadWrite);
  const std::string message = MessageOf([&] { file.WriteBuffer(Bytes("x"), 10469, 0); });
  EXPECT_NE(message.find("Cannot Write to file: '" + m_name + "' Position = 0, Count = 1"), std::string::npos)
      << message;
  EXPECT_NE(message.find("ErrorCode:5. ErrorMessage: Access is denied. - Native error: 10469"),
            std::string::npos);
}

TEST_F(DatabaseFileTest, CreateFileReplacesAReadOnlyFile) {
  WriteAll(m_name, "old");
  ::chmod(m_name.c_str(), 0444);
  TVSXDatabaseFile file;
  file.CreateFile(m_name);
  EXPECT_EQ(file.GetSize(), 0);
  file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), "");
}

TEST_F(DatabaseFileTest, CreateFileOverAFileOpenInAnotherProcessFailsAndKeepsIt) {
  CreateWith("precious data");
  ChildProcess child([&](ChildChannel& ch) {
    TVSXDatabaseFile other;
    other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
    ch.Send('O');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(child.Receive(), 'O');
  TVSXDatabaseFile file;
  const std::string message = MessageOf([&] { file.CreateFile(m_name); });
  EXPECT_NE(message.find("Error code: 32."), std::string::npos) << message;
  EXPECT_NE(message.find("Native error: 30361"), std::string::npos);
  EXPECT_FALSE(file.Opened());
  EXPECT_EQ(ReadAll(m_name), "precious data");
  child.Send('Q');
  EXPECT_EQ(child.Wait(), 0);
  file.CreateFile(m_name);
  EXPECT_EQ(file.GetSize(), 0);
}

TEST_F(DatabaseFileTest, ExclusiveAndSharedOpensAcrossProcesses) {
  CreateWith("x");
  struct Case {
    std::uint8_t childShare, parentShare;
    bool parentOpens;
  };
  for (const Case& c :
       {Case{kShareNone, kShareReadWrite, false}, Case{kShareReadWrite, kShareNone, false},
        Case{kShareReadWrite, kShareReadWrite, true}, Case{kShareRead, kShareReadWrite, false}}) {
    ChildProcess child([&](ChildChannel& ch) {
      TVSXDatabaseFile other;
      other.OpenFile(m_name, kAccessReadWrite, c.childShare);
      ch.Send('O');
      ch.Receive();
      return 0;
    });
    ASSERT_EQ(child.Receive(), 'O');
    TVSXDatabaseFile file;
    const int error = NativeErrorOf([&] { file.OpenFile(m_name, kAccessReadWrite, c.parentShare); });
    EXPECT_EQ(error, c.parentOpens ? 0 : 30364) << int(c.childShare) << " then " << int(c.parentShare);
    if (file.Opened()) file.CloseFile();
    child.Send('Q');
    EXPECT_EQ(child.Wait(), 0);
  }
}

TEST_F(DatabaseFileTest, LocksExcludeOtherHandlesAndIsByteLockedLeavesFreeBytesFree) {
  CreateWith("");
  TVSXDatabaseFile a, b;
  a.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  b.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  ASSERT_TRUE(a.LockByte(1, 360));
  EXPECT_FALSE(a.LockByte(1, 360));  // not even its own holder may lock it again
  EXPECT_FALSE(b.LockByte(1, 360));
  EXPECT_FALSE(b.NetworkFailure());
  EXPECT_TRUE(a.IsByteLocked(360));
  EXPECT_TRUE(b.IsByteLocked(360));
  EXPECT_FALSE(b.IsByteLocked(361));
  EXPECT_TRUE(a.LockByte(1, 361));  // IsByteLocked left 361 unlocked
  EXPECT_TRUE(b.IsRegionLocked(10, 355));
  EXPECT_FALSE(b.IsRegionLocked(10, 370));
  EXPECT_FALSE(b.UnlockByte(1, 360));
  EXPECT_TRUE(a.UnlockByte(1, 360));
  EXPECT_FALSE(a.UnlockByte(1, 360));
  EXPECT_TRUE(b.LockByte(1, 360));
  EXPECT_TRUE(b.LockByte(1, 1LL << 40));  // far past the end of the file
}

TEST_F(DatabaseFileTest, AFailedLockIsNeverReportedAsObtained) {
  CreateWith("");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  // A network-class failure on both tries: reported as failed, and recorded.
  FileFaults::FailNext(m_name, TFileOp::Lock, platform::kErrorNetnameDeleted, 2);
  EXPECT_FALSE(file.LockByte(1, 360));
  EXPECT_TRUE(file.NetworkFailure());
  // Later failures of any kind stay failures; NetworkFailure stays set.
  TVSXDatabaseFile other;
  other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  ASSERT_TRUE(other.LockByte(1, 500));
  EXPECT_FALSE(file.LockByte(1, 500));
  EXPECT_TRUE(file.IsByteLocked(500));
  // One passing failure is retried once and the lock obtained.
  FileFaults::FailNext(m_name, TFileOp::Lock, platform::kErrorNetnameDeleted, 1);
  EXPECT_TRUE(file.LockByte(1, 360));
  EXPECT_FALSE(file.NetworkFailure());
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Lock), 2 + 1 + 2 + 2 + 2);  // other's lock counts too
}

TEST_F(DatabaseFileTest, FailingReadsAreTriedTwicePerCallAndEightTimesBeforeRaising) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  std::vector<std::byte> buffer(3);
  FileFaults::FailNext(m_name, TFileOp::Read, platform::kErrorReadFault, 100);
  EXPECT_FALSE(file.ReadBuffer(buffer, 0));
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Read), 2);
  const std::string message = MessageOf([&] { file.ReadBufferExact(buffer, 10464, 2); });
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Read), 2 + 8);
  EXPECT_EQ(message,
            "Cannot Read from file: '" + m_name +
                "' Position = 2, Count = 3, FilePosition = 2, FileSize = 6, ErrorCode:30. ErrorMessage: The "
                "system cannot read from the specified device. - Native error: 10464");
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Open), 2);  // create and open: never reopened

  // A read that fails once is retried and succeeds.
  FileFaults::Reset();
  FileFaults::FailNext(m_name, TFileOp::Read, platform::kErrorReadFault, 1);
  file.ReadBufferExact(buffer, 10464, 2);
  EXPECT_EQ(buffer, Bytes("cde"));
}

// Every operation that raises goes through the same retry: one passing
// failure is tried again and succeeds; a lasting one is tried exactly twice
// and raises the operation's native code. (GetSize is how a broken handle is
// told apart; the reopen tests below cover it.)
TEST_F(DatabaseFileTest, EveryOperationIsTriedTwiceBeforeItRaises) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  struct Case {
    const char* name;
    TFileOp op;
    int code;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"SetSize", TFileOp::SetSize, 30370, [&] { file.SetSize(6); }},
      {"WriteBuffer", TFileOp::Write, 10462, [&] { file.WriteBuffer(Bytes("a"), 10462, 0); }},
      {"FlushFileBuffers", TFileOp::Flush, 30379, [&] { file.FlushFileBuffers(); }},
  };
  for (const Case& c : cases) {
    FileFaults::Reset();
    FileFaults::FailNext(m_name, c.op, platform::kErrorGenFailure, 1);
    EXPECT_NO_THROW(c.run()) << c.name;
    EXPECT_EQ(FileFaults::Calls(m_name, c.op), 2) << c.name;
    FileFaults::FailNext(m_name, c.op, platform::kErrorGenFailure, 100);
    EXPECT_EQ(NativeErrorOf(c.run), c.code) << c.name;
    EXPECT_EQ(FileFaults::Calls(m_name, c.op), 2 + 2) << c.name;
  }
  FileFaults::Reset();
  EXPECT_FALSE(file.LocksLost());
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Open), 0) << "a working handle is never reopened";
  EXPECT_EQ(ReadAll(m_name), "abcdef");
}

TEST_F(DatabaseFileTest, ABrokenHandleWithoutLocksIsReopenedSilently) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareNone);
  FileFaults::BreakHandles(m_name);
  std::vector<std::byte> buffer(2);
  file.ReadBufferExact(buffer, 10464, 1);
  EXPECT_EQ(buffer, Bytes("bc"));
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Open), 2 + 1);
  EXPECT_FALSE(file.LocksLost());
  // The new handle keeps the modes: still exclusive.
  TVSXDatabaseFile other;
  EXPECT_EQ(NativeErrorOf([&] { other.OpenFile(m_name, kAccessReadOnly, kShareReadWrite); }), 30364);
  FileFaults::BreakHandles(m_name);
  file.WriteBuffer(Bytes("Z"), 10462, 0);
  EXPECT_EQ(file.GetSize(), 6);
  file.CloseFile();
  EXPECT_EQ(ReadAll(m_name), "Zbcdef");
}

TEST_F(DatabaseFileTest, AReopenThatLosesLocksFailsInsteadOfCarryingOn) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  ASSERT_TRUE(file.LockByte(1, 360));
  FileFaults::BreakHandles(m_name);
  const std::string message = MessageOf([&] { file.WriteBuffer(Bytes("Z"), 10469, 0); });
  EXPECT_NE(message.find("byte-range locks are lost - Native error: 10469"), std::string::npos) << message;
  EXPECT_TRUE(file.LocksLost());
  EXPECT_EQ(ReadAll(m_name), "abcdef");
  // From now on nothing pretends the locks are held.
  std::vector<std::byte> buffer(2);
  EXPECT_FALSE(file.ReadBuffer(buffer, 0));
  EXPECT_EQ(NativeErrorOf([&] { file.GetSize(); }), 30371);
  EXPECT_FALSE(file.UnlockByte(1, 360));
  EXPECT_FALSE(file.LockByte(1, 360));
  // The lost lock really is gone, for others to take; the owner must reopen.
  TVSXDatabaseFile other;
  other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  EXPECT_TRUE(other.LockByte(1, 360));
  file.CloseFile();
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  EXPECT_FALSE(file.LocksLost());
  EXPECT_TRUE(file.ReadBuffer(buffer, 0));
}

// An unlock that fails once is tried again and works. One that keeps failing
// must not leave the byte locked behind the caller's back: the handle is
// dropped (releasing every lock it held for other handles) and the object
// turns "locks lost", so whoever relied on the locks learns it at once.
TEST_F(DatabaseFileTest, AnUnlockThatKeepsFailingDropsTheHandleAndItsLocks) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  TVSXDatabaseFile other;
  other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  ASSERT_TRUE(file.LockByte(1, 360));
  FileFaults::FailNext(m_name, TFileOp::Unlock, platform::kErrorNetnameDeleted);
  EXPECT_TRUE(file.UnlockByte(1, 360));
  EXPECT_FALSE(file.LocksLost());
  EXPECT_FALSE(other.IsByteLocked(360));

  ASSERT_TRUE(file.LockByte(1, 360));
  ASSERT_TRUE(file.LockByte(1, 376));
  FileFaults::FailNext(m_name, TFileOp::Unlock, platform::kErrorNetnameDeleted, 2);
  EXPECT_FALSE(file.UnlockByte(1, 360));
  EXPECT_TRUE(file.LocksLost());
  EXPECT_FALSE(other.IsByteLocked(360));
  EXPECT_FALSE(other.IsByteLocked(376));  // every lock of the handle went with it
  EXPECT_NE(MessageOf([&] { file.CheckLocksHeld(20213, "LockHeader"); }).find("locks are lost"),
            std::string::npos);
  EXPECT_EQ(NativeErrorOf([&] { file.WriteBuffer(Bytes("Z"), 10469, 0); }), 10469);
  EXPECT_EQ(ReadAll(m_name), "abcdef");

  // Unlocking what the handle does not hold is a plain refusal.
  file.CloseFile();
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  EXPECT_FALSE(file.UnlockByte(1, 360));
  EXPECT_FALSE(file.LocksLost());
}

// A read reports how many bytes it got: all of them, or fewer at the end.
TEST_F(DatabaseFileTest, AReadReportsHowManyBytesItGot) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadOnly, kShareReadWrite);
  std::vector<std::byte> buffer(4);
  std::size_t done = 99;
  EXPECT_TRUE(file.ReadBuffer(buffer, 1, done));
  EXPECT_EQ(done, 4u);
  EXPECT_TRUE(file.ReadBuffer(buffer, 4, done));
  EXPECT_EQ(done, 2u);
  EXPECT_TRUE(file.ReadBuffer(buffer, 10, done));
  EXPECT_EQ(done, 0u);
}

TEST_F(DatabaseFileTest, AFailedReopenIsTriedThreeTimesOneSecondApart) {
  CreateWith("abcdef");
  TVSXDatabaseFile file;
  file.SetSleepProc(CountSleep);
  file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
  FileFaults::BreakHandles(m_name);
  FileFaults::FailNext(m_name, TFileOp::Open, platform::kErrorNetnameDeleted, 3);
  EXPECT_EQ(NativeErrorOf([&] { file.GetSize(); }), 30371);
  EXPECT_EQ(FileFaults::Calls(m_name, TFileOp::Open), 2 + 3);
  EXPECT_EQ(g_sleeps, 2);
  // The next operation reopens and works.
  EXPECT_EQ(file.GetSize(), 6);
}

TEST_F(DatabaseFileTest, ALockHeldInAnotherProcessIsGrantedAfterReleaseOrKill) {
  CreateWith("");
  for (const bool kill : {false, true}) {
    ChildProcess child([&](ChildChannel& ch) {
      TVSXDatabaseFile other;
      other.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
      ch.Send(other.LockByte(1, 376) ? 'L' : 'x');
      if (ch.Receive() != 'U') return 1;
      return other.UnlockByte(1, 376) ? 0 : 2;
    });
    ASSERT_EQ(child.Receive(), 'L');
    TVSXDatabaseFile file;
    file.OpenFile(m_name, kAccessReadWrite, kShareReadWrite);
    EXPECT_FALSE(file.LockByte(1, 376));
    EXPECT_TRUE(file.IsByteLocked(376));
    EXPECT_FALSE(file.NetworkFailure());
    if (kill) {
      child.KillHard();
    } else {
      child.Send('U');
      EXPECT_EQ(child.Wait(), 0);
    }
    EXPECT_TRUE(file.LockByte(1, 376));
  }
}

TEST_F(DatabaseFileTest, DesignTimeUnlocksAlwaysSucceedAndAccessIsCounted) {
  CreateWith("abc");
  TVSXDatabaseFile file;
  file.OpenFile(m_name, kAccessReadOnly, kShareReadWrite);
  file.CloseFile();
  SetDesignTimeMode(true);
  file.EndAccess();  // below 1: nothing
  file.BeginAccess();
  file.BeginAccess();
  EXPECT_TRUE(file.Opened());
  EXPECT_EQ(file.AccessCount(), 2u);
  EXPECT_TRUE(file.UnlockByte(1, 100));
  file.EndAccess();
  EXPECT_TRUE(file.Opened());
  file.EndAccess();
  EXPECT_FALSE(file.Opened());
  EXPECT_EQ(file.AccessMode(), kAccessReadOnly);
}

TEST_F(DatabaseFileTest, CloseReportsFailuresAndTheDestructorNeverThrows) {
  CreateWith("abc");
  {
    TVSXDatabaseFile file;
    file.OpenFile(m_name, kAccessReadWrite, kShareNone);
    FileFaults::FailNext(m_name, TFileOp::Close, platform::kErrorGenFailure);
    EXPECT_EQ(NativeErrorOf([&] { file.CloseFile(); }), 30365);
    EXPECT_FALSE(file.Opened());  // closed all the same
  }
  {
    TVSXDatabaseFile file;
    file.OpenFile(m_name, kAccessReadWrite, kShareNone);
    ASSERT_TRUE(file.LockByte(1, 5));
    FileFaults::FailNext(m_name, TFileOp::Close, platform::kErrorGenFailure);
  }  // a failing close inside the destructor is swallowed
  TVSXDatabaseFile again;
  again.OpenFile(m_name, kAccessReadWrite, kShareNone);  // the exclusive open is gone
  EXPECT_TRUE(again.LockByte(1, 5));                     // and so is its lock
}

}  // namespace
}  // namespace vsx
