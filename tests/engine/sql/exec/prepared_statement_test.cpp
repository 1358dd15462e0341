// A statement run again through the same processor (a prepared query with
// new parameter values): the processor keeps the parse of a lone INSERT ...
// VALUES while the new values suit it, and each run still finds the table
// as it is now, also when another session of the file changed or replaced
// it between two runs. The rows a kept parse writes are compared with
// those of a processor that parses every time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/cursor_rows.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// A parameter value of one run: a type and its text ("" with null).
struct Value {
  const char* name;
  std::uint8_t type;
  const char* text;  // null: a NULL of the type
};

void SetParams(TVSXSQLProcessor& processor, const std::vector<Value>& values) {
  TVSXSQLParams& params = processor.Params();
  params.Clear();
  for (const Value& value : values) {
    TVSXSQLParam& param = *params.AddParam();
    param.Name = value.name;
    param.Clear(value.type);
    if (value.text == nullptr) continue;
    switch (value.type) {
      case btInteger:
        param.SetAsInteger(std::stoi(value.text));
        break;
      case btLargeint:
        param.SetAsLargeint(std::stoll(value.text));
        break;
      case btFloat:
        param.SetAsDouble(std::stod(value.text));
        break;
      default:
        param.SetAsString(value.text);
        break;
    }
  }
}

class PreparedStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_file = m_dir.File("main.vsx");
    exectest::NewDatabaseSession(m_file).reset();
    m_session = Open("FIRST");
    m_other = Open("OTHER");
  }
  void TearDown() override {
    m_session.reset();
    m_other.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  // Multi-user sessions of the file under their own names: they meet only
  // through the file and its locks, as two processes do.
  std::unique_ptr<TVSXLocalSession> Open(const char* name) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = "db";
    session->DatabaseFileName = m_file;
    session->SessionName = name;
    session->MultiUser = true;
    session->SetConnected(true);
    return session;
  }
  static void Run(TVSXLocalSession& session, const std::string& sql) {
    TVSXLocalSQLProcessor processor(session);
    processor.SetSQLText(sql);
    processor.ExecuteScript();
  }
  // Every row of the query, cells '|'-separated.
  std::vector<std::string> Rows(const std::string& sql) {
    TVSXLocalSQLProcessor processor(*m_other);
    processor.SetSQLText(sql);
    return exectest::CursorRows(*processor.ExecuteScript());
  }

  testing_support::TempDir m_dir;
  std::string m_file;
  std::unique_ptr<TVSXLocalSession> m_session;
  std::unique_ptr<TVSXLocalSession> m_other;
};

// Runs that keep the parse and runs whose values cannot take it: the same
// rows as a fresh parse each time, and the parse kept exactly when it suits.
TEST_F(PreparedStatementTest, NewValuesGiveTheRowsOfAFreshParseAndKeepItOnlyWhenItSuits) {
  Run(*m_session,
      "CREATE TABLE Kept (N INTEGER, F FLOAT, S VARCHAR(40), L VARCHAR(1), C VARCHAR(10)); "
      "CREATE TABLE Fresh (N INTEGER, F FLOAT, S VARCHAR(40), L VARCHAR(1), C VARCHAR(10))");
  const std::string values =
      " (N, F, S, L, C) VALUES (:N, :F * 2, 'x' || :S, CASE WHEN :S LIKE :P THEN 'y' ELSE 'n' END, "
      "CASE WHEN :F > 10 THEN 'big' ELSE 'small' END)";
  struct Case {
    std::vector<Value> values;
    bool keeps;  // the parse of the run before serves
  };
  const std::vector<Case> cases = {
      {{{"N", btInteger, "1"}, {"F", btFloat, "1.5"}, {"S", btString, "abc"}, {"P", btString, "ab%"}}, false},
      // Other values of the same types.
      {{{"N", btInteger, "2"}, {"F", btFloat, "12.25"}, {"S", btString, "abd"}, {"P", btString, "ab%"}},
       true},
      // A NULL where a number stood, then a number of another type.
      {{{"N", btInteger, "3"}, {"F", btFloat, nullptr}, {"S", btString, "abq"}, {"P", btString, "ab%"}},
       false},
      {{{"N", btInteger, "4"}, {"F", btInteger, "30"}, {"S", btString, "abq"}, {"P", btString, "ab%"}},
       false},
      // The pattern, cut to its prefix by the parse, changes.
      {{{"N", btInteger, "5"}, {"F", btInteger, "2"}, {"S", btString, "zz"}, {"P", btString, "z_"}}, false},
      {{{"N", btLargeint, "6"}, {"F", btInteger, "2"}, {"S", btString, "zq"}, {"P", btString, "z_"}}, false},
      {{{"N", btLargeint, "7"}, {"F", btInteger, "9"}, {"S", btString, "za"}, {"P", btString, "z_"}}, true},
      // A text far longer than the one parsed.
      {{{"N", btLargeint, "8"},
        {"F", btInteger, "9"},
        {"S", btString, "a text much longer than before"},
        {"P", btString, "z_"}},
       true},
  };
  TVSXLocalSQLProcessor kept(*m_session);
  kept.SetSQLText("INSERT INTO Kept" + values);
  const TVSXSQLCommand* before = nullptr;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    SetParams(kept, cases[i].values);
    kept.ExecuteScript();
    EXPECT_EQ(kept.RowsAffected, 1);
    EXPECT_EQ(kept.Command() == before, cases[i].keeps);
    before = kept.Command();
    TVSXLocalSQLProcessor fresh(*m_session);
    fresh.SetSQLText("INSERT INTO Fresh" + values);
    SetParams(fresh, cases[i].values);
    fresh.ExecuteScript();
  }
  const std::vector<std::string> rows = Rows("SELECT N, F, S, L, C FROM Kept ORDER BY N");
  EXPECT_EQ(rows, Rows("SELECT N, F, S, L, C FROM Fresh ORDER BY N"));
  EXPECT_EQ(rows.size(), cases.size());
}

