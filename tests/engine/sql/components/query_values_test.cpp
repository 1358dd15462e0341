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
#include "platform/code_page.h"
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

// Statement text is Windows-1252, as every 8-bit text of the engine (the
// organiser converts its SQL so): a literal and a parameter of the same text
// store the same value into an 8-bit and into a wide column, and a query
// comparing the column with either finds the row. A character the code page
// lacks becomes '?' in 8-bit text; only a wide parameter carries it into a
// wide column.
TEST_F(QueryValuesTest, LiteralsAndParametersOfTheSameTextAgree) {
  Run("CREATE TABLE T (ID INTEGER, A VARCHAR(20), W WIDESTRING(20))");
  struct Case {
    std::u16string text;
    std::u16string inAnsi;  // the text in an 8-bit column
  };
  const Case cases[] = {
      {u"caf\u00e9 \u00c0 la cr\u00e8me", u"caf\u00e9 \u00c0 la cr\u00e8me"},
      {u"\u20ac 5 \u2013 \u0153uvre", u"\u20ac 5 \u2013 \u0153uvre"},  // bytes 0x80-0x9F differ from Latin-1
      {u"\u0414\u043e\u043c \u00e9", u"??? \u00e9"},
  };
  std::int32_t id = 0;
  for (const Case& c : cases) {
    const std::string ansi = platform::Utf16ToCp1252(c.text);
    const std::string literal = "'" + ansi + "'";
    const std::int32_t byLiteral = ++id;
    Run(platform::Utf16ToCp1252(u"INSERT INTO T (ID, A, W) VALUES (") + std::to_string(byLiteral) + ", " + literal +
        ", " + literal + ")");
    const std::int32_t byWide = ++id;
    auto wide = NewQuery("INSERT INTO T (ID, A, W) VALUES (" + std::to_string(byWide) + ", :A, :W)");
    wide->ParamByName("A")->SetAsWideString(c.text);
    wide->ParamByName("W")->SetAsWideString(c.text);
    wide->ExecSQL();
    const std::int32_t byAnsi = ++id;
    auto narrow = NewQuery("INSERT INTO T (ID, A, W) VALUES (" + std::to_string(byAnsi) + ", :A, :W)");
    narrow->ParamByName("A")->SetAsString(ansi);
    narrow->ParamByName("W")->SetAsString(ansi);
    narrow->ExecSQL();
    for (const std::int32_t row : {byLiteral, byWide, byAnsi}) {
      auto read = NewQuery("SELECT A, W FROM T WHERE ID = " + std::to_string(row));
      read->Open();
      const std::u16string inWide = row == byWide ? c.text : c.inAnsi;
      EXPECT_EQ(read->FieldByName("A")->GetAsWideString(), c.inAnsi) << "row " << row;
      EXPECT_EQ(read->FieldByName("A")->GetAsString(), ansi) << "row " << row;
      EXPECT_EQ(read->FieldByName("W")->GetAsWideString(), inWide) << "row " << row;
    }
    const std::string rows = " AND ID BETWEEN " + std::to_string(byLiteral) + " AND " + std::to_string(byAnsi);
    auto count = [&](const std::string& condition, const std::u16string* param) {
      auto query = NewQuery("SELECT COUNT(*) AS N FROM T WHERE " + condition + rows);
      if (param) query->ParamByName("P")->SetAsWideString(*param);
      query->Open();
      return query->FieldByName("N")->GetAsInteger();
    };
    EXPECT_EQ(count("A = " + literal, nullptr), 3);
    EXPECT_EQ(count("A = :P", &c.text), 3);
    EXPECT_EQ(count("W = " + literal, nullptr), c.text == c.inAnsi ? 3 : 2);
    EXPECT_EQ(count("W = :P", &c.text), c.text == c.inAnsi ? 3 : 1);
  }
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
