// engine/sql/exec/sql_processor.h
// TVSXSQLProcessor: runs an SQL text, a script of statements separated by
// ';', for the query that owns it. The text is split by a TVSXLexer; each
// statement becomes a statement object by its first word, parses itself
// and runs at once; the rows affected add up; the last statement's result
// cursor is handed back.
//
//  * SetSQLText, Params (copied into parameter tokens when the run starts),
//    RequestLive and InMemory (inputs), ResultReadOnly and RowsAffected
//    (outputs of the last run).
//  * ExecuteScript: runs every statement; returns the last statement's
//    result cursor positioned before its first row (cursor First), or null
//    when the last statement has none. The cursor stays valid until the
//    next run, ClearCommands or the processor's end. An error ends the run
//    at once; the statements before it stay done (no transaction is started
//    here). ExecSQL: the same, for callers that want no cursor.
//    Run again with the same text, a lone statement that can run again
//    (command.h, CanRunAgain; a query says so after its first run, and may
//    keep its plan, select_cursor_command.h) is not parsed again when the
//    new parameter values suit its parse (parameter_bindings.h) and it is
//    ready to run again (ReadyToRunAgain); any other statement, a parse
//    that does not suit, and a run that failed parse afresh.
//    A query statement's temporary result table outlives its statement until
//    the next run, which fills it again instead of making a new one
//    (KeepResult, statement_context.h); it goes with the processor.
//  * ParseStatement(Lexer): the next statement's object (the previous one
//    freed); false after the last.
// Dispatch on the first word: SELECT or '(' a query (then 20260 "End of
// SQL command expected, but '%s' found at line %d, column %d" for a token
// left over); INSERT, UPDATE, DELETE, TRUNCATE, CREATE TABLE, CREATE
// [UNIQUE] INDEX, DROP TABLE, DROP INDEX, ALTER TABLE, RENAME [TABLE],
// START, COMMIT, ROLLBACK by their statements' makers (dml_insert.h,
// dml_update.h, dml_delete.h, ddl_statements.h, transaction_statements.h).
// Errors: 30145 "Blank SQL command" (a
// text without statements), 30146 (a statement without tokens), 30147 /
// 30148 (CREATE), 30149 / 30150 (DROP), 30151 / 30152 (ALTER), 30353
// (RENAME), 30153 / 30154 "SQL token expected, but '%s' found at line %d,
// column %d" (another first word / no word).
//
// As the statements' context (statement_context.h) it serves the session it
// is bound to, and sessions of MEMORY and TEMP made on first use.
// TVSXLocalSQLProcessor is the processor of a local session, which the
// query component makes over its database's session.
// Ownership: the processor owns its lexer, parameters and the statement in
// its slot (freed before the lexer they read from).
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/sql_params.h"

namespace vsx {

class TVSXBaseSession;
class TVSXLocalSession;

class TVSXSQLProcessor : public TVSXStatementContext {
 public:
  // database: the session of the query's database; it outlives the processor.
  explicit TVSXSQLProcessor(TVSXBaseSession& database);
  virtual ~TVSXSQLProcessor();
  TVSXSQLProcessor(const TVSXSQLProcessor&) = delete;
  TVSXSQLProcessor& operator=(const TVSXSQLProcessor&) = delete;

  void SetSQLText(std::string_view text) { m_sqlText = text; }
  const std::string& SQLText() const noexcept { return m_sqlText; }
  TVSXSQLParams& Params() noexcept { return m_params; }
  TVSXCursor* ExecuteScript();
  void ExecSQL() { ExecuteScript(); }
  bool ParseStatement(TVSXLexer& lexer);
  void ClearCommands() noexcept;
  TVSXSQLCommand* Command() const noexcept { return m_command.get(); }

  bool ResultReadOnly = false;
  bool RequestLive = false;
  bool InMemorySetting = false;
  bool DisableTempFilesSetting = false;
  std::int64_t RowsAffected = 0;

  // TVSXStatementContext.
  std::string DatabaseName() const override;
  std::string SessionName() const override;
  TVSXBaseSession& DatabaseSession() override { return m_database; }
  TVSXBaseSession& MemorySession() override;
  TVSXBaseSession& TempSession() override;
  bool InMemory() const override { return InMemorySetting; }
  bool MultiUser() const override;
  bool DisableTempFiles() const override { return DisableTempFilesSetting; }
  void KeepResult(std::unique_ptr<TVSXResultTable> table) noexcept override { m_keptResult = std::move(table); }
  std::unique_ptr<TVSXResultTable> TakeKeptResult() noexcept override { return std::move(m_keptResult); }

 private:
  // Parses and runs every statement of the lexer.
  void RunParsed();
  std::unique_ptr<TVSXSQLCommand> MakeStatement(TVSXLexer& lexer, const TToken& first);
  TVSXBaseSession& BuiltInSession(std::unique_ptr<TVSXLocalSession>& slot, const char* name);

  TVSXBaseSession& m_database;
  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXLocalSession> m_temp;
  // The last query statement's result table, to be filled by the next run
  // (a prepared query opened again); it goes before the TEMP session it
  // lives in.
  std::unique_ptr<TVSXResultTable> m_keptResult;
  std::string m_sqlText;
  TVSXSQLParams m_params;
  // The lexer goes after the statement that reads from it.
  std::unique_ptr<TVSXLexer> m_lexer;
  std::unique_ptr<TVSXSQLCommand> m_command;
  // The parsed statement may run again (a lone statement that can, which ran).
  bool m_keepCommand = false;
};

class TVSXLocalSQLProcessor : public TVSXSQLProcessor {
 public:
  explicit TVSXLocalSQLProcessor(TVSXLocalSession& session);
};

}  // namespace vsx
