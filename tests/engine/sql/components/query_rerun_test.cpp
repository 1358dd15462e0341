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
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/numeric_fields.h"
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
      if (lookup->FindField("Note") != nullptr) {
        EXPECT_EQ(lookup->FieldByName("Note")->GetAsString(), NoteOf(id));
      }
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

// A component that notes the components it hears have gone.
class GoneWatcher : public platform::TComponent {
 public:
  GoneWatcher() : platform::TComponent(nullptr) {}
  std::vector<platform::TComponent*> gone;

 protected:
  void Notification(platform::TComponent* component, platform::TOperation operation) override {
    platform::TComponent::Notification(component, operation);
    if (operation == platform::opRemove) gone.push_back(component);
  }
};

// What a caller may have set on a default field, as text: nothing of it may
// be seen after the query is opened again.
std::string Settings(const platform::TField& field) {
  std::string text = field.DisplayLabel() + "|" + std::to_string(field.DisplayWidth()) + "|" +
                     std::to_string(field.ReadOnly) + std::to_string(field.Required) + std::to_string(field.Visible) +
                     "|" + std::to_string(field.Tag) + "|" + std::to_string(bool(field.OnGetText)) +
                     std::to_string(bool(field.OnChange)) + "|" + std::to_string(field.FieldKind()) + "|" +
                     field.DefaultExpression + "|" + field.DisplayText();
  if (const auto* numeric = dynamic_cast<const platform::TNumericField*>(&field))
    text += "|" + numeric->DisplayFormat + "|" + numeric->EditFormat;
  return text;
}

// Opened again with the same columns, a prepared query's default fields
// show nothing a caller set on them during the run before (labels, flags,
// formats, events, Tag); their values are the new run's. A field held
// across the close belongs to no dataset while the query is closed.
TEST_F(QueryRerunTest, EveryRunsDefaultFieldsShowNothingSetOnThoseOfTheRunBefore) {
  auto lookup = Query("SELECT ID, Name, Note FROM P WHERE ID = :ID");
  lookup->Prepare();
  auto fresh = Query("SELECT ID, Name, Note FROM P WHERE ID = :ID");
  fresh->ParamByName("ID")->SetAsInteger(1);
  std::vector<platform::TField*> firstRun;
  for (int id : {3, 8, 3}) {
    SCOPED_TRACE(id);
    lookup->ParamByName("ID")->SetAsInteger(id);
    lookup->Open();
    ASSERT_EQ(lookup->FieldCount(), 3);
    // The fields are those of the run before, kept (else this would test nothing).
    if (firstRun.empty()) firstRun.assign(lookup->Fields().begin(), lookup->Fields().end());
    EXPECT_TRUE(std::equal(firstRun.begin(), firstRun.end(), lookup->Fields().begin()));
    fresh->ParamByName("ID")->SetAsInteger(id);
    fresh->Open();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Settings(*lookup->Fields()[i]), Settings(*fresh->Fields()[i])) << i;
      EXPECT_EQ(lookup->Fields()[i]->FieldName(), fresh->Fields()[i]->FieldName());
      EXPECT_EQ(lookup->Fields()[i]->ClassName(), fresh->Fields()[i]->ClassName());
      EXPECT_EQ(lookup->Fields()[i]->Size(), fresh->Fields()[i]->Size());
    }
    EXPECT_EQ(lookup->FieldByName("ID")->GetAsInteger(), id);
    EXPECT_EQ(lookup->FieldByName("Name")->GetAsString(), "name " + std::to_string(id));
    EXPECT_EQ(lookup->FieldByName("Note")->GetAsString(), NoteOf(id));
    for (platform::TField* field : lookup->Fields()) {
      field->SetDisplayLabel("Shown");
      field->SetDisplayWidth(3);
      field->ReadOnly = true;
      field->Required = true;
      field->Visible = false;
      field->Tag = 5;
      field->DefaultExpression = "0";
      field->OnGetText = [](platform::TField&, std::string& text, bool) { text = "hidden"; };
      field->OnChange = [](platform::TField&) {};
      if (auto* numeric = dynamic_cast<platform::TNumericField*>(field)) {
        numeric->DisplayFormat = "000";
        numeric->EditFormat = "0";
      }
    }
    EXPECT_EQ(lookup->FieldByName("Name")->DisplayText(), "hidden");
    platform::TField* held = lookup->FieldByName("ID");
    lookup->Close();
    EXPECT_EQ(lookup->FieldCount(), 0);
    EXPECT_EQ(held->DataSet(), nullptr);
    EXPECT_THROW(held->GetAsInteger(), platform::EDatabaseError);
    fresh->Close();
  }
}

