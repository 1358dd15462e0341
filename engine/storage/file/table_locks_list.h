// engine/storage/file/table_locks_list.h
// TVSXTableLockList: the table and record locks one session holds, as the
// lock manager keeps them. In memory only.
//
// Entry: Type (0..6); Table (start page of the table's locks file); Count
// (nesting); Physical (a byte of the locks file is held for it); AllowWriters
// (the request's flag); Record (type 5 only: the locked record, so that a
// record lock made physical later can store its position); Serial (set by
// Add: a number of its own for every entry added, so that the same number
// later means the entry stayed in between).
// At most one entry per (Type, Table).
//
// Contract
//  * CheckEmpty raises 20201 "Some table locks still exist" while entries
//    remain; the destructor never raises (the owner calls CheckEmpty first).
// Threads: guarded by the lock manager's critical section.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/file/table_locks_file.h"
#include "engine/storage/file/table_locks_rules.h"

namespace vsx {

struct TVSXTableLockEntry {
  TVSXTableLockType Type = 0;
  std::int32_t Table = -1;
  std::int32_t Count = 0;
  bool Physical = false;
  bool AllowWriters = false;
  TVSXLockedRecord Record{};
  std::uint64_t Serial = 0;
};

class TVSXTableLockList {
 public:
  TVSXTableLockEntry* Find(TVSXTableLockType type, std::int32_t table);
  // An entry of that table of another type that covers `type`. Record-lock
  // markers cover nothing: they go with their record, and nothing would then
  // give the covered lock its byte.
  TVSXTableLockEntry* FindCovering(TVSXTableLockType type, std::int32_t table);
  TVSXTableLockEntry& Add(const TVSXTableLockEntry& entry);
  void Remove(TVSXTableLockType type, std::int32_t table);

  const std::vector<TVSXTableLockEntry>& Entries() const noexcept { return m_entries; }
  std::vector<TVSXTableLockEntry>& Entries() noexcept { return m_entries; }
  bool Empty() const noexcept { return m_entries.empty(); }
  void CheckEmpty() const;

 private:
  std::vector<TVSXTableLockEntry> m_entries;
  std::uint64_t m_lastSerial = 0;
};

}  // namespace vsx
