// The table component over a real database file, reached through a real
// database component: binding to the component, index order against a
// sorted model, ranges, key searches, master-detail links and the errors.
#include "engine/sql/components/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <tuple>

#include "engine/sql/components/query.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

using platform::TPlatformVariant;
using platform::VarFromInteger;
using platform::VarFromString;
using platform::VarNull;

// AddCreated puts a new definition into the list and hands it back to be filled. Types without a
// length leave size at 0.
void AddField(TVSXFieldDefs& fields, const char* name, TAdvancedType type, std::int32_t size = 0) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

// The column count is set before GetColumn is used, since the loop fills places that must already
// exist. A primary index is marked unique as well.
void AddIndex(TVSXIndexDefs& indexes, const char* name, std::initializer_list<const char*> columns,
              bool primary = false) {
  TVSXIndexDef& index = indexes.AddCreated();
  index.SetName(name);
  index.SetPrimary(primary);
  index.SetUnique(primary);
  index.SetColumnCount(static_cast<std::int32_t>(columns.size()));
  std::int32_t i = 0;
  for (const char* column : columns) index.GetColumn(i++).FieldName = column;
}

// One row of Items as the model keeps it; Grp may be NULL.
struct Item {
  // An empty optional stands for NULL, which keeps it apart from group 0.
  std::optional<int> grp;
  std::string name;
};

// count items in groups 0..4, one in about nullEvery without a group, with
// unique same-length digit names (byte order and the collation agree).
std::vector<Item> RandomItems(std::uint32_t seed, int count, unsigned nullEvery) {
  // The standard fixes the sequence of mt19937 for a given seed, so the rows are the same on each
  // run and platform. The values are cut down with a remainder because the results of the
  // library's distributions may differ between implementations.
  std::mt19937 random(seed);
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    Item item;
    // With nullEvery 7, about one row in seven gets no group. The value must not be 0, as it is a
    // divisor.
    if (random() % nullEvery != 0) item.grp = static_cast<int>(random() % 5);
    char name[16];
    // The tail is the row's index, which keeps names distinct when the random part repeats: row 7
    // may become "n042_07". Tests rely on this layout, with the three digits at positions 1 to 3
    // and the tail from position 5. From index 100 on the tail has three digits.
    std::snprintf(name, sizeof name, "n%03u_%02d", static_cast<unsigned>(random() % 1000), i);
    item.name = name;
    items.push_back(item);
  }
  return items;
}

// Holds a database file with Items and Groups, an open component db over it, a closed table
// component bound by name, and a model of the rows. AddItems writes each row to the table and the
// model; the tests then compare what Names reads with what the model predicts.
class TableTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("items.zdb");
    Create(file);
    db = Database(file);
    db->Open();
    TVSXLocalCursor cursor;
    // The tables are made one layer below the component under test, with a cursor on db's own
    // session. That session is taken from the component after Open, so db must be connected first.
    cursor.Session = db->LocalSession();
    {
      cursor.TableName = "Items";
      TVSXFieldDefs fields;
      // The numbers follow the order of insertion, so reading by the primary key gives the rows as
      // they were appended. Several tests expect exactly that order.
      AddField(fields, "ID", atAutoinc);
      AddField(fields, "Grp", atInteger);
      AddField(fields, "Name", atString, 20);
      AddField(fields, "Note", atMemo);
      TVSXVariant noteDefault;
      noteDefault.SetAsString("none yet");
      // Index 3 is Note, the fourth column added; its default is checked by the memo test near the
      // end.
      fields.GetFieldDef(3).SetDefaultValue(noteDefault);
      TVSXIndexDefs indexes;
      AddIndex(indexes, "PK", {"ID"}, true);
      // Grp leads and Name follows, so a key with a group alone selects that group, and its rows
      // come sorted by name.
      AddIndex(indexes, "ByGrpName", {"Grp", "Name"});
      AddIndex(indexes, "ByName", {"Name"});
      TVSXConstraintDefs constraints;
      cursor.CreateTable(fields, indexes, constraints);
    }
    {
      TVSXLocalCursor groups;
      groups.Session = db->LocalSession();
      groups.TableName = "Groups";
      TVSXFieldDefs fields;
      AddField(fields, "GID", atInteger);
      AddField(fields, "Title", atString, 20);
      TVSXIndexDefs indexes;
      AddIndex(indexes, "PK", {"GID"}, true);
      TVSXConstraintDefs constraints;
      groups.CreateTable(fields, indexes, constraints);
    }
    table = std::make_unique<TVSXTable>(nullptr);
    table->SetDatabaseName("DB");  // names compare ignoring case
    table->SetTableName("Items");
  }
  void TearDown() override {
    // The table is a client of db and goes first, then db, and the base class cleans up last.
    table.reset();
    db.reset();
    ComponentLayerTest::TearDown();
  }

  // Leaves the table open or closed as it was found, so it can run inside a provider transaction
  // as well as before the first Open.
  void AddItems(const std::vector<Item>& items) {
    const bool wasActive = table->Active();
    if (!wasActive) table->Open();
    for (const Item& item : items) {
      table->Append();
      if (item.grp)
        table->FieldByName("Grp")->SetAsInteger(*item.grp);
      else
        table->FieldByName("Grp")->Clear();
      table->FieldByName("Name")->SetAsString(item.name);
      table->Post();
      // The model grows after Post has succeeded, so a refused row does not enter it. It does not
      // follow a rollback; the test that rolls back counts records instead.
      model.push_back(item);
    }
    if (!wasActive) table->Close();
  }
  // Reads in whatever order, filter and range the data set has at the moment, and leaves it at the
  // end, so a test that needs a position must move there afterwards.
  std::vector<std::string> Names(TVSXDataSet& dataSet) {
    std::vector<std::string> names;
    dataSet.First();
    while (!dataSet.Eof()) {
      names.push_back(dataSet.FieldByName("Name")->GetAsString());
      dataSet.Next();
    }
    return names;
  }
  // The model's names, in the order of (NULL first) grp then name, of the
  // rows that keep passes.
  template <class Keep>
  std::vector<std::string> ModelByGrpName(Keep keep) {
    std::vector<Item> rows;
    for (const Item& item : model)
      if (keep(item)) rows.push_back(item);
    std::sort(rows.begin(), rows.end(), [](const Item& a, const Item& b) {
      return std::make_tuple(a.grp.has_value(), a.grp.value_or(0), a.name) <
             std::make_tuple(b.grp.has_value(), b.grp.value_or(0), b.name);
    });
    std::vector<std::string> names;
    for (const Item& item : rows) names.push_back(item.name);
    return names;
  }

  std::string file;
  std::unique_ptr<TVSXDatabase> db;
  std::unique_ptr<TVSXTable> table;
  // Rows in the order of insertion, which is also the order of the primary key.
  std::vector<Item> model;
};

