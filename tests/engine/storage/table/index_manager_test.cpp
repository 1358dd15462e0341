// The index manager over real B-trees: index objects opened by id, indexes
// built, emptied and dropped with their pages, temporary indexes named,
// stamped and rebuilt when the rows moved on without them, and every index
// kept in step with the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/btree_record_index.h"
#include "tests/engine/storage/table/indexed_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::indexedtest {
namespace {

// Gives each test a fresh table of 40 rows without indexes. Walk reads the rows through an index
// and Sorted reads them straight from the record map, so comparing the two shows whether the index
// matches the rows.
class IndexManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = kind.Create("T", {{"N", atInteger}, {"S", atString, 10}});
    // N runs from 0 to 8 and repeats, with 0 to 3 occurring five times and 4 to 8 four times, so
    // an index on N has to cope with duplicate keys. S is different in each row.
    for (int n = 0; n < 40; ++n) Insert(n % 9, "s" + std::to_string(n));
  }
  TVSXRecordID Insert(std::int64_t n, const std::string& s) {
    Bytes row = table->NewRow();
    table->SetInt(row, "N", n);
    table->SetText(row, "S", s);
    return table->Insert(row);
  }
  std::int32_t AddIndex(const char* name, const std::vector<IndexColumnSpec>& columns) {
    // The definition made here lives only until the end of this statement, so the object id is
    // looked up afterwards in the table's own list.
    table->Table().AddIndex(*MakeIndex(name, columns), table->Cursor());
    return Defs().FindByName(name)->ObjectID();
  }
  TVSXIndexDefs& Defs() { return table->Indexes().IndexDefs(); }
  // The rows in the index's order, read by walking the tree.
  std::vector<std::int64_t> Walk(std::int32_t indexID) {
    TVSXCursor& cursor = table->Cursor();
    // Choosing the index and standing before the first row makes the first grmNext deliver the
    // lowest entry. The cursor keeps this index selected after the walk.
    cursor.IndexObjectID = indexID;
    cursor.Bof = true;
    cursor.Eof = false;
    std::vector<std::int64_t> out;
    while (cursor.GetRecord(grmNext) == grrRecordRead)
      out.push_back(*table->GetInt(table->Read(cursor.CurrentPosition), "N"));
    return out;
  }
  // Ascending values of N taken from the rows themselves, without touching an index. A row with
  // NULL in N must not occur here, as the value is dereferenced unchecked.
  std::vector<std::int64_t> Sorted() {
    std::vector<std::int64_t> out;
    for (const auto& [key, row] : table->Records().rows) out.push_back(*table->GetInt(row, "N"));
    std::sort(out.begin(), out.end());
    return out;
  }

  // Pages of 256 bytes make 40 rows spread over several index pages. The kind is declared before
  // the handle so that the handle, whose cursor uses its session, is destroyed first.
  IndexedKind kind{256};
  std::unique_ptr<TableHandle> table;
};

TEST_F(IndexManagerTest, AnIndexObjectIsOpenedOnceByItsId) {
  const std::int32_t id = AddIndex("BY_N", {{"N"}});
  TVSXIndex& index = table->Indexes().GetIndex(id);
  // The same address means that the second call returned the open object and did not create
  // another.
  EXPECT_EQ(&table->Indexes().GetIndex(id), &index);
  EXPECT_EQ(index.IndexDef().RootPage(), Defs().FindByObjectID(id)->RootPage());
  EXPECT_EQ(testutil::MessageOf([&] { table->Indexes().GetIndex(id + 1000); }), "Index not found - Native error: 20018");
  // Closing drops the object but leaves the definition with its root page, from which the next
  // walk opens the tree again.
  table->Indexes().CloseIndex(id);
  EXPECT_EQ(table->Indexes().OpenIndexCount(), 0u);
  EXPECT_EQ(Walk(id), Sorted()) << "reopened from its definition";
  TVSXIndexDefs copy;
  copy.Assign(Defs());
  table->Indexes().AssignIndexDefs(copy);
  EXPECT_EQ(table->Indexes().OpenIndexCount(), 0u) << "a new list closes the objects of the old one";
}

TEST_F(IndexManagerTest, EmptyingKeepsTheRootAndDroppingGivesEveryPageBack) {
  const std::int32_t id = AddIndex("BY_S", {{"S"}});
  // Committing brings the index pages into the page store, where the next line counts them.
  table->Table().CommitChanges(table->SessionID(), false);
  const std::size_t indexPages = kind.Database().Pages().stored.size();  // the table's only pages
  // With a root alone, keeping the root and freeing the rest could not be told apart from doing
  // nothing.
  ASSERT_GT(indexPages, 2u);
  const std::int32_t root = Defs().FindByObjectID(id)->RootPage();
  table->Indexes().EmptyAllIndexes(table->SessionID());
  table->Table().CommitChanges(table->SessionID(), false);
  // The rows are still in the record map; only the trees were emptied.
  EXPECT_EQ(Walk(id), std::vector<std::int64_t>{});
  EXPECT_EQ(Defs().FindByObjectID(id)->RootPage(), root);
  EXPECT_EQ(kind.Database().Pages().freed.size(), indexPages - 1);
  table->Table().DeleteIndex(id, &table->Cursor());
  table->Table().CommitChanges(table->SessionID(), false);
  EXPECT_EQ(Defs().FindByObjectID(id), nullptr);
  EXPECT_EQ(kind.Database().Pages().freed.size(), indexPages) << "the root went back too";
}

