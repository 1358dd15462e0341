// engine/sql/exec/dml_insert.h
// TVSXSQLInsert: INSERT INTO [MEMORY] [database .] table [PASSWORD 'text']
// [( column, ... )] ( VALUES ( value, ... ) [, ( value, ... )] ...
//                   | [(] query block [)] ).
//
// Parse errors: 30204 "Blank SQL command"; 30205 / 30209 / 30211 / 30213 /
// 30203 "Unexpected end of SQL command found at line %d, column %d"; 30206
// "Token '%s' expected" (INTO); 30207 / 30208 / 30493 "Table name expected,
// but '%s' found at line %d, column %d"; 30210 the quoted password; 2156
// "Field name expected" in the column list, 30212 "')' or ',' symbol
// expected" after a column or a value; 20256 "Missing symbol ')'" after a
// parenthesised query; 30214 "'(' symbol expected"; 30357 "Error parsing
// parameter '%s'" for an empty value; 20259 "Number of field names does not
// equal the number of field values: %d <> %d. Found at line %d, column %d"
// for every VALUES row whose count differs from the column list; 20260 for a
// token left after the statement.
//
// Execution: the target is opened (OpenTargetTable). A VALUES row fills a
// new record (the table's defaults first): value j goes to the j-th listed
// column, or to field j without a list (more values than fields: 20259); a
// value that is missing raises 30356 "Parameter Value undefined
// (FieldName='%s', Type='%s')". INSERT ... SELECT runs the query block
// without RequestLive, so its rows are a TEMP table fixed before the target
// changes (INSERT INTO T SELECT * FROM T doubles T); column i of the query
// goes to the i-th listed column, or to field i (counts checked as above).
// Several rows, and every INSERT ... SELECT, run in the frame of dml_locks.h
// (outside a user transaction: table lock kind 4, 20224 "Table is locked"
// when it cannot be had, one implicit transaction), so they are inserted all
// or none. RowsAffected counts the rows inserted.
// An INSERT ... VALUES without a subquery can run again on its parse: each
// run opens the target and closes it again at its end (an error too), so
// nothing is held between runs that another session or process would wait
// on; the closed cursor is kept for the next run when it still names the
// same table of the same session (KeptTargetFits), whose open then checks
// the table's definitions against the copies the cursor holds, as any
// reopen does. The listed columns' fields found at one run are checked by
// name at the next and looked up again when a name differs.
// Threads: one statement's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/command_target_table.h"

namespace vsx {

class TVSXCursor;
class TVSXExpression;
class TVSXSQLSelect;

class TVSXSQLInsert : public TVSXSQLCommand {
 public:
  TVSXSQLInsert(TVSXLexer& lexer, TVSXStatementContext* query);
  ~TVSXSQLInsert() override;

  void Parse() override;
  void Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
               TVSXAO* outerOperator, TVSXCursor* outerCursor) override;
  bool CanRunAgain() const override { return m_canRunAgain; }

  std::string DatabaseName;
  std::string TableName;
  std::string Password;
  bool InMemory = false;
  std::vector<std::string> Columns;
  std::vector<std::vector<std::unique_ptr<TVSXExpression>>> Rows;
  std::unique_ptr<TVSXSQLSelect> Select;

 private:
  void ParseTarget();
  void ParseColumnList();
  void ParseValues();
  void ParseQuery();
  [[noreturn]] void RaiseEndAt(int code, const TToken& at) const;
  [[noreturn]] void RaiseCountMismatch(std::size_t names, std::size_t values, const TToken& at) const;
  // Field numbers of the target receiving count values in order. The listed
  // columns' numbers are kept for the next row and run, and looked up again
  // when the field kept for a column no longer has its name (the table was
  // changed between runs).
  const std::vector<std::int32_t>& TargetFields(const TVSXCursor& target, std::size_t count);
  bool KeptFieldsStillMatch(const TVSXCursor& target) const;
  void InsertValues(TVSXCursor& target);
  void InsertQueryRows(TVSXCursor& target);
  // The target of this run: the kept one when it fits, else a new one.
  TVSXCursor& TargetOfRun(TVSXStatementContext& query);
  void InsertInto(TVSXCursor& target);

  TToken m_start;  // the INSERT token, where execution errors point
  bool m_canRunAgain = false;
  std::vector<std::int32_t> m_targetFields;
  // The target, closed between runs; kept only by a statement that can run
  // again.
  TVSXTargetTable m_target;
};

std::unique_ptr<TVSXSQLCommand> MakeInsertStatement(TVSXLexer& lexer, TVSXStatementContext* query);

}  // namespace vsx
