// Tables of a database file within one process: creating (and replacing),
// opening with its table locks, repairing the page index, row changes that
// fail half-way, the table-pages cache, and the load a closed table keeps
// for its next open.
#include "engine/storage/disk/disk_table_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/btree/entry_sorter.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/engine/storage/disk/disk_table_test_support.h"
#include "tests/support/engine_error_util.h"

namespace vsx::disktable {
namespace {

using testutil::NativeErrorOf;
using testutil::RaisedBy;

// Opens cursor (of any session) and posts a row of Items with only its ID.
void PostId(contract::ContractCursor& cursor, std::int32_t id) {
  cursor.Open();
  std::byte* row = cursor.AllocRecordBuffer();
  cursor.CurrentRecord = row;
  cursor.InitRecord(row, false);
  TVSXVariant value;
  value.SetAsInteger(id);
  cursor.SetFieldValue(value, kIdField, true, row);
  cursor.Post(true);
  EXPECT_EQ(cursor.LastResult, kCursorResultOK);
  cursor.FreeRecordBuffer(row);
}

class DiskTableDataTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }

  testing_support::TempDir m_dir;
  std::string m_name = m_dir.File("tables.vsx");
};

TEST_F(DiskTableDataTest, ATableWithoutFieldsIsRefusedAndNotListed) {
  DiskDatabase file(m_name);
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  const auto raised = RaisedBy([&] { file.NewCursor("Empty")->CreateTable(fields, indexes, constraints); });
  EXPECT_EQ(raised.code, 20128);
  EXPECT_EQ(raised.message, "Error creating table - no fields were specified - Native error: 20128");
  EXPECT_FALSE(file.database->TableExists("Empty"));
}

TEST_F(DiskTableDataTest, RowsAndDefinitionsSurviveClosingTheFile) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = false, .note = true});
  {
    ItemsCursor items(file);
    items.Insert({1, 7, "one", "a note"});
    items.Insert({2, 7, "two", std::string(9000, 'x')});  // a value over pages of its own
  }
  file.Close();
  file.Open(false);
  ItemsCursor items(file);
  const std::vector<Item> rows = items.Walk("PK_ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Item{1, 7, "one", "a note"}));
  EXPECT_EQ(rows[1], (Item{2, 7, "two", std::string(9000, 'x')}));
  EXPECT_EQ(items.Table().IndexManager()->IndexDefs().GetCount(), 2);
}

// Creating over a table of the same name builds the new one whole first: a
// failure on the way keeps the old table and every page as it was.
TEST_F(DiskTableDataTest, ReplacingATableKeepsTheOldOneUntilTheNewOneStands) {
  DiskDatabase file(m_name);
  CreateItems(file);
  Snapshot before;
  {
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 20; ++i) items.Insert({i, i % 3, "n" + std::to_string(i)});
    before = Take(file, items);
  }

  TVSXFieldDefs fields;
  AddField(fields, "ID", atInteger);
  AddField(fields, "X", atString, 8);
  TVSXIndexDefs broken;
  AddIndex(broken, "IX_MISSING", "MISSING", false, false);  // fails once the files are built
  TVSXConstraintDefs constraints;
  EXPECT_NE(NativeErrorOf([&] { file.NewCursor(kItems)->CreateTable(fields, broken, constraints); }), 0);
  {
    ItemsCursor items(file);
    ExpectSame(Take(file, items), before);
  }

  TVSXIndexDefs none;
  file.NewCursor(kItems)->CreateTable(fields, none, constraints);
  auto replaced = file.NewCursor(kItems);
  replaced->Open();
  EXPECT_EQ(replaced->TableFieldDefs->GetFieldDef(1).Name(), "X");
  EXPECT_EQ(replaced->GetRecordCount(), 0);
  replaced->CloseTable();
  // The old table's pages went back: fewer pages are used than it held.
  TVSXDiskPageManager& pages = *file.database->DiskPageManager();
  std::size_t used = 0;
  for (std::int32_t page = 0; page < pages.FreeSpace()->PageCount(); ++page)
    if (pages.FreeSpace()->IsPageUsed(page) && !pages.Reserve().IsReserved(page)) ++used;
  EXPECT_LT(used, before.usedPages.size());
  std::vector<std::string> names;
  file.database->GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{kItems});
}

