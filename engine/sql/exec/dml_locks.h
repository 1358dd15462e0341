// engine/sql/exec/dml_locks.h
// The frame every row-changing statement runs its changes in.
//
//  * Inside a user transaction (the target's session is InTransaction) the
//    changes simply join it: no table lock of the statement's own, no
//    implicit transaction.
//  * Otherwise the target takes table lock kind 4 (writing) and tries kind 3
//    (transaction editing) once, then the changes run as one implicit
//    transaction of the target cursor: committed together, or rolled back
//    together when any of them fails, so a failed statement leaves its
//    table as it found it. The locks go after the commit or rollback.
//
// Waits (DataChangeWaits, process-wide, shortened by tests): kind 4 is tried
// up to TableLockTries times, TableLockSleep apart; between tries the
// database data lock of the cursor given as DataLockHolder is left, so that
// other threads of the process can finish. None had: LockedCode "Table is
// locked". Every wait of one statement (lock tries, the pauses between an
// UPDATE's attempts) counts against one clock of TotalWait; a statement
// whose next sleep would pass it fails instead of waiting on, as a query
// does (its 20 s cap).
// Threads: one statement's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vsx {

class TVSXCursor;
class TVSXLocalCursor;

struct TVSXDataChangeWaits {
  std::int32_t TableLockTries = 1125;
  std::chrono::milliseconds TableLockSleep{80};
  std::int32_t UpdateAttempts = 15;
  std::chrono::milliseconds AttemptPause{100};
  std::chrono::milliseconds TotalWait{20000};
};

// Process-wide; tests shorten them.
TVSXDataChangeWaits& DataChangeWaits() noexcept;

// The time one statement may still spend waiting.
class TVSXStatementClock {
 public:
  TVSXStatementClock();
  // False when sleeping that long would pass the statement's total wait.
  bool MaySleep(std::chrono::milliseconds pause) const noexcept;
  // Sleeps, leaving dataLockHolder's database data lock meanwhile (when given).
  void Sleep(std::chrono::milliseconds pause, TVSXCursor* dataLockHolder) const;

 private:
  std::chrono::steady_clock::time_point m_deadline;
};

// The target's session has a user transaction open.
bool InUserTransaction(const TVSXCursor& target) noexcept;

// Caps a local cursor's own lock waits (Edit, Post, Delete; the record
// lock's are short) at TotalWait each, so that a row change inside a user
// transaction, where the statement holds no table lock, cannot block for
// longer than the statement's cap either.
void BoundRowWaits(TVSXCursor& cursor) noexcept;

// The database data lock of a cursor, held for a scope.
class TVSXDatabaseDataHold {
 public:
  explicit TVSXDatabaseDataHold(TVSXCursor& cursor);
  ~TVSXDatabaseDataHold();
  TVSXDatabaseDataHold(const TVSXDatabaseDataHold&) = delete;
  TVSXDatabaseDataHold& operator=(const TVSXDatabaseDataHold&) = delete;

 private:
  TVSXCursor& m_cursor;
};

// While it lives, the cursors that change a statement's rows read each row
// once: they trust the row read as the stored one
// (TVSXLocalCursor::WritersKeptOut). Outside a user transaction the
// statement's write lock (RunDataChange) keeps every other writer out
// already; inside one it takes the transaction's editing lock (kind 3, as
// the first edit would) before any row is read, waiting as Edit does, and
// gives this take back at its end (the transaction keeps the lock when an
// edit took it too). None had: the cursor's "Table is locked" (-13).
class TVSXRowsReadOnce {
 public:
  TVSXRowsReadOnce(TVSXCursor& target, std::initializer_list<TVSXCursor*> changing);
  ~TVSXRowsReadOnce();
  TVSXRowsReadOnce(const TVSXRowsReadOnce&) = delete;
  TVSXRowsReadOnce& operator=(const TVSXRowsReadOnce&) = delete;

 private:
  TVSXCursor& m_target;
  std::vector<TVSXLocalCursor*> m_cursors;
  bool m_locked = false;
};

// Runs change in the frame above. Changing holds the cursors (of one table
// and session) through which change writes rows; the table locks go through
// the first, the implicit transaction spans them all. Errors of change pass
// on after the rollback and the release of the locks.
void RunDataChange(std::initializer_list<TVSXCursor*> changing, TVSXCursor* dataLockHolder, int lockedCode,
                   const TVSXStatementClock& clock, const std::function<void()>& change);

}  // namespace vsx
