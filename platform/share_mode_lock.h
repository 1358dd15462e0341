// platform/share_mode_lock.h
// Windows share modes between handles and processes, emulated with shared
// (read) OFD locks on far-off bytes of the file, beyond any byte a caller
// locks. Every handle has read access; a handle may also write, and it may
// deny other handles writing (TFileShare::Read) or any access (Exclusive).
//
//   byte                   locked (shared) by        tested by
//   kShareLockBase + 0     every handle              exclusive openers
//   kShareLockBase + 1     exclusive handles         every opener
//   kShareLockBase + 2     handles with write access openers that deny writing
//   kShareLockBase + 3     handles denying writing   openers with write access
//   kShareLockBase + 4     a THoldMark (hold_mark.h)  OthersHoldMark, by waiting instances
//
// An opener first takes its own bytes, then tests the bytes of the handles it
// conflicts with (OfdOthersHold). Each conflict is tested from both sides, so
// of two racing conflicting opens at least one sees the other and fails with
// ERROR_SHARING_VIOLATION (32); both may fail, neither is let through wrongly.
// Only shared locks are used, so a read-only descriptor can take them, and a
// process that dies drops them with its descriptors.
#pragma once

#include <cstdint>

#include "platform/file_modes.h"

namespace platform {

// Takes the share-mode locks of a freshly opened descriptor. On failure the
// descriptor may hold some of them; the caller closes it.
std::uint32_t AcquireShareLocks(int fd, TFileAccess access, TFileShare share) noexcept;

}  // namespace platform