// Between runs the result's columns may change in name (also in case only),
// type, size or order: each run's fields are of its own columns, as a new
// query's would be.
TEST_F(QueryRerunTest, EveryRunsDefaultFieldsAreThoseOfItsOwnColumns) {
  Run("CREATE TABLE W (ID INTEGER, Name VARCHAR(40), Note MEMO, Amount FLOAT)");
  Run("INSERT INTO W (ID, Name, Note, Amount) VALUES (3, 'wide name', 'w note', 2.5)");
  const char* texts[] = {
      "SELECT ID, Name, Note FROM P WHERE ID = 3",
      "SELECT ID, Name, Note FROM W WHERE ID = 3",      // a longer Name
      "SELECT ID, Note AS Name, Name AS Note FROM P WHERE ID = 3",  // types swapped
      "SELECT id, NAME, Note FROM P WHERE ID = 3",      // names in another case
      "SELECT ID, Amount AS Name, Note FROM W WHERE ID = 3",
      "SELECT ID AS K, Amount AS V FROM W WHERE ID = 3",
      "SELECT Amount AS K, ID AS V FROM W WHERE ID = 3",  // types swapped, sizes alike
      "SELECT ID, Name FROM P WHERE ID = 3",
      "SELECT ID, Name, Note FROM P WHERE ID = 3",
  };
  auto query = Query(texts[0]);
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    query->SetSQLText(text);
    query->Open();
    auto fresh = Query(text);
    fresh->Open();
    ASSERT_EQ(query->FieldCount(), fresh->FieldCount());
    for (int i = 0; i < fresh->FieldCount(); ++i) {
      const platform::TField& got = *query->Fields()[i];
      const platform::TField& want = *fresh->Fields()[i];
      EXPECT_EQ(got.FieldName(), want.FieldName());
      EXPECT_EQ(got.ClassName(), want.ClassName());
      EXPECT_EQ(got.DataType(), want.DataType());
      EXPECT_EQ(got.Size(), want.Size());
      EXPECT_EQ(got.Required, want.Required);
      EXPECT_EQ(got.FieldNo(), want.FieldNo());
      EXPECT_EQ(got.GetAsString(), want.GetAsString());
    }
    query->Close();
  }
}

// A kept default field comes back as a new one would be: a size a caller
// gave it while it belonged to no dataset goes, and it reads its own column
// of the new run (the binding is made with the take-back, not after it).
TEST_F(QueryRerunTest, AKeptDefaultFieldComesBackWithItsDefinitionsSizeAndColumn) {
  auto lookup = Query("SELECT Note, ID, Name FROM P WHERE ID = :ID");
  lookup->Prepare();
  lookup->ParamByName("ID")->SetAsInteger(4);
  lookup->Open();
  std::vector<platform::TField*> kept(lookup->Fields().begin(), lookup->Fields().end());
  platform::TField* name = lookup->FieldByName("Name");
  const int size = name->Size();
  lookup->Close();
  name->SetSize(size - 5);
  lookup->ParamByName("ID")->SetAsInteger(9);
  lookup->Open();
  // The fields are those of the run before, kept (else this would test nothing).
  ASSERT_TRUE(std::equal(kept.begin(), kept.end(), lookup->Fields().begin()));
  EXPECT_EQ(name->Size(), size);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lookup->Fields()[i]->FieldNo(), i + 1);
  EXPECT_EQ(name->GetAsString(), "name 9");
  EXPECT_EQ(lookup->FieldByName("ID")->GetAsInteger(), 9);
  EXPECT_EQ(lookup->FieldByName("Note")->GetAsString(), NoteOf(9));
  lookup->Close();
}

// A default field that something outside the query holds on to is freed at
// the close as before: a component watching it hears it go, a name given to
// it is free again, and the next run's field is a new one.
TEST_F(QueryRerunTest, ADefaultFieldSomethingHoldsOnToGoesAtTheClose) {
  auto lookup = Query("SELECT ID, Name FROM P WHERE ID = :ID");
  lookup->Prepare();
  lookup->ParamByName("ID")->SetAsInteger(2);
  GoneWatcher watcher;
  lookup->Open();
  platform::TField* watched = lookup->FieldByName("Name");
  watcher.FreeNotification(watched);
  lookup->FieldByName("ID")->SetName("IDField");
  lookup->Close();
  EXPECT_EQ(watcher.gone, std::vector<platform::TComponent*>{watched});
  EXPECT_EQ(lookup->FindComponent("IDField"), nullptr);
  lookup->Open();
  EXPECT_EQ(lookup->FieldByName("ID")->Name(), "");
  EXPECT_EQ(lookup->FieldByName("Name")->GetAsString(), "name 2");
  // Fields of the caller's own, added while closed, replace the default ones.
  lookup->Close();
  auto* own = new platform::TIntegerField(lookup.get());
  own->SetFieldName("ID");
  own->SetDataSet(lookup.get());
  lookup->ParamByName("ID")->SetAsInteger(6);
  lookup->Open();
  ASSERT_EQ(lookup->FieldCount(), 1);
  EXPECT_EQ(lookup->Fields()[0], own);
  EXPECT_EQ(own->GetAsInteger(), 6);
  lookup->Close();
}

}  // namespace
}  // namespace vsx::componenttest
