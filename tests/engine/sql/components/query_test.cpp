// The query component over a real database file, reached through a real
// database component: results of scripts, parameters by name and by
// position, rows affected, live results edited through the query, master
// queries, the errors, and transactions begun and ended by SQL and by the
// database component in either order.
#include "engine/sql/components/query.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/table.h"
#include "engine/sql/exec/command.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

void MakeNamesTable(TVSXBaseSession& session, const std::string& name) {
  TVSXFieldDefs fields;
  TVSXFieldDef& id = fields.AddCreated();
  id.SetName("ID");
  id.SetDataType(atInteger, 0);
  TVSXFieldDef& text = fields.AddCreated();
  text.SetName("Name");
  text.SetDataType(atString, 20);
  ASSERT_TRUE(exectest::MakeFilledTable(session, name, fields, {{"1", "one"}, {"2", "two"}, {"3", "three"}}));
}

class QueryTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    Create(dir.File("main.zdb"));
    db = Database(dir.File("main.zdb"));
    db->Open();
    MakeNamesTable(*db->LocalSession(), "T");
    query = NewQuery();
  }
  void TearDown() override {
    query.reset();
    db.reset();
    ComponentLayerTest::TearDown();
  }

  static std::unique_ptr<TVSXQuery> NewQuery() {
    auto made = std::make_unique<TVSXQuery>(nullptr);
    made->SetDatabaseName("db");
    return made;
  }
  // One column of every row, as text.
  static std::vector<std::string> Column(TVSXDataSet& dataSet, const char* name) {
    std::vector<std::string> values;
    dataSet.First();
    while (!dataSet.Eof()) {
      platform::TField* field = dataSet.FieldByName(name);
      values.push_back(field->IsNull() ? "NULL" : field->GetAsString());
      dataSet.Next();
    }
    return values;
  }
  std::vector<std::string> NamesNow() {
    auto reader = NewQuery();
    reader->SetSQLText("SELECT Name FROM T ORDER BY ID");
    reader->Open();
    return Column(*reader, "Name");
  }
  // Changes one row through a table component: the path the organiser's
  // dialogs take inside a transaction.
  void RenameThroughTable(int id, const std::string& name) {
    TVSXTable table(nullptr);
    table.SetDatabaseName("db");
    table.SetTableName("T");
    table.Open();
    while (!table.Eof() && table.FieldByName("ID")->GetAsInteger() != id) table.Next();
    ASSERT_FALSE(table.Eof());
    table.Edit();
    table.FieldByName("Name")->SetAsString(name);
    table.Post();
  }

  std::unique_ptr<TVSXDatabase> db;
  std::unique_ptr<TVSXQuery> query;
};

TEST_F(QueryTest, OpenShowsTheLastStatementsRowsWithNamedParameters) {
  query->SetSQLText("SELECT ID FROM T WHERE ID = 1;\nSELECT ID, Name FROM T WHERE ID >= :Low ORDER BY ID DESC");
  ASSERT_EQ(query->Params().Count(), 1);
  EXPECT_EQ(query->Params()[0]->Name, "Low");
  query->ParamByName("low")->SetAsInteger(2);
  query->Open();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"three", "two"}));
  EXPECT_TRUE(query->ReadOnly);
  query->Close();
  EXPECT_FALSE(query->Prepared());
  // Opened and closed: no rows were counted.
  EXPECT_EQ(query->RowsAffected(), -1);

  // A value stays a value, whatever it holds.
  query->SetSQLText("SELECT ID FROM T WHERE Name = :N");
  query->ParamByName("N")->SetAsString("x' OR 'a' = 'a");
  query->Open();
  EXPECT_TRUE(query->IsEmpty());
  query->Close();
  // A null parameter compares as NULL.
  query->ParamByName("N")->Clear();
  query->Open();
  EXPECT_TRUE(query->IsEmpty());
}