TEST_F(DiskTableDataTest, AnIndexAddedToAFilledTableIsBuiltAndKept) {
  DiskDatabase file(m_name);
  CreateItems(file);
  {
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 40; ++i) items.Insert({i, 0, "n" + std::to_string(100 - i)});
    TVSXIndexDefs defs;
    AddIndex(defs, "IX_NAME", "NAME", false, false);
    items.cursor->AddIndex(defs.GetIndexDef(0));
  }
  file.Close();
  file.Open(false);
  ItemsCursor items(file);
  const std::vector<Item> byName = items.Walk("IX_NAME");
  ASSERT_EQ(byName.size(), 40u);
  EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end(),
                             [](const Item& a, const Item& b) { return a.name < b.name; }));
  items.CheckIndexIntegrity();
}

TEST_F(DiskTableDataTest, DeletedAndRenamedTablesLeaveTheTableList) {
  DiskDatabase file(m_name);
  CreateItems(file);
  file.NewCursor(kItems)->RenameTable("Things");
  EXPECT_FALSE(file.database->TableExists(kItems));
  {
    auto things = file.NewCursor("Things");
    things->Open();
    EXPECT_EQ(things->GetRecordCount(), 0);
  }
  file.NewCursor("Things")->DeleteTable();
  EXPECT_FALSE(file.database->TableExists("Things"));
}

TEST_F(DiskTableDataTest, AnExclusiveOpenBesideAnotherCursorOfTheProcessIsRefused) {
  DiskDatabase file(m_name);
  CreateItems(file);
  ItemsCursor shared(file);
  auto exclusive = file.NewCursor(kItems);
  exclusive->Exclusive = true;
  const auto raised = RaisedBy([&] { exclusive->Open(); });
  EXPECT_EQ(raised.code, 20242);
  EXPECT_EQ(raised.message,
            "Cannot access table 'Items' in exclusive mode. Table is open by another cursors - Native error: 20242");
}

std::vector<int>& Sleeps() {
  static std::vector<int> sleeps;
  return sleeps;
}

// The lock manager waits half the delay plus a random part below half of it
// between attempts; the table passes its delay through and waits no more.
TEST_F(DiskTableDataTest, AnOpenBlockedByAnExclusiveSessionWaitsOnlyTheLockManagersPauses) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  ItemsCursor owner(file, /*exclusive=*/true);
  auto otherSession = file.NewSession();
  Sleeps().clear();
  file.database->LockManager()->SetSleepProc([](int ms) { Sleeps().push_back(ms); });
  contract::ContractCursor blocked(*otherSession, kItems);
  const auto raised = RaisedBy([&] { blocked.Open(); });
  EXPECT_EQ(raised.code, 20209);
  EXPECT_EQ(raised.message, "Cannot open table 'Items'. Table is locked - Native error: 20209");
  ASSERT_EQ(Sleeps().size(), 49u);  // between 50 attempts
  for (int ms : Sleeps()) {
    EXPECT_GE(ms, 50);
    EXPECT_LT(ms, 100);
  }
  EXPECT_FALSE(blocked.IsOpen);
}

TEST_F(DiskTableDataTest, RepairRebuildsThePageIndexAfterADamagedRecordCount) {
  DiskDatabase file(m_name);
  CreateItems(file);
  {
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 300; ++i) items.Insert({i, i % 5, "r" + std::to_string(i)});
    // The stored count goes wrong by 7.
    TVSXDiskTableData& table = items.Table();
    table.DiskRecords()->RestoreCounters(307, table.RecordManager()->ChangeCount());
    table.SaveMostUpdated(items.Session());
    table.CommitChanges(items.Session(), false);
  }
  {
    ItemsCursor damaged(file);
    EXPECT_EQ(damaged.cursor->GetRecordCount(), 307);
  }
  {
    ItemsCursor repaired(file, false, /*repair=*/true);
    EXPECT_EQ(repaired.cursor->GetRecordCount(), 300);
  }
  ItemsCursor items(file);
  EXPECT_EQ(items.cursor->GetRecordCount(), 300);
  EXPECT_EQ(items.Walk().size(), 300u);
  items.Table().DiskRecords()->CheckRecordCount(items.Session());
}

