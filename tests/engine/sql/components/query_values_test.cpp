// Values a statement takes from its parameters and the errors it raises for
// a refused row, through the query component as the organiser uses it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

class QueryValuesTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    Create(dir.File("main.zdb"));
    db = Database(dir.File("main.zdb"));
    db->Open();
    Run("CREATE TABLE D (ID INTEGER, B BLOB, M MEMO)");
    Run("INSERT INTO D (ID, B, M) VALUES (1, 'old bytes', 'old text')");
  }
  void TearDown() override {
    db.reset();
    ComponentLayerTest::TearDown();
  }
  std::unique_ptr<TVSXQuery> NewQuery(const std::string& sql, const std::string& database = "db") {
    auto query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName(database);
    query->SetSQLText(sql);
    return query;
  }
  void Run(const std::string& sql) { NewQuery(sql)->ExecSQL(); }
  std::string Value(const char* column) {
    auto query = NewQuery(std::string("SELECT ") + column + " FROM D WHERE ID = 1");
    query->Open();
    platform::TField* field = query->FieldByName(column);
    return field->IsNull() ? "NULL" : field->GetAsString();
  }

  std::unique_ptr<TVSXDatabase> db;
};

// An empty value replaces the old one, as an empty literal does.
TEST_F(QueryValuesTest, AnEmptyBLOBParameterReplacesTheValue) {
  auto update = NewQuery("UPDATE D SET B = :P WHERE ID = 1");
  update->ParamByName("P")->SetAsBlob("");
  update->ExecSQL();
  EXPECT_EQ(update->RowsAffected(), 1);
  const std::string now = Value("B");
  EXPECT_TRUE(now == "" || now == "NULL") << now;
  Run("UPDATE D SET B = 'new' WHERE ID = 1");
  Run("UPDATE D SET B = '' WHERE ID = 1");
  EXPECT_EQ(Value("B"), now) << "the literal and the parameter agree";
}

TEST_F(QueryValuesTest, AMemoParameterGoesIntoAMemoColumn) {
  auto insert = NewQuery("INSERT INTO D (ID, M) VALUES (2, :M)");
  insert->ParamByName("M")->SetAsMemo("a memo\r\nof two lines");
  insert->ExecSQL();
  auto update = NewQuery("UPDATE D SET M = :M WHERE ID = 1");
  update->ParamByName("M")->SetAsMemo("new text");
  update->ExecSQL();
  EXPECT_EQ(Value("M"), "new text");
  auto read = NewQuery("SELECT M FROM D WHERE ID = 2");
  read->Open();
  EXPECT_EQ(read->FieldByName("M")->GetAsString(), "a memo\r\nof two lines");
}

// A row refused through a statement reaches the caller with its code, as
// through a dataset.
TEST_F(QueryValuesTest, ARowRefusedThroughAStatementCarriesItsEngineCode) {
  {
    TVSXLocalCursor maker;
    maker.Session = db->LocalSession();
    maker.TableName = "C";
    TVSXFieldDefs fields;
    fields.AddCreated().SetName("ID");
    fields.Get(0).SetDataType(atInteger, 0);
    fields.AddCreated().SetName("P");
    fields.Get(1).SetDataType(atInteger, 0);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    TVSXConstraintDefCheck& check = constraints.AddCheck();
    check.ObjectRef().Name = "P";
    check.MaxValue().SetAsInteger(9);
    maker.CreateTable(fields, indexes, constraints);
  }
  auto insert = NewQuery("INSERT INTO C (ID, P) VALUES (1, 20)");
  try {
    insert->ExecSQL();
    FAIL() << "the check refuses the row";
  } catch (const EVSXEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), -8);
    EXPECT_EQ(std::string(e.what()), "Vorsalix Engine Error # -8 " + e.ErrorText());
  } catch (const std::exception& e) {
    FAIL() << "raised as " << e.what();
  }
}

}  // namespace
}  // namespace vsx::componenttest