TEST_F(QueryTest, QuestionMarksTakeTheParametersByPosition) {
  query->SetSQLText("SELECT ID FROM T WHERE ID = ? OR Name = ? ORDER BY ID");
  EXPECT_EQ(query->Params().Count(), 0);
  query->Params().CreateParam(platform::ftInteger, "first", platform::ptInput)->SetAsInteger(1);
  query->Params().CreateParam(platform::ftString, "second", platform::ptInput)->SetAsString("three");
  query->Open();
  EXPECT_EQ(Column(*query, "ID"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(QueryTest, ParametersFollowTheTextAndKeepTheirValues) {
  query->SetSQLText("SELECT ID FROM T WHERE ID = :X AND Name <> \":\"");
  ASSERT_EQ(query->Params().Count(), 1);
  query->ParamByName("X")->SetAsInteger(2);
  query->SetSQLText("SELECT Name FROM T WHERE ID = :X OR ID = :Y");
  ASSERT_EQ(query->Params().Count(), 2);
  EXPECT_EQ(query->ParamByName("X")->GetAsInteger(), 2);
  EXPECT_TRUE(query->ParamByName("Y")->IsNull());
  query->Open();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"two"}));
  // A new text closes an open query.
  query->SetSQLText("SELECT Name FROM T");
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(query->Prepared());
  EXPECT_EQ(query->Params().Count(), 0);
  // Without ParamCheck the list stays as it is.
  query->ParamCheck = false;
  query->Params().CreateParam(platform::ftInteger, "kept", platform::ptInput);
  query->SetSQLText("SELECT Name FROM T WHERE ID = :Other");
  ASSERT_EQ(query->Params().Count(), 1);
  EXPECT_EQ(query->Params()[0]->Name, "kept");
}

TEST_F(QueryTest, ExecSQLCountsTheRowsOfEveryStatementAndKeepsTheSumAfterward) {
  EXPECT_EQ(query->RowsAffected(), -1);
  query->SetSQLText("UPDATE T SET Name = Name || '!' WHERE ID > 1");
  query->ExecSQL();
  EXPECT_FALSE(query->Prepared());
  EXPECT_EQ(query->RowsAffected(), 2);
  query->SetSQLText(
      "INSERT INTO T VALUES (4, 'four'), (5, 'five'); SELECT ID FROM T; DELETE FROM T WHERE ID >= 3");
  query->ExecSQL();
  EXPECT_EQ(query->RowsAffected(), 5);
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "two!"}));
  // Prepared, the count is the processor's: none yet, then the last run's.
  query->Prepare();
  EXPECT_EQ(query->RowsAffected(), 0);
  query->ExecSQL();
  EXPECT_EQ(query->RowsAffected(), 4);
  query->UnPrepare();
  EXPECT_EQ(query->RowsAffected(), 4);
  EXPECT_EQ(db->DataSetCount(), 0);
}

// The organiser saves items through prepared INSERTs run again and again:
// each run writes its own values, also when a value changes type, and finds
// the table as another component left it between two runs.
TEST_F(QueryTest, APreparedInsertRunAgainWritesEachRunsValuesIntoTheTableAsItIsNow) {
  query->SetSQLText("INSERT INTO T (ID, Name) VALUES (:ID, 'n' || :Name)");
  query->Prepare();
  auto run = [&](auto setID, const char* name) {
    setID(*query->ParamByName("ID"));
    query->ParamByName("Name")->SetAsString(name);
    query->ExecSQL();
    EXPECT_EQ(query->RowsAffected(), 1);
  };
  run([](platform::TParam& p) { p.SetAsInteger(4); }, "four");
  run([](platform::TParam& p) { p.SetAsInteger(5); }, "five");
  run([](platform::TParam& p) { p.SetAsFloat(6); }, "six");
  run([](platform::TParam& p) { p.SetAsString("7"); }, "seven");
  auto other = NewQuery();
  other->SetSQLText("ALTER TABLE T ADD (Note VARCHAR(5) DEFAULT 'x')");
  other->ExecSQL();
  run([](platform::TParam& p) { p.SetAsInteger(8); }, "eight");
  EXPECT_TRUE(query->Prepared());
  EXPECT_EQ(NamesNow(),
            (std::vector<std::string>{"one", "two", "three", "nfour", "nfive", "nsix", "nseven", "neight"}));
  other->SetSQLText("SELECT Note FROM T WHERE ID = 8");
  other->Open();
  EXPECT_EQ(Column(*other, "Note"), (std::vector<std::string>{"x"}));
}

