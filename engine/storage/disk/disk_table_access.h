// engine/storage/disk/disk_table_access.h
// TVSXDiskTableAccess: what the local cursor needs of a table kept in a
// database file beyond TVSXTableData (table_data.h): table and record locks
// between processes, the shared counters read again before an insert, the
// BLOB cache entries of a cancelled edit, and freeing the table data once no
// cursor has it open. DiskTableAccessOf finds it for a table data that
// implements it (the disk table data, disk_table_data.h, and test kinds);
// none for a table of MEMORY or TEMP, for which the cursor takes no locks
// (it counts them as held).
//
// Contract (each operation runs under the database lock; the lock waits
// leave nothing else held while they sleep)
//  * LockTable(S, Type, Attempts, Delay, AllowWriters): true once session S
//    holds a table lock of Type (engine/storage/file/table_locks_rules.h),
//    after at most Attempts attempts about Delay ms apart; true at once in
//    single-user mode. UnlockTable(S, Type, OnlyIfHeld): gives one back; with
//    OnlyIfHeld a lock S does not hold is no failure.
//  * LockRecord(S, Record, Attempts, Delay) / UnlockRecord(S, Record): the
//    lock of one row, as the table locks; true at once in single-user mode.
//  * LoadMostUpdated(S): the table's shared counters (autoinc, change count,
//    record count) read again as session S sees the file.
//    LoadCountersForInsert(S): the same before an insert, skipped where the
//    counters held are S's and nobody can have changed them since S's own
//    last read or write of them (a kind that cannot tell always reads).
//  * DiscardRecordBLOBs(Buffer): the BLOB cache entries of every BLOB field
//    of a memory-form row given back, modified ones too.
//  * FreeIfClosed(): frees this table data when no cursor has it open; true
//    when it did (the caller must not touch it afterwards).
//  * ReadTakesLock(S): a read of session S would take the read lock afresh
//    (S holds no table lock with a valid stamp, as inside a statement).
//  * TakeRowsStamp(S, Stamp): while S holds the read lock, what makes rows
//    read under it current: the file's commits others made as last seen,
//    this process's commit counter, the table's change stamp; false in
//    single-user mode or without the lock. RowsStillCurrent(Stamp): nobody,
//    this process included, has committed to the file or changed the table
//    since the stamp was taken, checked with a look at the file's header
//    and no lock: rows read then are what a read now would give.
//  * CopyRowBlob(S, Row, FieldNo): under S's read lock, a copy of the value
//    a memory-form row's BLOB field names (null for NULL or none stored);
//    AttachRowBlob(Row, FieldNo, Value): a fresh cache entry holding a copy
//    of Value filed as the field's in Row, as loading it would.
// Errors: the lock manager's (engine/storage/file/lock_manager.h) and the
//  internal files' pass through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/disk/blob_cache.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXTableData;

// TakeRowsStamp's stamp (compared whole).
struct TVSXRowsStamp {
  std::int32_t SessionID = 0;
  std::uint64_t OtherWriters = 0;
  std::int32_t CommitCounter = 0;
  std::int64_t ChangeStamp = 0;
  // The file's commit counter as a mapped view of its header showed it, when
  // there is one.
  bool Mapped = false;
  std::int32_t FileCommitCounter = 0;
  friend bool operator==(const TVSXRowsStamp&, const TVSXRowsStamp&) = default;
};

class TVSXDiskTableAccess {
 public:
  virtual bool LockTable(std::int32_t sessionID, TVSXTableLockType type, std::int32_t attempts, std::int32_t delay,
                         bool allowWriters) = 0;
  virtual bool UnlockTable(std::int32_t sessionID, TVSXTableLockType type, bool onlyIfHeld) = 0;
  virtual bool LockRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::int32_t attempts,
                          std::int32_t delay) = 0;
  virtual bool UnlockRecord(std::int32_t sessionID, const TVSXRecordID& recordID) = 0;
  virtual void LoadMostUpdated(std::int32_t sessionID) = 0;
  virtual void LoadCountersForInsert(std::int32_t sessionID) { LoadMostUpdated(sessionID); }
  virtual void DiscardRecordBLOBs(std::byte* buffer) = 0;
  virtual bool FreeIfClosed() = 0;
  // By default a kind reads nothing ahead: no stamp, never current.
  virtual bool ReadTakesLock(std::int32_t /*sessionID*/) { return false; }
  virtual bool TakeRowsStamp(std::int32_t /*sessionID*/, TVSXRowsStamp& /*stamp*/) { return false; }
  virtual bool RowsStillCurrent(const TVSXRowsStamp& /*stamp*/) { return false; }
  virtual std::unique_ptr<TVSXBlobCacheEntry> CopyRowBlob(std::int32_t sessionID, const std::byte* row,
                                                          std::int32_t fieldNo);
  virtual void AttachRowBlob(std::byte* /*row*/, std::int32_t /*fieldNo*/, const TVSXBlobCacheEntry& /*value*/) {}

  virtual ~TVSXDiskTableAccess() = default;
};

// The access to table's locks, or null for a table without them.
TVSXDiskTableAccess* DiskTableAccessOf(TVSXTableData& table);

}  // namespace vsx
