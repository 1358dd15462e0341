// engine/sql/exec/transaction_statements.h
// START TRANSACTION, COMMIT [FLUSH] and ROLLBACK: a script's hold on the
// transaction of the query's database session (DatabaseSession). They do
// what the database component's StartTransaction, Commit and Rollback do on
// that same session, so either side may end a transaction the other began.
// They count no rows and give no cursor.
//
//  * START TRANSACTION: 30457 "Blank SQL command" without a token; 30458
//    "Token '%s' expected, but '%s' found at line %d, column %d" when the
//    first word is not START; 30459 "Unexpected end of SQL command found at
//    line %d, column %d" when nothing follows; 30460 when TRANSACTION does
//    not. Runs: an open transaction raises the class library's database
//    error "Database is already within a transaction".
//  * COMMIT: 30461 / 30462 as above; every further word is read and FLUSH
//    among them asks for the file's buffers to be flushed after the commit
//    (other words are ignored: COMMIT WORK). Runs: 20229 "Database is not
//    within a transaction. Cannot perform operation" without one.
//  * ROLLBACK: 30463 / 30464 as above; runs: 20229 without a transaction.
// Without a statement context: 30540 "Nil pointer occured".
// Threads: one statement's thread.
#pragma once

#include <memory>

namespace vsx {

class TVSXLexer;
class TVSXSQLCommand;
class TVSXStatementContext;

// The statement objects, not yet parsed, over the lexer's current statement.
std::unique_ptr<TVSXSQLCommand> MakeStartTransactionStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeCommitStatement(TVSXLexer& lexer, TVSXStatementContext* query);
std::unique_ptr<TVSXSQLCommand> MakeRollbackStatement(TVSXLexer& lexer, TVSXStatementContext* query);

}  // namespace vsx