// --- Binding to the database component --------------------------------------------

TEST_F(TableTest, OpeningByDatabaseNameUsesTheComponentAndClosingItClosesTheTable) {
  // Opening finds the component by its name, registers the table as a client and takes one use of
  // the connection. The checks look at this link from both ends.
  table->Open();
  EXPECT_EQ(table->Database(), db.get());
  EXPECT_EQ(table->EngineSession(), db->LocalSession());
  ASSERT_EQ(db->DataSetCount(), 1);
  // The list holds pointers to the client base class. The cast converts the table's address to the
  // same type, as a base part may lie at another address than the whole object.
  EXPECT_EQ(db->DataSets(0), static_cast<TVSXDatabaseClient*>(table.get()));
  EXPECT_EQ(db->UseCount(), 1);

  // Closing the component closes its clients and undoes the link, so the table must look its
  // database up again at the next Open.
  db->Close();
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->Database(), nullptr);
  EXPECT_EQ(db->DataSetCount(), 0);

  // Opening again connects the component again.
  table->Open();
  EXPECT_TRUE(db->Connected());
  table->Close();
  EXPECT_EQ(db->DataSetCount(), 0);
  EXPECT_EQ(db->UseCount(), 0);
  EXPECT_TRUE(db->Connected());  // KeepConnection
}

TEST_F(TableTest, DatabaseComponentConnectsWhenTheTableOpens) {
  // SetUp left db connected, so it is closed first; otherwise the test could not tell who made the
  // connection.
  db->Close();
  table->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(table->RecordCount(), 0);
}

TEST_F(TableTest, ReleasingTheLastUseClosesAComponentWithoutKeepConnection) {
  db->SetKeepConnection(false);
  table->Open();
  auto other = std::make_unique<TVSXTable>(nullptr);
  other->SetDatabaseName("db");
  other->SetTableName("Groups");
  other->Open();
  // Each open table holds one use. The first Close leaves one, which keeps the connection; the
  // second brings the count to 0, and with KeepConnection off the component disconnects.
  EXPECT_EQ(db->UseCount(), 2);
  table->Close();
  EXPECT_TRUE(db->Connected());
  other->Close();
  EXPECT_FALSE(db->Connected());
}

TEST_F(TableTest, SessionsAreFoundByName) {
  db->Close();
  TVSXSession second(nullptr);
  second.SetSessionName("Second");
  auto secondDb = std::make_unique<TVSXDatabase>(&second);
  secondDb->SetDatabaseName("db2");
  secondDb->SetDatabaseFileName(file);
  // Both names are written in another case than the ones they must match: "second" for "Second"
  // and "DB2" for "db2".
  table->SetSessionName("second");
  table->SetDatabaseName("DB2");
  table->Open();
  EXPECT_EQ(table->Database(), secondDb.get());
  table->Close();

  // A table looks its session up when it opens, so the wrong name is accepted here and reported by
  // Open, with the name in the text.
  table->SetSessionName("Nobody");
  try {
    table->Open();
    FAIL() << "an unknown session opened";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 20002);
    EXPECT_EQ(std::string(e.what()).rfind("Invalid session name 'Nobody'", 0), 0u) << e.what();
  }
  EXPECT_FALSE(table->Active());
  secondDb.reset();
}

