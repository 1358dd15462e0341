// A prepared query opened again and again, as a caller that keeps one query
// for a lookup uses it: every run shows exactly its own rows (no row, field,
// filter or order of an earlier run left over), with their places,
// bookmarks and count; an open result stays as it was read while the table
// changes under it, and the next run sees the table as it is then, also
// when another handle on the file (another process) changed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

constexpr int kRows = 40;

std::string NoteOf(int id) {
  return "note " + std::to_string(id) + std::string(static_cast<std::size_t>(id) * 7, 'x');
}

class QueryRerunTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("main.zdb");
    Create(file);
    db = Database(file);
    db->SetMultiUser(true);
    db->Open();
    Run("CREATE TABLE P (ID INTEGER, Name VARCHAR(20), Note MEMO, PRIMARY KEY (ID))");
    auto insert = Query("INSERT INTO P (ID, Name, Note) VALUES (:ID, :Name, :Note)");
    insert->Prepare();
    for (int id = 1; id <= kRows; ++id) {
      insert->ParamByName("ID")->SetAsInteger(id);
      insert->ParamByName("Name")->SetAsString("name " + std::to_string(id));
      insert->ParamByName("Note")->SetAsString(NoteOf(id));
      insert->ExecSQL();
    }
  }
  void TearDown() override {
    db.reset();
    ComponentLayerTest::TearDown();
  }

  std::unique_ptr<TVSXQuery> Query(const std::string& sql, const std::string& database = "db") {
    auto query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName(database);
    query->SetSQLText(sql);
    return query;
  }
  void Run(const std::string& sql, const std::string& database = "db") { Query(sql, database)->ExecSQL(); }

  // The IDs of the open result, walked forward from the first row; every
  // row's RecNo is its place and its other fields are the row's own.
  static std::vector<int> WalkIDs(TVSXQuery& query) {
    std::vector<int> ids;
    query.First();
    while (!query.Eof()) {
      const int id = query.FieldByName("ID")->GetAsInteger();
      ids.push_back(id);
      EXPECT_EQ(query.RecNo(), static_cast<int>(ids.size()));
      EXPECT_EQ(query.FieldByName("Name")->GetAsString(), "name " + std::to_string(id));
      EXPECT_EQ(query.FieldByName("Note")->GetAsString(), NoteOf(id));
      query.Next();
    }
    return ids;
  }

  std::string file;
  std::unique_ptr<TVSXDatabase> db;
};

struct RangeRun {
  int low;
  int high;
};

TEST_F(QueryRerunTest, EveryRunShowsItsOwnRowsWithTheirPlacesBookmarksAndCount) {
  for (const char* order : {"", " ORDER BY ID DESC"}) {
    SCOPED_TRACE(order);
    auto lookup = Query(std::string("SELECT ID, Name, Note FROM P WHERE ID >= :Low AND ID <= :High") + order);
    lookup->Prepare();
    // Small and large results in turn, an empty one between them.
    const std::vector<RangeRun> runs = {{5, 5}, {1, kRows}, {7, 9}, {kRows + 1, kRows + 9}, {2, 2}, {3, 4}, {1, kRows}};
    for (const RangeRun& run : runs) {
      SCOPED_TRACE(std::to_string(run.low) + ".." + std::to_string(run.high));
      lookup->ParamByName("Low")->SetAsInteger(run.low);
      lookup->ParamByName("High")->SetAsInteger(run.high);
      lookup->Open();
      std::vector<int> expected;
      for (int id = run.low; id <= std::min(run.high, kRows); ++id) expected.push_back(id);
      if (*order) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(lookup->RecordCount(), static_cast<int>(expected.size()));
      std::vector<int> walked = WalkIDs(*lookup);
      if (!*order) std::sort(walked.begin(), walked.end());
      ASSERT_EQ(walked, expected);
      if (expected.empty()) {
        EXPECT_TRUE(lookup->IsEmpty());
        lookup->Close();
        continue;
      }
      // Back from the end, and to a bookmark of the first row.
      lookup->First();
      const int first = lookup->FieldByName("ID")->GetAsInteger();
      const platform::TBookmark mark = lookup->GetBookmark();
      lookup->Last();
      EXPECT_EQ(lookup->RecNo(), static_cast<int>(expected.size()));
      const int last = lookup->FieldByName("ID")->GetAsInteger();
      if (expected.size() > 1) {
        lookup->Prior();
        EXPECT_EQ(lookup->RecNo(), static_cast<int>(expected.size()) - 1);
        EXPECT_NE(lookup->FieldByName("ID")->GetAsInteger(), last);
      }
      lookup->GotoBookmark(mark.Data());
      EXPECT_EQ(lookup->FieldByName("ID")->GetAsInteger(), first);
      EXPECT_EQ(lookup->RecNo(), 1);
      lookup->Close();
    }
  }
}

