// engine/storage/file/internal_file_region.h
// TVSXInternalFileRegion: what the lock users (active sessions, table locks)
// need from a direct-access internal file: its bytes, read and written in
// place, and one-byte locks on them between processes.
//
// Contract
//  * Positions are file positions 0 .. Size - 1; the file maps each onto a
//    page byte of the database file, where the lock is taken.
//  * LockFile/UnlockFile: the internal-file lock (byte 0 of the first page).
//  * Lock calls never block and never raise for a held or free byte: they
//    report false and the caller waits. IsByteLocked/IsRegionLocked see locks
//    of every holder, the caller's own handle included.
//  * LocksLost: the database file's handle was replaced and every lock taken
//    through it is gone; a user must not go on as if it still held any.
// Errors: EVSXException from the implementation for I/O failures.
// Threads: not thread-safe; the owner serialises calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vsx {

class TVSXInternalFileRegion {
 public:
  virtual ~TVSXInternalFileRegion() = default;

  virtual std::int32_t GetStartPage() const = 0;
  virtual std::int32_t GetSize() = 0;

  virtual bool LockFile() = 0;
  virtual bool UnlockFile() = 0;
  virtual bool LockByte(std::int32_t position) = 0;
  virtual bool UnlockByte(std::int32_t position) = 0;
  virtual bool IsByteLocked(std::int32_t position) = 0;
  // False when count <= 0.
  virtual bool IsRegionLocked(std::int32_t position, std::int32_t count) = 0;

  virtual void DirectReadBuffer(std::span<std::byte> buffer, std::int32_t position) = 0;
  virtual void DirectWriteBuffer(std::span<const std::byte> buffer, std::int32_t position) = 0;

  virtual bool LocksLost() const = 0;
};

}  // namespace vsx
