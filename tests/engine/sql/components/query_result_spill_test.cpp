// A copied result read through TVSXQuery as the organiser reads its lists,
// with its rows kept in memory, sent to TEMP's file as they come and brought
// back when read out of order (ORDER BY walks its index), or left in the
// file when TEMP's memory bound cannot hold them: every navigation gives the
// same rows, and the result table reports where its rows went.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/temp/temp_database_data.h"
#include "engine/storage/temp/temp_memory_bound.h"
#include "engine/storage/temp/temp_table_data.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

// About 300 KB of rows: several of the file's read blocks.
constexpr int kRows = 3000;

std::string TextOf(int id) {
  return "row " + std::to_string(id) + " " + std::string(static_cast<std::size_t>(40 + id % 50), 'a' + id % 26);
}

TVSXTemporaryDatabaseData& TempDatabase() {
  return dynamic_cast<TVSXTemporaryDatabaseData&>(*BuiltInDatabase(kTempDatabaseName));
}

// The largest temporary table's rows: the result's.
const TVSXTemporaryRecordManager* ResultRows() {
  const TVSXTemporaryRecordManager* largest = nullptr;
  for (TVSXTableData* table : TempDatabase().Tables()) {
    const auto* temporary = dynamic_cast<TVSXTemporaryTableData*>(table);
    const TVSXTemporaryRecordManager* rows = temporary ? temporary->TemporaryRecords() : nullptr;
    if (rows && (!largest || rows->RecordCount() > largest->RecordCount())) largest = rows;
  }
  return largest;
}

struct SpillCase {
  const char* name;
  std::int64_t keptBytes;  // 0: the default budget
  std::int64_t boundBytes;  // 0: TEMP's default bound
  bool inFile;              // rows went to the file as they came
  bool loadedBack;          // and came back for the out-of-order reads
};

class QueryResultSpillTest : public ComponentLayerTest, public ::testing::WithParamInterface<SpillCase> {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    SetTemporaryRowsKeptLimit(GetParam().keptBytes);
    SetTemporaryMemoryLimit(GetParam().boundBytes);
    file = dir.File("main.zdb");
    Create(file);
    db = Database(file);
    db->SetMultiUser(true);
    db->Open();
    Run("CREATE TABLE R (ID INTEGER, K INTEGER, T VARCHAR(100), PRIMARY KEY (ID))");
    keys.resize(kRows);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(57));
    auto insert = Query("INSERT INTO R (ID, K, T) VALUES (:ID, :K, :T)");
    insert->Prepare();
    db->StartTransaction();
    for (int id = 0; id < kRows; ++id) {
      insert->ParamByName("ID")->SetAsInteger(id);
      insert->ParamByName("K")->SetAsInteger(keys[static_cast<std::size_t>(id)]);
      insert->ParamByName("T")->SetAsString(TextOf(id));
      insert->ExecSQL();
    }
    db->Commit(false);
  }
  void TearDown() override {
    db.reset();
    SetTemporaryRowsKeptLimit(0);
    SetTemporaryMemoryLimit(0);
    ComponentLayerTest::TearDown();
  }

  std::unique_ptr<TVSXQuery> Query(const std::string& sql) {
    auto query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName("db");
    query->SetSQLText(sql);
    return query;
  }
  void Run(const std::string& sql) { Query(sql)->ExecSQL(); }

  // Row IDs read forward, and backward, each row's values checked.
  static std::vector<int> ReadIds(TVSXQuery& query, bool backward) {
    std::vector<int> ids;
    const auto check = [&] {
      const int id = query.FieldByName("ID")->GetAsInteger();
      if (query.FieldByName("T")->GetAsString() != TextOf(id)) ADD_FAILURE() << "row " << id;
      ids.push_back(id);
    };
    if (backward) {
      for (query.Last(); !query.Bof(); query.Prior()) check();
    } else {
      for (query.First(); !query.Eof(); query.Next()) check();
    }
    return ids;
  }

  std::string file;
  std::unique_ptr<TVSXDatabase> db;
  std::vector<int> keys;  // K of each ID
};

TEST_P(QueryResultSpillTest, OrderedAndScannedResultsGiveTheirRowsWhereverTheyAre) {
  const SpillCase& c = GetParam();
  // In K order: the result's index read out of the rows' order.
  std::vector<int> byKey(kRows);
  for (int id = 0; id < kRows; ++id) byKey[static_cast<std::size_t>(keys[static_cast<std::size_t>(id)])] = id;
  {
    auto ordered = Query("SELECT ID, K, T FROM R WHERE ID >= 0 ORDER BY K");
    ordered->Open();
    const TVSXTemporaryRecordManager* rows = ResultRows();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->RecordCount(), kRows);
    EXPECT_EQ(rows->MemoryRecords() < kRows, c.inFile);
    EXPECT_EQ(ReadIds(*ordered, false), byKey);
    std::vector<int> backward = ReadIds(*ordered, true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, byKey);
    EXPECT_EQ(rows->FileLoads(), c.loadedBack ? 1 : 0);
    EXPECT_EQ(rows->Stream() != nullptr, c.inFile && !c.loadedBack);
  }
  // In the rows' own order: read in blocks, never brought back.
  std::vector<int> byId(kRows);
  std::iota(byId.begin(), byId.end(), 0);
  auto scanned = Query("SELECT ID, K, T FROM R WHERE ID >= 0");
  scanned->Open();
  const TVSXTemporaryRecordManager* rows = ResultRows();
  ASSERT_NE(rows, nullptr);
  std::vector<int> ids = ReadIds(*scanned, false);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, byId);
  EXPECT_EQ(rows->FileLoads(), 0);
  EXPECT_EQ(rows->MemoryRecords() < kRows, c.inFile);
}

INSTANTIATE_TEST_SUITE_P(Budgets, QueryResultSpillTest,
                         ::testing::Values(SpillCase{"KeptInMemory", 0, 0, false, false},
                                           SpillCase{"InFileLoadedBack", 1, 0, true, true},
                                           SpillCase{"InFileBoundTooSmall", 1, 64 * 1024, true, false}),
                         [](const ::testing::TestParamInfo<SpillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx::componenttest
