// engine/sql/exec/dml_delete.h
// TVSXSQLDelete: DELETE FROM table [alias] [WHERE condition]. The statement
// is read as the query block SELECT * FROM ... (its DELETE becomes SELECT
// and a * follows), so the FROM and WHERE grammar and errors are the
// query's; 30224 "Unexpected end of SQL command found at line %d, column
// %d" when nothing stands after DELETE's place; 20260 for a token left over.
//
// Execution: the block runs live (dml_selection.h). Inside a user
// transaction the rows are deleted in it; otherwise in the statement frame
// (dml_locks.h: table lock kind 4, 20223 "Table is locked"; one implicit
// transaction, so a failure deletes nothing). The rows are read from the
// selection once the lock is had; when the selection's cursor then holds a
// complete record bitmap, the rows are deleted through it, otherwise
// through a second cursor on the table positioned by bookmark. With every
// other writer kept out, a table without BLOB fields has each row placed
// by its bookmark and deleted without reading it into the cursor first (the
// table reads the stored row for its index entries), and no delete looks
// for the row after the deleted one.
// RowsAffected counts the rows deleted.
// Threads: one statement's thread.
#pragma once

#include <memory>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/dml_selection.h"

namespace vsx {

class TVSXCursor;
class TVSXLiveSelection;
class TVSXSQLSelect;

class TVSXSQLDelete : public TVSXSQLCommand {
 public:
  TVSXSQLDelete(TVSXLexer& lexer, TVSXStatementContext* query);
  ~TVSXSQLDelete() override;

  void Parse() override;
  void Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
               TVSXAO* outerOperator, TVSXCursor* outerCursor) override;

 private:
  void DeleteRows(TVSXLiveSelection& selection, TVSXCursor& target);

  TVSXInternalQuery m_selection;
};

std::unique_ptr<TVSXSQLCommand> MakeDeleteStatement(TVSXLexer& lexer, TVSXStatementContext* query);

}  // namespace vsx
