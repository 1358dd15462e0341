/*
 * Keeps a process-wide vector of database addresses, with no address entered twice. Each method
 * locks for its own call only, so a Contains followed by an Add is one step only between Lock and
 * Unlock.
 */
#include "engine/storage/table/open_database_list.h"

#include <algorithm>

namespace vsx {

void TVSXOpenDatabaseDataList::Add(TVSXDatabaseData* database) {
  platform::CriticalSectionGuard guard(m_lock);
  if (std::find(m_items.begin(), m_items.end(), database) == m_items.end()) m_items.push_back(database);
}

void TVSXOpenDatabaseDataList::Remove(const TVSXDatabaseData* database) noexcept {
  platform::CriticalSectionGuard guard(m_lock);
  auto it = std::find(m_items.begin(), m_items.end(), database);
  // An address that is not listed changes nothing.
  if (it != m_items.end()) m_items.erase(it);
}

bool TVSXOpenDatabaseDataList::Contains(const TVSXDatabaseData* database) {
  platform::CriticalSectionGuard guard(m_lock);
  return std::find(m_items.begin(), m_items.end(), database) != m_items.end();
}

std::vector<TVSXDatabaseData*> TVSXOpenDatabaseDataList::Items() {
  platform::CriticalSectionGuard guard(m_lock);
  // The copy is made before the guard releases the lock, but it does not keep the databases alive.
  return m_items;
}

TVSXOpenDatabaseDataList& OpenDatabaseDataList() {
  // Never destroyed: database data objects that outlive static destruction
  // (the built-in ones) still leave it safely.
  static auto* const list = new TVSXOpenDatabaseDataList;
  return *list;
}

}  // namespace vsx
