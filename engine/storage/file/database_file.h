// engine/storage/file/database_file.h
// TVSXDatabaseFile: the engine's handle on one database file. It creates and
// opens the file with the access and share modes asked for, reads and writes
// at 64-bit positions, sets the size, flushes, and takes and releases
// byte-range locks (the map is in engine/storage/file/lock_map.h).
//
// Contract
//  * AccessMode 0 read only, 1 read-write; ShareMode 0 none, 1 reading and
//    writing, 2 reading (platform/file_handle.h enforces them between handles
//    and processes). A new object: no name, AccessMode 1, ShareMode 0, closed.
//  * Every operation but CreateFile and OpenFile needs an open file (30376);
//    those two need a closed one (30377).
//  * A failed operation is tried exactly once more behind Reopen (one helper,
//    TryTwice, does this for every operation): when the handle is broken (its
//    size cannot be read) it is closed and opened again by name with the same
//    modes (3 tries, 1 s apart); a working handle is kept.
//  * Locks belong to the handle. When Reopen replaces a handle that held locks,
//    those locks are gone: the object turns "locks lost" and from then on every
//    I/O call raises its native code and every lock call reports false, until
//    CloseFile. Nothing carries on as if the locks were still held.
//  * An unlock that still fails after its retry, of a range this handle
//    holds, takes the same path: the handle is closed (which is what releases
//    its locks for everyone else) and opened again, and the object turns
//    "locks lost". A held lock is never left behind while the caller goes on.
//  * Lock calls never raise (but for a closed file): they report false and the
//    caller waits (TryRepeatedly) and gives up with its own message. A failed
//    lock is always reported as failed, whatever error caused it;
//    NetworkFailure only records that a network-class error was seen.
//  * A read-only object takes shared locks (POSIX allows no other on a
//    read-only descriptor): they exclude read-write holders but not other
//    read-only ones, so IsByteLocked from a read-only object sees only bytes
//    held by read-write objects, and its own.
//  * Reads and writes go through positions; Seek/GetPosition keep the file
//    pointer of the Windows API for the messages and callers that use it.
//  * The destructor closes the file and never throws; CloseFile reports.
// Errors: EVSXException with the native codes 30361-30379 or the caller's.
// Threads: no lock of its own; the owner (the page manager) serialises calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file_handle.h"

namespace vsx {

inline constexpr std::uint8_t kAccessReadOnly = 0;
inline constexpr std::uint8_t kAccessReadWrite = 1;
inline constexpr std::uint8_t kShareNone = 0;
inline constexpr std::uint8_t kShareReadWrite = 1;
inline constexpr std::uint8_t kShareRead = 2;

// Errors that mean the file's server or connection failed rather than an
// ordinary refusal: 5, 6, 29, 30, 31, 53, 57, 59, 64, 65, 67. A lock
// violation (33) is not one of them.
bool IsNetworkError(std::uint32_t errorCode) noexcept;

class TVSXDatabaseFile {
 public:
  using TSleepProc = void (*)(int milliseconds);

  TVSXDatabaseFile() = default;
  ~TVSXDatabaseFile();
  TVSXDatabaseFile(const TVSXDatabaseFile&) = delete;
  TVSXDatabaseFile& operator=(const TVSXDatabaseFile&) = delete;

  // Replaces any file of that name (read-only or not) by an empty one, opened
  // read-write without sharing. A file that another handle has open is left
  // as it was and the call raises 30361.
  void CreateFile(const std::string& fileName);
  void OpenFile(const std::string& fileName, std::uint8_t accessMode, std::uint8_t shareMode);
  void CloseFile();

  // Counted reopening for design-time mode.
  void BeginAccess();
  void EndAccess();

  bool Seek(std::int64_t position);
  void SetPosition(std::int64_t position, int nativeCode = 0);
  std::int64_t GetPosition();
  std::int64_t GetSize();
  void SetSize(std::int64_t size);

  // A short read at the end of the file is a success; the rest of the buffer
  // is left as it was. done is the number of bytes read.
  bool ReadBuffer(std::span<std::byte> buffer, std::int64_t position);
  bool ReadBuffer(std::span<std::byte> buffer, std::int64_t position, std::size_t& done);
  void ReadBufferExact(std::span<std::byte> buffer, int nativeCode, std::int64_t position);
  void WriteBuffer(std::span<const std::byte> buffer, int nativeCode, std::int64_t position);
  void FlushFileBuffers();

  bool LockByte(std::int64_t length, std::int64_t position);
  bool UnlockByte(std::int64_t length, std::int64_t position);
  // Whether the byte is held by anyone, this object included; a free byte is
  // left unlocked.
  bool IsByteLocked(std::int64_t position);
  bool IsRegionLocked(std::int64_t length, std::int64_t position);

  // The header search (engine/storage/file/header_search.h); the file pointer
  // is restored afterwards. Position is 0 when nothing is found.
  bool FindHeader(std::int64_t& position);

  const std::string& FileName() const noexcept { return m_fileName; }
  std::uint8_t AccessMode() const noexcept { return m_accessMode; }
  std::uint8_t ShareMode() const noexcept { return m_shareMode; }
  bool Opened() const noexcept { return m_opened; }
  std::uint32_t AccessCount() const noexcept { return m_accessCount; }
  bool NetworkFailure() const noexcept { return m_networkFailure; }
  // The Windows error of the last failed open, seek, read or lock.
  std::uint32_t LastError() const noexcept { return m_lastError; }
  bool LocksLost() const noexcept { return m_locksLost; }
  // Raises nativeCode with the locks-lost message when the locks are lost.
  void CheckLocksHeld(int nativeCode, const char* operation) const;

  // The pause between reopen tries (1000 ms); tests shorten it.
  void SetSleepProc(TSleepProc sleep) noexcept { m_sleep = sleep; }

 private:
  enum class TReopen { Retry, Failed, LocksLost };
  enum class TTried { Done, Failed, LocksLost };

  void CheckOpen(const char* operation) const;
  [[noreturn]] void RaiseLocksLost(int nativeCode, const char* operation) const;
  TReopen Reopen();
  // Closes the handle and opens the file again by name; false when it could
  // not be opened. Locks the old handle held are gone.
  bool ReplaceHandle();
  // Runs attempt (true on success); when it fails, Reopen, and run it once
  // more when the handle works again with its locks.
  template <class Attempt>
  TTried TryTwice(Attempt attempt);
  // TryTwice for a platform call answering a Windows error: a reopen that
  // lost the locks raises nativeCode; else the last error (0 on success).
  template <class Call>
  std::uint32_t CallTwice(int nativeCode, const char* operation, Call call);
  bool SeekOnce(std::int64_t position);
  bool ReadOnce(std::span<std::byte> buffer, std::int64_t position, std::size_t& done);
  std::int64_t QuietSize();
  bool LockOnce(std::int64_t length, std::int64_t position, bool lock);
  bool LockOrUnlock(std::int64_t length, std::int64_t position, bool lock);

  platform::TFileHandle m_handle;
  std::string m_fileName;
  std::uint8_t m_accessMode = kAccessReadWrite;
  std::uint8_t m_shareMode = kShareNone;
  bool m_opened = false;
  std::uint32_t m_accessCount = 0;
  bool m_networkFailure = false;
  bool m_locksLost = false;
  std::int64_t m_position = 0;
  std::uint32_t m_lastError = 0;
  TSleepProc m_sleep = nullptr;
};

}  // namespace vsx
