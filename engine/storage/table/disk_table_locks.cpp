// Table and record locks of a disk table between processes, and the read
// lock every read takes in multi-user mode.
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_database_data.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/disk_table_data.h"

namespace vsx {
namespace {

// Only read and write locks are counted in the pages cache; the other lock types pass through the
// manager alone.
bool TellsPagesCache(std::uint8_t type) noexcept {
  return type == kTableLockRead || type == kTableLockWrite;
}

// The record starts zeroed, so any bytes past kSize are the same each time and one record ID gives
// one key for both locking and unlocking.
TVSXLockedRecord LockedRecordOf(const TVSXRecordID& recordID) {
  TVSXLockedRecord record{};
  recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(record.data(), TVSXRecordID::kSize));
  return record;
}

}  // namespace

// With a single user there is nothing to share, so the call succeeds without touching the manager
// or the cache. Otherwise the cache hears of the lock only after the manager has granted it; a
// refusal returns false and leaves the cache as it was.
bool TVSXDiskTableData::LockTable(std::int32_t sessionID, std::uint8_t type, std::int32_t attempts,
                                  std::int32_t delay, bool allowWriters) {
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) throw EVSXException(20176, "Pointer is nil");
  // The manager waits delay div 2 plus a random part below delay div 2
  // between attempts: the delay goes through as it is.
  if (!manager->LockTable(sessionID, type, *m_files.Locks, attempts, delay, false, allowWriters)) return false;
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  if (type == kTableLockRead) cache.IncLock1(sessionID, this);
  if (type == kTableLockWrite) cache.IncLock4(sessionID, this);
  return true;
}

bool TVSXDiskTableData::UnlockTable(std::int32_t sessionID, std::uint8_t type, bool onlyIfHeld) {
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) throw EVSXException(20176, "Pointer is nil");
  // The cache count drops only when the manager reports a release. With onlyIfHeld a cleanup path
  // may call this without knowing whether the lock is still there.
  const bool unlocked = manager->UnlockTable(sessionID, type, *m_files.Locks, onlyIfHeld, false);
  if (unlocked && TellsPagesCache(type)) {
    TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
    if (type == kTableLockRead) cache.DecLock1(sessionID, this);
    if (type == kTableLockWrite) cache.DecLock4(sessionID, this);
  }
  return unlocked;
}

bool TVSXDiskTableData::LockRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::int32_t attempts,
                                   std::int32_t delay) {
  // Unlike LockTable, the record calls take the table's own lock first and hold it until they
  // return.
  TVSXTableLock lock(*this);
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) throw EVSXException(20176, "Pointer is nil");
  return manager->LockRecord(sessionID, *m_files.Locks, LockedRecordOf(recordID), attempts, delay);
}

bool TVSXDiskTableData::UnlockRecord(std::int32_t sessionID, const TVSXRecordID& recordID) {
  TVSXTableLock lock(*this);
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) throw EVSXException(20176, "Pointer is nil");
  return manager->UnlockRecord(sessionID, *m_files.Locks, LockedRecordOf(recordID));
}

// A true result must be matched by one EndRead with the same cursor, also with a single user,
// where both do nothing. False means the lock was refused and there is nothing to undo.
bool TVSXDiskTableData::BeginRead(TVSXCursor& cursor) {
  if (!MultiUser()) return true;
  const std::int32_t sessionID = cursor.SessionID();
  if (!LockTable(sessionID, kTableLockRead, kReadLockAttempts, kReadLockDelay, true)) return false;
  try {
    LoadMostUpdated(sessionID);
    DiskPages().TablePagesCache().PushTable(sessionID, this);
  } catch (...) {
    // A caller whose BeginRead threw never reaches EndRead, so the read lock has to be given back
    // here before the exception goes on.
    UnlockTable(sessionID, kTableLockRead, true);
    throw;
  }
  return true;
}

// Undoes BeginRead in reverse, first the cache entry and then the lock. It runs from destructors,
// possibly during unwinding, so no exception may leave it.
void TVSXDiskTableData::EndRead(TVSXCursor& cursor) noexcept {
  if (!MultiUser()) return;
  const std::int32_t sessionID = cursor.SessionID();
  try {
    DiskPages().TablePagesCache().PopTable(sessionID, this);
    UnlockTable(sessionID, kTableLockRead, true);
  } catch (...) {
    // The read is over; a lock the manager could not give back goes with the
    // session.
  }
}

// Throwing here means the destructor does not run, so EndRead follows only a BeginRead that
// succeeded. The caller's lockedCode tells which operation met the lock: SetRecNo passes 20216,
// GetRecNo 20217.
TVSXDiskReadScope::TVSXDiskReadScope(TVSXDiskTableData& table, TVSXCursor& cursor, int lockedCode)
    : m_table(table), m_cursor(cursor) {
  if (!m_table.BeginRead(cursor)) throw EVSXException(lockedCode, "Table is locked");
}

TVSXDiskReadScope::~TVSXDiskReadScope() {
  m_table.EndRead(m_cursor);
}

}  // namespace vsx