// A join's result holds the columns its conditions read besides the ones it
// shows; run again, and statement after statement of one script, each shows
// its own columns.
TEST_F(QueryRerunTest, EveryRunOfAJoinShowsItsOwnColumns) {
  Run("CREATE TABLE Q (PID INTEGER, Tag VARCHAR(10))");
  Run("INSERT INTO Q (PID, Tag) VALUES (2, 'b')");
  const std::vector<std::string> texts = {
      "SELECT P.Name, Q.Tag, P.ID FROM P JOIN Q ON P.ID = Q.PID AND Q.Tag = :Tag",
      "SELECT P.Name FROM P JOIN Q ON P.ID = Q.PID;\n"
      "SELECT Q.Tag, P.ID FROM P JOIN Q ON P.ID = Q.PID;\n"
      "SELECT P.Name, Q.Tag, P.ID FROM P JOIN Q ON P.ID = Q.PID WHERE Q.Tag = :Tag"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto query = Query(text);
    query->ParamByName("Tag")->SetAsString("b");
    query->Prepare();
    for (int run = 0; run < 3; ++run) {
      query->Open();
      ASSERT_EQ(query->FieldCount(), 3);
      EXPECT_EQ(query->RecordCount(), 1);
      EXPECT_EQ(query->FieldByName("ID")->GetAsInteger(), 2);
      EXPECT_EQ(query->FieldByName("Tag")->GetAsString(), "b");
      EXPECT_EQ(query->FieldByName("Name")->GetAsString(), "name 2");
      query->Close();
    }
  }
}

// The field definitions of each run come from the result the run made (the
// open takes the statement's field lists as they are): renamed columns, a
// copied and a live result, definitions asked for while closed, and a run
// after a column was added.
TEST_F(QueryRerunTest, EveryRunDefinesTheFieldsOfItsOwnResult) {
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live" : "copied");
    auto lookup = Query("SELECT Name AS Label, ID AS RowKey FROM P WHERE ID = :ID");
    lookup->SetRequestLive(live);
    lookup->Prepare();
    lookup->ParamByName("ID")->SetAsInteger(4);
    lookup->FieldDefs().Update();
    ASSERT_EQ(lookup->FieldDefs().Count(), 2);
    EXPECT_EQ(lookup->FieldDefs()[0]->Name, "Label");
    EXPECT_EQ(lookup->FieldDefs()[1]->Name, "RowKey");
    EXPECT_EQ(lookup->FieldDefs()[1]->DataType, platform::ftInteger);
    for (int id : {3, 7, 3}) {
      lookup->ParamByName("ID")->SetAsInteger(id);
      lookup->Open();
      ASSERT_EQ(lookup->FieldCount(), 2);
      EXPECT_EQ(lookup->Fields()[0]->FieldName(), "Label");
      EXPECT_EQ(lookup->FieldByName("RowKey")->GetAsInteger(), id);
      EXPECT_EQ(lookup->FieldByName("Label")->GetAsString(), "name " + std::to_string(id));
      EXPECT_EQ(lookup->CanModify(), live);
      lookup->Close();
    }
  }
  auto all = Query("SELECT * FROM P WHERE ID = :ID");
  all->Prepare();
  all->ParamByName("ID")->SetAsInteger(2);
  all->Open();
  EXPECT_EQ(all->FieldCount(), 3);
  all->Close();
  Run("ALTER TABLE P ADD (Extra INTEGER)");
  all->Open();
  ASSERT_EQ(all->FieldCount(), 4);
  EXPECT_EQ(all->FieldDefs()[3]->Name, "Extra");
  EXPECT_TRUE(all->FieldByName("Extra")->IsNull());
  all->Close();
}

