/*
 * Checks how a database object keeps track of its sessions and tables, and how commits and
 * rollbacks act on them. Sessions join through SetConnected, and cursors carry the table name by
 * which the database finds or makes a table object that later cursors share. A connected session
 * must leave before its database is destroyed. Changed pages are kept per session, so a commit
 * stores one session's pages, while a rollback that takes pages back also moves the change stamps
 * of tables it did not touch.
 */
#include "engine/storage/table/database_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/file/page_manager.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "engine/storage/table/open_database_list.h"

namespace vsx {
namespace {

TEST(DatabaseDataTest, SessionsJoinLeaveAndTheLastOneFreesTheObject) {
  // A bare pointer, because FreeIfUnused deletes the object itself once no session is left; an
  // owner here would delete it twice.
  auto* database = new fakes::FakeDatabaseData;
  OpenDatabaseDataList().Add(database);
  {
    contract::ContractSession first(*database);
    contract::ContractSession second(*database);
    first.SetConnected(true);
    second.SetConnected(true);
    EXPECT_EQ(first.SessionID, 0);
    EXPECT_EQ(database->Sessions().size(), 2u);
    second.SetConnected(false);
    EXPECT_EQ(database->Sessions(), std::vector<TVSXBaseSession*>{&first});
    // The first session is still joined, so the call frees nothing and reports false.
    EXPECT_FALSE(database->FreeIfUnused());
  }
  EXPECT_TRUE(OpenDatabaseDataList().Contains(database));
  EXPECT_TRUE(database->FreeIfUnused());  // frees it and its tables, and leaves the list
  // Only the address is looked up here; the object is gone.
  EXPECT_FALSE(OpenDatabaseDataList().Contains(database));
}

TEST(DatabaseDataTest, DestroyingFreesEveryTable) {
  auto database = std::make_unique<fakes::FakeDatabaseData>();
  contract::ContractSession session(*database);
  session.SetConnected(true);
  for (const char* name : {"A", "B", "C"}) {
    contract::ContractCursor cursor(session, name);
    fakes::CreateIdTable(cursor);
  }
  EXPECT_EQ(database->Tables().size(), 3u);
  // Without this the session's destructor would call DisconnectSession on a destroyed database.
  session.SetConnected(false);
  database.reset();  // the sanitizer's leak check sees the tables freed
}

TEST(DatabaseDataTest, ATableIsCreatedOnceAndFoundInAnyCase) {
  fakes::FakeDatabaseData database;
  contract::ContractSession session(database);
  contract::ContractCursor lower(session, "orders");
  contract::ContractCursor upper(session, "ORDERS");
  TVSXTableData& made = database.GetTableData(lower);
  EXPECT_EQ(&database.GetTableData(upper), &made);
  EXPECT_EQ(database.FindTableData(upper), &made);
  EXPECT_EQ(database.Tables().size(), 1u);
  std::vector<std::string> names;
  database.GetTableNames(names);
  // The listed name keeps the spelling of the cursor that made the table.
  EXPECT_EQ(names, std::vector<std::string>{"orders"});
  EXPECT_TRUE(database.TableExists("Orders"));
  EXPECT_FALSE(database.TableExists("Order"));
}

TEST(DatabaseDataTest, CommitAppliesOnlyThatSessionsPages) {
  fakes::FakeDatabaseData database;
  testing::FakePageManager& pages = database.Pages();
  pages.Seed(0, 1);
  // Sessions 0 and 3 both change page 0, seeded with 1: to 2 and to 3. Committing session 0 stores
  // 2 and leaves session 3 with its one changed page.
  TVSXPage& mine = pages.GetPage(0, 0, false, TVSXPage::kAnyPageType);
  testing::SetValue(mine, 2);
  pages.ReleasePage(mine);
  TVSXPage& theirs = pages.GetPage(3, 0, false, TVSXPage::kAnyPageType);
  testing::SetValue(theirs, 3);
  pages.ReleasePage(theirs);
  database.Commit(0, true);
  EXPECT_EQ(pages.StoredValue(0), 2);
  EXPECT_EQ(pages.Session(3)->ChangedPages.Count(), 1);
}

// Rows of another table were not touched by the rolled-back transaction and
// its counters load back unchanged, yet nothing built before may be trusted.
TEST(DatabaseDataTest, ARollbackOfWrittenPagesMovesEveryTablesStampOn) {
  fakes::FakeTableKind kind;
  auto untouched = kind.NewCursor("Untouched");
  fakes::CreateIdTable(*untouched);
  auto changed = kind.NewCursor("Changed");
  fakes::CreateIdTable(*changed);
  TVSXBaseRecordManager& records = *kind.Database().FindTableData(*untouched)->RecordManager();
  records.LoadCounters(0, 0, 0);
  const std::int64_t before = records.ChangeStamp();
  // Nothing written: nothing goes back, every stamp stays.
  kind.Session().StartTransaction();
  kind.Session().Rollback();
  EXPECT_EQ(records.ChangeStamp(), before);
  // A page of the session taken back: no table's stamp may pass for current.
  kind.Session().StartTransaction();
  TVSXPageManager& pages = *kind.Database().PageManager();
  pages.ReleasePage(pages.AddPage(kind.Session().SessionID, 1));
  kind.Session().Rollback();
  // The count is still 0, so comparing counts would take old results for current; the stamp has to
  // differ even so.
  EXPECT_EQ(records.ChangeCount(), 0);
  EXPECT_NE(records.ChangeStamp(), before);
}

}  // namespace
}  // namespace vsx