// The table component opened again after another session renamed and
// widened a column (the same number of columns and indexes): its fields are
// the table's as it is now, and a value of the new width is kept whole.
TEST_F(TableTest, OpenedAgainAfterAnotherSessionChangedAColumnItShowsTheColumnAsItIsNow) {
  // TableName can be changed because the table is closed. Groups serves here since its Title is 20
  // characters wide.
  table->SetTableName("Groups");
  table->Open();
  table->Append();
  table->FieldByName("GID")->SetAsInteger(1);
  table->FieldByName("Title")->SetAsString("one");
  table->Post();
  // The table is closed before the other session alters it, so whatever it remembers of the
  // columns is out of date by the next Open.
  table->Close();

  TVSXSession second(nullptr);
  second.SetSessionName("Second");
  auto secondDb = std::make_unique<TVSXDatabase>(&second);
  secondDb->SetDatabaseName("db2");
  secondDb->SetDatabaseFileName(file);
  {
    // The query lives in its own block, so it is gone before the database component it uses is
    // released.
    TVSXQuery change(nullptr);
    change.SetSessionName("Second");
    change.SetDatabaseName("DB2");
    change.SetSQLText("ALTER TABLE Groups RENAME Title TO Caption");
    change.ExecSQL();
    change.SetSQLText("ALTER TABLE Groups MODIFY (Caption VARCHAR(40))");
    change.ExecSQL();
  }
  secondDb.reset();

  // Thirty characters are more than the old width of 20 and fit the new one of 40, so a width
  // remembered from the first opening could not keep the text whole.
  const std::string wide = "a caption of thirty characters";
  table->Open();
  EXPECT_EQ(table->FindField("Title"), nullptr);
  ASSERT_NE(table->FindField("Caption"), nullptr);
  EXPECT_EQ(table->FieldByName("Caption")->GetAsString(), "one");
  table->Append();
  table->FieldByName("GID")->SetAsInteger(2);
  table->FieldByName("Caption")->SetAsString(wide);
  table->Post();
  table->Close();
  // Closing and opening again makes the last check read the stored row, not what was just typed
  // into the fields.
  table->Open();
  ASSERT_TRUE(table->Locate("GID", VarFromInteger(2), 0));
  EXPECT_EQ(table->FieldByName("Caption")->GetAsString(), wide);
  table->Close();
}

TEST_F(TableTest, ProviderTransactionRunsThroughTheComponent) {
  table->Open();
  // The provider call starts a transaction on the database component, and the flag seen through
  // the table goes up and down with it.
  table->PSStartTransaction();
  EXPECT_TRUE(db->InTransaction());
  EXPECT_TRUE(table->DatabaseFlag(10));
  AddItems({{1, "a"}});
  // False undoes the work: the row added above is gone after Refresh. The second round ends with
  // true and keeps its row.
  table->PSEndTransaction(false);
  EXPECT_FALSE(db->InTransaction());
  EXPECT_FALSE(table->DatabaseFlag(10));
  table->Refresh();
  EXPECT_EQ(table->RecordCount(), 0);

  table->PSStartTransaction();
  AddItems({{1, "b"}});
  table->PSEndTransaction(true);
  table->Refresh();
  EXPECT_EQ(table->RecordCount(), 1);
}

// --- Index order -------------------------------------------------------------------

TEST_F(TableTest, IndexSwitchingFollowsTheModelOrder) {
  AddItems(RandomItems(20240611, 60, 7));
  table->Open();
  std::vector<std::string> inserted;
  // Without an index the rows come by insertion, so the names are taken from the model unsorted.
  for (const Item& item : model) inserted.push_back(item.name);
  EXPECT_EQ(Names(*table), inserted);

  table->SetIndexName("ByGrpName");
  EXPECT_EQ(Names(*table), ModelByGrpName([](const Item&) { return true; }));

  // IndexFieldNames and IndexName exclude each other: setting one clears the other. The columns
  // are matched to an existing index, and the cursor shows that ByName was picked.
  table->SetIndexFieldNames("Name");
  EXPECT_EQ(table->IndexName(), "");
  std::vector<std::string> byName = inserted;
  std::sort(byName.begin(), byName.end());
  EXPECT_EQ(Names(*table), byName);
  EXPECT_EQ(table->Cursor()->IndexName, "ByName");

  table->SetIndexName("PK");
  EXPECT_EQ(table->IndexFieldNames(), "");
  EXPECT_EQ(Names(*table), inserted);

  // Clearing the field names leaves both properties empty, and the order falls back to insertion.
  table->SetIndexFieldNames("");
  EXPECT_EQ(table->IndexName(), "");
  EXPECT_EQ(table->IndexFieldNames(), "");
  EXPECT_EQ(Names(*table), inserted);
}