// A prepared INSERT keeps the fields it found for its listed columns and
// checks them at each run: a table made again between two runs, its columns
// elsewhere or one of them gone, gets each value in its column or the
// missing column's error, as a freshly parsed INSERT would.
TEST_F(QueryTest, APreparedInsertFindsItsColumnsAgainWhenTheTableIsMadeAgainBetweenRuns) {
  query->SetSQLText("INSERT INTO T (Name, ID) VALUES (:Name, :ID)");
  query->Prepare();
  auto other = NewQuery();
  auto run = [&](int id, const char* name) {
    query->ParamByName("ID")->SetAsInteger(id);
    query->ParamByName("Name")->SetAsString(name);
    query->ExecSQL();
  };
  auto rows = [&] {
    other->SetSQLText("SELECT * FROM T ORDER BY ID");
    other->Open();
    std::vector<std::string> seen;
    for (other->First(); !other->Eof(); other->Next()) {
      std::string row;
      for (int i = 0; i < other->Fields().Count(); ++i) {
        platform::TField* field = other->Fields()[i];
        row += field->FieldName() + "=" + (field->IsNull() ? "NULL" : field->GetAsString()) + " ";
      }
      seen.push_back(row);
    }
    other->Close();
    return seen;
  };
  struct Case {
    const char* create;  // T made again with this before the run; empty: as it is
    int id;
    const char* name;
    bool refused;
    std::vector<std::string> rows;  // T after the run
  };
  const std::vector<Case> cases = {
      {"", 4, "four", false, {"ID=1 Name=one ", "ID=2 Name=two ", "ID=3 Name=three ", "ID=4 Name=four "}},
      {"CREATE TABLE T (Name VARCHAR(20), Extra INTEGER, ID INTEGER)", 5, "five", false,
       {"Name=five Extra=NULL ID=5 "}},
      {"", 6, "six", false, {"Name=five Extra=NULL ID=5 ", "Name=six Extra=NULL ID=6 "}},
      {"CREATE TABLE T (ID INTEGER, Label VARCHAR(20))", 7, "seven", true, {}},
      {"CREATE TABLE T (Extra INTEGER, ID INTEGER, Name VARCHAR(20))", 8, "eight", false,
       {"Extra=NULL ID=8 Name=eight "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (*c.create) {
      other->SetSQLText("DROP TABLE T");
      other->ExecSQL();
      other->SetSQLText(c.create);
      other->ExecSQL();
    }
    if (c.refused) {
      EXPECT_ANY_THROW(run(c.id, c.name));
    } else {
      run(c.id, c.name);
      EXPECT_EQ(query->RowsAffected(), 1);
    }
    EXPECT_EQ(rows(), c.rows);
  }
}

TEST_F(QueryTest, AnOpenWhoseLastStatementGivesNoCursorFailsAfterTheTextRan) {
  query->SetSQLText("START TRANSACTION");
  EXPECT_EQ(testutil::NativeErrorOf([&] { query->Open(); }), 20001);
  EXPECT_FALSE(query->Active());
  EXPECT_TRUE(db->InTransaction());
  db->Rollback();
  EXPECT_EQ(db->DataSetCount(), 0);
}

TEST_F(QueryTest, ALiveResultIsEditedThroughTheQuery) {
  query->SetSQLText("SELECT * FROM T");
  query->Open();
  EXPECT_TRUE(query->ReadOnly);
  EXPECT_FALSE(query->CanModify());
  query->Close();

  query->SetRequestLive(true);
  query->Open();
  EXPECT_FALSE(query->ReadOnly);
  ASSERT_TRUE(query->CanModify());
  while (!query->Eof() && query->FieldByName("ID")->GetAsInteger() != 2) query->Next();
  ASSERT_FALSE(query->Eof());
  query->Edit();
  query->FieldByName("Name")->SetAsString("deux");
  query->Post();
  query->Close();
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "deux", "three"}));

  // A grouped result has no rows of its own to change.
  query->SetSQLText("SELECT Name, COUNT(*) FROM T GROUP BY Name");
  query->Open();
  EXPECT_TRUE(query->ReadOnly);
}

