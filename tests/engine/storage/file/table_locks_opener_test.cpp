// Table locks kept in real table-locks files of a database file.
#include "engine/storage/file/table_locks_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/file/disk_page_manager.h"
#include "tests/platform/child_process.h"
#include "engine/storage/file/internal_db_direct_file.h"
#include "engine/storage/file/internal_file_content.h"

namespace vsx {
namespace {

using testing_support::TempDir;

constexpr int kSlots = 4;

class TableLocksOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pm.CreateFile(m_name, {}, 8, 1024);
    Reopen();
  }
  void Reopen() {
    m_pm.Close();
    TVSXPassword password;
    bool multiUser = true, needsRepair = false, readOnly = false;
    m_pm.OpenFile(m_name, password, multiUser, false, needsRepair, readOnly);
  }

  TempDir m_dir;
  std::string m_name = m_dir.File("locks.vsx");
  TVSXDiskPageManager m_pm;
};

TEST_F(TableLocksOpenerTest, ExclusiveLockKeepsOtherSessionsOutUntilReleased) {
  TVSXDiskTableLocksOpener opener(m_pm);
  const std::int32_t start = opener.CreateTableLocks(kSlots);
  Reopen();  // the file is found again by its start page

  TVSXDatabaseTableLockManager manager(kSlots, opener, [] { return false; });
  manager.SetSleepProc([](int) {});
  auto forFirst = opener.OpenTableLocks(start);
  auto forSecond = opener.OpenTableLocks(start);
  ASSERT_EQ(forFirst->SlotCount(), kSlots);

  ASSERT_TRUE(manager.LockTable(0, kTableLockExclusive, *forFirst, 1, 0, false, false));
  EXPECT_FALSE(manager.LockTable(1, kTableLockOpen, *forSecond, 1, 0, false, false));
  ASSERT_TRUE(manager.UnlockTable(0, kTableLockExclusive, *forFirst, true, false));
  EXPECT_TRUE(manager.LockTable(1, kTableLockOpen, *forSecond, 1, 0, false, false));
  EXPECT_TRUE(manager.UnlockTable(1, kTableLockOpen, *forSecond, true, false));
  manager.Close();
}

TEST_F(TableLocksOpenerTest, DeletingTheFileGivesItsPagesBack) {
  TVSXDiskTableLocksOpener opener(m_pm);
  const std::int32_t before = m_pm.HeaderLastUsedPage();
  // 12 bytes a slot over 1024-byte pages: several pages.
  const std::int32_t start = opener.CreateTableLocks(300);
  EXPECT_GT(m_pm.HeaderLastUsedPage(), before);
  std::vector<std::int32_t> chain;
  {
    TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::TableLocks);
    file.Open(start);
    chain = file.Pages();
  }
  ASSERT_GT(chain.size(), 3u);
  opener.DeleteTableLocks(start);
  for (std::int32_t p : chain) EXPECT_FALSE(m_pm.FreeSpace()->IsPageUsed(p)) << "page " << p;
  // Closing gives back the pages held in reserve as well.
  Reopen();
  EXPECT_EQ(m_pm.HeaderLastUsedPage(), before);
}

// Structural work that fails later discards the new file with the rest.
TEST_F(TableLocksOpenerTest, AFileAddedWithoutApplyingGoesWithADiscard) {
  TVSXDiskTableLocksOpener opener(m_pm);
  const std::int32_t start = opener.AddTableLocks(300);
  ASSERT_NE(m_pm.Session(kEngineSessionID), nullptr);  // pending in session -2
  m_pm.DiscardChanges(kEngineSessionID);
  // Given back, or held in the page manager's reserve for the next page.
  EXPECT_TRUE(!m_pm.FreeSpace()->IsPageUsed(start) || m_pm.Reserve().IsReserved(start));
  Reopen();
  EXPECT_FALSE(m_pm.FreeSpace()->IsPageUsed(start));
}

}  // namespace
}  // namespace vsx
