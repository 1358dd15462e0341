// engine/storage/table/database_data.h
// TVSXDatabaseData: one open database, shared by every session of the
// process connected to it; the interface each kind of database implements
// (a database file, MEMORY, TEMP).
//
// Holds: the database lock (a re-entrant critical section that serialises
// every table operation of this database across the threads of all its
// sessions, and this object's own lists), the connected sessions (not
// owned), the table data objects in creation order (owned: created by
// CreateTableData, freed by the destructor, or freeing themselves, which
// takes them out of the list), the file name, the page manager (owned; none
// for kinds without one), and the read-only and multi-user flags.
//
// Operations, in the order of the interface, with what this base does:
//  ConnectSession(S)     adds S, SessionID 0 (the disk kind assigns real ids)
//  DisconnectSession(S)  removes S
//  FreeIfUnused          frees the object when no session is connected; true
//                        when it did (the object must come from new)
//  GetTableNames(List)   the name of every table data object
//  CreateDatabase        nothing (the disk kind creates a file)
//  CreateTableData(C)    abstract: the kind's table data for C's table name,
//                        added to the table list (AddTableData)
//  FindTableData(C)      the table data whose name equals C's table name after
//                        upper-casing both (Windows-1252 rules); null if none
//  GetTableData(C)       FindTableData, else CreateTableData
//  GetNextObjectID       abstract: an id unique in the database
//  Commit(S, Flush)      applies S's changed pages (with a page manager)
//  Rollback(S)           discards them, then every table's change stamp moves
//                        on and every table refreshes S (RefreshSession);
//                        nothing at all when S changed no page
//  FlushBuffers          nothing
// Non-virtual: Lock / Unlock; TableExists(Name) (GetTableNames, compared
// ignoring case).
// The destructor frees every table data object and leaves the process's
// list of open databases (open_database_list.h).
// Lock order: the open-database list's lock, then this database lock, then
// the table lock manager's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical_section.h"

namespace vsx {

class TVSXBaseSession;
class TVSXCursor;
class TVSXPageManager;
class TVSXTableData;

class TVSXDatabaseData {
 public:
  TVSXDatabaseData();
  virtual ~TVSXDatabaseData();
  TVSXDatabaseData(const TVSXDatabaseData&) = delete;
  TVSXDatabaseData& operator=(const TVSXDatabaseData&) = delete;

  virtual void ConnectSession(TVSXBaseSession& session);
  virtual void DisconnectSession(TVSXBaseSession& session);
  virtual bool FreeIfUnused();
  virtual void GetTableNames(std::vector<std::string>& list);
  virtual void CreateDatabase() {}
  virtual TVSXTableData& CreateTableData(TVSXCursor& cursor) = 0;
  virtual TVSXTableData* FindTableData(const TVSXCursor& cursor);
  virtual TVSXTableData& GetTableData(TVSXCursor& cursor);
  virtual std::int32_t GetNextObjectID() = 0;
  virtual void Commit(std::int32_t sessionID, bool flush);
  virtual void Rollback(std::int32_t sessionID);
  virtual void FlushBuffers() {}

  void Lock() { m_lock.Enter(); }
  void Unlock() { m_lock.Leave(); }
  bool TableExists(std::string_view name);
  // Whether the session has a page change not yet applied, in the file's
  // pages or a table's own (temporary indexes); always true for kinds
  // without a page manager.
  bool SessionHasChanges(std::int32_t sessionID);

  const std::vector<TVSXBaseSession*>& Sessions() const noexcept { return m_sessions; }
  const std::vector<TVSXTableData*>& Tables() const noexcept { return m_tables; }
  TVSXPageManager* PageManager() const noexcept { return m_pageManager.get(); }
  const std::string& FileName() const noexcept { return m_fileName; }
  void SetFileName(std::string_view name) { m_fileName = std::string(name); }
  // Sessions of different session names keep apart database data objects
  // for one file; empty for the built-in databases.
  const std::string& SessionName() const noexcept { return m_sessionName; }
  void SetSessionName(std::string_view name) { m_sessionName = std::string(name); }
  bool ReadOnly() const noexcept { return m_readOnly; }
  void SetReadOnly(bool value) noexcept { m_readOnly = value; }
  bool MultiUser() const noexcept { return m_multiUser; }
  void SetMultiUser(bool value) noexcept { m_multiUser = value; }

 protected:
  // Takes the new table data over and enters it in the table list.
  TVSXTableData& AddTableData(std::unique_ptr<TVSXTableData> table);
  void SetPageManager(std::unique_ptr<TVSXPageManager> pageManager);
  std::unique_ptr<TVSXPageManager> ReleasePageManager() noexcept;
  void AddSession(TVSXBaseSession& session);
  void RemoveSession(TVSXBaseSession& session) noexcept;

 private:
  friend class TVSXTableData;  // enters and leaves the table list
  void ForgetTable(const TVSXTableData* table) noexcept;

  platform::TCriticalSection m_lock;
  std::vector<TVSXBaseSession*> m_sessions;
  std::vector<TVSXTableData*> m_tables;
  std::string m_fileName;
  std::string m_sessionName;
  std::unique_ptr<TVSXPageManager> m_pageManager;
  bool m_readOnly = false;
  bool m_multiUser = false;
};

// Holds a database's lock for a scope.
class TVSXDatabaseLock {
 public:
  explicit TVSXDatabaseLock(TVSXDatabaseData& database) : m_database(database) { m_database.Lock(); }
  ~TVSXDatabaseLock() { m_database.Unlock(); }
  TVSXDatabaseLock(const TVSXDatabaseLock&) = delete;
  TVSXDatabaseLock& operator=(const TVSXDatabaseLock&) = delete;

 private:
  TVSXDatabaseData& m_database;
};

}  // namespace vsx
