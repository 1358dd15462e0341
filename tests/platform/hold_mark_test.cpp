// The hold mark: seen by other processes while held, gone with its holder,
// and never in the way of the file's handles, an exclusive one included.
#include "platform/hold_mark.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/file_replace.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

class HoldMarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TFileHandle create;
    ASSERT_EQ(create.Open(m_name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              kErrorSuccess);
  }
  TempDir m_dir;
  std::string m_name = m_dir.File("data.zlv");
};

TEST_F(HoldMarkTest, AnotherProcessSeesTheMarkUntilItsHolderLetsGoOrDies) {
  EXPECT_FALSE(OthersHoldMark(m_name));
  ChildProcess holder([&](ChildChannel& ch) {
    THoldMark mark;
    if (mark.Take(m_name) != kErrorSuccess) return 1;
    ch.Send('t');
    if (ch.Receive() != 'r') return 2;
    mark.Release();
    ch.Send('r');
    if (ch.Receive() != 't') return 3;
    if (mark.Take(m_name) != kErrorSuccess) return 4;
    ch.Send('t');
    ch.Receive();  // killed here
    return 0;
  });
  ASSERT_EQ(holder.Receive(), 't');
  EXPECT_TRUE(OthersHoldMark(m_name));
  holder.Send('r');
  ASSERT_EQ(holder.Receive(), 'r');
  EXPECT_FALSE(OthersHoldMark(m_name));
  holder.Send('t');
  ASSERT_EQ(holder.Receive(), 't');
  EXPECT_TRUE(OthersHoldMark(m_name));
  holder.KillHard();
  EXPECT_FALSE(OthersHoldMark(m_name)) << "a dead holder's mark stays";
}

TEST_F(HoldMarkTest, TheMarkStandsBesideAnExclusiveHandleAndKeepsNoOpenerOut) {
  THoldMark mark;
  ASSERT_EQ(mark.Take(m_name), kErrorSuccess);
  TFileHandle exclusive;
  EXPECT_EQ(exclusive.Open(m_name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::OpenExisting),
            kErrorSuccess);
  THoldMark second;
  EXPECT_EQ(second.Take(m_name), kErrorSuccess) << "two holders at once";
  EXPECT_TRUE(OthersHoldMark(m_name));
  mark.Release();
  second.Release();
  EXPECT_FALSE(OthersHoldMark(m_name));
  EXPECT_EQ(exclusive.Close(), kErrorSuccess);
}

TEST_F(HoldMarkTest, AMovedMarkIsNeverDroppedAndAFileInTheOldOnesPlaceIsUnmarked) {
  THoldMark mark;
  ASSERT_EQ(mark.Take(m_name), kErrorSuccess);
  THoldMark moved = std::move(mark);
  EXPECT_FALSE(mark.Held());
  EXPECT_TRUE(OthersHoldMark(m_name));
  // A rewrite through a copy: the new file takes the name.
  const std::string copy = m_dir.File("data.zlv.tmp");
  {
    TFileHandle create;
    ASSERT_EQ(create.Open(copy, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
              kErrorSuccess);
  }
  ASSERT_EQ(ReplaceFileSynced(copy, m_name), kErrorSuccess);
  EXPECT_FALSE(OthersHoldMark(m_name));
  THoldMark fresh;
  ASSERT_EQ(fresh.Take(m_name), kErrorSuccess);
  moved = std::move(fresh);
  EXPECT_TRUE(OthersHoldMark(m_name));
}

TEST_F(HoldMarkTest, AMissingFileIsNotMarked) {
  const std::string missing = m_dir.File("missing.zlv");
  THoldMark mark;
  EXPECT_EQ(mark.Take(missing), kErrorFileNotFound);
  EXPECT_FALSE(mark.Held());
  EXPECT_FALSE(OthersHoldMark(missing));
}

}  // namespace
}  // namespace platform
