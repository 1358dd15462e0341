// The table component's import and copy, and AddIndex against another
// session holding the table open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/table.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/table_structure_fixture.h"
#include "tests/support/in_memory_data_set.h"

namespace vsx::componenttest {
namespace {

using platform::testutil::TInMemoryDataSet;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An index that cannot be imported doesn't stop the import: the rows and the primary index still
// arrive, but the result is false and the log names the index left out.
TEST_F(TableStructureTest, ImportFromAnotherDatasetSkipsAFieldlessIndexAndSaysSo) {
  TInMemoryDataSet source;
  source.FieldDefs().Add("Code", platform::ftInteger);
  source.FieldDefs().Add("Label", platform::ftString, 10);
  source.Open();
  for (int i = 1; i <= 3; ++i)
    source.AppendRecord({platform::VarFromInteger(i), platform::VarFromString("l" + std::to_string(i))});
  platform::TIndexDefs indexes(nullptr);
  // The primary index has no name here; the imported table is expected to carry it as
  // idxPrimaryKey.
  indexes.Add("", "Code", platform::ixPrimary | platform::ixUnique);
  // An index with no field list is what makes the import log a skip.
  indexes.Add("Expression", "", 0);
  auto imported = NewTable("Imported");
  std::string log = "before\r\n";
  EXPECT_FALSE(imported->ImportTable(source, log, &indexes));
  EXPECT_TRUE(Contains(log, "Cannot import index 'Expression'. Index type is not supported, index skipped")) << log;
  // A match at position 0 shows that the import appends to the caller's log and keeps the text
  // already in it.
  EXPECT_EQ(log.rfind("before\r\n", 0), 0u);
  EXPECT_FALSE(imported->Active());
  EXPECT_EQ(Rows(*imported), (Rowset{{"1", "l1"}, {"2", "l2"}, {"3", "l3"}}));
  imported->IndexDefs().Update();
  ASSERT_NE(imported->IndexDefs().IndexOf("idxPrimaryKey"), -1);

  // Without the unsupported index the import is clean.
  indexes.Delete(1);
  auto again = NewTable("Again");
  std::string clean;
  EXPECT_TRUE(again->ImportTable(source, clean, &indexes));
  EXPECT_EQ(clean, "");
}

// No index list is passed here, yet PK is expected in the new table, so the index definitions come
// from the source table itself.
TEST_F(TableStructureTest, ImportFromAnEngineTableTakesItsDefinitionsAndRows) {
  auto items = Items();
  items->Open();
  auto imported = NewTable("Imported");
  std::string log;
  EXPECT_TRUE(imported->ImportTable(*items, log));
  EXPECT_EQ(log, "");
  EXPECT_EQ(Rows(*imported), Original());
  imported->IndexDefs().Update();
  EXPECT_NE(imported->IndexDefs().IndexOf("PK"), -1);
}

TEST_F(TableStructureTest, ImportWhoseTableCannotBeMadeLogsAndAnswersFalse) {
  TInMemoryDataSet source;
  // A string field of size 0 makes creating the table fail; the import reports that through the
  // log and a false result, not an exception, and leaves no table behind.
  source.FieldDefs().Add("Label", platform::ftString, 0);
  source.Open();
  auto imported = NewTable("Imported");
  std::string log;
  EXPECT_FALSE(imported->ImportTable(source, log));
  EXPECT_TRUE(Contains(log, "Error importing table. Cannot create table due to error: Cannot create table 'Imported'"))
      << log;
  EXPECT_FALSE(db->TableExists("Imported"));
}

TEST_F(TableStructureTest, CopyIntoTheSameDatabaseAndBackToTheRow) {
  auto items = Items();
  items->Open();
  // Moving to the second row first gives the later check its meaning: a copy that reopened the
  // table or left it at the start would show another Name.
  items->Next();
  const std::string current = items->FieldByName("Name")->GetAsString();
  std::string log;
  bool continueWork = true;
  std::vector<int> progress;
  items->OnCopyProgress = [&](platform::TObject*, int percent, bool&) { progress.push_back(percent); };
  // An empty destination means the table's own database. The three flags are, in order, ignore
  // errors, overwrite and copy indexes, as the other tests here show by switching them one at a
  // time.
  EXPECT_TRUE(items->CopyTable("Copy", log, continueWork, "", "", false, false, true, 0, 100));
  EXPECT_EQ(log, "");
  EXPECT_TRUE(continueWork);
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(items->Active());
  EXPECT_EQ(items->FieldByName("Name")->GetAsString(), current);
  items->Close();
  auto copy = NewTable("Copy");
  EXPECT_EQ(Rows(*copy), Original());
  copy->IndexDefs().Update();
  EXPECT_NE(copy->IndexDefs().IndexOf("PK"), -1);
}

TEST_F(TableStructureTest, CopyIntoAnotherFile) {
  const std::string other = dir.File("other.zdb");
  Create(other, "secret", 3);
  auto items = Items();
  std::string log;
  bool continueWork = true;
  EXPECT_TRUE(items->CopyTable("Items", log, continueWork, other, "secret", false, false, false, 0, 100));
  EXPECT_EQ(log, "");
  // The table was closed when the copy began, and the copy leaves it closed.
  EXPECT_FALSE(items->Active());
  auto target = Database(other, "target");
  // The destination was created with a password, so this database needs it to open the file, just
  // as CopyTable was given it above.
  target->SetPassword("secret");
  target->Open();
  auto copy = NewTable("Items", "target");
  EXPECT_EQ(Rows(*copy), Original());
  copy->IndexDefs().Update();
  EXPECT_EQ(copy->IndexDefs().Count(), 0);  // indexes not asked for

  // Again, without Overwrite: the table is there already.
  const EngineFailure failure =
      FailureOf([&] { items->CopyTable("Items", log, continueWork, other, "secret", false, false, true, 0, 100); });
  EXPECT_EQ(failure.code, 30448);
  EXPECT_TRUE(Contains(failure.message, "Table '" + other + ".Items' already exists")) << failure.message;
  // With Overwrite it is replaced, indexes included this time.
  EXPECT_TRUE(items->CopyTable("Items", log, continueWork, other, "secret", false, true, true, 0, 100));
  // The definitions were already read once, before the copy was replaced; clearing Updated makes
  // Update read them again, so that the new PK is seen.
  copy->IndexDefs().Updated = false;
  copy->IndexDefs().Update();
  EXPECT_NE(copy->IndexDefs().IndexOf("PK"), -1);
  EXPECT_EQ(Rows(*copy), Original());
}

TEST_F(TableStructureTest, ACopyIntoMemoryOfATableAlreadyThereIsLoggedWithIgnoreErrors) {
  auto items = Items();
  std::string log;
  bool continueWork = true;
  // A MEMORY table lives while a table component has it open: this one
  // holds the copy's rows and keeps the table there.
  auto memory = NewTable("Items", "MEMORY");
  std::vector<int> ids;
  items->OnCopyProgress = [&](platform::TObject*, int, bool&) {
    // The first report comes while the copy still has the destination table open, which is the
    // moment when this component can open it too; later reports find it active and do nothing.
    if (!memory->Active()) memory->Open();
  };
  ASSERT_TRUE(items->CopyTable("Items", log, continueWork, "MEMORY", "", false, false, true, 0, 100));
  ASSERT_TRUE(memory->Active());
  // The component opened the table part way through the copy, so it is refreshed before its rows
  // are counted on.
  memory->Refresh();
  for (memory->First(); !memory->Eof(); memory->Next()) ids.push_back(memory->FieldByName("ID")->GetAsInteger());
  // Sorting keeps the check independent of the order in which the memory table returns its rows.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

  items->OnCopyProgress = nullptr;
  EXPECT_FALSE(items->CopyTable("Items", log, continueWork, "MEMORY", "", true, false, true, 0, 100));
  // The log is compared whole, so this also shows that the successful copy before it wrote nothing
  // there.
  EXPECT_EQ(log, "Table 'MEMORY.Items' already exists\r\n");
  EXPECT_EQ(FailureOf([&] { items->CopyTable("Items", log, continueWork, "MEMORY", "", false, false, true, 0, 100); })
                .code,
            10515);
  memory->Close();
}

TEST_F(TableStructureTest, ACopyOntoItselfIsRefused) {
  auto items = Items();
  std::string log;
  bool continueWork = true;
  // Both an empty destination and the file's own path lead to the same database, and the names
  // ITEMS and items differ from Items only in case; each combination must be seen as the table
  // itself.
  for (const std::string& dest : {std::string(), file}) {
    SCOPED_TRACE(dest);
    const EngineFailure failure =
        FailureOf([&] { items->CopyTable("ITEMS", log, continueWork, dest, "", false, false, true, 0, 100); });
    EXPECT_EQ(failure.code, 30447);
    EXPECT_TRUE(Contains(failure.message, ".Items' into it self")) << failure.message;
    EXPECT_FALSE(items->CopyTable("items", log, continueWork, dest, "", true, false, true, 0, 100));
  }
  EXPECT_TRUE(Contains(log, "Cannot copy table '" + file + ".Items' into it self")) << log;
  // The refused copies must leave the source rows as they were.
  EXPECT_EQ(Rows(*items), Original());
}

TEST_F(TableStructureTest, ACopyToAFileThatCannotBeOpenedIsLoggedWithIgnoreErrors) {
  auto items = Items();
  std::string log;
  bool continueWork = true;
  const std::string missing = dir.File("missing.zdb");
  // The same missing file is tried twice: without ignore errors the failure is thrown, with it the
  // call returns false and the log mentions the path.
  EXPECT_ANY_THROW(items->CopyTable("Items", log, continueWork, missing, "", false, false, true, 0, 100));
  EXPECT_FALSE(items->CopyTable("Items", log, continueWork, missing, "", true, false, true, 0, 100));
  EXPECT_TRUE(Contains(log, missing)) << log;
}

class TableIndexLockTest : public TableStructureTest {
 protected:
  bool MultiUser() const override { return true; }
};

TEST_F(TableIndexLockTest, AddIndexWhileAnotherSessionHasTheTableOpenFails) {
  // A session and cursor built directly, apart from the component's database, act as the other
  // user; the cursor keeps Items open until it is reset below.
  auto other = std::make_unique<TVSXLocalSession>();
  other->DatabaseName = "other";
  other->DatabaseFileName = file;
  other->MultiUser = true;
  other->SetConnected(true);
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = other.get();
  cursor->TableName = "Items";
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor->OpenTable(fields, indexes, constraints);

  auto items = Items();
  // Few attempts with a short delay keep the expected failure quick, as the lock cannot be had
  // while the cursor lives.
  items->IndexLockAttempts = 3;
  items->IndexLockDelay = 5;
  // The refusal must be the same whether the component itself has the table closed or open when it
  // asks for exclusive use.
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    if (open) items->Open();
    const EngineFailure failure = FailureOf([&] { items->AddIndex("ByName", "Name", 0); });
    EXPECT_EQ(failure.code, 20228);
    EXPECT_EQ(failure.message.rfind("Cannot access table 'Items' in exclusive mode. Table is open by another user", 0),
              0u)
        << failure.message;
  }
  items->Close();
  items->IndexDefs().Update();
  // Neither failed attempt may leave a partly made index in the definitions.
  EXPECT_EQ(items->IndexDefs().IndexOf("ByName"), -1);

  // The cursor points at the session, so it goes first; once both are gone, the same AddIndex call
  // succeeds.
  cursor.reset();
  other->SetConnected(false);
  EXPECT_NO_THROW(items->AddIndex("ByName", "Name", 0));
  items->IndexDefs().Update();
  EXPECT_NE(items->IndexDefs().IndexOf("ByName"), -1);
}

}  // namespace
}  // namespace vsx::componenttest
