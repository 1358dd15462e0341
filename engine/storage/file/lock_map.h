// engine/storage/file/lock_map.h
// Which byte of a database file is locked for what. All multi-process
// coordination of the engine is done with one-byte locks on these positions
// (engine/storage/file/database_file.h); locking a byte never changes it.
// H is the header position, BlockC = H + 356, ObjectId = H + 376.
//
//   byte             lock           held for                          taken by
//   BlockC + 4       header lock    reading and rewriting block A and  page manager (nestable
//                                   the free-space maps                within one), free space
//   BlockC + 3       tables lock    creating, deleting, renaming and   database data for the
//                                   opening tables                     table data
//   ObjectId         file-area lock reading and incrementing the       page manager
//                                   object-id counter
//   first byte of the first page of a direct-access internal file
//                    internal-file lock  exclusive use of that file    internal files
//   the page byte holding byte n of such a file
//                    slot lock      one session slot, table lock or    sessions, table and
//                                   record lock                        record locks
//   a run of slot bytes  region test  IsRegionLocked                   same
//
// Lock order inside one process ends with single bytes of the database file:
// no other lock is taken while waiting for one of these.
#pragma once

#include <cstdint>

#include "engine/storage/file/header_layout.h"

namespace vsx {

inline constexpr std::int64_t kTablesLockFromBlockC = 3;
inline constexpr std::int64_t kHeaderLockFromBlockC = 4;

inline constexpr std::int64_t TablesLockPosition(std::int64_t blockCPos) {
  return blockCPos + kTablesLockFromBlockC;
}
inline constexpr std::int64_t HeaderLockPosition(std::int64_t blockCPos) {
  return blockCPos + kHeaderLockFromBlockC;
}
inline constexpr std::int64_t FileAreaLockPosition(std::int64_t objectIdPos) {
  return objectIdPos;
}

// Waits of the header, tables and file-area locks and of the active-sessions
// file's internal-file lock: 4500 attempts, 20 ms apart (90 s in all).
inline constexpr int kLockAttempts = 4500;
inline constexpr int kLockSleepMs = 20;

static_assert(HeaderLockPosition(kBlockCOffset) == 360 && TablesLockPosition(kBlockCOffset) == 359);

}  // namespace vsx
