// A copied result with memos and BLOBs, read through TVSXQuery as the
// organiser reads its lists: every value comes back equal whether TEMP keeps
// the result in memory or moves rows and values to temporary files past its
// memory bound, in every navigation (forward, backward, by bookmark), and the
// open result keeps the values it was made with while the table changes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/temp/temp_database_data.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

constexpr int kRows = 120;

// Sizes from empty to several blocks; every fifth row has no note.
std::optional<std::string> NoteOf(int id) {
  if (id % 5 == 0) return std::nullopt;
  std::string note = "note " + std::to_string(id) + ":";
  note.append(static_cast<std::size_t>((id * 397) % 9000), static_cast<char>('a' + id % 26));
  return note;
}
std::string DataOf(int id) {
  std::string data(static_cast<std::size_t>(100 + (id * 131) % 3000), '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(id)) & 0xFF);
  return data;
}

TVSXTemporaryDatabaseData& TempDatabase() {
  return dynamic_cast<TVSXTemporaryDatabaseData&>(*BuiltInDatabase(kTempDatabaseName));
}

class QueryResultBlobsTest : public ComponentLayerTest, public ::testing::WithParamInterface<std::optional<std::int64_t>> {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    TempDatabase().SetMemoryBound(GetParam());
    file = dir.File("main.zdb");
    Create(file);
    db = Database(file);
    db->SetMultiUser(true);
    db->Open();
    Run("CREATE TABLE P (ID INTEGER, Name VARCHAR(20), Note MEMO, Data BLOB, PRIMARY KEY (ID))");
    auto insert = Query("INSERT INTO P (ID, Name, Note, Data) VALUES (:ID, :Name, :Note, :Data)");
    insert->Prepare();
    for (int id = 1; id <= kRows; ++id) {
      insert->ParamByName("ID")->SetAsInteger(id);
      insert->ParamByName("Name")->SetAsString("name " + std::to_string(id));
      if (const std::optional<std::string> note = NoteOf(id))
        insert->ParamByName("Note")->SetAsString(*note);
      else
        insert->ParamByName("Note")->Clear();
      insert->ParamByName("Data")->SetAsBlob(DataOf(id));
      insert->ExecSQL();
    }
  }
  void TearDown() override {
    db.reset();
    TempDatabase().SetMemoryBound(std::nullopt);
    ComponentLayerTest::TearDown();
  }

  std::unique_ptr<TVSXQuery> Query(const std::string& sql, const std::string& database = "db") {
    auto query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName(database);
    query->SetSQLText(sql);
    return query;
  }
  void Run(const std::string& sql, const std::string& database = "db") { Query(sql, database)->ExecSQL(); }

  // The current row holds exactly the values row id was made with.
  static void ExpectRow(TVSXQuery& query, int id) {
    SCOPED_TRACE("row " + std::to_string(id));
    EXPECT_EQ(query.FieldByName("Name")->GetAsString(), "name " + std::to_string(id));
    const std::optional<std::string> note = NoteOf(id);
    EXPECT_EQ(query.FieldByName("Note")->IsNull(), !note.has_value());
    if (note) {
      EXPECT_EQ(query.FieldByName("Note")->GetAsString(), *note);
    }
    EXPECT_EQ(query.FieldByName("Data")->GetAsString(), DataOf(id));
  }

  std::string file;
  std::unique_ptr<TVSXDatabase> db;
};

TEST_P(QueryResultBlobsTest, EveryNavigationReadsTheValuesTheRowsWereMadeWith) {
  // Odd IDs from the top down: a filter and a sort, so the result is a copy.
  auto query = Query("SELECT ID, Name, Note, Data FROM P WHERE ID - (ID / 2) * 2 = 1 ORDER BY ID DESC");
  query->Open();
  std::vector<int> expected;
  for (int id = kRows - 1; id >= 1; id -= 2) expected.push_back(id);
  ASSERT_EQ(query->RecordCount(), static_cast<int>(expected.size()));

  std::vector<int> forward;
  for (query->First(); !query->Eof(); query->Next()) {
    forward.push_back(query->FieldByName("ID")->GetAsInteger());
    EXPECT_EQ(query->RecNo(), static_cast<int>(forward.size()));
    ExpectRow(*query, forward.back());
  }
  EXPECT_EQ(forward, expected);

  std::vector<int> backward;
  for (query->Last(); !query->Bof(); query->Prior()) {
    backward.push_back(query->FieldByName("ID")->GetAsInteger());
    ExpectRow(*query, backward.back());
  }
  EXPECT_EQ(backward, std::vector<int>(expected.rbegin(), expected.rend()));

  query->First();
  query->MoveBy(17);
  const int marked = query->FieldByName("ID")->GetAsInteger();
  const platform::TBookmark mark = query->GetBookmark();
  query->Last();
  query->GotoBookmark(mark.Data());
  EXPECT_EQ(query->FieldByName("ID")->GetAsInteger(), marked);
  ExpectRow(*query, marked);
}

TEST_P(QueryResultBlobsTest, AnOpenResultKeepsItsValuesWhileTheTableChanges) {
  auto query = Query("SELECT * FROM P ORDER BY Name");
  query->Open();
  ASSERT_EQ(query->RecordCount(), kRows);
  // This handle changes values, another one on the file (as another
  // process) deletes rows.
  Run("UPDATE P SET Note = 'changed', Data = NULL WHERE ID <= 60");
  auto other = Database(file, "other");
  other->SetMultiUser(true);
  other->Open();
  Run("DELETE FROM P WHERE ID > 100", "other");
  int rows = 0;
  for (query->First(); !query->Eof(); query->Next()) {
    ExpectRow(*query, query->FieldByName("ID")->GetAsInteger());
    ++rows;
  }
  EXPECT_EQ(rows, kRows);
  query->Close();
  query->Open();
  EXPECT_EQ(query->RecordCount(), 100);
  for (query->First(); !query->Eof() && query->FieldByName("ID")->GetAsInteger() != 7;) query->Next();
  ASSERT_FALSE(query->Eof());
  EXPECT_EQ(query->FieldByName("Note")->GetAsString(), "changed");
  EXPECT_TRUE(query->FieldByName("Data")->IsNull());
  other->Close();
}

// No bound: TEMP's own (a share of memory, so everything stays in memory);
// 4 KiB: rows and values move to temporary files almost at once.
INSTANTIATE_TEST_SUITE_P(MemoryBounds, QueryResultBlobsTest,
                         ::testing::Values(std::optional<std::int64_t>(), std::optional<std::int64_t>(4096)),
                         [](const ::testing::TestParamInfo<std::optional<std::int64_t>>& info) {
                           return info.param ? "Spilled" : "InMemory";
                         });

}  // namespace
}  // namespace vsx::componenttest
