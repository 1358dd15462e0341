// platform/ofd_lock.h
// Thin wrappers over open-file-description locks (F_OFD_SETLK, F_OFD_GETLK).
// Such a lock belongs to the open file description, not to the process: two
// descriptions of one process exclude each other, and closing one releases
// only its own locks. Nothing here ever blocks.
//
// Contract
//  * OfdSetLock takes (F_RDLCK / F_WRLCK) or releases (F_UNLCK) [start,
//    start + length); a conflict answers ERROR_LOCK_VIOLATION (33).
//  * OfdTestLock answers as OfdSetLock would (success or 33) without taking
//    or changing any lock: the description's own locks never conflict.
//  * OfdOthersHold tells whether any other description holds any lock on the
//    byte at position (its own locks never count).
//  * Ranges must lie below kShareLockBase, where the share-mode bytes sit.
// Threads: as thread-safe as the descriptor; the kernel serialises the calls.
#pragma once

#include <cstdint>

namespace platform {

// First of the far-off bytes that carry the share-mode emulation
// (platform/share_mode_lock.h). Byte-range locks of callers lie below it.
inline constexpr std::int64_t kShareLockBase = 0x7FFFFFFFFFFFFF00;

std::uint32_t OfdSetLock(int fd, short type, std::int64_t start, std::int64_t length) noexcept;
std::uint32_t OfdTestLock(int fd, short type, std::int64_t start, std::int64_t length) noexcept;
bool OfdOthersHold(int fd, std::int64_t position) noexcept;

}  // namespace platform
