// data/dm/lock_request.h
// The lock request in the one row of table TSystem, which instances read and
// write to ask each other for the data file alone:
//   LockRequest  WIDECHAR(40)  the reason shown to the other users; empty
//                              when there is no request;
//   LockTime     DATETIME      when the request was written; 0 when none.
// A file whose TSystem lacks either column (older files until their upgrade)
// carries no requests: reading finds none and writing writes nothing.
//
// The functions work on an open T_System positioned on its row; a write
// edits and posts it (the post flushes the file, data_module.h).
// ClassifyLockRequest is pure: what a request's age means (lock_timings.h),
// unless its requester is known to be present.
// Threads: user-interface thread only.
#pragma once

#include <QString>

namespace vsx {
class TVSXTable;
}

namespace zelvane {

struct TLockTimings;

struct TLockRequest {
  bool Supported = false;  // the table has both columns
  QString Reason;
  double Time = 0;
  bool Present() const { return !Reason.isEmpty(); }
};

TLockRequest ReadLockRequest(const vsx::TVSXTable& system);
// Writes reason (cut to the column's 40 characters) and time; false, and
// nothing written, when the table lacks the columns.
bool WriteLockRequest(vsx::TVSXTable& system, const QString& reason, double time);
// Empties the request (reason empty, time 0) when the table has the columns.
void ClearLockRequest(vsx::TVSXTable& system);

enum class TLockRequestAge {
  None,       // no request
  Live,       // its requester may still be counting or holding the file
  Abandoned,  // older than any requester waits: a waiting instance clears it
  Stale       // older than its lifetime: an idle instance's poll clears it
};
// requesterPresent: its requester is known to be alive and still asking or
// holding (its hold mark stands): the request is live whatever its age.
TLockRequestAge ClassifyLockRequest(const TLockRequest& request, double now, const TLockTimings& timings,
                                    bool requesterPresent = false);

}  // namespace zelvane