// The second index refuses the row after the row and the first index took
// it: nothing of the insert stays, its BLOB value included.
TEST_F(DiskTableDataTest, AnInsertRefusedByItsSecondUniqueIndexLeavesEverythingAsBefore) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = true, .note = true});
  ItemsCursor items(file);
  for (std::int32_t i = 1; i <= 30; ++i) items.Insert({i, i % 4, "n" + std::to_string(i), std::string(200, 'v')});
  const Snapshot before = Take(file, items);
  EXPECT_NE(NativeErrorOf([&] {
              items.Fill({100, 1, "n7", std::string(20000, 'b')});
              items.cursor->Post(true);
            }),
            0);
  items.Table().DiscardRecordBLOBs(items.buffer);
  file.session->Commit(false);  // nothing may be left pending
  ExpectSame(Take(file, items), before);
  items.Insert({100, 1, "n100"});
  EXPECT_EQ(items.cursor->GetRecordCount(), 31);
}

// Inside a transaction every page a row changes was changed before, so a
// refused insert is undone from the kept used part of each page (the row
// page up to its last used slot, the B-tree pages up to their last entry):
// refusals among inserts and deletes, as row pages fill, leave free slots
// and leaves split, each leave the table, its indexes and counters as
// before, and the rows committed at the end are the ones a model holds.
TEST_F(DiskTableDataTest, InsertsRefusedInsideATransactionLeaveEverythingAsBeforeEachTime) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = true});
  std::map<std::int32_t, Item> model;
  std::map<std::int32_t, TVSXRecordID> positions;
  {
    ItemsCursor items(file);
    file.session->StartTransaction();
    std::mt19937 random(7);
    for (std::int32_t id = 1; id <= 400; ++id) {
      const Item item{id, id % 11, "n" + std::to_string((id * 37) % 1000), ""};
      positions[id] = items.Insert(item);
      model[id] = item;
      if (id % 4 == 0) {
        auto victim = model.begin();
        std::advance(victim, random() % model.size());
        items.Delete(positions[victim->first]);
        positions.erase(victim->first);
        model.erase(victim);
      }
      if (id % 9 != 0) continue;
      SCOPED_TRACE("refused after " + std::to_string(id) + " inserts");
      const Snapshot before = Take(file, items);
      const Item taken = std::next(model.begin(), static_cast<std::ptrdiff_t>(random() % model.size()))->second;
      EXPECT_NE(NativeErrorOf([&] {
                  items.Fill({1000 + id, 3, taken.name, ""});
                  items.cursor->Post(true);
                }),
                0);
      ExpectSame(Take(file, items), before);
      if (HasFailure()) return;
    }
    items.CheckIndexIntegrity();
    file.session->Commit(false);
  }
  file.Close();
  file.Open(false);
  ItemsCursor items(file);
  std::vector<Item> expected;
  for (const auto& [id, item] : model) expected.push_back(item);
  EXPECT_EQ(items.Walk("PK_ID"), expected);
  EXPECT_EQ(items.cursor->GetRecordCount(), static_cast<std::int64_t>(model.size()));
  items.Table().DiskRecords()->CheckRecordCount(items.Session());
  items.CheckIndexIntegrity();
}

