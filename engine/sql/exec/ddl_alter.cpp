// ALTER TABLE and RENAME TABLE.
#include "engine/sql/exec/ddl_restructure.h"
#include "engine/sql/exec/ddl_statements.h"
#include "engine/sql/exec/ddl_table_statement.h"
#include "engine/sql/exec/table_definition.h"
#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

namespace {

enum class TAlterAction : std::uint8_t { Add = 0, Drop = 1, Modify = 2, RenameColumn = 3, RenameTo = 4 };

constexpr std::string_view kActionExpected =
    "ADD, DROP or MODIFY keyword expected, but '%s' found at line %d, column %d";

// ALTER TABLE name ADD ( columns ) | DROP [COLUMN] [(] names [)] |
// MODIFY ( columns ) | RENAME [COLUMN] old TO new | RENAME TO new.
class TVSXDDLAlterTable : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;

  // Parse sets this together with the fields it needs: DropColumns for Drop, OldName and NewName
  // for RenameColumn, NewTableName for RenameTo. Add and Modify use the inherited ColumnDefs and
  // IndexClauses instead.
  TAlterAction Action = TAlterAction::Add;
  std::vector<std::string> DropColumns;
  std::string OldName;
  std::string NewName;
  std::string NewTableName;

  void Parse() override {
    ReadToken();  // TABLE
    if (!NextToken()) throw EVSXException(30261, "Blank SQL command");
    ParseTargetName();
    // A token that is no reserved word gives 30253; a reserved word that starts no action gives
    // 30252 at the end of the chain, with the same text.
    if (!IsKind(tktReservedWord)) RaiseAtToken(30253, kActionExpected);
    if (IsKeyword(KeywordId("ADD")) || IsKeyword(KeywordId("MODIFY"))) {
      Action = IsKeyword(KeywordId("ADD")) ? TAlterAction::Add : TAlterAction::Modify;
      ExpectNextToken({}, 0, "");
      ParseColumnList();
      // ParseColumnList returns standing on the ')' of the list, hence true. The DROP branch
      // passes true only when it met a '(' and now stands on the matching ')'.
      ExpectStatementEnd(true);
    } else if (IsKeyword(KeywordId("DROP"))) {
      Action = TAlterAction::Drop;
      ExpectNextToken({}, 0, "");
      if (IsKeyword(KeywordId("COLUMN"))) ExpectNextToken({}, 0, "");
      const bool parenthesised = IsKind(tktLeftParenthesis);
      if (parenthesised) ExpectNextToken({}, 0, "");
      ParseFieldNameList(DropColumns);
      ExpectStatementEnd(parenthesised && IsKind(tktRightParenthesis));
    } else if (IsKeyword(KeywordId("RENAME"))) {
      ExpectNextToken({}, 0, "");
      // Tested before the word is taken as a column name: RENAME TO t2 renames the table, while
      // RENAME a TO b renames a column.
      if (IsKeyword(KeywordId("TO"))) {
        Action = TAlterAction::RenameTo;
        ExpectNextToken({}, 0, "");
        NewTableName = TextOrParameterValue();
      } else {
        Action = TAlterAction::RenameColumn;
        if (IsKeyword(KeywordId("COLUMN"))) ExpectNextToken({}, 0, "");
        OldName = m_token.Text;
        ExpectNextToken({}, 0, "");
        if (!IsKeyword(KeywordId("TO"))) RaiseExpected(30352, "TO");
        ExpectNextToken({}, 0, "");
        NewName = m_token.Text;
      }
      // Moves past the new name, on which both forms stop, so that the end check looks at what
      // follows it.
      NextToken();
      ExpectStatementEnd(false);
    } else {
      RaiseAtToken(30252, kActionExpected);
    }
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    // Opening the target stays outside WrapErrors, so an error from it isn't reported as 30265;
    // what Alter throws goes through the wrapper.
    TVSXTargetTable target = OpenTarget();
    TVSXCursor& cursor = *target.Cursor;
    WrapErrors(
        30265, "Error altering table: '%s'", [&] { Alter(cursor); }, WrapMode::WrapEngineErrors);
  }