TEST_F(IndexManagerTest, TemporaryIndexesAreNamedApartAndFoundAgain) {
  const std::vector<std::string> byN{"N"};
  const std::vector<std::string> byS{"S"};
  // One empty string for the one column asks for any direction and either case.
  const std::vector<std::string> none{""};
  bool created = false;
  const std::int32_t first = table->Indexes().FindOrCreateIndex(table->Cursor(), byN, none, none, created);
  EXPECT_TRUE(created);
  const std::int32_t second = table->Indexes().FindOrCreateIndex(table->Cursor(), byS, none, none, created);
  EXPECT_TRUE(created);
  // The same columns must lead back to the first index although another was made in between, and
  // the flag has to be reset to false.
  EXPECT_EQ(table->Indexes().FindOrCreateIndex(table->Cursor(), byN, none, none, created), first);
  EXPECT_FALSE(created);
  const TVSXIndexDef& a = *Defs().FindByObjectID(first);
  const TVSXIndexDef& b = *Defs().FindByObjectID(second);
  EXPECT_NE(a.Name(), b.Name());
  for (const TVSXIndexDef* def : {&a, &b}) {
    EXPECT_EQ(def->Name().rfind("TEMPORARY_INDEX_", 0), 0u) << def->Name();
    // The prefix has 16 characters and is followed by 38 more, which keep the two names apart.
    EXPECT_EQ(def->Name().size(), 16u + 38u);
    EXPECT_TRUE(def->Temporary());
    EXPECT_FALSE(def->Unique());
    EXPECT_EQ(def->OwnerSessionID(), table->SessionID());
    // A change count equal to the record manager's stamp marks the index as up to date with the
    // rows.
    EXPECT_EQ(def->ChangeCount(), table->Records().ChangeStamp());
  }
  EXPECT_EQ(Walk(first), Sorted()) << "filled from the rows there were";
}

// Changes made through the manager keep a temporary index current; rows
// that moved on without it (another process, a rollback) make it stale,
// and a refresh rebuilds it from the rows.
TEST_F(IndexManagerTest, ATemporaryIndexIsRebuiltOnlyWhenTheRowsMovedOnWithoutIt) {
  const std::vector<std::string> byN{"N"};
  const std::vector<std::string> none{""};
  bool created = false;
  const std::int32_t id = table->Indexes().FindOrCreateIndex(table->Cursor(), byN, none, none, created);
  // Runs an insert, an update and a delete through the table, so the index gets each change while
  // its change count keeps pace with the rows.
  const TVSXRecordID added = Insert(100, "x");
  Bytes changed = table->Read(added);
  table->SetInt(changed, "N", -1);
  table->Update(added, changed);
  table->Delete(MapRecordManager::IDOf(table->Records().rows.begin()->first));
  // Starts out true so that the refresh has to write false itself.
  bool rebuilt = true;
  table->Indexes().RefreshTemporaryIndexes(table->Cursor(), rebuilt);
  EXPECT_FALSE(rebuilt);
  EXPECT_EQ(Walk(id), Sorted());

  // Rows changed behind the index's back.
  table->Records().rows.begin()->second = table->Read(added);
  // The last row is the one added above, since ids only grow. Its bytes now sit under the first
  // row's id, so the old tree has both a wrong key and an entry for a missing row.
  table->Records().rows.erase(std::prev(table->Records().rows.end()));
  // Editing the map directly does not move the change stamp, so it is invalidated by hand; the
  // refresh recognises a stale index by that stamp.
  table->Records().InvalidateChangeStamp();
  table->Indexes().RefreshTemporaryIndexes(table->Cursor(), rebuilt);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(Defs().FindByObjectID(id)->ChangeCount(), table->Records().ChangeStamp());
  EXPECT_EQ(Walk(id), Sorted());
  const std::int32_t root = Defs().FindByObjectID(id)->RootPage();
  // Closing forces the next GetIndex to start from the definition, which shows that the rebuilt
  // root was recorded there and not just in the open object.
  table->Indexes().CloseIndex(id);
  EXPECT_EQ(table->Indexes().GetIndex(id).IndexDef().RootPage(), root) << "the definition has the new root";
  EXPECT_EQ(Walk(id), Sorted());
}

TEST_F(IndexManagerTest, EveryIndexFollowsInsertsUpdatesAndDeletes) {
  const std::int32_t byN = AddIndex("BY_N", {{"N", true}});
  const std::int32_t byS = AddIndex("BY_S", {{"S"}, {"N"}});
  const std::int64_t stamp = Defs().FindByObjectID(byS)->ChangeCount();
  const TVSXRecordID id = Insert(50, "zz");
  Bytes row = table->Read(id);
  table->SetInt(row, "N", -50);
  table->Update(id, row);
  table->Delete(MapRecordManager::IDOf(table->Records().rows.begin()->first));
  // The insert, the update and the delete count one each, even though the update calls
  // UpdateIndexes twice, before and after the row changes.
  EXPECT_EQ(Defs().FindByObjectID(byS)->ChangeCount(), stamp + 3) << "one step per change";
  // BY_N is descending, so its walk must give the ascending values turned round.
  std::vector<std::int64_t> descending = Sorted();
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(Walk(byN), descending);
  EXPECT_EQ(Walk(byS).size(), table->Records().rows.size());
  EXPECT_EQ(Walk(byS).back(), -50);  // "zz" sorts last
}

}  // namespace
}  // namespace vsx::indexedtest