TEST_F(TableTest, IndexChosenBeforeOpeningIsActiveOnOpen) {
  AddItems({{2, "b"}, {1, "c"}, {1, "a"}});
  // The table is closed, so the choice is only stored. Open matches the two columns to ByGrpName:
  // group 1 gives "a" and "c", then group 2 gives "b".
  table->SetIndexFieldNames("Grp;Name");
  table->Open();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(table->IndexFieldCount(), 2);
  // Index columns count from 0, so 1 is the second one, Name.
  EXPECT_EQ(table->GetIndexField(1)->FieldName(), "Name");
  EXPECT_TRUE(table->FieldByName("Grp")->IsIndexField());
  EXPECT_FALSE(table->FieldByName("Note")->IsIndexField());
}

// --- Filters read through an index ------------------------------------------------

// IN lists and LIKE prefixes in a filter read each listed key (or the
// prefix's range) through an index; whichever order is active, forward and
// back, the rows are the model's.
TEST_F(TableTest, InListsAndPrefixesInAFilterKeepEveryOrder) {
  AddItems(RandomItems(20261217, 80, 6));
  table->Open();
  struct FilterCase {
    const char* filter;
    std::function<bool(const Item&)> keep;
  };
  auto startsWith = [](const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; };
  // The 3 listed twice must not return its rows twice, and NULL in the list matches nothing, not
  // even rows without a group. In 'n2_1%' the underscore stands for any one character, so the
  // model tests the character at position 3: "n241_07" passes and "n214_07" does not.
  const FilterCase cases[] = {
      {"Grp IN (3, 1, NULL, 3)", [](const Item& i) { return i.grp == 1 || i.grp == 3; }},
      {"Grp IN (NULL)", [](const Item&) { return false; }},
      {"Name LIKE 'n1%'", [&](const Item& i) { return startsWith(i.name, "n1"); }},
      {"Name LIKE 'n2_1%'", [&](const Item& i) { return startsWith(i.name, "n2") && i.name[3] == '1'; }},
      {"Grp IN (2, 4) AND Name LIKE 'n%5'",
       [&](const Item& i) { return (i.grp == 2 || i.grp == 4) && i.name.back() == '5'; }},
  };
  // The empty name and PK both give insertion order, so the model is sorted for the other two
  // alone.
  for (const char* index : {"", "ByGrpName", "ByName", "PK"}) {
    table->SetIndexName(index);
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(std::string(c.filter) + " in the order of '" + index + "'");
      std::vector<std::string> expected;
      if (std::string(index) == "ByGrpName") {
        expected = ModelByGrpName(c.keep);
      } else {
        for (const Item& item : model)
          if (c.keep(item)) expected.push_back(item.name);
        if (std::string(index) == "ByName") std::sort(expected.begin(), expected.end());
      }
      table->SetFilter(c.filter);
      table->SetFiltered(true);
      EXPECT_EQ(Names(*table), expected);
      // The way back from the last row must meet the same rows; reversed, the list has to equal
      // the one read forward.
      std::vector<std::string> backward;
      table->Last();
      while (!table->Bof()) {
        backward.push_back(table->FieldByName("Name")->GetAsString());
        table->Prior();
      }
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(backward, expected);
      // The filter is switched off before the next text or index is set, so no case runs under the
      // one before it.
      table->SetFiltered(false);
    }
  }
}

// A filter that no key serves, in the order of an index: each step goes on
// from the row read last. Rows that enter or leave the filter, or move in
// the order, between two steps are met as the model says.
TEST_F(TableTest, AFilteredWalkInIndexOrderFollowsRowsChangedBetweenSteps) {
  AddItems(RandomItems(20261218, 60, 5));
  table->Open();
  table->SetIndexName("ByName");
  table->SetFilter("Grp >= 2");
  table->SetFiltered(true);
  auto keep = [](const Item& i) { return i.grp.has_value() && *i.grp >= 2; };
  // The model's answer to what a walk still has ahead: rows that pass the filter now and sort
  // strictly after from. An empty text sorts before every name, so it asks for the whole walk. The
  // model is read at each call, so later changes to it count.
  auto after = [&](const std::string& from) {
    std::vector<std::string> names;
    for (const Item& item : model)
      if (keep(item) && item.name > from) names.push_back(item.name);
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> seen;
  table->First();
  for (int i = 0; i < 6 && !table->Eof(); ++i) {
    seen.push_back(table->FieldByName("Name")->GetAsString());
    table->Next();
  }
  ASSERT_EQ(seen.size(), 6u);
  const std::vector<std::string> all = after("");
  // Six names were read, all[0] to all[5], and the walk now stands on all[6] without having
  // recorded it.
  EXPECT_EQ(seen, std::vector<std::string>(all.begin(), all.begin() + 7 - 1));
  // The current row stays; rows ahead change through another table.
  const std::string current = table->FieldByName("Name")->GetAsString();
  TVSXTable other(nullptr);
  other.SetDatabaseName("DB");
  other.SetTableName("Items");
  other.Open();
  int changed = 0;
  // This second table has no index chosen and walks by insertion, so the names changed below do
  // not move rows under its own feet.
  for (other.First(); !other.Eof(); other.Next()) {
    const std::string name = other.FieldByName("Name")->GetAsString();
    // Rows already passed and the current one stay as they are, so that the walk keeps its place
    // and what it has read remains true.
    if (name <= current) continue;
    // The lookup by name works because the model is changed together with the table, so names
    // agree at each step.
    auto item = std::find_if(model.begin(), model.end(), [&](const Item& i) { return i.name == name; });
    other.Edit();
    // The changes take turns: the first of three switches the row's membership in the filter, the
    // second moves it in the order, and the third posts it unchanged.
    if (changed % 3 == 0) {
      item->grp = keep(*item) ? 0 : 3;  // leaves or enters the filter
      other.FieldByName("Grp")->SetAsInteger(*item->grp);
    } else if (changed % 3 == 1) {
      // Everything up to the underscore is replaced and the unique tail kept: "n123_45" becomes
      // "n999_45".
      item->name = "n999_" + name.substr(5);  // moves to the end of the order
      other.FieldByName("Name")->SetAsString(item->name);
    }
    other.Post();
    ++changed;
  }
  other.Close();
  // More than six changed rows guarantee that each of the three kinds occurred at least twice.
  ASSERT_GT(changed, 6);
  std::vector<std::string> rest;
  // The walk goes on with Next, so the current row is not in rest, which matches the strict
  // comparison in after.
  for (table->Next(); !table->Eof(); table->Next()) rest.push_back(table->FieldByName("Name")->GetAsString());
  EXPECT_EQ(rest, after(current));
  // And the same rows read again from the start, both ways.
  EXPECT_EQ(Names(*table), after(""));
  std::vector<std::string> backward;
  for (table->Last(); !table->Bof(); table->Prior()) backward.push_back(table->FieldByName("Name")->GetAsString());
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, after(""));
}

