// engine/storage/table/local_session.h
// TVSXLocalSession: the engine's session (base_session.h). A database
// component fills in the connection settings and the password and connects
// it; connecting attaches it to the database data object that every session
// of the process opening the same database shares (database_data.h), found
// in or added to the process's list of open databases (open_database_list.h).
//
// Which database data a session uses
//  * DatabaseName "MEMORY" or "TEMP" (exactly so; "memory" is an ordinary
//    name): the built-in database of that name (built_in_databases.h, started
//    on first use).
//  * Otherwise the entry whose file name equals the session's
//    DatabaseFileName exactly (file names are case-sensitive here) and whose
//    session name equals its SessionName after upper-casing (Windows-1252
//    rules), the built-in ones aside; sessions of different
//    session names therefore get separate objects for one file (multi-user
//    mode, where they meet through the file's locks). None: a new disk
//    database data (engine/storage/disk/disk_database_data.h) with the
//    session's settings joins the list. Finding and creating happen under
//    one hold of the list's lock.
//
// States
//   disconnected (DatabaseData null, SessionID -1)
//     --SetConnected(true)-->  connected (registered, SessionID given)
//     --SetConnected(false)--> disconnected
//  Connecting is all or nothing: when registering, the password check or
//  anything after fails, the session is unregistered again, a disk database
//  data left without sessions leaves the list and is freed (so that another
//  attempt, with another password say, starts afresh), and the error leaves
//  with the session disconnected. Disconnecting rolls back an open
//  transaction, unregisters, and frees a disk database data that has no
//  session left; MEMORY and TEMP stay for the life of the engine.
//  After connecting, ReadOnly is the database's (a file may force it on), and
//  for a database file Password (with the file's cipher index), PageSize,
//  PagesPerExtent and MaxConnections are the file's.
//
// Transactions: StartTransaction opens one (no nesting: a second call does
//  nothing); Commit(Flush) and Rollback close it through the database data
//  (only this session's changes); a failure there leaves it open.
//
// Errors (EVSXException): 20298 "Database password is invalid." (a second
//  session of an open encrypted file offers another password; a first one
//  gets the file's own 30445); 20229 "Database is not within a transaction.
//  Cannot perform operation"; 20092 "Cannot create database. Database is
//  already open"; 20351 "Session is not connected" for operations that need
//  a database. The database data's errors
//  pass through unchanged, after the list's lock is released.
// Lock order: the open-database list's lock, then the database data's.
// Threads: a session is used by one thread at a time; sessions of one
//  database may run in different threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/base/password.h"
#include "engine/storage/table/base_session.h"

namespace vsx {

class TVSXDatabaseData;

class TVSXLocalSession : public TVSXBaseSession {
 public:
  static constexpr std::int32_t kDefaultPageSize = 4096;
  static constexpr std::int32_t kDefaultPagesPerExtent = 8;

  TVSXLocalSession();
  // Disconnects; a failure then is not reported.
  ~TVSXLocalSession() override;

  bool GetConnected() override { return m_databaseData != nullptr; }
  void SetConnected(bool value) override;
  // The repair mode of a connected database file's free-space manager; false
  // and no effect otherwise.
  bool GetRepairMode() override;
  void SetRepairMode(bool value) override;
  // A new database file with the session's settings, closed again; the
  // session stays disconnected.
  void CreateDatabase() override;
  void GetTableNames(std::vector<std::string>& list) override;
  bool TableExists(std::string_view tableName) override;
  void StartTransaction() override;
  void Commit(bool flush) override;
  void Rollback() override;
  void FlushBuffers() override;

  // The component writes the password and cipher index through it before
  // connecting and reads the cipher index back after.
  TVSXPassword* GetPasswordRec() noexcept { return &Password; }
  // A database file's free pages at its end cut off; nothing otherwise.
  void TruncateDatabaseFile();
  // The sessions registered in a database file by every process; 0 otherwise.
  std::int32_t GetActiveSessionCount();

  // The shared database data while connected, else null (not owned).
  TVSXDatabaseData* DatabaseData() const noexcept { return m_databaseData; }

  TVSXPassword Password;
  std::int32_t PageSize = kDefaultPageSize;
  std::int32_t PagesPerExtent = kDefaultPagesPerExtent;

 private:
  // Under the list's lock: the database data this session's settings name,
  // or null.
  TVSXDatabaseData* FindDatabaseData();
  TVSXDatabaseData& CreateDiskDatabaseData();
  // Asks database data for something without registering: the connected
  // one, or one found or made for the moment (freed again when unused).
  template <class Ask>
  auto AskDatabaseData(Ask&& ask);
  TVSXDatabaseData& Connected();
  void Connect();
  void Disconnect();
  void TakeFileSettings();

  TVSXDatabaseData* m_databaseData = nullptr;
};

}  // namespace vsx
