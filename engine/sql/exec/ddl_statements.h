// engine/sql/exec/ddl_statements.h
// The data definition statements: CREATE TABLE [IF NOT EXISTS], DROP TABLE
// [IF EXISTS], TRUNCATE [TABLE], ALTER TABLE (ADD, DROP, MODIFY, RENAME
// [COLUMN] ... TO, RENAME TO), RENAME [TABLE] ... TO, CREATE [UNIQUE] INDEX
// and DROP INDEX. They work on the engine's tables through local cursors of
// the query's database, of MEMORY or of another database file
// (OpenTargetTable), with the rules of table_definition_rules.h; their
// grammar is in ddl_table_statement.h and in each statement's file.
//
// Their makers give the statement object, not yet parsed; the SQL processor
// calls them with the lexer where its dispatch left it: on
// TABLE (CREATE, DROP, ALTER TABLE), on UNIQUE or INDEX (CREATE INDEX), on
// INDEX (DROP INDEX), on TRUNCATE, and on the old name (RENAME).
// Threads: statements in one thread each.
#pragma once

#include <memory>

namespace vsx {

class TVSXLexer;
class TVSXSQLCommand;
class TVSXStatementContext;

std::unique_ptr<TVSXSQLCommand> MakeCreateTableStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeDropTableStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeTruncateTableStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeAlterTableStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeRenameTableStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeCreateIndexStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeDropIndexStatement(TVSXLexer& lexer, TVSXStatementContext* query);

}  // namespace vsx
