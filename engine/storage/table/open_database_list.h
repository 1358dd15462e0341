// engine/storage/table/open_database_list.h
// The process's list of open databases (OpenDatabaseDataList): the database
// data objects that sessions share, MEMORY and TEMP among them for the life
// of the process. Sessions find, add and remove entries under the list's
// lock; a database data object leaves the list when it is destroyed.
// Entries are not owned (each database data's life is its own).
// Lock order: the list's lock before any database's lock. The lock is
// re-entrant, so a database destroyed while the list is held leaves it
// without deadlock.
#pragma once

#include <vector>

#include "platform/critical_section.h"

namespace vsx {

class TVSXDatabaseData;

class TVSXOpenDatabaseDataList {
 public:
  void Lock() { m_lock.Enter(); }
  void Unlock() { m_lock.Leave(); }

  void Add(TVSXDatabaseData* database);
  void Remove(const TVSXDatabaseData* database) noexcept;
  bool Contains(const TVSXDatabaseData* database);
  // A copy of the entries, taken under the lock.
  std::vector<TVSXDatabaseData*> Items();

 private:
  platform::TCriticalSection m_lock;
  std::vector<TVSXDatabaseData*> m_items;
};

TVSXOpenDatabaseDataList& OpenDatabaseDataList();

}  // namespace vsx