// A walk in index order keeps the leaf it stands on between its steps. Another
// session reads that leaf, changes rows on it and commits; the walk's own
// session writes too; the walk goes on over what is there now.
TEST_F(TableTest, AWalkInIndexOrderLetsOtherSessionsReadAndWriteItsLeaf) {
  AddItems(RandomItems(20261217, 400, 7));
  table->Open();
  table->SetIndexName("ByName");
  std::vector<std::string> seen;
  table->First();
  // Five names are read, and the walk stops on the sixth row. It stays open there while the others
  // work.
  for (int i = 0; i < 5; ++i) {
    seen.push_back(table->FieldByName("Name")->GetAsString());
    table->Next();
  }
  const std::string current = table->FieldByName("Name")->GetAsString();

  TVSXSession second(nullptr);
  second.SetSessionName("Second");
  auto secondDb = std::make_unique<TVSXDatabase>(&second);
  secondDb->SetDatabaseName("db2");
  secondDb->SetDatabaseFileName(file);
  TVSXTable other(nullptr);
  other.SetSessionName("Second");
  other.SetDatabaseName("DB2");
  other.SetTableName("Items");
  // The same index makes the other session start at the low end of the order, near the walk's
  // position, instead of at the first inserted row.
  other.SetIndexName("ByName");
  other.Open();
  // Its first rows lie on the walk's leaf: reading them is never refused.
  other.First();
  EXPECT_EQ(other.FieldByName("Name")->GetAsString(), seen.front());
  int changed = 0;
  // At most six rows are changed; rows up to the walk's current name are skipped.
  for (; !other.Eof() && changed < 6; other.Next()) {
    const std::string name = other.FieldByName("Name")->GetAsString();
    if (name <= current) continue;
    auto item = std::find_if(model.begin(), model.end(), [&](const Item& i) { return i.name == name; });
    item->name = "n999_" + name.substr(5);  // moves to the end of the order
    other.Edit();
    other.FieldByName("Name")->SetAsString(item->name);
    other.Post();
    ++changed;
  }
  other.Close();
  // The second session's table and database component are gone before the walk's own session
  // writes, so the two kinds of change follow one another.
  secondDb.reset();
  // The walk's own session changes a row ahead through another table.
  TVSXTable same(nullptr);
  same.SetDatabaseName("DB");
  same.SetTableName("Items");
  same.Open();
  for (same.First(); !same.Eof(); same.Next()) {
    const std::string name = same.FieldByName("Name")->GetAsString();
    // Rows moved to the end by the other session are passed over, so this change hits a row that
    // still has its first name.
    if (name <= current || name.rfind("n999_", 0) == 0) continue;
    auto item = std::find_if(model.begin(), model.end(), [&](const Item& i) { return i.name == name; });
    item->name = "n000_" + name.substr(5);  // moves behind the walk
    same.Edit();
    same.FieldByName("Name")->SetAsString(item->name);
    same.Post();
    break;
  }
  same.Close();

  // Worked out after the changes: rows moved to the end are still ahead and count, while the one
  // renamed to n000_ has fallen behind the current name and drops out.
  std::vector<std::string> expected;
  for (const Item& item : model)
    if (item.name > current) expected.push_back(item.name);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> rest;
  for (table->Next(); !table->Eof(); table->Next()) rest.push_back(table->FieldByName("Name")->GetAsString());
  EXPECT_EQ(rest, expected);
  std::vector<std::string> all;
  for (const Item& item : model) all.push_back(item.name);
  std::sort(all.begin(), all.end());
  // A new walk from the start must find that row too, so here the whole model is compared and not
  // just the part that lay ahead.
  EXPECT_EQ(Names(*table), all);
}