// Select lists that show the result's columns as they are (every column in
// order under its own name, also through an alias equal to it), renamed,
// reordered or repeated: each run of a prepared query shows its list, and
// the definition lists a caller reads from the open query (the engine's,
// the advanced ones and the restructure copy) are the result's.
TEST_F(QueryRerunTest, EveryRunShowsItsSelectListAndItsDefinitionLists) {
  const struct {
    const char* sql;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT * FROM P WHERE ID = :ID", {"ID", "Name", "Note"}},
      {"SELECT ID, Name, Note FROM P WHERE ID = :ID", {"ID", "Name", "Note"}},
      {"SELECT ID AS ID, Name AS name, Note FROM P WHERE ID = :ID", {"ID", "name", "Note"}},
      {"SELECT Note, ID FROM P WHERE ID = :ID", {"Note", "ID"}},
      {"SELECT ID, ID FROM P WHERE ID = :ID", {"ID", "ID_1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto lookup = Query(c.sql);
    lookup->Prepare();
    for (int id : {5, 9, 5, 12}) {
      lookup->ParamByName("ID")->SetAsInteger(id);
      lookup->Open();
      ASSERT_EQ(lookup->FieldCount(), static_cast<int>(c.names.size()));
      for (std::size_t i = 0; i < c.names.size(); ++i) {
        const int n = static_cast<int>(i);
        EXPECT_EQ(lookup->Fields()[n]->FieldName(), c.names[i]);
        EXPECT_EQ(lookup->FieldDefs()[n]->Name, c.names[i]);
        EXPECT_EQ(lookup->AdvFieldDefs().Items(n).Name, c.names[i]);
        EXPECT_EQ(lookup->RestructureFieldDefs().Items(n).Name, c.names[i]);
        EXPECT_EQ(lookup->EngineFieldDefs().GetFieldDef(n).Name(), c.names[i]);
      }
      EXPECT_EQ(lookup->AdvFieldDefs().Count(), static_cast<std::int32_t>(c.names.size()));
      EXPECT_EQ(lookup->EngineFieldDefs().GetCount(), static_cast<std::int32_t>(c.names.size()));
      EXPECT_EQ(lookup->FieldByName("ID")->GetAsInteger(), id);
      if (lookup->FindField("Note") != nullptr) EXPECT_EQ(lookup->FieldByName("Note")->GetAsString(), NoteOf(id));
      lookup->Close();
      EXPECT_EQ(lookup->AdvFieldDefs().Count(), 0);
      EXPECT_EQ(lookup->RestructureFieldDefs().Count(), 0);
      EXPECT_EQ(lookup->EngineFieldDefs().GetCount(), 0);
    }
  }
}

TEST_F(QueryRerunTest, AnOpenResultKeepsWhatItReadAndTheNextRunSeesTheTableAsItIsThen) {
  auto other = Database(file, "other");
  other->SetMultiUser(true);
  other->Open();
  auto lookup = Query("SELECT ID, Name FROM P WHERE ID = :ID");
  lookup->Prepare();
  struct Change {
    const char* sql;
    const char* database;
    const char* nameAfter;  // nullptr: the row is gone
  };
  // This handle and another one on the file (as another process) change
  // the row while a run's result is open.
  const std::vector<Change> changes = {
      {"UPDATE P SET Name = 'here' WHERE ID = 3", "db", "here"},
      {"UPDATE P SET Name = 'there' WHERE ID = 3", "other", "there"},
      {"DELETE FROM P WHERE ID = 3", "other", nullptr},
      {"INSERT INTO P (ID, Name) VALUES (3, 'back')", "db", "back"},
  };
  std::string shown = "name 3";
  for (const Change& change : changes) {
    SCOPED_TRACE(change.sql);
    lookup->ParamByName("ID")->SetAsInteger(3);
    lookup->Open();
    ASSERT_EQ(lookup->RecordCount(), shown.empty() ? 0 : 1);
    Run(change.sql, change.database);
    // The open result is what the run read.
    lookup->First();
    EXPECT_EQ(lookup->RecordCount(), shown.empty() ? 0 : 1);
    if (!shown.empty()) {
      EXPECT_EQ(lookup->FieldByName("Name")->GetAsString(), shown);
    }
    lookup->Close();
    shown = change.nameAfter ? change.nameAfter : "";
    lookup->Open();
    EXPECT_EQ(lookup->RecordCount(), shown.empty() ? 0 : 1);
    if (!shown.empty()) {
      EXPECT_EQ(lookup->FieldByName("Name")->GetAsString(), shown);
    }
    lookup->Close();
  }
  other->Close();
}

TEST_F(QueryRerunTest, ARunAfterAChangedTableAFailedRunOrAFilterShowsOnlyWhatItAsks) {
  auto lookup = Query("SELECT * FROM P WHERE ID <= :High");
  lookup->Prepare();
  lookup->ParamByName("High")->SetAsInteger(3);
  lookup->Open();
  EXPECT_EQ(lookup->FieldCount(), 3);
  lookup->Close();

  // A new column shows in the next run.
  Run("ALTER TABLE P ADD (Extra INTEGER)");
  Run("UPDATE P SET Extra = ID * 10 WHERE ID = 2");
  lookup->Open();
  ASSERT_EQ(lookup->FieldCount(), 4);
  ASSERT_TRUE(lookup->Locate("ID", platform::VarFromInteger(2), 0));
  EXPECT_EQ(lookup->FieldByName("Extra")->GetAsInteger(), 20);
  ASSERT_TRUE(lookup->Locate("ID", platform::VarFromInteger(1), 0));
  EXPECT_TRUE(lookup->FieldByName("Extra")->IsNull());
  lookup->Close();

  // A filter of the dataset on one run; the next run unfiltered sees every row.
  lookup->SetFilter("ID > 1");
  lookup->SetFiltered(true);
  lookup->Open();
  EXPECT_EQ(WalkIDs(*lookup).size(), 2u);
  lookup->Close();
  lookup->SetFiltered(false);
  lookup->Open();
  EXPECT_EQ(lookup->RecordCount(), 3);
  lookup->Close();

  // A run that fails (the table is gone), then runs on the table made again.
  Run("DROP TABLE P");
  EXPECT_ANY_THROW(lookup->Open());
  EXPECT_FALSE(lookup->Active());
  Run("CREATE TABLE P (ID INTEGER, Name VARCHAR(20), Note MEMO, PRIMARY KEY (ID))");
  Run("INSERT INTO P (ID, Name, Note) VALUES (1, 'name 1', '" + NoteOf(1) + "')");
  lookup->ParamByName("High")->SetAsInteger(kRows);
  lookup->Prepare();
  lookup->Open();
  EXPECT_EQ(lookup->FieldCount(), 3);
  EXPECT_EQ(WalkIDs(*lookup), std::vector<int>{1});
  lookup->Close();
}

}  // namespace
}  // namespace vsx::componenttest
