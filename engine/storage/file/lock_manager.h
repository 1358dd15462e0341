// engine/storage/file/lock_manager.h
// TVSXDatabaseTableLockManager: the table and record locks of every session
// of one open multi-user database. Per session slot it keeps the list of
// held locks (engine/storage/file/table_locks_list.h), decides which requests
// need a byte of the table's locks file (table_locks_file.h) and which are
// covered by a lock already held, waits and retries, and converts and
// releases a transaction's locks at commit and rollback.
//
// Contract
//  * Sessions are slots 0 .. N - 1; another SessionID raises 20200.
//  * While the database file is open exclusively every table lock is granted
//    without bookkeeping.
//  * A file whose handle lost its locks (reopened) is never treated as still
//    locked: lock calls raise 20203/20205 at once, unlock calls drop the
//    entry and raise 20204/20206.
//  * Every path out of an operation, errors included, gives back the
//    internal-file lock it took (all but a granted exclusive lock, which keeps
//    it until UnlockTable).
//  * Waits that fail give false where a result is defined (LockTable,
//    UnlockTable, LockRecord) and raise the site's code where nothing would
//    check it (UnlockRecord: 20206).
//  * Giving a type byte back takes no internal-file lock (it only makes
//    room); handing covered locks bytes of their own does.
//  * Close() raises 20201 while a session still holds locks; the destructor
//    never raises.
// Error codes: 20200 session out of range, 20201 locks remain, 20202 lock not
//  found, 20203 cannot set table lock, 20204 cannot unlock table, 20205 cannot
//  lock record, 20206 cannot unlock record, 20234 type-4 locks remain after a
//  failed commit conversion.
// Lock order: the manager's critical section, then a locks file's
//  internal-file lock, then single bytes. Waits leave the critical section
//  while sleeping, except the waits of LockModifiedTables and
//  ReleaseTransactionLocks (InCriticalSection), which sleep holding it.
// Threads: any thread; the critical section serialises all calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/storage/file/random_source.h"
#include "engine/storage/file/table_locks_file.h"
#include "engine/storage/file/table_locks_list.h"
#include "engine/storage/file/try_repeatedly.h"
#include "platform/critical_section.h"

namespace vsx {

// Opens the locks file of a table given by its start page (the disk page
// manager in a database, fakes in tests).
class TVSXTableLocksOpener {
 public:
  virtual ~TVSXTableLocksOpener() = default;
  virtual std::unique_ptr<TVSXTableLocksFile> OpenTableLocks(std::int32_t startPage) = 0;
};

// Tries and pauses of the manager's own waits.
inline constexpr int kTableUnlockTries = 4500;
inline constexpr int kTableUnlockSleepMs = 20;
inline constexpr int kCommitLockTries = 900;
inline constexpr int kCommitLockSleepMs = 100;

class TVSXDatabaseTableLockManager {
 public:
  // opener must outlive the manager; exclusive tells whether the database
  // file is open exclusively.
  TVSXDatabaseTableLockManager(int maxSessions, TVSXTableLocksOpener& opener,
                               std::function<bool()> exclusive);
  ~TVSXDatabaseTableLockManager();
  TVSXDatabaseTableLockManager(const TVSXDatabaseTableLockManager&) = delete;
  TVSXDatabaseTableLockManager& operator=(const TVSXDatabaseTableLockManager&) = delete;

  bool LockTable(int session, TVSXTableLockType type, TVSXTableLocksFile& file, int tries, int sleepMs,
                 bool inCriticalSection, bool allowWriters);
  // LockTable of type (never exclusive), then, in the same round under the
  // internal-file lock, also of `also` when that can be had at once: two
  // locks a caller takes one after the other for the price of one round.
  // alsoGranted tells whether `also` was granted; refused, only type is held.
  bool LockTableWith(int session, TVSXTableLockType type, TVSXTableLockType also, TVSXTableLocksFile& file,
                     int tries, int sleepMs, bool allowWriters, bool& alsoGranted);
  bool UnlockTable(int session, TVSXTableLockType type, TVSXTableLocksFile& file, bool onlyIfHeld,
                   bool removeAll);
  bool LockRecord(int session, TVSXTableLocksFile& file, const TVSXLockedRecord& record, int tries,
                  int sleepMs);
  bool UnlockRecord(int session, TVSXTableLocksFile& file, const TVSXLockedRecord& record);

  bool LockModifiedTables(int session);
  bool ReleaseTransactionLocks(int session);

  // The Serial of the session's lock on the table that keeps every other
  // session and process from writing its rows and from changing its
  // definitions (type 3, 4 or 6; the first held in that order), 0 without
  // one or while the file is open exclusively. The same number asked again
  // later means that lock was held all the time in between.
  std::uint64_t WriteExclusionSerial(int session, TVSXTableLocksFile& file);
  // A copy of the session's list (tests and diagnostics).
  std::vector<TVSXTableLockEntry> HeldLocks(int session);
  void Close();

  void SetSleepProc(TVSXSleepProc sleep) noexcept { m_sleep = sleep; }
  void SetRandomProc(TVSXRandomProc random) noexcept { m_random = random; }

 private:
  class TSectionHold;

  TVSXTableLockList& List(int session);
  bool ConvertCovered(int session, TVSXTableLockType type, TVSXTableLocksFile& file, TSectionHold& hold);
  bool ReleaseByte(int session, TVSXTableLockType type, TVSXTableLocksFile& file, TSectionHold& hold);
  // also: a second lock tried without a wait (LockTableWith), else null.
  struct TAlsoLock {
    TVSXTableLockType Type;
    bool Granted = false;
    bool Nested = false;  // counted on an entry held before
    bool Byte = false;    // granted with a byte of its own
  };
  bool LockTableInSection(int session, TVSXTableLockType type, TVSXTableLocksFile& file, int tries,
                          int sleepMs, bool allowWriters, TSectionHold& hold, TAlsoLock* also = nullptr);
  // also's lock while the internal-file lock is held: nested, covered, or a
  // byte of its own when no other session holds an incompatible one.
  void GrantAlsoUnderFileLock(int session, TVSXTableLocksFile& file, bool allowWriters, TAlsoLock& also);
  // Takes a granted also back again.
  void UndoAlso(int session, TVSXTableLocksFile& file, TAlsoLock& also) noexcept;
  bool UnlockTableInSection(int session, TVSXTableLockType type, TVSXTableLocksFile& file, bool onlyIfHeld,
                            bool removeAll, TSectionHold& hold);

  std::vector<TVSXTableLockList> m_lists;
  platform::TCriticalSection m_section;
  TVSXTableLocksOpener& m_opener;
  std::function<bool()> m_exclusive;
  TVSXSleepProc m_sleep = SleepMilliseconds;
  TVSXRandomProc m_random = RandomBelow;
};

}  // namespace vsx
