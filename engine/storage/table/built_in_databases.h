// engine/storage/table/built_in_databases.h
// The engine's storage start-up and shut-down: the process's list of open
// databases (open_database_list.h) with the two built-in databases in it,
// "MEMORY" (tables kept wholly in memory) and "TEMP" (query results, sorted
// copies, temporary indexes), for as long as the engine runs, whether or not
// any component exists. Whoever first needs them (the session layer, the
// components' start-up) calls StartUpEngineStorage; it is cheap once done.
//
// Registration points: each built-in database is made by the storage that
// implements it. The in-memory storage names the maker of MEMORY's database
// data, the temporary storage the maker of TEMP's, in the table of kinds in
// built_in_databases.cpp; RegisterBuiltInDatabaseMaker replaces a maker
// before start-up (tests register stand-ins). Start-up gives each object
// its name as file name, which is how the session lookup finds it (its
// upper-cased file name is "MEMORY" or "TEMP").
//
// Contract
//  * StartUpEngineStorage makes both and enters them in the list; while
//    started a second call does nothing. A name with no maker registered
//    raises 20331 and leaves nothing made: a session must never mistake
//    "TEMP" for the name of a database file.
//  * ShutDownEngineStorage frees both (each leaves the list as it goes). While
//    a session is still connected to one it raises 20332 and frees nothing.
//    A later start-up makes them anew. Nothing happens when not started.
//  * BuiltInDatabase(name): the object while started, else null; the name is
//    compared exactly, as the session lookup does.
// Ownership: the built-in objects belong to this start-up, never to the list
//  or to a session.
// Threads: any thread. Registration, start-up, shut-down and lookups run
//  under the list's lock (lock order: the list's lock before any database's).
#pragma once

#include <memory>
#include <string_view>

namespace vsx {

class TVSXDatabaseData;

inline constexpr std::string_view kMemoryDatabaseName = "MEMORY";
inline constexpr std::string_view kTempDatabaseName = "TEMP";

using TVSXBuiltInDatabaseMaker = std::unique_ptr<TVSXDatabaseData> (*)();

// name is kMemoryDatabaseName or kTempDatabaseName (else 20331); a maker
// registered again replaces the earlier one for the next start-up; null
// removes it.
void RegisterBuiltInDatabaseMaker(std::string_view name, TVSXBuiltInDatabaseMaker maker);

void StartUpEngineStorage();
void ShutDownEngineStorage();
bool EngineStorageStarted();

TVSXDatabaseData* BuiltInDatabase(std::string_view name);

}  // namespace vsx
