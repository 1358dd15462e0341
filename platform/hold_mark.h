// platform/hold_mark.h
// THoldMark: tells other processes that this one holds a file for a while,
// through a shared lock on one far-off byte (kHoldMarkByte) taken by a
// descriptor of its own. That descriptor takes no share-mode locks
// (share_mode_lock.h), so the mark stands beside any handle of the file, an
// exclusive one included, and while the file is closed; a process that dies
// drops it with its descriptors.
//
// Contract
//  * Take(name) opens name for reading and takes the mark; 0 or the Windows
//    error (2 when the file is missing). Taking it while held releases the
//    old one first. Release (also the destructor) drops it.
//  * OthersHoldMark(name): whether a description other than the caller's
//    own probe holds the mark on name (another THoldMark of this process
//    counts); false for a missing file. The probe takes nothing.
//  * Several holders may hold the mark at once (shared locks). The mark
//    belongs to the file the name led to when it was taken: a file put in
//    that name's place later (a rewrite through a copy) is not marked until
//    the mark is taken again.
// Threads: one mark is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ofd_lock.h"

namespace platform {

// After the share-mode bytes (share_mode_lock.h).
inline constexpr std::int64_t kHoldMarkByte = kShareLockBase + 4;

class THoldMark {
 public:
  THoldMark() = default;
  ~THoldMark() { Release(); }
  THoldMark(const THoldMark&) = delete;
  THoldMark& operator=(const THoldMark&) = delete;
  // Moving hands the mark over without a moment unmarked.
  THoldMark(THoldMark&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  THoldMark& operator=(THoldMark&& other) noexcept {
    if (this != &other) {
      Release();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }

  std::uint32_t Take(const std::string& name);
  void Release() noexcept;
  bool Held() const noexcept { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

bool OthersHoldMark(const std::string& name);

}  // namespace platform
