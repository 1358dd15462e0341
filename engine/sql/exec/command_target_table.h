// engine/sql/exec/command_target_table.h
// The table a statement names, opened for it: a cursor over the table in
// the query's database, in MEMORY, or in another database file reached
// through a session of its own.
//
//  * OpenTargetTable(Query, DatabaseFileName, TableName, Password,
//    InMemory): the cursor's Session and TableName are set (it is opened by
//    its user). InMemory (or the query's InMemory) names MEMORY. With a
//    database file name a new session named MakeUniqueName("TEMP_DB") is
//    connected to that file with the password, the query's session name and
//    multi-user setting; the session belongs to the returned object and must
//    outlive the cursor. The password is wiped from the session once the
//    file is open and never appears in an error message.
//  * KeptTargetFits(Kept, Query, DatabaseFileName, TableName, InMemory):
//    true when a target a statement kept from its last run (its cursor
//    closed) names the table OpenTargetTable would open now, through the
//    same session object: the statement may open that cursor again and
//    keep what it built (lists, buffers, waits) instead of a new one. A
//    target of another database file never fits (its session is made and
//    let go per run).
// Errors: the session's connection errors pass through.
// Threads: one statement's thread.
#pragma once

#include <memory>
#include <string>

namespace vsx {

class TVSXCursor;
class TVSXLocalSession;
class TVSXStatementContext;

struct TVSXTargetTable {
  TVSXTargetTable();
  ~TVSXTargetTable();
  TVSXTargetTable(TVSXTargetTable&&) noexcept;
  TVSXTargetTable& operator=(TVSXTargetTable&&) noexcept;

  std::unique_ptr<TVSXLocalSession> Database;  // another database file, else null
  std::unique_ptr<TVSXCursor> Cursor;
};

TVSXTargetTable OpenTargetTable(TVSXStatementContext& query, const std::string& databaseFileName,
                                const std::string& tableName, std::string password, bool inMemory);
bool KeptTargetFits(const TVSXTargetTable& kept, TVSXStatementContext& query, const std::string& databaseFileName,
                    const std::string& tableName, bool inMemory);

}  // namespace vsx
