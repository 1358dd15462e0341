// data/dm/lock_timings.h
// TLockTimings: the intervals of the exclusive-access protocol between
// instances (exclusive_lock.cpp). The defaults are the program's; tests of
// several processes shorten them so that a run takes moments, not seconds.
// Every instance sharing a file must use the same values.
//
// A request in the TSystem row, by its age (now - LockTime):
//   below RequesterWaitSeconds + ClearMarginSeconds  live: its requester
//     may still be counting sessions or holding the file;
//   from there on  abandoned: a requester that counts gives up after its
//     wait and withdraws, so only a dead one leaves a request this old; a
//     waiting instance clears it and comes back;
//   from RequestLifetime on  stale: the poll of an idle instance clears it.
// Whatever its age, a request whose requester still holds its hold mark on
// the file (data_module.h) is live: a copy or repair may take longer.
// Threads: a plain value.
#pragma once

namespace zelvane {

struct TLockTimings {
  // LockTimer: how often an instance reads the request row.
  int PollMs = 2000;
  // How often a waiting instance tries to open the file again.
  int WaitRetryMs = 1000;
  // The requester's pause between two counts of the connected sessions.
  int CountPauseMs = 100;
  // The longest wait a requester is given (every caller gives 10 seconds).
  int RequesterWaitSeconds = 10;
  // Time for the requester to withdraw its request after its wait.
  int ClearMarginSeconds = 5;
  // A request older than this is stale (2 minutes).
  double RequestLifetimeDays = 2.0 / (24 * 60);

  // LockTime + this, in days: from then on a waiting instance clears the
  // request.
  double AbandonedAfterDays() const { return (RequesterWaitSeconds + ClearMarginSeconds) / 86400.0; }
};

}  // namespace zelvane
