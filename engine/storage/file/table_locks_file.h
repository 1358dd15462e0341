// engine/storage/file/table_locks_file.h
// TVSXTableLocksFile: one table's locks as byte-range locks on a
// direct-access internal file (page type 7) of 12 x N bytes, N being the
// number of session slots. The file's start page identifies the table.
//
// Format (file positions; s = session slot, t = lock type 0..4):
//
//   position            size  meaning
//   t * N + s           1     session s holds a table lock of type t (locked)
//   5 * N + s           1     session s holds a record lock here (locked)
//   6 * N + 6 * s       6     the position of the record that s locked
//
// A type-6 (exclusive) lock has no byte: it is the file's internal-file lock,
// held for as long as the exclusive lock lasts. The byte values of the first
// 6 x N positions are never used; the stored record position is left as it
// is when the record byte is unlocked.
//
// Contract
//  * Closed after construction; Open attaches an opened direct-access file
//    and takes N = size div 12; Close detaches it. Every operation on a
//    closed object raises "Nil pointer occured" (10483, 10489-10494).
//  * LockTypeByte with Session outside 0 .. N - 1 raises 20200; type 6 gives
//    false without touching the file. The other calls answer false for a
//    session or type they cannot map.
//  * Callers hold the internal-file lock around every byte operation.
// Errors: EVSXException as above and from the internal file.
// Threads: not thread-safe; the lock manager serialises calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/file/internal_file_region.h"
#include "engine/storage/file/table_locks_rules.h"

namespace vsx {

// The 6-byte position of a record (page number i32, slot number u16, LE).
using TVSXLockedRecord = std::array<std::byte, 6>;

inline constexpr std::int32_t kTableLocksBytesPerSlot = 12;

class TVSXTableLocksFile {
 public:
  TVSXTableLocksFile() = default;
  explicit TVSXTableLocksFile(std::unique_ptr<TVSXInternalFileRegion> file) { Open(std::move(file)); }

  void Open(std::unique_ptr<TVSXInternalFileRegion> file);
  void Close() noexcept { m_file.reset(); }
  bool Opened() const noexcept { return m_file != nullptr; }

  std::int32_t GetStartPage() const;
  std::int32_t SlotCount() const noexcept { return m_slots; }
  bool LocksLost() const;

  bool LockFile();
  bool UnlockFile();
  TVSXInternalFileRegion& Region();

  bool LockTypeByte(int session, TVSXTableLockType type);
  bool UnlockTypeByte(int session, TVSXTableLockType type);
  bool OthersHold(int session, TVSXTableLockType type);
  bool Compatible(int session, TVSXTableLockType type, bool allowWriters);

  bool LockRecordByte(int session, const TVSXLockedRecord& record);
  bool UnlockRecordByte(int session);
  bool IsRecordLockedByOther(int session, const TVSXLockedRecord& record);

 private:
  TVSXInternalFileRegion& Checked(int nativeCode) const;
  bool ValidSession(int session) const noexcept { return session >= 0 && session < m_slots; }

  std::unique_ptr<TVSXInternalFileRegion> m_file;
  std::int32_t m_slots = 0;
};

}  // namespace vsx