// The kept parse names the table and its columns; each run finds them as
// they are now. Between runs another session of the file adds columns,
// replaces the table with one of other column order and types, drops it,
// makes it again, renames a column away and gives it an index.
TEST_F(PreparedStatementTest, ARunAfterAnotherSessionChangedTheTableFindsItAsItIsNow) {
  Run(*m_session, "CREATE TABLE T (ID INTEGER, Name VARCHAR(20))");
  TVSXLocalSQLProcessor insert(*m_session);
  insert.SetSQLText("INSERT INTO T (ID, Name) VALUES (:ID, :Name)");
  auto run = [&](int id, const char* name) {
    SetParams(insert, {{"ID", btInteger, std::to_string(id).c_str()}, {"Name", btString, name}});
    insert.ExecuteScript();
  };
  auto rows = [&] { return Rows("SELECT * FROM T ORDER BY ID"); };
  run(1, "one");
  Run(*m_other, "ALTER TABLE T ADD (Extra INTEGER DEFAULT 7)");
  run(2, "two");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|one|7", "2|two|7"}));

  Run(*m_other, "DROP TABLE T; CREATE TABLE T (Note VARCHAR(5) DEFAULT 'n', Name VARCHAR(5), ID LARGEINT)");
  run(3, "three");
  EXPECT_EQ(rows(), (std::vector<std::string>{"n|three|3"}));

  Run(*m_other, "DROP TABLE T");
  // The error a fresh parse gives.
  EXPECT_EQ(testutil::NativeErrorOf([&] { run(4, "four"); }),
            testutil::NativeErrorOf([&] { Run(*m_session, "INSERT INTO T (ID, Name) VALUES (4, 'four')"); }));
  Run(*m_other, "CREATE TABLE T (ID INTEGER, Name VARCHAR(20))");
  run(5, "five");
  EXPECT_EQ(rows(), (std::vector<std::string>{"5|five"}));

  Run(*m_other, "ALTER TABLE T RENAME Name TO Title");
  EXPECT_ANY_THROW(run(6, "six"));
  Run(*m_other, "ALTER TABLE T RENAME Title TO Name; CREATE UNIQUE INDEX ByID ON T (ID)");
  run(7, "seven");
  EXPECT_ANY_THROW(run(7, "again"));
  run(8, "eight");
  EXPECT_EQ(rows(), (std::vector<std::string>{"5|five", "7|seven", "8|eight"}));
}

