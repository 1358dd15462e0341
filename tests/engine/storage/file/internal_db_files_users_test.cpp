// The table list and the active-sessions file over real internal files of a
// database file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/storage/file/active_sessions.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_db_direct_file.h"
#include "engine/storage/file/internal_db_transacted_file.h"
#include "engine/storage/file/table_list.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_support::TempDir;

class InternalFileUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pm.CreateFile(name, {}, 8, 1024);
    Reopen(true);
  }
  void Reopen(bool multiUser) {
    m_pm.Close();
    TVSXPassword password;
    bool needsRepair = false, readOnly = false;
    m_pm.OpenFile(name, password, multiUser, false, needsRepair, readOnly);
  }

  TempDir dir;
  std::string name = dir.File("users.vsx");
  TVSXDiskPageManager m_pm;
};

TEST_F(InternalFileUsersTest, TableListOverManyPagesSurvivesReopen) {
  std::int32_t start = -1;
  {
    TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
    TVSXTableListFile list(file);
    start = list.Create();
    m_pm.ApplyChanges(kEngineSessionID);
    list.Open(start);
    // 272 bytes an entry: 20 entries span several 1024-byte pages.
    for (int i = 0; i < 20; ++i) list.AddTable(100 + i, "Table" + std::to_string(i), 10 + i, 20 + i, 30 + i);
    m_pm.ApplyChanges(kEngineSessionID);
    list.Close();
  }
  Reopen(true);
  TVSXInternalDBTransactedAccessFile file(m_pm, TVSXPageType::TableList);
  TVSXTableListFile list(file);
  list.Open(start);
  list.Load();
  ASSERT_EQ(list.Entries().size(), 20u);
  const TVSXTableListEntry entry = list.GetTable("Table17");
  EXPECT_EQ(entry.TableId, 117);
  EXPECT_EQ(entry.LocksStart, 47);
  EXPECT_GT(file.PageNoAt(kEngineSessionID, 4), 0);
}

TEST_F(InternalFileUsersTest, ActiveSessionsTakeSlotsOnPageBytes) {
  std::int32_t start = -1;
  {
    TVSXInternalDBDirectAccessFile file(m_pm, TVSXPageType::ActiveSessionList);
    start = file.Create(2000);  // crosses a 1024-byte page
    m_pm.ApplyChanges(kEngineSessionID);
  }
  auto file = std::make_unique<TVSXInternalDBDirectAccessFile>(m_pm, TVSXPageType::ActiveSessionList);
  file->Open(start);
  TVSXInternalDBDirectAccessFile* region = file.get();
  TVSXActiveSessionsFile sessions;
  sessions.SetMultiUser(true);
  sessions.Open(std::move(file));
  EXPECT_EQ(sessions.MaxSessions(), 2000);
  const std::int32_t a = sessions.AddSession();
  const std::int32_t b = sessions.AddSession();
  EXPECT_NE(a, b);
  EXPECT_TRUE(region->IsByteLocked(a));
  EXPECT_TRUE(region->IsByteLocked(b));
  EXPECT_EQ(sessions.CountActiveSessions(), 2);
  sessions.RemoveSession(a);
  EXPECT_FALSE(region->IsByteLocked(a));
  EXPECT_EQ(sessions.CountActiveSessions(), 1);
  // The internal-file lock was given back by every call.
  EXPECT_FALSE(m_pm.IsPageByteLocked(start, 0));
}

}  // namespace
}  // namespace vsx
