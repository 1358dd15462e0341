// The SQL test files (tests/engine/sql/exec/sql_test_file.h) run the way the
// organiser runs SQL: through a query component over a database component,
// each result read through the dataset's fields (FieldByName order and
// names, values as the fields give them). Every query block must give the
// expected rows and, through the query, exactly the columns the SQL
// processor's cursor shows for it, in the same order.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/engine/sql/exec/processor_file_runner.h"
#include "tests/engine/sql/exec/sql_test_file.h"

namespace vsx::sqltest {
namespace {

class TQueryFileRunner : public TSqlFileRunner {
 public:
  TQueryFileRunner(std::string path, std::unique_ptr<TVSXDatabase> database)
      : TSqlFileRunner(std::move(path)), m_database(std::move(database)) {
    m_memory = std::make_unique<TVSXLocalSession>();
    m_memory->DatabaseName = "MEMORY";
    m_memory->SetConnected(true);
  }
  ~TQueryFileRunner() override {
    m_query.reset();
    m_memory.reset();
    m_database.reset();
  }

 protected:
  bool HasComponents() const override { return true; }
  bool MakeTable(const TableSpec& table) override {
    TVSXFieldDefs fields;
    fields.Assign(table.Fields);
    TVSXIndexDefs indexes;
    indexes.Assign(table.Indexes);
    TVSXBaseSession& session = table.InMemory ? static_cast<TVSXBaseSession&>(*m_memory)
                                              : static_cast<TVSXBaseSession&>(*m_database->LocalSession());
    return exectest::MakeFilledTable(session, table.Name, fields, table.Rows, &indexes);
  }

  void AddParam(const ParamSpec& spec) override { m_params.push_back(spec); }
  void ClearParams() override { m_params.clear(); }

  void SetOption(const std::string& name, bool on) override {
    if (name == "requestlive") m_requestLive = on;
    if (name == "inmemory") m_inMemory = on;
  }

  QueryResult OpenQuery(const std::string& sql) override {
    TVSXQuery& query = NewQuery(sql);
    query.Open();
    QueryResult result;
    platform::TFields& fields = query.Fields();
    for (int i = 0; i < fields.Count(); ++i) result.Names += (i ? "|" : "") + fields[i]->FieldName();
    for (query.First(); !query.Eof(); query.Next()) {
      std::string row;
      for (int i = 0; i < fields.Count(); ++i) {
        // Each value is read by name, as the organiser reads it.
        platform::TField* field = query.FieldByName(fields[i]->FieldName());
        if (field != fields[i]) Fail("FieldByName(" + fields[i]->FieldName() + ") finds another field");
        row += (i ? "|" : "") + (fields[i]->IsNull() ? std::string("NULL") : fields[i]->GetAsString());
      }
      result.Rows.push_back(std::move(row));
    }
    result.ReadOnly = query.ReadOnly;
    return result;
  }

  std::int64_t ExecuteScript(const std::string& sql) override {
    TVSXQuery& query = NewQuery(sql);
    query.ExecSQL();
    return query.RowsAffected();
  }

 private:
  // A fresh query over the database with the file's settings and
  // parameters; the previous one (and its result) goes.
  TVSXQuery& NewQuery(const std::string& sql) {
    m_query.reset();
    m_query = std::make_unique<TVSXQuery>(nullptr);
    m_query->SetDatabaseName(m_database->DatabaseName());
    m_query->ParamCheck = false;
    m_query->SetRequestLive(m_requestLive);
    m_query->SetInMemory(m_inMemory);
    m_query->SetSQLText(sql);
    for (const ParamSpec& spec : m_params) {
      platform::TParam& param = *m_query->Params().AddParam();
      param.Name = spec.Name;
      if (spec.Type == "integer") {
        param.DataType = platform::ftInteger;
        param.SetAsInteger(std::stoi(spec.Value));
      } else if (spec.Type == "largeint") {
        param.DataType = platform::ftLargeint;
        param.SetAsLargeint(std::stoll(spec.Value));
      } else if (spec.Type == "double") {
        param.DataType = platform::ftFloat;
        param.SetAsFloat(std::stod(spec.Value));
      } else if (spec.Type == "boolean") {
        param.DataType = platform::ftBoolean;
        param.SetAsBoolean(spec.Value == "true");
      } else if (spec.Type == "null") {
        param.DataType = platform::ftInteger;
        param.Clear();
      } else {
        param.DataType = platform::ftString;
        param.SetAsString(spec.Value);
      }
    }
    return *m_query;
  }

  std::unique_ptr<TVSXDatabase> m_database;
  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXQuery> m_query;
  std::vector<ParamSpec> m_params;
  bool m_requestLive = false;
  bool m_inMemory = false;
};

class SqlFileQueryTest : public componenttest::ComponentLayerTest,
                         public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    // Tests of the lower layers run in this process too and remove the
    // statement layer they installed: the engine starts afresh here.
    EngineShutdown();
    componenttest::ComponentLayerTest::SetUp();
    m_waits = SelectLockWaits();
    SelectLockWaits().Sleep = std::chrono::milliseconds(5);
    SelectLockWaits().TotalWait = std::chrono::milliseconds(200);
  }
  void TearDown() override {
    SelectLockWaits() = m_waits;
    componenttest::ComponentLayerTest::TearDown();
  }

 private:
  TVSXSelectLockWaits m_waits;
};

TEST_P(SqlFileQueryTest, GivesTheProcessorsColumnsAndTheExpectedRows) {
  Create(dir.File("query.zdb"));
  auto database = Database(dir.File("query.zdb"));
  database->Open();
  std::map<int, std::string> shown;
  {
    TQueryFileRunner runner(GetParam(), std::move(database));
    for (const std::string& failure : runner.Run()) ADD_FAILURE() << "through the query: " << failure;
    shown = runner.NamesByLine();
  }
  // The processor's own run starts the engine afresh; the layer is started
  // again for the fixture's tear-down.
  ShutDownComponentLayer();
  EngineShutdown();
  std::map<int, std::string> processor;
  {
    TProcessorFileRunner runner(GetParam());
    runner.Run();
    processor = runner.NamesByLine();
  }
  StartUpComponentLayer();
  for (const auto& [line, names] : processor) {
    const auto found = shown.find(line);
    if (found == shown.end()) continue;  // reported above
    EXPECT_EQ(ComparableNames(found->second), ComparableNames(names))
        << GetParam() << ":" << line << ": the query's fields";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SqlFileQueryTest, ::testing::ValuesIn(SqlTestFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameOf(info.param); });

}  // namespace
}  // namespace vsx::sqltest