// --- Ranges ------------------------------------------------------------------------

class TableRangeTest : public TableTest {
 protected:
  // In the order of ByGrpName the eight rows read: n1 and n2 without a group, then 1 a, 2 a, 2 b,
  // 2 c, 3 d, 4 e. The expected lists of the range and search tests can be checked against this
  // line.
  void SetUp() override {
    TableTest::SetUp();
    AddItems({{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {std::nullopt, "n1"}, {std::nullopt, "n2"}, {2, "a"}});
    table->SetIndexName("ByGrpName");
    table->Open();
  }
};

TEST_F(TableRangeTest, SetRangeWithPartialKeysKeepsTheRowsBetween) {
  // The keys give Grp alone, so Name is free within the bounds. Groups 2 and 3 hold a, b, c and d,
  // and RecordCount counts those four, not the whole table.
  table->SetRange({VarFromInteger(2)}, {VarFromInteger(3)});
  EXPECT_EQ(Names(*table), ModelByGrpName([](const Item& i) { return i.grp && *i.grp >= 2 && *i.grp <= 3; }));
  EXPECT_EQ(table->RecordCount(), 4);

  table->CancelRange();
  EXPECT_EQ(Names(*table), ModelByGrpName([](const Item&) { return true; }));
}

TEST_F(TableRangeTest, RangeStartAndEndSetFieldByField) {
  // While a bound is being edited, setting a field writes into the key and not into a row.
  // SetRangeEnd then ends the work on the start and begins the other key.
  table->SetRangeStart();
  table->FieldByName("Grp")->SetAsInteger(2);
  table->FieldByName("Name")->SetAsString("b");
  table->SetRangeEnd();
  table->FieldByName("Grp")->SetAsInteger(4);
  // The count applies to the key being edited, the end. With Grp alone compared, the whole of
  // group 4 is inside, while the start still compares both columns and leaves out (2, "a").
  table->SetKeyFieldCount(1);
  table->ApplyRange();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"b", "c", "d", "e"}));

  // Exclusive bounds leave the bound rows out.
  table->EditRangeStart();
  // Editing keeps the key set before, so just the exclusive mark is new. The start loses the row
  // (2, "b"); the end, which compares Grp alone, loses every row of group 4.
  table->SetKeyExclusive(true);
  table->EditRangeEnd();
  table->SetKeyExclusive(true);
  table->ApplyRange();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"c", "d"}));
}

TEST_F(TableRangeTest, OpenSidedRanges) {
  table->SetRangeStart();
  table->FieldByName("Grp")->SetAsInteger(3);
  // Post ends the key editing and keeps the key. No end was set, so the range runs to the last
  // row.
  table->Post();
  table->ApplyRange();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"d", "e"}));
  table->CancelRange();

  // The edited start keeps its key until it is edited again: posted
  // unchanged after clearing, it leaves the start open.
  table->SetRangeStart();
  table->Post();
  // With the start open, the range begins at the lowest keys. NULL sorts below any number, so n1
  // and n2 come in along with the row of group 1.
  table->SetRangeEnd();
  table->FieldByName("Grp")->SetAsInteger(1);
  table->SetKeyFieldCount(1);
  table->ApplyRange();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"n1", "n2", "a"}));
}

TEST_F(TableRangeTest, RangeOnNullKeysHoldsTheNullRows) {
  // In a key NULL is a value to be matched, so the rows without a group are found. In a filter's
  // IN list it matches nothing.
  table->SetRange({VarNull()}, {VarNull()});
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"n1", "n2"}));
}

TEST_F(TableRangeTest, CancelledKeyEditLeavesTheRangeAsItWas) {
  table->SetRange({VarFromInteger(2)}, {VarFromInteger(2)});
  table->EditRangeEnd();
  table->FieldByName("Grp")->SetAsInteger(4);
  // Cancel throws away the 4 typed into the end, so the bound is 2 again and the table returns to
  // browsing.
  table->Cancel();
  EXPECT_EQ(table->State(), platform::dsBrowse);
  table->ApplyRange();  // unchanged bounds: nothing to do
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TableRangeTest, SwitchingIndexDropsTheRange) {
  table->SetRange({VarFromInteger(2)}, {VarFromInteger(2)});
  table->SetIndexName("ByName");
  // The bounds were keys of the former index and mean nothing in the new one, so all eight rows
  // are visible again.
  EXPECT_EQ(table->RecordCount(), 8);
  EXPECT_FALSE(table->Cursor()->IsRangeSet());
}

TEST_F(TableRangeTest, OnlyIndexFieldsTakeKeyValues) {
  table->SetIndexName("ByName");
  // ByName holds no Grp, so the field cannot be part of the key and refuses the value at once,
  // before a search is tried.
  table->SetKey();
  try {
    table->FieldByName("Grp")->SetAsInteger(1);
    FAIL() << "a non-index field took a key value";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 20019);
    EXPECT_EQ(std::string(e.what()).rfind("Field Grp is not in the current index", 0), 0u) << e.what();
  }
  // The table is still editing the key after the refusal; Cancel brings it back to browsing.
  table->Cancel();
}

