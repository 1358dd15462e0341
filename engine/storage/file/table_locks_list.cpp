#include "engine/storage/file/table_locks_list.h"

#include <algorithm>

#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXTableLockEntry* TVSXTableLockList::Find(TVSXTableLockType type, std::int32_t table) {
  for (auto& entry : m_entries) {
    if (entry.Type == type && entry.Table == table) return &entry;
  }
  return nullptr;
}

TVSXTableLockEntry* TVSXTableLockList::FindCovering(TVSXTableLockType type, std::int32_t table) {
  for (auto& entry : m_entries) {
    if (entry.Table != table || entry.Type == type || entry.Type == kTableLockRecord) continue;
    if (TableLockCovers(entry.Type, type)) return &entry;
  }
  return nullptr;
}

TVSXTableLockEntry& TVSXTableLockList::Add(const TVSXTableLockEntry& entry) {
  m_entries.push_back(entry);
  m_entries.back().Serial = ++m_lastSerial;
  return m_entries.back();
}

void TVSXTableLockList::Remove(TVSXTableLockType type, std::int32_t table) {
  std::erase_if(m_entries, [&](const TVSXTableLockEntry& e) { return e.Type == type && e.Table == table; });
}

void TVSXTableLockList::CheckEmpty() const {
  if (!m_entries.empty()) throw EVSXException(20201, "Some table locks still exist");
}

}  // namespace vsx
