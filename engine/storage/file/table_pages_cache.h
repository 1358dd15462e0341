// engine/storage/file/table_pages_cache.h
// TVSXDiskTablePagesCacheManager: lets a session of a multi-user database skip
// the on-disk change-counter check of cached pages while it holds a table
// lock, since no other process can change the table's pages then.
//
// Per session (index SessionID + 2, grown on demand) it keeps the stack of
// tables whose operation is running (innermost last) and, per table data
// object, the counts of its type-1 and type-4 table locks and a stamp.
//
// Validity rule
//  * GetCurrentStamp succeeds when the table on top of the session's stack
//    has LockCount1 + LockCount4 > 0 and a valid stamp, and yields it.
//  * IsPageUpToDate: GetCurrentStamp succeeds, the page holds a valid stamp
//    for the session and both are equal.
//  * NotePageRead stores the current stamp in the page when there is one.
//  * DecLock never goes below 0; when both counts are 0 the stamp becomes
//    invalid (-1). SetStamp stores a stamp only while none is valid.
//  * The stamp is the table's change stamp (engine/storage/table/
//    change_count.h), never its bare ChangeCount: after a rollback the count
//    returns to values pages were stamped with over other content.
//  * GetCurrentScope also yields the top table's scope: a number given to
//    its entry when made (never 0, never reused), so a page read ahead under
//    one table data object is never taken for another's that later gets its
//    address.
// Tables are identified by address only and never dereferenced here. A
// table data object that is freed calls RemoveTable, so that a later object
// at the same address starts with no counts and no stamp.
// Errors: a SessionID below -2 throws std::out_of_range (caller misuse).
// Threads: not thread-safe; used under the database's critical section.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vsx {

class TVSXPage;
class TVSXTableData;

struct TVSXDTPCTableInfo {
  const TVSXTableData* Table = nullptr;
  std::uint64_t Scope = 0;
  std::int32_t LockCount1 = 0;
  std::int32_t LockCount4 = 0;
  bool StampValid = false;
  std::int64_t Stamp = -1;
};

struct TVSXDTPCSessionInfo {
  std::vector<const TVSXTableData*> CurrentTables;  // innermost last
  std::vector<std::unique_ptr<TVSXDTPCTableInfo>> Tables;
};

class TVSXDiskTablePagesCacheManager {
 public:
  void IncLock1(std::int32_t sessionID, const TVSXTableData* table);
  void DecLock1(std::int32_t sessionID, const TVSXTableData* table);
  void IncLock4(std::int32_t sessionID, const TVSXTableData* table);
  void DecLock4(std::int32_t sessionID, const TVSXTableData* table);
  bool IsStampValid(std::int32_t sessionID, const TVSXTableData* table);
  void SetStamp(std::int32_t sessionID, const TVSXTableData* table, std::int64_t stamp);
  void PushTable(std::int32_t sessionID, const TVSXTableData* table);
  // Removes the innermost entry of Table from the stack.
  void PopTable(std::int32_t sessionID, const TVSXTableData* table);
  bool GetCurrentStamp(std::int32_t sessionID, std::int64_t& stamp);
  bool GetCurrentScope(std::int32_t sessionID, std::uint64_t& scope, std::int64_t& stamp);

  bool IsPageUpToDate(std::int32_t sessionID, const TVSXPage& page);
  void NotePageRead(std::int32_t sessionID, TVSXPage& page);

  // Forgets the table in every session: its entries and its places on the
  // stacks.
  void RemoveTable(const TVSXTableData* table) noexcept;

  // The table's entry, created on first use.
  TVSXDTPCTableInfo& TableInfo(std::int32_t sessionID, const TVSXTableData* table);

 private:
  TVSXDTPCSessionInfo& SessionInfo(std::int32_t sessionID);
  static void Decrement(TVSXDTPCTableInfo& info, std::int32_t TVSXDTPCTableInfo::*count);

  // The entry (or nullptr) of the table on top of the session's stack when
  // it holds a lock and a valid stamp.
  const TVSXDTPCTableInfo* CurrentInfo(std::int32_t sessionID);

  std::vector<std::unique_ptr<TVSXDTPCSessionInfo>> m_sessions;  // index SessionID + 2
  std::uint64_t m_lastScope = 0;
};

}  // namespace vsx
