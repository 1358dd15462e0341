#include "engine/storage/file/lock_manager.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/storage/file/internal_file_lock_guard.h"
#include "engine/storage/file/lock_manager_p.h"

namespace vsx {
namespace {

struct TTableRef {
  TVSXTableLockType Type;
  std::int32_t Table;
};

std::vector<TTableRef> EntriesOfType(const TVSXTableLockList& list, TVSXTableLockType type) {
  std::vector<TTableRef> out;
  for (const auto& entry : list.Entries()) {
    if (entry.Type == type) out.push_back({entry.Type, entry.Table});
  }
  return out;
}

}  // namespace

TVSXDatabaseTableLockManager::TVSXDatabaseTableLockManager(int maxSessions, TVSXTableLocksOpener& opener,
                                                           std::function<bool()> exclusive)
    : m_lists(maxSessions > 0 ? static_cast<std::size_t>(maxSessions) : 0),
      m_opener(opener),
      m_exclusive(std::move(exclusive)) {}

TVSXDatabaseTableLockManager::~TVSXDatabaseTableLockManager() = default;

void TVSXDatabaseTableLockManager::Close() {
  platform::CriticalSectionGuard guard(m_section);
  for (const auto& list : m_lists) list.CheckEmpty();
}

TVSXTableLockList& TVSXDatabaseTableLockManager::List(int session) {
  if (session < 0 || static_cast<std::size_t>(session) >= m_lists.size()) {
    throw EVSXException(
        kErrSessionSlot,
        "Cannot set table lock. Try to repair database or to increase number of allowed connections");
  }
  return m_lists[static_cast<std::size_t>(session)];
}

std::uint64_t TVSXDatabaseTableLockManager::WriteExclusionSerial(int session, TVSXTableLocksFile& file) {
  platform::CriticalSectionGuard guard(m_section);
  if (m_exclusive && m_exclusive()) return 0;
  auto& list = List(session);
  const std::int32_t table = file.GetStartPage();
  for (const TVSXTableLockType type : {kTableLockTransaction, kTableLockWrite, kTableLockExclusive}) {
    if (const auto* entry = list.Find(type, table); entry && entry->Count > 0) return entry->Serial;
  }
  return 0;
}

std::vector<TVSXTableLockEntry> TVSXDatabaseTableLockManager::HeldLocks(int session) {
  platform::CriticalSectionGuard guard(m_section);
  return List(session).Entries();
}

bool TVSXDatabaseTableLockManager::LockTable(int session, TVSXTableLockType type, TVSXTableLocksFile& file,
                                             int tries, int sleepMs, bool inCriticalSection,
                                             bool allowWriters) {
  TSectionHold hold(m_section, !inCriticalSection, m_sleep);
  return LockTableInSection(session, type, file, tries, sleepMs, allowWriters, hold);
}

bool TVSXDatabaseTableLockManager::LockTableWith(int session, TVSXTableLockType type, TVSXTableLockType also,
                                                 TVSXTableLocksFile& file, int tries, int sleepMs,
                                                 bool allowWriters, bool& alsoGranted) {
  if (type == kTableLockExclusive || also == kTableLockExclusive || also == kTableLockEdit)
    throw std::logic_error("LockTableWith: no exclusive lock and no edit lock as the second");
  TSectionHold hold(m_section, true, m_sleep);
  TAlsoLock second{also};
  const bool granted = LockTableInSection(session, type, file, tries, sleepMs, allowWriters, hold, &second);
  alsoGranted = granted && second.Granted;
  return granted;
}

void TVSXDatabaseTableLockManager::GrantAlsoUnderFileLock(int session, TVSXTableLocksFile& file,
                                                          bool allowWriters, TAlsoLock& also) {
  auto& list = List(session);
  const std::int32_t table = file.GetStartPage();
  if (auto* entry = list.Find(also.Type, table)) {
    ++entry->Count;
    also.Granted = also.Nested = true;
    return;
  }
  if (list.FindCovering(also.Type, table)) {
    list.Add({also.Type, table, 1, false, true, {}});
    also.Granted = true;
    return;
  }
  if (!file.Compatible(session, also.Type, allowWriters) || !file.LockTypeByte(session, also.Type)) return;
  try {
    list.Add({also.Type, table, 1, true, allowWriters, {}});
  } catch (...) {
    file.UnlockTypeByte(session, also.Type);
    throw;
  }
  also.Granted = also.Byte = true;
}

void TVSXDatabaseTableLockManager::UndoAlso(int session, TVSXTableLocksFile& file, TAlsoLock& also) noexcept {
  try {
    auto& list = List(session);
    const std::int32_t table = file.GetStartPage();
    if (also.Nested) {
      if (auto* entry = list.Find(also.Type, table)) --entry->Count;
    } else {
      list.Remove(also.Type, table);
      if (also.Byte) file.UnlockTypeByte(session, also.Type);
    }
  } catch (...) {
    // The error of the round is the one reported.
  }
  also.Granted = false;
}

bool TVSXDatabaseTableLockManager::LockTableInSection(int session, TVSXTableLockType type,
                                                      TVSXTableLocksFile& file, int tries, int sleepMs,
                                                      bool allowWriters, TSectionHold& hold, TAlsoLock* also) {
  if (m_exclusive && m_exclusive()) {
    if (also) also->Granted = true;
    return true;
  }
  auto& list = List(session);
  CheckLocksKept(file, kErrSetTableLock, "Cannot set table lock");
  const std::int32_t table = file.GetStartPage();

  // Held or covered already: the second lock takes a round of its own, at once.
  auto alsoAlone = [&] {
    if (!also) return;
    try {
      also->Granted = LockTableInSection(session, also->Type, file, 1, 0, allowWriters, hold);
    } catch (...) {
      also->Granted = false;  // the first lock stands; the caller takes the second its own way
    }
  };
  if (auto* entry = list.Find(type, table)) {
    // An edit lock does not nest: a second edit of the same table is refused.
    if (type == kTableLockEdit) return false;
    ++entry->Count;
    alsoAlone();
    return true;
  }
  if (list.FindCovering(type, table)) {
    list.Add({type, table, 1, false, true, {}});
    alsoAlone();
    return true;
  }

  const int half = sleepMs / 2;
  for (int attempt = 0; attempt < tries; ++attempt) {
    {
      TVSXInternalFileLockGuard fileLock(file.Region());
      if (fileLock.TryOnce() && file.Compatible(session, type, allowWriters)) {
        if (type == kTableLockExclusive) {
          // The exclusive lock is the internal-file lock itself.
          list.Add({type, table, 1, true, allowWriters, {}});
          fileLock.Keep();
          return true;
        }
        if (!file.LockTypeByte(session, type)) throw EVSXException(kErrSetTableLock, "Cannot set table lock");
        list.Add({type, table, 1, true, allowWriters, {}});
        if (also) {
          try {
            GrantAlsoUnderFileLock(session, file, allowWriters, *also);
          } catch (...) {
            also->Granted = false;  // a probe that failed: the second lock is simply not had
          }
        }
        if (!fileLock.Release()) {
          // Neither lock is had: what this round added goes again.
          if (also && also->Granted) UndoAlso(session, file, *also);
          list.Remove(type, table);
          file.UnlockTypeByte(session, type);
          throw EVSXException(kErrSetTableLock, "Cannot set table lock");
        }
        return true;
      }
    }
    CheckLocksKept(file, kErrSetTableLock, "Cannot set table lock");
    if (attempt + 1 < tries) {
      const int jitter = half > 0 ? static_cast<int>(m_random(static_cast<std::uint32_t>(half))) : 0;
      hold.Sleep(half + jitter);
    }
  }
  return false;
}

bool TVSXDatabaseTableLockManager::UnlockTable(int session, TVSXTableLockType type, TVSXTableLocksFile& file,
                                               bool onlyIfHeld, bool removeAll) {
  TSectionHold hold(m_section, true, m_sleep);
  return UnlockTableInSection(session, type, file, onlyIfHeld, removeAll, hold);
}

bool TVSXDatabaseTableLockManager::UnlockTableInSection(int session, TVSXTableLockType type,
                                                        TVSXTableLocksFile& file, bool onlyIfHeld,
                                                        bool removeAll, TSectionHold& hold) {
  if (m_exclusive && m_exclusive()) return true;
  auto& list = List(session);
  const std::int32_t table = file.GetStartPage();
  auto* entry = list.Find(type, table);
  if (!entry) {
    if (onlyIfHeld) return true;
    throw EVSXException(kErrLockNotFound, "Cannot remove table lock. Lock not found");
  }
  const TVSXTableLockEntry saved = *entry;
  if (!removeAll && --entry->Count > 0) return true;
  list.Remove(type, table);
  if (!saved.Physical) return true;
  // The lock is gone with the handle already; the caller must learn that it
  // was not held to the end.
  CheckLocksKept(file, kErrUnlockTable, "Cannot unlock table");

  auto restore = [&] {
    TVSXTableLockEntry back = saved;
    back.Count = removeAll ? saved.Count : 1;
    list.Add(back);
  };
  if (!ConvertCovered(session, type, file, hold) || !ReleaseByte(session, type, file, hold)) {
    restore();
    return false;
  }
  return true;
}

// The logical entries that the lock being released covered get bytes of their
// own, so that they stay protected once it is gone.
bool TVSXDatabaseTableLockManager::ConvertCovered(int session, TVSXTableLockType type,
                                                  TVSXTableLocksFile& file, TSectionHold& hold) {
  auto& list = List(session);
  const std::int32_t table = file.GetStartPage();
  bool any = false;
  for (const auto& entry : list.Entries()) {
    any = any || (entry.Table == table && !entry.Physical && TableLockCovers(type, entry.Type));
  }
  if (!any) return true;

  TVSXInternalFileLockGuard fileLock(file.Region());
  // An exclusive holder owns the internal-file lock already.
  if (type != kTableLockExclusive &&
      !fileLock.Acquire(kTableUnlockTries, kTableUnlockSleepMs, [&](int ms) { hold.Sleep(ms); })) {
    return false;
  }
  for (auto& entry : List(session).Entries()) {
    if (entry.Table != table || entry.Physical || !TableLockCovers(type, entry.Type)) continue;
    const bool locked = entry.Type == kTableLockRecord ? file.LockRecordByte(session, entry.Record)
                                                       : file.LockTypeByte(session, entry.Type);
    if (!locked) return false;
    entry.Physical = true;
  }
  return type == kTableLockExclusive || fileLock.Release();
}

bool TVSXDatabaseTableLockManager::ReleaseByte(int session, TVSXTableLockType type, TVSXTableLocksFile& file,
                                               TSectionHold& hold) {
  if (type != kTableLockExclusive) {
    // A type byte goes back without the internal-file lock: giving one back
    // only ever makes room, so a session checking meanwhile finds it held
    // (and waits) or free (and it stays free), both true answers. This
    // saves two lock calls of every statement's table locks.
    if (!file.UnlockTypeByte(session, type)) throw EVSXException(kErrUnlockTable, "Cannot unlock table");
    return true;
  }
  for (int attempt = 0; attempt < kTableUnlockTries; ++attempt) {
    if (file.UnlockFile()) return true;
    CheckLocksKept(file, kErrUnlockTable, "Cannot unlock table");
    hold.Sleep(kTableUnlockSleepMs);
  }
  return false;
}

bool TVSXDatabaseTableLockManager::LockModifiedTables(int session) {
  TSectionHold hold(m_section, true, m_sleep, TSectionHold::TWhileSleeping::Keep);
  auto& list = List(session);
  if (list.Empty()) return true;

  bool obtained = true;
  for (const auto& ref : EntriesOfType(list, kTableLockTransaction)) {
    if (list.Find(kTableLockWrite, ref.Table) || list.FindCovering(kTableLockWrite, ref.Table)) continue;
    auto file = m_opener.OpenTableLocks(ref.Table);
    if (!LockTableInSection(session, kTableLockWrite, *file, kCommitLockTries, kCommitLockSleepMs, true,
                            hold)) {
      obtained = false;
      break;
    }
  }
  if (obtained) return true;

  for (const auto& ref : EntriesOfType(list, kTableLockWrite)) {
    auto file = m_opener.OpenTableLocks(ref.Table);
    UnlockTableInSection(session, kTableLockWrite, *file, false, false, hold);
    if (list.Find(kTableLockWrite, ref.Table))
      throw EVSXException(kErrWriteLocksRemain, "Some table locks still exist");
  }
  return false;
}

bool TVSXDatabaseTableLockManager::ReleaseTransactionLocks(int session) {
  TSectionHold hold(m_section, true, m_sleep, TSectionHold::TWhileSleeping::Keep);
  auto& list = List(session);
  bool result = true;
  std::exception_ptr firstError;

  // Held record locks outlive the transaction: an edit lock keeps other
  // transactions from writing the table under them. A table already edited
  // (exclusively or not) needs nothing more.
  for (const auto& ref : EntriesOfType(list, kTableLockRecord)) {
    if (list.Find(kTableLockEdit, ref.Table)) continue;
    try {
      auto file = m_opener.OpenTableLocks(ref.Table);
      if (!LockTableInSection(session, kTableLockEdit, *file, kCommitLockTries, kCommitLockSleepMs, true,
                              hold)) {
        result = false;
      }
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
      result = false;
    }
  }

  // Every transaction lock goes, whatever happened above; one that cannot be
  // released stays listed and makes the result false (no endless retry).
  std::vector<TTableRef> held = EntriesOfType(list, kTableLockTransaction);
  for (const auto& ref : EntriesOfType(list, kTableLockWrite)) held.push_back(ref);
  for (const auto& ref : held) {
    try {
      auto file = m_opener.OpenTableLocks(ref.Table);
      if (!UnlockTableInSection(session, ref.Type, *file, false, true, hold)) result = false;
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
      result = false;
    }
  }
  if (firstError) std::rethrow_exception(firstError);
  return result;
}

}  // namespace vsx
