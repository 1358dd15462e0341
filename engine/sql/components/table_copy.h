// engine/sql/components/table_copy.h
// CopyTableToSession: one table of a connected engine session copied whole
// (fields, indexes, constraints, rows with their BLOBs) into the database of
// another session, under the same name. The maintenance operations of the
// database component (compact, repair, change of settings) rebuild a file
// with it, table by table.
//
// Steps
//  1. The source table is opened through a cursor of Source (in repair mode
//     when RepairTable: its page index is checked and rebuilt).
//  2. The table must not exist in Dest: 30448 "Table '%s.%s' already
//     exists" (Dest's file name, the table name).
//  3. The table is created in Dest with copies of the source's field and
//     constraint definitions and, with CopyIndexes, its index definitions
//     (temporary ones left out). A failure: 30450 "Create table '%s.%s'
//     error: '%s'".
//  4. Every row is read in physical order and inserted, field by field
//     (values as stored, BLOBs read whole and written again; autoincrement
//     values are kept as they are).
//  With IgnoreErrors, a problem of steps 2-4 is a line of Log instead and
//  the copy goes on where it can (result false); without, it is raised
//  after its line is written.
//
// Log lines (each ending "\r\n"):
//  * a row that cannot be read: "Error copying table "T". Cannot read
//    record #n: E"; the rest of the table cannot be reached, so its copy
//    ends there;
//  * a field that fails to copy: "Error copying table "T". Record #n, field
//    'F' was copied with Null value due to error: E" (the field is NULL);
//  * a row that cannot be inserted: "Error copying table "T". Record #n was
//    not imported due to error: E" and an empty line.
//  A handler that clears continueWork ends the copy with the line
//  "Terminated by User." (result false).
//
// Progress (Progress, when set, with Sender): after the first row and then
//  every Min(Step, 30) rows, Step = RecordCount div (Max - Min) + 1 (1 when
//  Max = Min); PercentDone = Min + round-half-even((n - 1) * (Max - Min) /
//  RecordCount).
// Threads: the caller's; both sessions belong to it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sql/components/database_events.h"

namespace vsx {

class TVSXBaseSession;

struct TVSXTableCopyJob {
  TVSXBaseSession* Source = nullptr;  // connected; not owned
  TVSXBaseSession* Dest = nullptr;    // connected; not owned
  std::string TableName;
  bool RepairTable = false;
  bool IgnoreErrors = false;
  bool CopyIndexes = true;
  TVSXProgressEvent Progress;
  platform::TObject* Sender = nullptr;
  std::int32_t ProgressMin = 0;
  std::int32_t ProgressMax = 100;
};

// True when every row was copied without a problem.
bool CopyTableToSession(const TVSXTableCopyJob& job, std::string& log, bool& continueWork);

}  // namespace vsx
