/*
 * Supplies the locking, waiting and transaction handling that row-changing statements share.
 * RunDataChange is the centre: it joins an open user transaction, or else takes the table locks,
 * runs the caller's change in an implicit transaction and releases the locks. A statement's clock
 * is made before that call and limits the wait for the write lock. The two scope classes hold
 * their state until destruction, and their destructors swallow unlock errors so that an exception
 * already under way is not replaced by termination.
 */
#include "engine/sql/exec/dml_locks.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/sql/exec/engine_row_error.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/local_cursor.h"

namespace vsx {
namespace {

// Kind 4, tried one at a time so that the database data lock can be left
// between tries and the statement's clock can stop the wait.
void TakeWriteLock(TVSXCursor& target, TVSXCursor* dataLockHolder, int lockedCode, const TVSXStatementClock& clock) {
  const TVSXDataChangeWaits waits = DataChangeWaits();
  for (std::int32_t attempt = 1;; ++attempt) {
    if (target.LockTable(kTableLockWrite, 1, 0, true)) return;
    // With the default settings the clock ends the wait first: 1125 tries 80 ms apart would take
    // about 90 s, but 20000 ms allow at most 250 such sleeps.
    if (attempt >= waits.TableLockTries || !clock.MaySleep(waits.TableLockSleep))
      throw EVSXException(lockedCode, "Table is locked");
    clock.Sleep(waits.TableLockSleep, dataLockHolder);
  }
}

}  // namespace

TVSXDataChangeWaits& DataChangeWaits() noexcept {
  static TVSXDataChangeWaits waits;
  return waits;
}

// The deadline is fixed here, so a later change of TotalWait does not affect a clock already
// running.
TVSXStatementClock::TVSXStatementClock()
    : m_deadline(std::chrono::steady_clock::now() + DataChangeWaits().TotalWait) {}

bool TVSXStatementClock::MaySleep(std::chrono::milliseconds pause) const noexcept {
  return std::chrono::steady_clock::now() + pause <= m_deadline;
}

// The holder must have the lock on entry and has it again on return. Other threads may have
// changed data in between, so rows have to be read after the wait.
void TVSXStatementClock::Sleep(std::chrono::milliseconds pause, TVSXCursor* dataLockHolder) const {
  if (!dataLockHolder) {
    std::this_thread::sleep_for(pause);
    return;
  }
  dataLockHolder->UnlockDatabaseData();
  std::this_thread::sleep_for(pause);
  dataLockHolder->LockDatabaseData();
}

// A cursor without a session counts as outside a transaction and gets the full frame.
bool InUserTransaction(const TVSXCursor& target) noexcept {
  return target.Session && target.Session->InTransaction;
}

void BoundRowWaits(TVSXCursor& cursor) noexcept {
  auto* local = dynamic_cast<TVSXLocalCursor*>(&cursor);
  if (!local) return;
  const auto total = static_cast<std::int64_t>(DataChangeWaits().TotalWait.count());
  auto bound = [&](std::int32_t& tries, std::int32_t delay) {
    // With a total of 20000 ms, 1000 tries 100 ms apart become 200. A delay above the total still
    // leaves one try, and a zero delay is skipped, which also avoids dividing by zero. The product
    // is taken in 64 bits so it cannot overflow.
    if (delay > 0 && static_cast<std::int64_t>(tries) * delay > total)
      tries = static_cast<std::int32_t>(std::max<std::int64_t>(1, total / delay));
  };
  TVSXCursorLockWaits& waits = local->LockWaits;
  bound(waits.EditTableAttempts, waits.EditTableDelay);
  bound(waits.PostTableTries, waits.PostTableSleep);
  bound(waits.DeleteTableTries, waits.DeleteTableSleep);
}

TVSXDatabaseDataHold::TVSXDatabaseDataHold(TVSXCursor& cursor) : m_cursor(cursor) {
  m_cursor.LockDatabaseData();
}

TVSXDatabaseDataHold::~TVSXDatabaseDataHold() {
  try {
    m_cursor.UnlockDatabaseData();
  } catch (...) {
  }
}

// Outside a user transaction this neither takes nor checks a lock, so it must be built inside the
// change that RunDataChange runs, as DeleteRows does. A failed lock throws before any cursor is
// marked.
TVSXRowsReadOnce::TVSXRowsReadOnce(TVSXCursor& target, std::initializer_list<TVSXCursor*> changing)
    : m_target(target) {
  if (InUserTransaction(target)) {
    auto* local = dynamic_cast<TVSXLocalCursor*>(&target);
    const TVSXCursorLockWaits waits = local ? local->LockWaits : TVSXCursorLockWaits{};
    if (!target.LockTable(kTableLockTransaction, waits.EditTableAttempts, waits.EditTableDelay, true)) {
      target.LastResult = kCursorTableLocked;
      target.LastErrorText.clear();
      RaiseEngineError(target.LastResult, target.LastErrorText);
    }
    m_locked = true;
  }
  for (TVSXCursor* cursor : changing) {
    if (auto* local = dynamic_cast<TVSXLocalCursor*>(cursor)) {
      local->WritersKeptOut = true;
      m_cursors.push_back(local);
    }
  }
}

TVSXRowsReadOnce::~TVSXRowsReadOnce() {
  // The marks are cleared before the lock goes, so no cursor trusts its row once others can write.
  for (TVSXLocalCursor* cursor : m_cursors) cursor->WritersKeptOut = false;
  if (!m_locked) return;
  try {
    m_target.UnlockTable(kTableLockTransaction, true);
  } catch (...) {
    // The transaction's end gives it back.
  }
}

void RunDataChange(std::initializer_list<TVSXCursor*> changing, TVSXCursor* dataLockHolder, int lockedCode,
                   const TVSXStatementClock& clock, const std::function<void()>& change) {
  // The list must not be empty, as its first cursor takes the locks.
  TVSXCursor& target = **changing.begin();
  if (InUserTransaction(target)) {
    change();
    return;
  }
  TakeWriteLock(target, dataLockHolder, lockedCode, clock);
  bool transactionLock = false;
  auto release = [&] {
    if (transactionLock) target.UnlockTable(kTableLockTransaction, true);
    target.UnlockTable(kTableLockWrite, true);
  };
  try {
    // Not getting this lock is no error: the change goes on under the write lock, and the flag
    // keeps release from giving back a lock never taken.
    transactionLock = target.LockTable(kTableLockTransaction, 1, 0, false);
    for (TVSXCursor* cursor : changing) cursor->StartImplicitTransaction();
    change();
    for (TVSXCursor* cursor : changing) cursor->CommitImplicitTransaction();
  } catch (...) {
    // The error of the change is the one reported.
    for (TVSXCursor* cursor : changing) {
      // Each rollback has its own try block, so one that fails does not keep the remaining cursors
      // from being rolled back.
      try {
        cursor->RollbackImplicitTransaction();
      } catch (...) {
      }
    }
    try {
      release();
    } catch (...) {
    }
    throw;
  }
  // The changes are committed by now, so an error from this release reaches the caller without a
  // rollback.
  release();
}

}  // namespace vsx