// Every read of the file fails in turn from some point of an insert on (a
// cold cache, so the insert has pages to read): each failure leaves the
// table, its indexes and its BLOB pages exactly as before.
TEST_F(DiskTableDataTest, AnInsertFailingOnAReadFaultLeavesEverythingAsBefore) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = true, .note = true});
  {
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 400; ++i) items.Insert({i, i % 9, "n" + std::to_string(i), "note"});
  }
  bool inserted = false;
  int failures = 0;
  for (int after = 0; after < 200 && !inserted; ++after) {
    file.Close();
    file.Open(false);
    Snapshot before;
    {
      ItemsCursor items(file);
      before = Take(file, items);
    }
    file.Close();  // the snapshot read the pages: start again cold
    file.Open(false);
    ItemsCursor cold(file);
    platform::FileFaults::FailNext(m_name, platform::TFileOp::Read, platform::kErrorReadFault, 1000, after);
    // The record manager answers a failed store with false; later steps
    // raise.
    try {
      cold.Fill({1000, 1, "new", std::string(6000, 'q')});
      cold.cursor->Post(true);
      inserted = cold.cursor->LastResult == kCursorResultOK;
    } catch (const EVSXException&) {
    }
    if (!inserted) ++failures;
    platform::FileFaults::Reset();
    if (inserted) break;
    cold.Table().DiscardRecordBLOBs(cold.buffer);
    file.session->Commit(false);
    SCOPED_TRACE("read fault after " + std::to_string(after) + " reads");
    ExpectSame(Take(file, cold), before);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(inserted);
  EXPECT_GT(failures, 0);
}

// Every read, then every write of the file fails in turn from some point of
// an index build on (a cold cache, so the build reads the rows and the
// pages it changes): each failure leaves the table's rows, counters and
// other indexes as before and no new index, after the file is opened
// again; once nothing fails the new index is whole. The sort runs on a
// temporary file too (a bound of a few entries).
TEST_F(DiskTableDataTest, AnIndexBuildFailingOnAFaultLeavesTheTableAsBeforeOrWithTheWholeIndex) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = true});
  {
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 500; ++i) items.Insert({i, (i * 7) % 13, "n" + std::to_string((i * 37) % 500)});
  }
  TVSXEntrySorter::SetMemoryBound(1);
  for (const platform::TFileOp op : {platform::TFileOp::Read, platform::TFileOp::Write}) {
    SCOPED_TRACE(op == platform::TFileOp::Read ? "read faults" : "write faults");
    bool built = false;
    int failures = 0;
    for (int after = 0; after < 400 && !built; ++after) {
      file.Close();
      file.Open(false);
      Snapshot before;
      {
        ItemsCursor items(file);
        before = Take(file, items);
      }
      file.Close();
      file.Open(false);
      {
        ItemsCursor cold(file);
        TVSXIndexDefs defs;
        AddIndex(defs, "IX_BYNAME", "NAME", false, false);
        platform::FileFaults::FailNext(m_name, op,
                                       op == platform::TFileOp::Read ? platform::kErrorReadFault
                                                                     : platform::kErrorWriteFault,
                                       1000, after);
        try {
          cold.cursor->AddIndex(defs.GetIndexDef(0));
          built = true;
        } catch (const EVSXException&) {
          ++failures;
        }
        platform::FileFaults::Reset();
      }
      if (built) break;
      SCOPED_TRACE("fault after " + std::to_string(after) + " calls");
      file.Close();
      file.Open(false);
      ItemsCursor again(file);
      EXPECT_EQ(again.cursor->IndexDefs->IndexOfName("IX_BYNAME"), -1);
      // A commit that fails after its pages went out (its read of the
      // header fails) leaves those pages marked used though nothing lists
      // them: space lost, not data. Everything else is as before.
      Snapshot after_ = Take(file, again);
      EXPECT_TRUE(std::includes(after_.usedPages.begin(), after_.usedPages.end(), before.usedPages.begin(),
                                before.usedPages.end()));
      after_.usedPages = before.usedPages;
      ExpectSame(after_, before);
      if (HasFailure()) break;
    }
    ASSERT_TRUE(built);
    EXPECT_GT(failures, 0);
    file.Close();
    file.Open(false);
    {
      ItemsCursor items(file);
      const std::vector<Item> byName = items.Walk("IX_BYNAME");
      ASSERT_EQ(byName.size(), 500u);
      EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end(),
                                 [](const Item& a, const Item& b) { return a.name < b.name; }));
      items.CheckIndexIntegrity();
      items.cursor->DeleteIndex("IX_BYNAME");
    }
  }
  TVSXEntrySorter::SetMemoryBound(0);
}