// --- Key searches ------------------------------------------------------------------

TEST_F(TableRangeTest, FindKeyAndGotoKeyFindEqualKeys) {
  EXPECT_TRUE(table->FindKey({VarFromInteger(2), VarFromString("c")}));
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "c");

  // A partial key finds the first row of the group.
  EXPECT_TRUE(table->FindKey({VarFromInteger(2)}));
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "a");

  // Not found: the table stays where it was.
  table->Last();
  // The table is sent to the last row first, so a search that moved it before failing would show.
  EXPECT_FALSE(table->FindKey({VarFromInteger(9)}));
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "e");

  // The same search as FindKey, built field by field: SetKey opens the key for editing and GotoKey
  // looks it up.
  table->SetKey();
  table->FieldByName("Grp")->SetAsInteger(3);
  table->FieldByName("Name")->SetAsString("d");
  EXPECT_TRUE(table->GotoKey());
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "d");
}

TEST_F(TableRangeTest, FindNearestMovesToTheNextKey) {
  // "bb" lies between "b" and "c" in group 2, so the next row is "c". A key that exists, as below,
  // is itself the nearest.
  table->FindNearest({VarFromInteger(2), VarFromString("bb")});
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "c");
  table->FindNearest({VarFromInteger(2), VarFromString("b")});
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "b");

  table->SetKey();
  table->FieldByName("Grp")->SetAsInteger(2);
  // Exclusive asks for the first row past the key. As one column counts, the whole of group 2 is
  // passed, and the search lands on "d" in group 3.
  table->SetKeyExclusive(true);
  table->SetKeyFieldCount(1);
  table->GotoNearest();
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "d");
}

TEST_F(TableTest, KeySearchWithoutActiveIndexIsRefused) {
  AddItems({{1, "a"}});
  table->Open();
  try {
    table->FindKey({VarFromInteger(1)});
    FAIL() << "searched without an index";
  } catch (const platform::EDatabaseError& e) {
    // With no index there is no first index field to take the value, and the search reports just
    // that. The state checked below shows that the failed call did not leave the table editing a
    // key.
    EXPECT_STREQ(e.what(), "Field index out of range");
  }
  EXPECT_EQ(table->State(), platform::dsBrowse);
}

// --- Master-detail -----------------------------------------------------------------

TEST_F(TableTest, DetailFollowsTheMastersRow) {
  AddItems({{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}, {1, "e"}});
  TVSXTable groups(nullptr);
  groups.SetDatabaseName("db");
  groups.SetTableName("Groups");
  groups.SetIndexName("PK");
  groups.Open();
  // Group 5 has no row in Items; it is there for the empty detail and the new row below.
  for (int gid : {1, 2, 5}) {
    groups.Append();
    groups.FieldByName("GID")->SetAsInteger(gid);
    groups.Post();
  }
  platform::TDataSource source(nullptr);
  source.SetDataSet(&groups);
  table->SetIndexName("ByGrpName");
  table->SetMasterSource(&source);
  // Master fields pair with the columns of the active index from the left, so GID drives Grp, and
  // the detail shows the rows whose Grp equals it.
  table->SetMasterFields("GID");
  groups.First();
  // The table is opened with the link in place and the master on group 1, so its first reading is
  // already limited.
  table->Open();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"a", "e"}));
  groups.Next();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"b", "c"}));
  groups.Next();
  EXPECT_TRUE(table->IsEmpty());

  // A new detail row takes the master's key.
  table->Append();
  // The value comes from the master's current row, GID 5, without the test setting it. That puts
  // the new row inside the detail it was added to.
  EXPECT_EQ(table->FieldByName("Grp")->GetAsInteger(), 5);
  table->FieldByName("Name")->SetAsString("f");
  table->Post();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"f"}));

  // Without the link the detail shows every row again.
  table->SetMasterSource(nullptr);
  // The five rows from the start and the one just added.
  EXPECT_EQ(table->RecordCount(), 6);

  // A source that shows the table itself would make it its own master, which is refused when the
  // source is set.
  platform::TDataSource own(nullptr);
  own.SetDataSet(table.get());
  EXPECT_EQ(DatabaseErrorOf([&] { table->SetMasterSource(&own); }), "Circular datalinks are not allowed");
  table->Close();
}

// --- Errors and edge cases ---------------------------------------------------------

