// Record locks of TVSXDatabaseTableLockManager: at most one per session and
// table, held as the record byte of the table's locks file plus the stored
// position of the record.
#include <chrono>

#include "engine/storage/file/internal_file_lock_guard.h"
#include "engine/storage/file/lock_manager.h"
#include "engine/storage/file/lock_manager_p.h"

namespace vsx {

bool TVSXDatabaseTableLockManager::LockRecord(int session, TVSXTableLocksFile& file,
                                              const TVSXLockedRecord& record, int tries, int sleepMs) {
  TSectionHold hold(m_section, true, m_sleep);
  auto& list = List(session);
  CheckLocksKept(file, kErrLockRecord, "Cannot lock record");
  const std::int32_t table = file.GetStartPage();
  if (list.Find(kTableLockRecord, table)) return false;

  // Nobody else can write the table under an exclusive lock or a transaction
  // lock that refuses writers: the record lock needs no byte.
  auto* transaction = list.Find(kTableLockTransaction, table);
  // A transaction lock that lets editors outside a transaction in keeps any
  // new one out all the same (kind 3 refuses kind 2): once none is found in,
  // none comes while it is held, and it refuses them as well as one that
  // asked to. Every record lock of the transaction then needs no byte.
  if (transaction && transaction->AllowWriters && !file.OthersHold(session, kTableLockEdit))
    transaction->AllowWriters = false;
  if (list.Find(kTableLockExclusive, table) || (transaction && !transaction->AllowWriters)) {
    list.Add({kTableLockRecord, table, 1, false, false, record});
    return true;
  }

  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(sleepMs) * tries);
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0 && std::chrono::steady_clock::now() - start >= limit) break;
    {
      TVSXInternalFileLockGuard fileLock(file.Region());
      if (fileLock.TryOnce() && !file.IsRecordLockedByOther(session, record)) {
        if (!file.LockRecordByte(session, record)) throw EVSXException(kErrLockRecord, "Cannot lock record");
        if (!fileLock.Release()) {
          file.UnlockRecordByte(session);
          throw EVSXException(kErrLockRecord, "Cannot lock record");
        }
        list.Add({kTableLockRecord, table, 1, true, false, record});
        return true;
      }
    }
    CheckLocksKept(file, kErrLockRecord, "Cannot lock record");
    if (attempt + 1 < tries) hold.Sleep(sleepMs);
  }
  return false;
}

bool TVSXDatabaseTableLockManager::UnlockRecord(int session, TVSXTableLocksFile& file,
                                                const TVSXLockedRecord& /*record*/) {
  TSectionHold hold(m_section, true, m_sleep);
  auto& list = List(session);
  const std::int32_t table = file.GetStartPage();
  auto* entry = list.Find(kTableLockRecord, table);
  if (!entry) return false;
  const TVSXTableLockEntry saved = *entry;
  if (--entry->Count > 0) return true;
  list.Remove(kTableLockRecord, table);
  if (!saved.Physical) return true;
  CheckLocksKept(file, kErrUnlockRecord, "Cannot unlock record");

  for (int attempt = 0; attempt < kTableUnlockTries; ++attempt) {
    TVSXInternalFileLockGuard fileLock(file.Region());
    if (fileLock.TryOnce()) {
      if (!file.UnlockRecordByte(session)) {
        list.Add(saved);
        throw EVSXException(kErrUnlockRecord, "Cannot unlock record");
      }
      if (!fileLock.Release()) throw EVSXException(kErrUnlockRecord, "Cannot unlock record");
      return true;
    }
    CheckLocksKept(file, kErrUnlockRecord, "Cannot unlock record");
    hold.Sleep(kTableUnlockSleepMs);
  }
  // The byte is still held: keep it listed and say so rather than report a
  // release that did not happen.
  list.Add(saved);
  throw EVSXException(kErrUnlockRecord, "Cannot unlock record");
}

}  // namespace vsx
