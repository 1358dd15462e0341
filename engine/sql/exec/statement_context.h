// engine/sql/exec/statement_context.h
// TVSXStatementContext: what a statement needs of the query that runs it.
// The SQL processor implements it over the session it is bound to; the
// query component hands its own settings through the processor.
//
//  * DatabaseSession: the session of the query's database; tables named
//    without MEMORY or a database file are opened through it.
//  * MemorySession / TempSession: sessions connected to "MEMORY" (tables
//    written MEMORY name) and to "TEMP" (the operators' result tables).
//  * InMemory: the query's InMemory setting (every table of the statement
//    counts as written with MEMORY); MultiUser and DisableTempFiles: the
//    query's database settings, copied to sessions made for other database
//    files and to result tables.
//  * DatabaseName, SessionName (TVSXExpressionQuery): the query's names.
//  * KeepResult / TakeKeptResult: the temporary result table of a statement
//    that went, kept for the next query statement to fill again
//    (TVSXResultTable::ReuseFor) rather than made, opened and dropped per
//    run; taken once. The default keeps nothing.
// Ownership: borrowed by statements; it outlives them and their results.
// Threads: one statement's thread.
#pragma once

#include <memory>

#include "engine/sql/exec/result_table.h"
#include "engine/sql/parse/expression_query.h"

namespace vsx {

class TVSXBaseSession;

class TVSXStatementContext : public TVSXExpressionQuery {
 public:
  virtual TVSXBaseSession& DatabaseSession() = 0;
  virtual TVSXBaseSession& MemorySession() = 0;
  virtual TVSXBaseSession& TempSession() = 0;
  virtual bool InMemory() const = 0;
  virtual bool MultiUser() const = 0;
  virtual bool DisableTempFiles() const = 0;
  virtual void KeepResult(std::unique_ptr<TVSXResultTable> table) noexcept { table.reset(); }
  virtual std::unique_ptr<TVSXResultTable> TakeKeptResult() noexcept { return nullptr; }

 protected:
  ~TVSXStatementContext() = default;
};

}  // namespace vsx
