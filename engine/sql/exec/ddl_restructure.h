// engine/sql/exec/ddl_restructure.h
// RestructureTable: gives a table a new structure and keeps its rows, at
// the engine level (the session's local cursors).
//
//  RestructureTable(Session, InMemory, TableName, Definition, Log): false
//  only when the old table could not be deleted at the end (Log says why;
//  it then stays under its temporary name beside the new table).
//  1. Inside an explicit transaction: 20180 "Cannot perform '%s' operation
//     on a database in transaction" with "RestructureTable". The new
//     table's engine definitions are built (table_definition.h; their
//     errors come before anything changes).
//  2. The table is renamed to MakeUniqueName("OLD_" + TableName + "_"), the
//     new table is created under TableName and every row copied: each
//     column whose FieldNo names a field of the old table takes that
//     field's value converted to its type; the other columns get their
//     default or NULL (AUTOINC columns a new value). The copy runs as one
//     statement-level transaction of the new table.
//  3. A value that does not convert, or a row the new table refuses,
//     raises 30347 "Restructure table error: '%s'" with the log line of the
//     record ("Error copying table \"%s\". Record #%d ..."). On that and on
//     every other failure of step 2 the new table is deleted and the old
//     one gets its name back before the error passes on: no row is lost.
//  4. The old table is deleted.
// Threads: one statement's thread.
#pragma once

#include <string>

namespace vsx {

class TVSXBaseSession;
class TVSXTableDefinition;

bool RestructureTable(TVSXBaseSession& session, bool inMemory, const std::string& tableName,
                      const TVSXTableDefinition& definition, std::string& log);

}  // namespace vsx