// A live result shows its select list: the fields are the items under
// their names and aliases, in their order, and editing them changes the
// row's own columns; a new row leaves the columns not shown empty.
TEST_F(QueryTest, ALiveResultShowsItsSelectListAndIsEditedThroughIt) {
  query->SetRequestLive(true);
  query->SetSQLText("SELECT Name AS Label, ID FROM T WHERE ID >= 2 ORDER BY ID");
  query->Open();
  ASSERT_FALSE(query->ReadOnly);
  ASSERT_EQ(query->Fields().Count(), 2);
  EXPECT_EQ(query->Fields()[0]->FieldName(), "Label");
  EXPECT_EQ(query->Fields()[1]->FieldName(), "ID");
  EXPECT_EQ(query->FindField("Name"), nullptr);
  EXPECT_EQ(Column(*query, "Label"), (std::vector<std::string>{"two", "three"}));
  query->First();
  query->Edit();
  query->FieldByName("Label")->SetAsString("deux");
  query->Post();
  query->Append();
  query->FieldByName("ID")->SetAsInteger(4);
  query->Post();
  query->Close();
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "deux", "three", "NULL"}));

  // Refreshed, the result keeps its fields.
  query->Open();
  query->Refresh();
  ASSERT_EQ(query->Fields().Count(), 2);
  EXPECT_EQ(query->Fields()[0]->FieldName(), "Label");
}

TEST_F(QueryTest, ErrorsLeaveTheQueryUnpreparedAndTheDatabaseFree) {
  EXPECT_EQ(testutil::NativeErrorOf([&] { query->ExecSQL(); }), 20034);
  query->SetSQLText("X");
  EXPECT_EQ(testutil::NativeErrorOf([&] { query->ExecSQL(); }), 30142);
  query->SetSQLText("SELECT * FROM Missing");
  EXPECT_NE(testutil::NativeErrorOf([&] { query->ExecSQL(); }), 0);
  EXPECT_NE(testutil::NativeErrorOf([&] { query->Open(); }), 0);
  EXPECT_FALSE(query->Prepared());
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(db->DataSetCount(), 0);

  query->SetSQLText("SELECT * FROM T");
  query->Open();
  EXPECT_EQ(testutil::NativeErrorOf([&] { query->Prepare(); }), 30141);
  query->Close();
  query->SetDatabaseName("");
  EXPECT_NE(DatabaseErrorOf([&] { query->Open(); }).find("DatabaseName property is blank"), std::string::npos);
}

TEST_F(QueryTest, APasswordOfAnotherFileNamedInTheTextStaysOutOfMessages) {
  const std::string other = dir.File("other.zdb");
  Create(other, "s3cret-word", 1);
  {
    auto otherDb = Database(other, "otherdb");
    otherDb->SetPassword("s3cret-word");
    otherDb->Open();
    MakeNamesTable(*otherDb->LocalSession(), "O");
  }
  query->SetSQLText("SELECT O.Name FROM '" + other + "'.O PASSWORD 's3cret-word' WHERE O.ID = 3");
  query->Open();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"three"}));
  query->Close();
  for (const std::string& text : {"SELECT * FROM '" + other + "'.O PASSWORD 'wrong-word'",
                                 "SELECT * FROM '" + other + "'.O PASSWORD wrong-word"}) {
    query->SetSQLText(text);
    for (bool open : {true, false}) {
      const std::string message = testutil::MessageOf([&] { open ? query->Open() : query->ExecSQL(); });
      EXPECT_FALSE(message.empty()) << text;
      EXPECT_EQ(message.find("wrong-word"), std::string::npos) << message;
      EXPECT_EQ(message.find("s3cret-word"), std::string::npos) << message;
    }
  }
}

