// engine/storage/file/internal_file_lock_guard.h
// TVSXInternalFileLockGuard: holds the internal-file lock of one
// direct-access file for a scope, so that every path out of an operation,
// errors included, gives it back and no other process is left waiting.
//
// Contract
//  * TryOnce(), Acquire(tries, sleepMs, sleep): take it; true when held.
//  * Release(): gives the lock back and reports whether that worked; after it
//    the guard holds nothing. Keep() hands the held lock over to the caller
//    (an exclusive table lock keeps it beyond the operation).
//  * The destructor releases a still-held lock best-effort and never throws.
// Threads: the guard belongs to the calling thread.
#pragma once

#include "engine/storage/file/internal_file_region.h"

namespace vsx {

class TVSXInternalFileLockGuard {
 public:
  explicit TVSXInternalFileLockGuard(TVSXInternalFileRegion& file) noexcept : m_file(file) {}
  ~TVSXInternalFileLockGuard() {
    if (!m_held) return;
    try {
      m_file.UnlockFile();
    } catch (...) {
      // A failed release in unwinding is reported by the operation's own error.
    }
  }
  TVSXInternalFileLockGuard(const TVSXInternalFileLockGuard&) = delete;
  TVSXInternalFileLockGuard& operator=(const TVSXInternalFileLockGuard&) = delete;

  bool TryOnce() {
    m_held = m_file.LockFile();
    return m_held;
  }
  // sleep(ms) is called after every failed attempt (it may leave and
  // re-enter the caller's critical section).
  template <class Sleep>
  bool Acquire(int tries, int sleepMs, Sleep&& sleep) {
    for (int i = 0; i < tries; ++i) {
      if (TryOnce()) return true;
      sleep(sleepMs);
    }
    return false;
  }
  bool Release() {
    if (!m_held) return true;
    m_held = false;
    return m_file.UnlockFile();
  }
  void Keep() noexcept { m_held = false; }
  bool Held() const noexcept { return m_held; }

 private:
  TVSXInternalFileRegion& m_file;
  bool m_held = false;
};

}  // namespace vsx
