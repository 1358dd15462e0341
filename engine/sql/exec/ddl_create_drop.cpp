// CREATE TABLE, DROP TABLE and TRUNCATE TABLE.
#include "engine/sql/exec/ddl_statements.h"
#include "engine/sql/exec/ddl_table_statement.h"
#include "engine/sql/exec/table_definition.h"
#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

namespace {

// CREATE TABLE [IF NOT EXISTS] name ( column list ).
class TVSXDDLCreateTable final : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;
  // Set by Parse and read by Execute, where it turns an existing table from error 30247 into a
  // quiet return.
  bool IfNotExists = false;

  // Starts on TABLE, where the lexer was left. For "TABLE IF NOT EXISTS t (...)" the three words
  // are checked one by one, each with its own error; then t goes to ParseTargetName and the list
  // to ParseColumnList, which stops on the closing ')'.
  void Parse() override {
    ReadToken();  // TABLE
    if (!NextToken()) throw EVSXException(30249, "Blank SQL command");
    if (IsKeyword(KeywordId("IF"))) {
      ExpectNextToken({}, 0, "");
      if (!IsKeyword(KeywordId("NOT"))) RaiseExpected(30486, "NOT");
      ExpectNextToken({}, 0, "");
      if (!IsKeyword(KeywordId("EXISTS"))) RaiseExpected(30487, "EXISTS");
      NextToken();
      IfNotExists = true;
    }
    ParseTargetName();
    ParseColumnList();
    // True because the current token is still the ')': the check has to look at the token after
    // it.
    ExpectStatementEnd(true);
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    TVSXTargetTable target = OpenTarget();
    TVSXCursor& cursor = *target.Cursor;
    // Tested outside WrapErrors, so 30247 is raised as it stands, and before the definition is
    // built: with IF NOT EXISTS and an existing table, the parsed columns are never turned into
    // engine definitions.
    if (cursor.Session->TableExists(TableName)) {
      if (IfNotExists) return;
      throw EVSXException::CreateFmt(30247, "Cannot create table. Table '%s' already exists", {TableName});
    }
    WrapErrors(
        30248, "Error creating table: '%s'",
        [&] {
          TVSXTableDefinition definition;
          for (const auto& parsed : ColumnDefs) ApplyColumn(*parsed, definition.AddColumn());
          AddIndexClauses(definition);
          TVSXFieldDefs fields;
          TVSXIndexDefs indexes;
          TVSXConstraintDefs constraints;
          definition.BuildEngineDefinitions(TableName, fields, indexes, constraints);
          // Follows the building of the definitions, so an error in them is reported ahead of
          // 20182. Inside the lambda, the refusal passes through WrapErrors too.
          RefuseInTransaction(*cursor.Session, 20182, "CreateTable");
          cursor.CreateTable(fields, indexes, constraints);
        },
        WrapMode::WrapEngineErrors);
  }
};

// DROP TABLE [IF EXISTS] name: a missing table is no error.
class TVSXDDLDropTable final : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;

  // IF EXISTS is checked for spelling but leaves no flag, because Execute returns quietly for a
  // missing table with or without it.
  void Parse() override {
    ReadToken();  // TABLE
    if (!NextToken()) throw EVSXException(30251, "Blank SQL command");
    if (IsKeyword(KeywordId("IF"))) {
      ExpectNextToken({}, 0, "");
      if (!IsKeyword(KeywordId("EXISTS"))) RaiseExpected(30485, "EXISTS");
      NextToken();
    }
    ParseTargetName();
    ExpectStatementEnd(false);
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    TVSXTargetTable target = OpenTarget();
    TVSXCursor& cursor = *target.Cursor;
    // Comes before RefuseInTransaction, so dropping a missing table inside a transaction returns
    // quietly instead of raising 20183.
    if (!cursor.Session->TableExists(TableName)) return;
    WrapErrors(
        30250, "Error dropping table: '%s'",
        [&] {
          RefuseInTransaction(*cursor.Session, 20183, "DeleteTable");
          cursor.DeleteTable();
        },
        WrapMode::WrapEngineErrors);
  }
};

// TRUNCATE [TABLE] name: every row goes, the structure stays.
class TVSXDDLTruncateTable final : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;

  void Parse() override {
    ReadToken();  // TRUNCATE
    if (!NextToken()) throw EVSXException(30490, "Blank SQL command");
    // TABLE is optional: NextToken runs here only when the word is present, so "TRUNCATE TABLE t"
    // and "TRUNCATE t" both reach ParseTargetName with t as the current token.
    if (IsKeyword(KeywordId("TABLE")) && !NextToken()) throw EVSXException(30490, "Blank SQL command");
    ParseTargetName();
    ExpectStatementEnd(false);
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    TVSXTargetTable target = OpenTarget();
    WrapErrors(
        30491, "Error truncating table: '%s'", [&] { target.Cursor->EmptyTable(); },
        WrapMode::WrapEngineErrors);
  }
};

}  // namespace

// The statement classes sit in an unnamed namespace, so other files can create them only through
// these makers.
std::unique_ptr<TVSXSQLCommand> MakeCreateTableStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLCreateTable>(lexer, query);
}

std::unique_ptr<TVSXSQLCommand> MakeDropTableStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLDropTable>(lexer, query);
}

std::unique_ptr<TVSXSQLCommand> MakeTruncateTableStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLTruncateTable>(lexer, query);
}

}  // namespace vsx