TEST_F(QueryTest, ATransactionBegunBySQLIsEndedByTheComponentAndTheOtherWayRound) {
  // SQL begins, the component rolls back.
  query->SetSQLText("START TRANSACTION");
  query->ExecSQL();
  EXPECT_TRUE(db->InTransaction());
  RenameThroughTable(1, "uno");
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"uno", "two", "three"}));
  db->Rollback();
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "two", "three"}));

  // The component begins, SQL rolls back; a second begin is refused by
  // either side alike.
  db->StartTransaction();
  RenameThroughTable(2, "dos");
  query->SetSQLText("START TRANSACTION");
  EXPECT_EQ(DatabaseErrorOf([&] { query->ExecSQL(); }), "Database is already within a transaction");
  query->SetSQLText("ROLLBACK");
  query->ExecSQL();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(testutil::NativeErrorOf([&] { query->ExecSQL(); }), 20229);

  // SQL begins and commits with a flush; the component then has none to end.
  query->SetSQLText("START TRANSACTION");
  query->ExecSQL();
  EXPECT_EQ(DatabaseErrorOf([&] { db->StartTransaction(); }), "Database is already within a transaction");
  RenameThroughTable(3, "tres");
  query->SetSQLText("COMMIT FLUSH");
  query->ExecSQL();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Rollback(); }), 20229);
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"one", "two", "tres"}));

  // The component begins, SQL commits.
  db->StartTransaction();
  RenameThroughTable(1, "uno");
  query->SetSQLText("COMMIT");
  query->ExecSQL();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(NamesNow(), (std::vector<std::string>{"uno", "two", "tres"}));
}

TEST_F(QueryTest, ADetailQueryFollowsItsMasterThroughUnboundParameters) {
  auto master = NewQuery();
  master->SetSQLText("SELECT ID FROM T ORDER BY ID");
  platform::TDataSource source(nullptr);
  source.SetDataSet(master.get());
  query->SetSQLText("SELECT Name FROM T WHERE ID = :ID");
  query->SetDataSource(&source);
  master->Open();
  query->Open();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"one"}));
  master->Next();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"two"}));
  std::vector<platform::TField*> masterFields;
  std::vector<platform::TField*> detailFields;
  query->GetDetailLinkFields(masterFields, detailFields);
  ASSERT_EQ(masterFields.size(), 1u);
  EXPECT_EQ(masterFields[0], master->FieldByName("ID"));
  // A parameter set by the caller is not the master's to fill.
  query->ParamByName("ID")->SetAsInteger(3);
  master->Next();
  EXPECT_EQ(Column(*query, "Name"), (std::vector<std::string>{"three"}));
  query->Close();
  // A master that depends on the query is refused.
  platform::TDataSource own(nullptr);
  own.SetDataSet(query.get());
  EXPECT_EQ(DatabaseErrorOf([&] { query->SetDataSource(&own); }), "Circular datalinks are not allowed");
}

TEST_F(QueryTest, AProviderStatementRunsInAQueryOverTheDatasetsDatabase) {
  TVSXTable table(nullptr);
  table.SetDatabaseName("db");
  table.SetTableName("T");
  EXPECT_EQ(table.PSExecuteStatement("START TRANSACTION", nullptr), 0);
  EXPECT_TRUE(db->InTransaction());
  EXPECT_EQ(table.PSExecuteStatement("ROLLBACK", nullptr), 0);
  EXPECT_FALSE(db->InTransaction());
  EXPECT_FALSE(table.UsesDatabase());
  EXPECT_EQ(query->PSGetParams(), &query->Params());
  query->PSSetCommandText("SELECT Name FROM MEMORY Notes WHERE ID = 1");
  EXPECT_EQ(query->PSGetTableName(), "Notes");
}

}  // namespace
}  // namespace vsx::componenttest