// The buffer still holds the row posted last; the deleted row's own values
// go, the other row's stay.
TEST_F(DiskTableDataTest, DeletingARowRemovesItsOwnBlobValuesWhateverTheBufferHolds) {
  DiskDatabase file(m_name);
  CreateItems(file, {.uniqueName = false, .note = true});
  ItemsCursor items(file);
  const Snapshot empty = Take(file, items);
  const TVSXRecordID first = items.Insert({1, 1, "one", std::string(5000, 'a')});
  items.Insert({2, 1, "two", std::string(300, 'b')});
  items.Delete(first);
  const std::vector<Item> rows = items.Walk();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].note, std::string(300, 'b'));
  items.Delete(items.cursor->CurrentPosition);
  EXPECT_EQ(Take(file, items).usedPages, empty.usedPages);
}

TEST_F(DiskTableDataTest, AClosedTableLeavesTheTablePagesCache) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  TVSXDiskTablePagesCacheManager& cache = file.database->DiskPageManager()->TablePagesCache();
  const TVSXTableData* table = nullptr;
  const std::int32_t session = file.session->SessionID;
  {
    ItemsCursor items(file);
    table = &items.Table();
    cache.IncLock1(session, table);
    cache.SetStamp(session, table, 42);
  }
  const TVSXDTPCTableInfo& info = cache.TableInfo(session, table);
  EXPECT_EQ(info.LockCount1, 0);
  EXPECT_FALSE(info.StampValid);
}

// Multi-user: a second session's committed rows are seen by the first one's
// next read, through the MostUpdated data read again.
TEST_F(DiskTableDataTest, ASecondSessionsRowsAreSeenAtTheNextRead) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  ItemsCursor reader(file);
  auto writerSession = file.NewSession();
  contract::ContractCursor writer(*writerSession, kItems);
  PostId(writer, 5);
  EXPECT_EQ(reader.cursor->GetRecordCount(), 1);
  EXPECT_EQ(reader.Walk().size(), 1u);
}

// A closed table keeps its load for the next open; a second handle on the
// file (as another process) that replaces the table meanwhile must make the
// next open read the new definitions and rows, not the kept ones.
TEST_F(DiskTableDataTest, AClosedTableOpensAgainWithWhatAnotherWriterChanged) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  {
    ItemsCursor items(file);
    items.Insert({1, 7, "one"});
  }
  ASSERT_NE(file.Table(kItems), nullptr);
  EXPECT_TRUE(file.Table(kItems)->IsIdle());
  {
    ItemsCursor items(file);  // nobody else wrote: the kept load serves
    EXPECT_EQ(items.Walk("PK_ID"), (std::vector<Item>{{1, 7, "one"}}));
  }

  DiskDatabase other(m_name, /*multiUser=*/true, 4096, /*create=*/false);
  CreateItems(other, {.uniqueName = true, .note = true});
  {
    ItemsCursor items(other);
    items.Insert({2, 8, "two", "a note"});
  }
  ItemsCursor items(file);
  EXPECT_EQ(items.cursor->TableFieldDefs->GetCount(), 4);
  EXPECT_EQ(items.Table().IndexManager()->IndexDefs().GetCount(), 3);
  EXPECT_EQ(items.Walk("PK_ID"), (std::vector<Item>{{2, 8, "two", "a note"}}));
}

// Another handle's committed rows reach a cursor that stays open, at its
// next read, and a table dropped by it is not opened from a kept load.
TEST_F(DiskTableDataTest, AnotherWritersRowsAndDropAreSeenByTheNextReadAndOpen) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  DiskDatabase other(m_name, /*multiUser=*/true, 4096, /*create=*/false);
  {
    ItemsCursor reader(file);
    EXPECT_EQ(reader.Walk().size(), 0u);
    EXPECT_EQ(reader.Walk().size(), 0u);  // the counters' read skipped: nothing changed
    {
      ItemsCursor writer(other);
      writer.Insert({3, 1, "three"});
    }
    EXPECT_EQ(reader.cursor->GetRecordCount(), 1);
    EXPECT_EQ(reader.Walk(), (std::vector<Item>{{3, 1, "three"}}));
  }
  other.NewCursor(kItems)->DeleteTable();
  auto cursor = file.NewCursor(kItems);
  EXPECT_NE(RaisedBy([&] { cursor->Open(); }).code, 0);
}