// The shown column names, then the rows of a query's result.
std::vector<std::string> Result(TVSXSQLProcessor& processor) {
  TVSXCursor* cursor = processor.ExecuteScript();
  if (!cursor) return {"(no result)"};
  const TVSXFieldDefs& shown = cursor->FieldDefs ? *cursor->FieldDefs : *cursor->TableFieldDefs;
  std::string names;
  for (std::int32_t i = 0; i < shown.GetCount(); ++i) {
    // A column without a name is named afresh by each parse.
    std::string name = shown.GetFieldDef(i).Name();
    if (name.rfind("Expr{", 0) == 0) name = "Expr";
    names += (i ? "|" : "") + name;
  }
  std::vector<std::string> rows = exectest::CursorRows(*cursor);
  rows.insert(rows.begin(), names);
  return rows;
}

// Queries run again with new values through one processor: each run's
// columns and rows are those of a fresh parse, and the query keeps its
// parse and plan exactly for tables under projections, joins and groupings
// (with or without ORDER BY) while the values suit the parse.
TEST_F(PreparedStatementTest, AQueryRunAgainGivesTheRowsOfAFreshParseAndKeepsItsPlanWhereItCan) {
  Run(*m_session,
      "CREATE TABLE T (ID INTEGER, K INTEGER, Name VARCHAR(20), Note MEMO, PRIMARY KEY PK (ID)); "
      "CREATE INDEX ByK ON T (K); "
      "CREATE TABLE D (K INTEGER, Title VARCHAR(10)); "
      "CREATE TABLE C (ID INTEGER, Name VARCHAR(10), PRIMARY KEY PC (ID)); "
      "CREATE TABLE TC (ID_T INTEGER, ID_C INTEGER, Tag VARCHAR(4)); CREATE INDEX ByTag ON TC (Tag)");
  for (int c = 1; c <= 4; ++c)
    Run(*m_session, "INSERT INTO C (ID, Name) VALUES (" + std::to_string(c) + ", 'c" + std::to_string(c) + "')");
  // Links of some rows of T to categories (two for some, one to no category).
  for (int t = 1; t <= 30; t += 2)
    Run(*m_session, "INSERT INTO TC (ID_T, ID_C, Tag) VALUES (" + std::to_string(t) + ", " +
                        std::to_string(t % 5) + ", 'g" + std::to_string(t % 3) + "')");
  for (int t = 3; t <= 30; t += 6)
    Run(*m_session, "INSERT INTO TC (ID_T, ID_C, Tag) VALUES (" + std::to_string(t) + ", 4, 'g9')");
  for (int id = 1; id <= 30; ++id)
    Run(*m_session, "INSERT INTO T (ID, K, Name, Note) VALUES (" + std::to_string(id) + ", " +
                        std::to_string(id % 7) + ", 'n" + std::to_string(id % 5) + "', " +
                        (id % 3 ? "'memo " + std::to_string(id) + "'" : std::string("NULL")) + ")");
  for (int k = 0; k < 7; k += 2)
    Run(*m_session, "INSERT INTO D (K, Title) VALUES (" + std::to_string(k) + ", 't" + std::to_string(k) + "')");
  Run(*m_session,
      "CREATE TABLE MEMORY M (ID INTEGER, V VARCHAR(5)); INSERT INTO MEMORY M (ID, V) VALUES (1, 'a'); "
      "INSERT INTO MEMORY M (ID, V) VALUES (2, 'b')");
  auto id = [](const char* v) { return Value{"ID", btInteger, v}; };
  auto k = [](const char* name, const char* v) { return Value{name, btInteger, v}; };
  auto text = [](const char* name, const char* v) { return Value{name, btString, v}; };
  struct Case {
    const char* sql;
    std::vector<std::vector<Value>> runs;
    bool keeps;  // later runs with values of the same types keep the plan
  };
  const std::vector<Case> cases = {
      {"SELECT * FROM T WHERE ID = :ID", {{id("3")}, {id("4")}, {id("99")}, {id("30")}}, true},
      {"SELECT Name, ID AS Num FROM T WHERE K = :K ORDER BY ID DESC",
       {{k("K", "1")}, {k("K", "2")}, {k("K", "6")}},
       true},
      {"SELECT ID, Name || :S AS Tagged, K * :F AS Scaled FROM T WHERE K BETWEEN :Lo AND :Hi ORDER BY Tagged, ID",
       {{text("S", "-a"), k("F", "2"), k("Lo", "1"), k("Hi", "3")},
        {text("S", "-bb"), k("F", "-1"), k("Lo", "4"), k("Hi", "6")},
        {text("S", "-c"), k("F", "0"), k("Lo", "0"), k("Hi", "0")}},
       true},
      {"SELECT ID, Note FROM T WHERE K IN (:A, :B) AND ID > :ID ORDER BY 1",
       {{k("A", "1"), k("B", "2"), id("5")}, {k("A", "6"), k("B", "0"), id("0")}, {k("A", "3"), k("B", "3"), id("29")}},
       true},
      {"SELECT ID, ID, K FROM T WHERE Name = :N AND Note IS NOT NULL",
       {{text("N", "n1")}, {text("N", "n4")}, {text("N", "nothing")}},
       true},
      {"SELECT V FROM MEMORY M WHERE ID <= :ID", {{id("1")}, {id("2")}, {id("0")}}, true},
      // Cut to its prefix by the parse: each new pattern parses again.
      {"SELECT ID FROM T WHERE Name LIKE :P ORDER BY ID", {{text("P", "n1%")}, {text("P", "n2%")}}, false},
      // Joins: by key table, through the inner's index, merged on sorted
      // inputs, outer kinds, a join over a join, filters on either side.
      {"SELECT T.ID, D.Title FROM T INNER JOIN D ON D.K = T.K WHERE T.ID < :ID ORDER BY T.ID",
       {{id("10")}, {id("20")}, {id("0")}},
       true},
      {"SELECT T.ID, T.Name, C.Name FROM T INNER JOIN TC ON TC.ID_T = T.ID INNER JOIN C ON C.ID = TC.ID_C "
       "WHERE T.K <> :K",
       {{k("K", "1")}, {k("K", "3")}, {k("K", "-1")}},
       true},
      {"SELECT TC.ID_T, TC.Tag, C.Name FROM C INNER JOIN TC ON C.ID = TC.ID_C WHERE C.ID <= :ID ORDER BY 1, 2",
       {{id("2")}, {id("4")}, {id("1")}},
       true},
      {"SELECT T.ID, TC.ID_C FROM T LEFT JOIN TC ON TC.ID_T = T.ID WHERE T.ID BETWEEN :Lo AND :Hi ORDER BY 1, 2",
       {{k("Lo", "1"), k("Hi", "8")}, {k("Lo", "20"), k("Hi", "30")}},
       true},
      {"SELECT C.Name, TC.Tag FROM TC RIGHT JOIN C ON C.ID = TC.ID_C AND TC.Tag = :G ORDER BY 1, 2",
       {{text("G", "g1")}, {text("G", "g9")}, {text("G", "none")}},
       true},
      {"SELECT T.Name, TC.Tag FROM T INNER JOIN TC ON TC.Tag = T.Name || '' WHERE T.ID > :ID ORDER BY 1, 2",
       {{id("25")}, {id("28")}},
       true},
      {"SELECT T.ID, D.Title FROM T FULL JOIN D ON D.K = T.K WHERE T.ID IS NULL OR T.ID > :ID ORDER BY 2, 1",
       {{id("26")}, {id("29")}},
       true},
      {"SELECT T.ID, C.Name FROM T, TC, C WHERE TC.ID_T = T.ID AND C.ID = TC.ID_C AND C.ID = :ID ORDER BY 1",
       {{id("4")}, {id("1")}, {id("3")}},
       true},
      // Groupings: through an index, counted in a hash table, aggregates
      // other than COUNT(*), HAVING, a whole input, a computed key, over a
      // join.
      {"SELECT K, COUNT(*) AS N FROM T WHERE ID > :ID GROUP BY K", {{id("10")}, {id("3")}, {id("40")}}, true},
      {"SELECT ID_C, COUNT(*) FROM TC WHERE ID_T < :ID GROUP BY ID_C ORDER BY ID_C",
       {{id("10")}, {id("31")}, {id("0")}},
       true},
      {"SELECT Name, MIN(ID), MAX(Note), SUM(K) FROM T WHERE K <> :K GROUP BY Name HAVING COUNT(*) > :N ORDER BY 1",
       {{k("K", "1"), k("N", "4")}, {k("K", "2"), k("N", "5")}, {k("K", "0"), k("N", "0")}},
       true},
      {"SELECT COUNT(*), MAX(ID) FROM T WHERE K = :K", {{k("K", "1")}, {k("K", "5")}, {k("K", "9")}}, true},
      {"SELECT K * :F AS Scaled, COUNT(*) FROM T GROUP BY Scaled ORDER BY 1",
       {{k("F", "2")}, {k("F", "3")}},
       true},
      {"SELECT C.Name, COUNT(*) AS N FROM TC INNER JOIN C ON C.ID = TC.ID_C WHERE TC.ID_T > :ID GROUP BY C.Name "
       "ORDER BY C.Name",
       {{id("0")}, {id("15")}, {id("29")}},
       true},
      // Shapes that build their tree at each run.
      {"SELECT DISTINCT K FROM T WHERE ID > :ID", {{id("25")}, {id("12")}}, false},
      {"SELECT K, COUNT(*) FROM T WHERE ID > :ID GROUP BY K HAVING K IN (SELECT K FROM D)",
       {{id("25")}, {id("12")}},
       false},
      {"SELECT TOP 2 ID FROM T WHERE ID > :ID ORDER BY ID", {{id("25")}, {id("12")}}, false},
      {"SELECT ID FROM T WHERE K = (SELECT MAX(K) FROM D WHERE K < :K)", {{k("K", "3")}, {k("K", "5")}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    TVSXLocalSQLProcessor kept(*m_session);
    kept.SetSQLText(c.sql);
    const TVSXSQLCommand* before = nullptr;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      SCOPED_TRACE("run " + std::to_string(i + 1));
      SetParams(kept, c.runs[i]);
      const std::vector<std::string> rows = Result(kept);
      EXPECT_EQ(kept.Command() == before, c.keeps && i > 0);
      before = kept.Command();
      TVSXLocalSQLProcessor fresh(*m_session);
      fresh.SetSQLText(c.sql);
      SetParams(fresh, c.runs[i]);
      EXPECT_EQ(rows, Result(fresh));
    }
  }
}

// A kept plan names the table's columns and indexes; another session of the
// file changes the table between runs: each run shows the table as it is
// now, building its plan again where a definition changed.
TEST_F(PreparedStatementTest, AQueryRunAfterAnotherSessionChangedTheTableShowsItAsItIsNow) {
  Run(*m_session, "CREATE TABLE T (ID INTEGER, Name VARCHAR(20)); INSERT INTO T (ID, Name) VALUES (1, 'one')");
  TVSXLocalSQLProcessor lookup(*m_session);
  lookup.SetSQLText("SELECT * FROM T WHERE ID >= :ID");
  const TVSXSQLCommand* before = nullptr;
  // The result of a run with ID 1, and whether the plan was kept.
  auto run = [&] {
    SetParams(lookup, {{"ID", btInteger, "1"}});
    std::vector<std::string> rows = Result(lookup);
    rows.push_back(lookup.Command() == before ? "kept" : "built");
    before = lookup.Command();
    return rows;
  };
  using Table = std::vector<std::string>;
  EXPECT_EQ(run(), (Table{"ID|Name", "1|one", "built"}));
  Run(*m_other, "INSERT INTO T (ID, Name) VALUES (2, 'two')");
  EXPECT_EQ(run(), (Table{"ID|Name", "1|one", "2|two", "kept"}));
  Run(*m_other, "ALTER TABLE T ADD (Extra INTEGER DEFAULT 7)");
  EXPECT_EQ(run(), (Table{"ID|Name|Extra", "1|one|7", "2|two|7", "built"}));
  Run(*m_other, "CREATE INDEX ByName ON T (Name)");
  EXPECT_EQ(run(), (Table{"ID|Name|Extra", "1|one|7", "2|two|7", "built"}));
  EXPECT_EQ(run(), (Table{"ID|Name|Extra", "1|one|7", "2|two|7", "kept"}));
  Run(*m_other, "DROP TABLE T; CREATE TABLE T (Name VARCHAR(5), ID LARGEINT); INSERT INTO T (ID, Name) VALUES (5, 'five')");
  EXPECT_EQ(run(), (Table{"Name|ID", "five|5", "built"}));
  // Made again just as it was: the plan serves the new table.
  Run(*m_other, "DROP TABLE T; CREATE TABLE T (Name VARCHAR(5), ID LARGEINT); INSERT INTO T (ID, Name) VALUES (6, 'six')");
  EXPECT_EQ(run(), (Table{"Name|ID", "six|6", "kept"}));
  Run(*m_other, "DROP TABLE T");
  // The error a fresh parse gives.
  EXPECT_EQ(testutil::NativeErrorOf([&] { run(); }),
            testutil::NativeErrorOf([&] { Rows("SELECT * FROM T WHERE ID >= 1"); }));
  Run(*m_other, "CREATE TABLE T (ID INTEGER, Name VARCHAR(20)); INSERT INTO T (ID, Name) VALUES (8, 'eight')");
  EXPECT_EQ(run(), (Table{"ID|Name", "8|eight", "built"}));
}

// Another session changes the table between runs but keeps its number of
// columns and indexes (a kept statement's cursor then copies the new
// definitions over the lists of its last run): each run writes and shows
// the columns as they are now, with their sizes, defaults and names.
TEST_F(PreparedStatementTest, KeptStatementsSeeChangesThatKeepTheNumberOfColumnsAndIndexes) {
  Run(*m_session,
      "CREATE TABLE T (ID INTEGER, Name VARCHAR(4), Extra INTEGER DEFAULT 7); CREATE INDEX ByName ON T (Name)");
  TVSXLocalSQLProcessor insert(*m_session);
  insert.SetSQLText("INSERT INTO T (ID, Name) VALUES (:ID, :Name)");
  TVSXLocalSQLProcessor lookup(*m_session);
  lookup.SetSQLText("SELECT * FROM T WHERE ID = :ID");
  using Table = std::vector<std::string>;
  struct Step {
    const char* change;  // run by the other session first; null: none
    const char* id;
    Table found;         // the row just written, as the kept lookup shows it
  };
  const std::vector<Step> steps = {
      {nullptr, "1", {"ID|Name|Extra", "1|abcd|7"}},
      {nullptr, "2", {"ID|Name|Extra", "2|abcd|7"}},
      // A wider name, another default, the index on another column.
      {"DROP TABLE T; CREATE TABLE T (ID INTEGER, Name VARCHAR(8), Extra INTEGER DEFAULT 8); "
       "CREATE INDEX ByID ON T (ID)",
       "3",
       {"ID|Name|Extra", "3|abcdefgh|8"}},
      {"ALTER TABLE T RENAME Extra TO Other", "4", {"ID|Name|Other", "4|abcdefgh|8"}},
      // Another type under the same name, the key unique now.
      {"DROP TABLE T; CREATE TABLE T (ID INTEGER, Name VARCHAR(3), Extra VARCHAR(2) DEFAULT 'zz', "
       "PRIMARY KEY PK (ID))",
       "5",
       {"ID|Name|Extra", "5|abc|zz"}},
      {"ALTER TABLE T MODIFY (Name VARCHAR(6))", "6", {"ID|Name|Extra", "6|abcdef|zz"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.id);
    if (step.change) Run(*m_other, step.change);
    SetParams(insert, {{"ID", btInteger, step.id}, {"Name", btString, "abcdefgh"}});
    insert.ExecuteScript();
    SetParams(lookup, {{"ID", btInteger, step.id}});
    EXPECT_EQ(Result(lookup), step.found);
    // Once more without a change between: the same.
    EXPECT_EQ(Result(lookup), step.found);
  }
}

// A kept join and a kept grouping over it name both tables' columns and
// indexes: another session changes the inner table between runs, and each
// run gives a fresh parse's rows (or its error), keeping its plan exactly
// where no definition changed.
TEST_F(PreparedStatementTest, AKeptJoinOrGroupingRunAfterAnotherSessionChangedATableShowsItAsItIsNow) {
  Run(*m_session,
      "CREATE TABLE T (ID INTEGER, Name VARCHAR(10)); CREATE TABLE U (ID INTEGER, V VARCHAR(10)); "
      "INSERT INTO T (ID, Name) VALUES (1, 'one'), (2, 'two'), (3, 'three'); "
      "INSERT INTO U (ID, V) VALUES (1, 'a'), (3, 'b')");
  const std::vector<std::string> queries = {
      "SELECT T.Name, U.V FROM T INNER JOIN U ON U.ID = T.ID WHERE T.ID >= :ID ORDER BY T.Name, U.V",
      "SELECT U.V, COUNT(*) AS N FROM T LEFT JOIN U ON U.ID = T.ID WHERE T.ID >= :ID GROUP BY U.V ORDER BY U.V"};
  struct Kept {
    std::unique_ptr<TVSXLocalSQLProcessor> processor;
    const TVSXSQLCommand* before = nullptr;
  };
  std::vector<Kept> kept;
  for (const std::string& sql : queries) {
    Kept& k = kept.emplace_back();
    k.processor = std::make_unique<TVSXLocalSQLProcessor>(*m_session);
    k.processor->SetSQLText(sql);
  }
  // Each query's run against a fresh parse; whether each kept its plan.
  auto runAll = [&](const std::vector<bool>& keeps) {
    for (std::size_t q = 0; q < queries.size(); ++q) {
      SCOPED_TRACE(queries[q]);
      SetParams(*kept[q].processor, {{"ID", btInteger, "1"}});
      TVSXLocalSQLProcessor fresh(*m_session);
      fresh.SetSQLText(queries[q]);
      SetParams(fresh, {{"ID", btInteger, "1"}});
      EXPECT_EQ(Result(*kept[q].processor), Result(fresh));
      EXPECT_EQ(kept[q].processor->Command() == kept[q].before, keeps[q]);
      kept[q].before = kept[q].processor->Command();
    }
  };
  runAll({false, false});
  Run(*m_other, "INSERT INTO U (ID, V) VALUES (2, 'a'), (3, 'c')");
  runAll({true, true});
  // An index on the key: the join reads the inner through it from now on.
  Run(*m_other, "CREATE UNIQUE INDEX ByID ON T (ID)");
  runAll({false, false});
  runAll({true, true});
  Run(*m_other, "ALTER TABLE U ADD (W INTEGER)");
  runAll({false, false});
  Run(*m_other, "DROP TABLE U");
  for (std::size_t q = 0; q < queries.size(); ++q) {
    SetParams(*kept[q].processor, {{"ID", btInteger, "1"}});
    TVSXLocalSQLProcessor fresh(*m_session);
    fresh.SetSQLText(queries[q]);
    SetParams(fresh, {{"ID", btInteger, "1"}});
    const int error = testutil::NativeErrorOf([&] { kept[q].processor->ExecuteScript(); });
    EXPECT_NE(error, 0);
    EXPECT_EQ(error, testutil::NativeErrorOf([&] { fresh.ExecuteScript(); }));
    kept[q].before = nullptr;
  }
  Run(*m_other, "CREATE TABLE U (ID INTEGER, V VARCHAR(10)); INSERT INTO U (ID, V) VALUES (2, 'z')");
  runAll({false, false});
  runAll({true, true});
}

// A run that failed leaves no half-kept statement: the next run parses again
// and writes its row.
TEST_F(PreparedStatementTest, ARunThatFailedIsFollowedByAGoodOne) {
  Run(*m_session, "CREATE TABLE T (ID INTEGER NOT NULL MAXVALUE 100, Name VARCHAR(20))");
  TVSXLocalSQLProcessor insert(*m_session);
  insert.SetSQLText("INSERT INTO T (ID, Name) VALUES (:ID + 1, :Name)");
  SetParams(insert, {{"ID", btInteger, "1"}, {"Name", btString, "one"}});
  insert.ExecuteScript();
  SetParams(insert, {{"ID", btInteger, nullptr}, {"Name", btString, "none"}});
  EXPECT_ANY_THROW(insert.ExecuteScript());
  SetParams(insert, {{"ID", btInteger, "2"}, {"Name", btString, "two"}});
  insert.ExecuteScript();
  // A run of the kept parse that fails: a value above the column's maximum
  // (a text too long for its column does not fail: it is cut).
  SetParams(insert, {{"ID", btInteger, "999"}, {"Name", btString, "nine"}});
  EXPECT_ANY_THROW(insert.ExecuteScript());
  EXPECT_EQ(insert.Command(), nullptr);
  SetParams(insert, {{"Name", btString, "two"}});
  EXPECT_EQ(testutil::NativeErrorOf([&] { insert.ExecuteScript(); }), 30358);
  SetParams(insert, {{"ID", btInteger, "3"}, {"Name", btString, "three"}});
  insert.ExecuteScript();
  EXPECT_EQ(Rows("SELECT * FROM T ORDER BY ID"), (std::vector<std::string>{"2|one", "3|two", "4|three"}));
}

}  // namespace
}  // namespace vsx
