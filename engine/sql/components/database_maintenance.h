// engine/sql/components/database_maintenance.h
// The database component's maintenance operations (declared in
// database.h): compacting (compact_database.cpp), repairing
// (repair_database.cpp) and changing the file's settings
// (database_settings_change.cpp). All three copy every table into a new
// file, the database file name with ".tmp" appended (database_copy.cpp,
// table_copy.h), and put the copy in the file's place only when the copy
// succeeded (database_file_replace.h).
//
// CopyToNewDatabase (the common step), on a closed component:
//  1. Before handler; Log emptied; a temporary component D (name
//     "TempDatabase{GUID}", the component's session) creates and opens the
//     new file with the settings given: a failure is 30449 "Create database
//     error: '%s'" (with RepairTables: a line of Log and false).
//  2. The component opens exclusively and silently, its engine session in
//     repair mode; table I of N is copied with progress from I*100 div N to
//     (I+1)*100 div N, its errors ignored (logged) when repairing. A table
//     that fails: "Problem occured while copying table '%s': '%s'" in Log,
//     raised as 20199 unless repairing.
//  3. Abort (a progress handler clears Continue): false at once.
//  4. The component closes (repair mode off), progress 100, D closes and
//     the new file's free tail is cut off.
//  Result: RepairTables or an empty Log. On every way out D is freed,
//  Exclusive and SilentMode are restored and the After handler runs.
//
// Compact raises on every failure (30456 "Operation %s failed: %s" with
// the Log when the copy was not clean). Repair never raises and never ends
// the process: a copy that completed takes the file's place even when rows
// or values could not be read (each a line of Log, left out of the copy;
// BLOB values are read whole, decompressed, before they are copied); it
// returns true only when Log stays empty, else false with Log ("Unknown
// error" when a failure left no line); change of settings refuses a MaxConnections
// below 1 with 20274 before any file is made, and on success the component
// takes the new Password and CryptoAlgorithm. A failed or aborted copy
// deletes the ".tmp" file and leaves the database file untouched.
// Threads: the caller's; the component must be closed and no other session
//  may hold the file (the exclusive open refuses otherwise).
#pragma once

namespace vsx {

// Makes RepairDatabase the repair that opening a damaged file runs
// (TVSXDatabase::SetRepairProc); part of the component layer's start-up.
void InstallDatabaseRepair();

}  // namespace vsx