// Sessions of one process share a table's load: a session's open counts
// only rows it can see, and rows another session committed while the table
// was closed are counted at the next open.
TEST_F(DiskTableDataTest, AKeptLoadCountsTheRowsOfTheSessionThatOpensIt) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  auto writerSession = file.NewSession();
  writerSession->StartTransaction();
  {
    contract::ContractCursor writer(*writerSession, kItems);
    PostId(writer, 5);
  }
  {
    ItemsCursor reader(file);
    EXPECT_EQ(reader.cursor->GetRecordCount(), 0);
  }
  writerSession->Commit(false);
  ItemsCursor reader(file);
  EXPECT_EQ(reader.cursor->GetRecordCount(), 1);
}

// A rollback that takes rows back lets a kept load go; one of a session that
// wrote nothing changes nothing.
TEST_F(DiskTableDataTest, ARollbackOfWrittenRowsDropsTheKeptLoad) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  file.session->StartTransaction();
  file.session->Rollback();
  {
    ItemsCursor items(file);
    file.session->StartTransaction();
    items.Insert({4, 1, "four"});
  }
  ASSERT_TRUE(file.Table(kItems)->IsIdle());
  file.session->Rollback();
  EXPECT_FALSE(file.Table(kItems)->IsLoaded());
  ItemsCursor items(file);
  EXPECT_EQ(items.cursor->GetRecordCount(), 0);
  EXPECT_TRUE(items.Walk().empty());
}

}  // namespace
}  // namespace vsx::disktable

