// platform/file_handle.h
// TFileHandle: one open file with Windows semantics carried over to POSIX:
// positional reads and writes (pread, pwrite), size (fstat, ftruncate), flush
// (fdatasync), share modes between handles and processes, and byte-range locks
// as LockFile / UnlockFile give them.
//
// Contract
//  * Every call answers a Windows error code (platform/win_error.h), 0 on
//    success; nothing throws. A closed handle answers ERROR_INVALID_HANDLE (6).
//  * Open(name, access, share, creation): share modes are enforced between all
//    handles of all processes (platform/share_mode_lock.h); a refused open is
//    ERROR_SHARING_VIOLATION (32). CreateAlways over an existing file first
//    checks that no handle has it open (32 otherwise, the file untouched), then
//    replaces it, read-only permission or not. TruncateAlways and
//    TruncateDeleteOnClose (platform/file_modes.h) need ReadWrite access and
//    empty the file only once its share modes allowed the open.
//  * AdoptTemporary takes over the descriptor of a new private temporary file
//    (platform/temp_file.h): read-write, exclusive, Name() the name it had.
//  * Read(position, buffer, done): a short read at the end of the file is a
//    success with done < buffer size. Write writes everything or fails; a
//    read-only handle cannot write or resize (ERROR_ACCESS_DENIED, 5).
//  * Lock(position, length): open-file-description locks, never blocking.
//    Locks belong to this handle: another handle of the same process is
//    refused like another process. A byte already held by this handle cannot
//    be locked again. Every refusal is ERROR_LOCK_VIOLATION (33). Locks may lie
//    past the end of the file (below kShareLockBase). A read-only handle takes
//    shared locks: they exclude writers' locks but not each other.
//  * Unlock(position, length) succeeds only for a range held exactly as it was
//    locked; otherwise ERROR_NOT_LOCKED (158).
//  * TestLock(position, length) answers as Lock would at that moment (the
//    same refusals and injected faults) and takes nothing: one call where a
//    lock and an unlock would be two.
//  * Close releases this handle's locks only. Reads and writes are not refused
//    over bytes that another handle has locked (POSIX locks are advisory);
//    engine code never relies on that refusal.
//  * A handle whose file went away underneath (stale network handle, or
//    FileFaults::BreakHandles) fails every call; GetSize failing is how callers
//    detect it. Reopening means Close and Open by name with the same modes.
//  * A forked child shares the parent's open descriptions and thereby its
//    locks; open files after fork when processes must exclude each other.
// Threads: one handle is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "platform/file_modes.h"
#include "platform/temp_file.h"

namespace platform {

class TFileHandle {
 public:
  TFileHandle() = default;
  ~TFileHandle();  // closes, ignoring failures
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  std::uint32_t Open(const std::string& name, TFileAccess access, TFileShare share, TFileCreation creation);
  std::uint32_t AdoptTemporary(TempFile file);
  // Always leaves the handle closed; reports a failure of the close itself.
  std::uint32_t Close();
  bool IsOpen() const noexcept { return m_fd >= 0; }
  // The system's descriptor, -1 while closed; owned by the handle.
  int Descriptor() const noexcept { return m_fd; }

  std::uint32_t Read(std::int64_t position, std::span<std::byte> buffer, std::size_t& done);
  std::uint32_t Write(std::int64_t position, std::span<const std::byte> buffer);
  std::uint32_t GetSize(std::int64_t& size);
  std::uint32_t SetSize(std::int64_t size);
  std::uint32_t Flush();

  std::uint32_t Lock(std::int64_t position, std::int64_t length);
  std::uint32_t Unlock(std::int64_t position, std::int64_t length);
  std::uint32_t TestLock(std::int64_t position, std::int64_t length);
  // Number of ranges this handle holds.
  std::size_t HeldLockCount() const noexcept { return m_locks.size(); }
  // Whether this handle holds exactly that range, as Unlock needs it.
  bool Holds(std::int64_t position, std::int64_t length) const noexcept {
    const auto it = m_locks.find(position);
    return it != m_locks.end() && it->second == length;
  }

  const std::string& Name() const noexcept { return m_name; }
  // Whether Name() still leads to the file this handle has open (not
  // deleted, renamed away or replaced since); false while closed.
  bool StillNamed() const noexcept;
  TFileAccess Access() const noexcept { return m_access; }
  TFileShare Share() const noexcept { return m_share; }

 private:
  std::uint32_t Injected(int op);
  bool OverlapsHeld(std::int64_t position, std::int64_t length) const;

  int m_fd = -1;
  std::string m_name;
  TFileAccess m_access = TFileAccess::Read;
  TFileShare m_share = TFileShare::Exclusive;
  std::uint64_t m_serial = 0;
  std::map<std::int64_t, std::int64_t> m_locks;  // start -> length, never overlapping
};

}  // namespace platform
