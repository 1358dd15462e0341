#include "engine/storage/file/system_files.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing_support::TempDir;

class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pages.CreateFile(m_name, {}, 8, 512); }
  TempDir m_dir;
  std::string m_name = m_dir.File("system.vsx");
  TVSXDiskPageManager m_pages;
};

TEST_F(SystemFilesTest, CreatedInTheEngineSessionAndOpenedFromTheDirectory) {
  CreateSystemFiles(m_pages, 1000);  // two pages of 472 data bytes and one more
  // No page of them is written before the caller applies the engine's
  // session (the file has grown for the pages, with zeros).
  const auto directoryPageStart = [&] {
    return std::to_integer<int>(disk_file_support::FileBytes(m_name).at(380 + 2 * 512));
  };
  EXPECT_EQ(directoryPageStart(), 0);
  EXPECT_EQ(m_pages.CommitCounter(), 0);
  m_pages.ApplyChanges(kEngineSessionID);
  EXPECT_EQ(m_pages.CommitCounter(), 1);
  EXPECT_EQ(directoryPageStart(), 'V');

  TVSXSystemFiles files(m_pages);
  const auto& entries = files.Directory().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Kind, kSystemFileActiveSessions);
  EXPECT_EQ(entries[0].StartPage, 3);
  EXPECT_EQ(entries[1].Kind, kSystemFileTableList);
  EXPECT_EQ(entries[1].StartPage, 6);  // behind the three pages of 1000 slots
  EXPECT_EQ(files.ActiveSessions().MaxSessions(), 1000);
  EXPECT_TRUE(files.TableList().Opened());
  EXPECT_TRUE(files.TableList().Entries().empty());
}

TEST_F(SystemFilesTest, ADirectoryThatNamesNoTableListIsAFormatError) {
  CreateSystemFiles(m_pages, 10);
  m_pages.ApplyChanges(kEngineSessionID);
  // Only the active-sessions entry is left.
  TVSXInternalDBTransactedAccessFile directory(m_pages, TVSXPageType::FileSystemDirectory);
  directory.Open(kSystemDirectoryPage);
  const std::array<std::byte, 5> onlySessions{std::byte{2}, std::byte{3}, std::byte{0}, std::byte{0},
                                              std::byte{0}};
  directory.WriteFile(kEngineSessionID, onlySessions, 0, 0);
  m_pages.ApplyChanges(kEngineSessionID);
  EXPECT_EQ(testutil::MessageOf([&] { TVSXSystemFiles files(m_pages); }),
            "Invalid database format. The system directory names no table list file - Native error: 20330");
}

TEST_F(SystemFilesTest, ADirectoryAnywhereButPageTwoIsRefused) {
  // A page taken before the system files: the directory cannot be page 2.
  TVSXPage& first = m_pages.AddPage(kEngineSessionID, 10);
  m_pages.ReleasePage(first);
  EXPECT_EQ(testutil::NativeErrorOf([&] { CreateSystemFiles(m_pages, 10); }), 30392);
}

}  // namespace
}  // namespace vsx