namespace vsx::disktable {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The constraint check a cursor makes before it posts leaves a row's keys
// to the insert, whose indexes refuse a key they hold as they take the row.
// A row with the same key that went in after the check is refused all the
// same, with the key constraint's name as the check would give it; a check
// nothing came after lets the row in.
TEST_F(DiskTableDataTest, AnInsertRefusesAKeyTakenAfterTheConstraintCheck) {
  for (const bool multiUser : {false, true}) {
    SCOPED_TRACE(multiUser ? "multi-user" : "single-user");
    testing_support::TempDir dir;
    DiskDatabase file(dir.File("keys.vsx"), multiUser);
    CreateItems(file, {.uniqueName = true, .keyConstraints = true});
    ItemsCursor items(file);
    ItemsCursor other(file);
    items.Insert({1, 1, "one"});
    auto check = [&] {
      return items.Table().ConstraintManager()->CheckConstraints(items.Session(), items.buffer, nullptr, true, {},
                                                                 true);
    };
    struct Case {
      Item checked;  // passes its check; then
      Item between;  // another cursor's row takes its key
      std::string message;
    };
    const Case cases[] = {
        {{10, 1, "tenx"}, {10, 1, "ten"}, "Primary Key constraint 'C_PK$ID' violated. Duplicate found."},
        {{111, 1, "eleven"}, {11, 1, "eleven"}, "Constraint unique 'C_Unique$NAME' violated. Duplicate found."},
    };
    for (const Case& c : cases) {
      items.Fill(c.checked);
      ASSERT_TRUE(check());
      other.Insert(c.between);
      const std::string raised = RaisedBy([&] { items.Table().InsertRecord(*items.cursor); }).message;
      EXPECT_TRUE(Contains(raised, c.message)) << raised;
    }
    items.Fill({20, 1, "twenty"});
    ASSERT_TRUE(check());
    EXPECT_TRUE(items.Table().InsertRecord(*items.cursor));
    EXPECT_EQ(items.Walk("PK_ID").size(), 4u);
    items.CheckIndexIntegrity();
  }
}

// A row that breaks several constraints is refused with the first of them
// in the table's constraint order, whether that is found by the check a
// cursor makes before its insert or as the row goes into its indexes (the
// primary key's index takes the row before the unique one, while the unique
// constraint comes first); nothing of the row stays in the table, and a
// valid row goes in afterwards.
TEST_F(DiskTableDataTest, ARowBreakingSeveralConstraintsIsRefusedWithTheFirstInConstraintOrder) {
  struct Case {
    const char* what;
    Item row;
    bool nullName;
    int code;
    const char* name;
  };
  // Existing row {1, 1, "one"}; GRP must lie in 0..10.
  const Case cases[] = {
      {"taken id and name", {1, 1, "one"}, false, 30320, "C_Unique$NAME"},
      {"taken name, group out of range", {2, 99, "one"}, false, 30320, "C_Unique$NAME"},
      {"group out of range, taken id", {1, 99, "two"}, false, 30030, "$C_Check$Items$GRP"},
      {"taken id, null name", {1, 1, ""}, true, 30319, "C_PK$ID"},
      {"taken id", {1, 1, "two"}, false, 30319, "C_PK$ID"},
      {"null name", {2, 1, ""}, true, 30026, "$C_NotNull$Items$NAME"},
  };
  for (const bool multiUser : {false, true}) {
    SCOPED_TRACE(multiUser ? "multi-user" : "single-user");
    testing_support::TempDir dir;
    DiskDatabase file(dir.File("order.vsx"), multiUser);
    {
      TVSXFieldDefs fields;
      AddField(fields, "ID", atInteger);
      AddField(fields, "GRP", atInteger);
      AddField(fields, "NAME", atString, 16);
      TVSXIndexDefs indexes;
      AddIndex(indexes, "PK_ID", "ID", true, true);
      AddIndex(indexes, "UX_NAME", "NAME", true, false);
      TVSXConstraintDefs constraints;
      CreateConstraintFromIndexDef(indexes.GetIndexDef(1), constraints);
      TVSXConstraintDefCheck& check = constraints.AddCheck();
      check.ObjectRef().Name = "GRP";
      check.MinValue().SetAsInteger(0);
      check.MaxValue().SetAsInteger(10);
      CreateConstraintFromIndexDef(indexes.GetIndexDef(0), constraints);
      constraints.AddNotNull().ObjectRef().Name = "NAME";
      file.NewCursor(kItems)->CreateTable(fields, indexes, constraints);
    }
    ItemsCursor items(file);
    items.Insert({1, 1, "one"});
    const Snapshot before = Take(file, items);
    // A post's steps, as the engine's cursor makes them.
    const auto post = [&] {
      items.Table().ConstraintManager()->CheckConstraints(items.Session(), items.buffer, nullptr, true, {}, true);
      items.Table().InsertRecord(*items.cursor);
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      items.Fill(c.row);
      if (c.nullName) items.cursor->SetFieldValue(TVSXVariant(), kNameField, true, items.buffer);
      const std::string text = RaisedBy(post).message;
      EXPECT_TRUE(Contains(text, std::string("'") + c.name + "'")) << text;
      EXPECT_TRUE(Contains(text, "Native error: " + std::to_string(c.code))) << text;
      ExpectSame(Take(file, items), before);
    }
    items.Insert({2, 2, "two"});
    EXPECT_EQ(items.Walk("UX_NAME").size(), 2u);
    items.CheckIndexIntegrity();
  }
}

// The statements of one transaction open the table again on its kept load
// (the transaction's lock keeps every other writer out, so nothing needs
// checking); once it ends, the next open sees what another handle on the
// file (as another process) committed meanwhile.
TEST_F(DiskTableDataTest, ATransactionsStatementsReopenTheKeptLoadAndSeeOthersAfterItEnds) {
  DiskDatabase file(m_name, /*multiUser=*/true);
  CreateItems(file);
  DiskDatabase other(m_name, /*multiUser=*/true, 4096, /*create=*/false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    file.session->StartTransaction();
    {
      ItemsCursor items(file);
      items.Insert({10 * round + 1, 1, "a"});
    }
    ASSERT_TRUE(file.Table(kItems)->IsIdle());
    {
      ItemsCursor items(file);
      items.Insert({10 * round + 2, 1, "b"});
      EXPECT_EQ(items.Walk().size(), 3u * round + 2);
    }
    file.session->Commit(false);
    {
      ItemsCursor writer(other);
      writer.Insert({10 * round + 3, 1, "c"});
    }
    ItemsCursor items(file);
    EXPECT_EQ(items.Walk().size(), 3u * round + 3);
    EXPECT_EQ(items.cursor->GetRecordCount(), 3 * round + 3);
  }
}

}  // namespace
}  // namespace vsx::disktable