TEST_F(TableTest, PlatformErrors) {
  TVSXTable unnamed(nullptr);
  unnamed.SetDatabaseName("db");
  // A name of blanks counts as missing. The failed Open must also give back its place among the
  // clients of db, which the count of 0 checks.
  unnamed.SetTableName("  ");
  EXPECT_EQ(DatabaseErrorOf([&] { unnamed.Open(); }), "Missing TableName property");
  EXPECT_FALSE(unnamed.Active());
  EXPECT_EQ(db->DataSetCount(), 0);

  TVSXTable noDatabase(nullptr);
  noDatabase.SetTableName("Items");
  EXPECT_EQ(DatabaseErrorOf([&] { noDatabase.Open(); }), "DatabaseName property is blank");

  table->SetIndexName("ByName");
  table->Open();
  // ByName has a single column, so 0 is the one valid number; the two calls try the values on
  // either side of it.
  EXPECT_EQ(DatabaseErrorOf([&] { table->GetIndexField(1); }), "Field index out of range");
  EXPECT_EQ(DatabaseErrorOf([&] { table->GetIndexField(-1); }), "Field index out of range");
  EXPECT_EQ(DatabaseErrorOf([&] { table->SetTemporary(true); }),
            "Cannot perform this operation on an open dataset");
  EXPECT_EQ(DatabaseErrorOf([&] { table->SetTableName("Groups"); }),
            "Cannot perform this operation on an open dataset");
}

TEST_F(TableTest, IndexFieldWithoutFieldObjectCannotBeAccessed) {
  platform::TField* name = nullptr;
  table->FieldDefs().Update();
  // One field object is made by hand before opening. The table then makes none for the other
  // columns, so Grp is in the index but has no object, while Name gives back the very object made
  // here.
  name = table->FieldDefs().Find("Name")->CreateField(table.get());
  table->SetIndexName("ByGrpName");
  table->Open();
  EXPECT_EQ(DatabaseErrorOf([&] { table->GetIndexField(0); }), "Cannot access index field 'Grp'");
  EXPECT_EQ(table->GetIndexField(1), name);
  table->Close();
}

TEST_F(TableTest, UnknownIndexNameIsReported) {
  // The name is stored unchecked while the table is closed. Open reports it, and must then leave
  // the table closed and no longer registered with db.
  table->SetIndexName("Nope");
  EXPECT_ANY_THROW(table->Open());
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(db->DataSetCount(), 0);
}

TEST_F(TableTest, TemporarySetsTheTempDatabase) {
  table->SetTemporary(true);
  EXPECT_EQ(table->DatabaseName(), "TEMP");
  EXPECT_TRUE(table->Temporary());
}

TEST_F(TableTest, NewRowGetsTheDefaultOfItsMemoColumn) {
  table->Open();
  table->Append();
  table->FieldByName("Name")->SetAsString("m");
  // Note is left alone, so the text read back comes from the default set on the column in SetUp.
  table->Post();
  table->First();
  EXPECT_EQ(table->FieldByName("Note")->GetAsString(), "none yet");
}

TEST_F(TableTest, ExistsAsksTheComponentAndNeverRaises) {
  EXPECT_TRUE(table->Exists());
  EXPECT_EQ(db->UseCount(), 0);  // the use taken for the question is given back
  table->SetTableName("Missing");
  EXPECT_FALSE(table->Exists());

  // The component is given its file name before the file is written; the file is looked at when
  // Exists tries to connect.
  auto broken = Database(dir.File("not-a-database.zdb"), "broken");
  {
    std::FILE* out = std::fopen(dir.File("not-a-database.zdb").c_str(), "wb");
    std::fputs("this is not a database file", out);
    std::fclose(out);
  }
  TVSXTable elsewhere(nullptr);
  elsewhere.SetDatabaseName("broken");
  elsewhere.SetTableName("Items");
  // A file that cannot be opened as a database, and then a blank database name, give false where
  // Open would raise an error.
  EXPECT_FALSE(elsewhere.Exists());
  elsewhere.SetDatabaseName("");
  EXPECT_FALSE(elsewhere.Exists());
}

TEST_F(TableTest, OpeningFillsTheRestructureDefinitions) {
  table->Open();
  // The counts and names follow SetUp: four columns, with Name at index 2, and three indexes.
  ASSERT_EQ(table->RestructureFieldDefs().Count(), 4);
  EXPECT_EQ(table->RestructureFieldDefs()[2].Name, "Name");
  EXPECT_EQ(table->IndexDefs().Count(), 3);
  EXPECT_EQ(table->RestructureIndexDefs().Count(), 3);
  EXPECT_EQ(table->PSGetTableName(), "Items");
  EXPECT_EQ(table->PSGetKeyFields(), "ID");
  // The caller owns the index definition returned. It describes PK, the index whose column the key
  // fields above name.
  std::unique_ptr<platform::TIndexDef> order = table->PSGetDefaultOrder();
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->Name, "PK");
}

TEST_F(TableTest, FieldDefsOfAClosedTableComeFromATemporaryCursor) {
  table->FieldDefs().Update();
  EXPECT_EQ(table->FieldDefs().Count(), 4);
  EXPECT_FALSE(table->Active());
  // Reading the definitions needs a connection for a moment; both counts at 0 show that the table
  // gave it back and did not stay registered.
  EXPECT_EQ(db->DataSetCount(), 0);
  EXPECT_EQ(db->UseCount(), 0);
}

}  // namespace
}  // namespace vsx::componenttest
