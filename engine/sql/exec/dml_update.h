// engine/sql/exec/dml_update.h
// TVSXSQLUpdate: UPDATE table-name-grammar SET ( column = value {, column =
// value} | ( column, ... ) = ( query ) ) [WHERE condition].
//
// Parse errors: 30216 "Blank SQL command"; 30217 "Table name expected, but
// '%s' found at line %d, column %d"; the table-name grammar's (command.h);
// "Token '%s' expected, but '%s' found at line %d, column %d" with 30220
// (SET), 30221 ("=" in the list form), 30222 ("," between assignments),
// 30494 (")" after the row form's columns), 30495 ("=" after them); 30223
// "Unexpected end of SQL command found at line %d, column %d" after a comma;
// 20260 for a token left after the row form's subquery. A column may be
// written table.column or alias.column.
// The rows: an internal query block SELECT * FROM the table [WHERE the
// UPDATE's condition] (dml_selection.h), its tokens copied with their
// parameter values.
//
// Execution: the selection runs live; a second cursor (Target) changes its
// rows by bookmark, under the selection's database data lock. The value
// expressions read the row being changed (they are bound to Target); all of
// a row's new values are computed from the row as it was before any is
// written (SET A = B, B = A swaps). The row form's query gives the values
// of the row (no row: NULLs). A missing value raises 30359 "Value is Null";
// an unknown column "Field '%s' not found".
// Inside a user transaction the rows change in it. Otherwise up to
// UpdateAttempts attempts (dml_locks.h), each in the statement frame (table
// lock kind 4, 20223 "Table is locked"; one implicit transaction, rolled
// back whole when the attempt fails); an attempt that failed because a row
// was changed, deleted or locked by another session is tried again after
// AttemptPause, any other failure passes on at once, as does the last
// attempt's. The rows are read from the selection at the start of each
// attempt, after the lock is had, so each selected row changes once.
// RowsAffected counts the rows changed by the attempt that succeeded.
// Threads: one statement's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/dml_selection.h"

namespace vsx {

class TVSXCursor;
class TVSXExpression;
class TVSXLiveSelection;
class TVSXSQLSelect;

class TVSXSQLUpdate : public TVSXSQLCommand {
 public:
  TVSXSQLUpdate(TVSXLexer& lexer, TVSXStatementContext* query);
  ~TVSXSQLUpdate() override;

  void Parse() override;
  void Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
               TVSXAO* outerOperator, TVSXCursor* outerCursor) override;

  std::string DatabaseName;
  std::string TableName;
  std::string Alias;
  std::string Password;
  bool InMemory = false;
  std::vector<std::string> Columns;
  std::vector<std::unique_ptr<TVSXExpression>> Values;
  bool RowForm = false;
  std::unique_ptr<TVSXExpression> RowExpression;

 private:
  // The column at the current token ([table .] name); left on the token
  // after it.
  std::string ParseColumn();
  void ParseRowForm();
  void ParseListForm();
  void BuildInternalSelect(std::int32_t wherePosition);
  void UpdateRows(TVSXLiveSelection& selection, TVSXCursor& target);

  TVSXInternalQuery m_selection;
  bool m_failureMayPass = false;
};

std::unique_ptr<TVSXSQLCommand> MakeUpdateStatement(TVSXLexer& lexer, TVSXStatementContext* query);

}  // namespace vsx