 private:
  void Alter(TVSXCursor& cursor) {
    TVSXBaseSession& session = *cursor.Session;
    // Set before the switch because each path below either opens the table or renames it through
    // this cursor.
    cursor.Exclusive = true;
    switch (Action) {
      case TAlterAction::RenameTo:
        RefuseInTransaction(session, 20181, "RenameTable");
        cursor.RenameTable(NewTableName);
        return;
      case TAlterAction::RenameColumn:
        RefuseInTransaction(session, 20179, "RenameField");
        OpenWithFieldLists(cursor);
        cursor.RenameField(OldName, NewName);
        cursor.CloseTable();
        return;
      default:
        break;
    }
    // ADD, DROP and MODIFY edit a definition read from the table, not the table itself. The cursor
    // is closed before RestructureTable gets the result, and an error in ChangeDefinition leaves
    // before that call is reached.
    TVSXTableDefinition definition;
    OpenWithFieldLists(cursor);
    definition.ReadFrom(cursor);
    cursor.CloseTable();
    if (!ChangeDefinition(definition)) return;
    std::string log;
    if (!RestructureTable(session, cursor.InMemory, TableName, definition, log))
      throw EVSXException::CreateFmt(30347, "Restructure table error: '%s'", {log});
  }

  // False when nothing is to change (every column added already exists).
  bool ChangeDefinition(TVSXTableDefinition& definition) const {
    // An index clause is a change by itself: ADD (INDEX i (a)) leaves ColumnDefs empty and must
    // still restructure the table.
    bool changed = !IndexClauses.empty();
    switch (Action) {
      case TAlterAction::Add:
        for (const auto& parsed : ColumnDefs) {
          if (definition.FindColumn(parsed->Name)) {
            // If column a exists, ADD (IF NOT EXISTS a INTEGER, b INTEGER) passes over a and still
            // adds b. Without IF NOT EXISTS the same column ends the statement with 30351.
            if (parsed->IfNotExists) continue;
            throw EVSXException::CreateFmt(30351, "Field by name '%s' already exists", {parsed->Name});
          }
          ApplyColumn(*parsed, definition.AddColumn());
          changed = true;
        }
        break;
      case TAlterAction::Drop:
        for (const std::string& name : DropColumns) definition.DeleteColumn(name);
        changed = true;
        break;
      case TAlterAction::Modify:
        for (const auto& parsed : ColumnDefs) {
          TVSXColumnDefinition* column = definition.FindColumn(parsed->Name);
          if (!column) throw EVSXException::CreateFmt(30259, "Field '%s' not found", {parsed->Name});
          ApplyColumn(*parsed, *column);
          changed = true;
        }
        break;
      default:
        break;
    }
    // Comes after the column changes, so that an index clause can name a column added by the same
    // statement.
    AddIndexClauses(definition);
    return changed;
  }
};

// RENAME [TABLE] old TO new, run as ALTER TABLE old RENAME TO new.
class TVSXDDLRenameTable final : public TVSXDDLAlterTable {
 public:
  using TVSXDDLAlterTable::TVSXDDLAlterTable;

  // Sets just the action and the new table name, which is all the inherited Execute uses on its
  // RenameTo path.
  void Parse() override {
    if (!ReadToken()) throw EVSXException(30354, "Blank SQL command");
    ParseTargetName();
    if (!IsKeyword(KeywordId("TO"))) RaiseExpected(30355, "TO");
    ExpectNextToken({}, 0, "");
    NewTableName = TextOrParameterValue();
    Action = TAlterAction::RenameTo;
    NextToken();
    ExpectStatementEnd(false);
  }
};

}  // namespace

std::unique_ptr<TVSXSQLCommand> MakeAlterTableStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLAlterTable>(lexer, query);
}

std::unique_ptr<TVSXSQLCommand> MakeRenameTableStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLRenameTable>(lexer, query);
}

}  // namespace vsx
