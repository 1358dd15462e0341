#include "engine/storage/file/active_sessions.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_file_lock_guard.h"
#include "engine/storage/file/lock_map.h"

namespace vsx {
namespace {

constexpr int kErrClosed = 20156;
constexpr int kErrAddUnlock = 20093;
constexpr int kErrNoSlot = 20094;
constexpr int kErrRemoveSlot = 20095;
constexpr int kErrRemoveUnlock = 20096;
constexpr int kErrRegisterUnlock = 20240;
constexpr int kErrUnregister = 20241;
constexpr int kErrCount = 30484;

const char* const kUnlockSessionsFile = "Cannot unlock sessions file";

[[noreturn]] void RaiseNotLocked(int nativeCode) {
  throw EVSXException(nativeCode, "Cannot lock sessions file");
}

// Takes the internal-file lock for one operation; the guard gives it back on
// every path out.
void LockSessionsFile(TVSXInternalFileRegion& file, TVSXInternalFileLockGuard& guard, int nativeCode,
                      TVSXSleepProc sleep) {
  if (file.LocksLost()) RaiseNotLocked(nativeCode);
  if (!guard.Acquire(kLockAttempts, kLockSleepMs, sleep)) RaiseNotLocked(nativeCode);
}

void UnlockSessionsFile(TVSXInternalFileLockGuard& guard, int nativeCode) {
  if (!guard.Release()) throw EVSXException(nativeCode, kUnlockSessionsFile);
}

}  // namespace

void TVSXActiveSessionsFile::Open(std::unique_ptr<TVSXInternalFileRegion> file) {
  if (!file) RaiseNilPointer(kErrClosed);
  m_maxSessions = file->GetSize();
  m_file = std::move(file);
}

TVSXInternalFileRegion& TVSXActiveSessionsFile::Checked(const char* operation) const {
  if (!m_file) {
    throw EVSXException::CreateFmt(kErrClosed, "Cannot perform this operation (%s) on closed internal file",
                                   {std::string(operation)});
  }
  return *m_file;
}

std::int32_t TVSXActiveSessionsFile::AddSession() {
  if (!m_multiUser) return 0;
  auto& file = Checked("AddSession");
  TVSXInternalFileLockGuard guard(file);
  LockSessionsFile(file, guard, kErrNoSlot, m_sleep);
  for (std::int32_t slot = 0; slot < m_maxSessions; ++slot) {
    // A slot held by any handle, this process's own included, cannot be locked.
    if (!file.LockByte(slot)) continue;
    if (!guard.Release()) {
      file.UnlockByte(slot);
      throw EVSXException(kErrAddUnlock, kUnlockSessionsFile);
    }
    return slot;
  }
  throw EVSXException(kErrNoSlot,
                      "Cannot connect session. Maximum connections quantity exceeded or database is open in "
                      "single-user mode");
}

void TVSXActiveSessionsFile::RemoveSession(std::int32_t sessionID) {
  if (!m_multiUser) return;
  auto& file = Checked("RemoveSession");
  TVSXInternalFileLockGuard guard(file);
  LockSessionsFile(file, guard, kErrRemoveSlot, m_sleep);
  if (sessionID < 0 || sessionID >= m_maxSessions || !file.UnlockByte(sessionID)) {
    throw EVSXException(kErrRemoveSlot, "Cannot disconnect session");
  }
  UnlockSessionsFile(guard, kErrRemoveUnlock);
}

bool TVSXActiveSessionsFile::RegisterSingleUser() {
  auto& file = Checked("RegisterSingleUser");
  if (file.LocksLost()) RaiseNotLocked(kErrRegisterUnlock);
  TVSXInternalFileLockGuard guard(file);
  // The usual reason for a failed wait is another process using the file:
  // the database is not ours alone.
  if (!guard.Acquire(kLockAttempts, kLockSleepMs, m_sleep)) return false;
  if (file.IsRegionLocked(0, m_maxSessions)) {
    UnlockSessionsFile(guard, kErrRegisterUnlock);
    return false;
  }
  for (std::int32_t slot = 0; slot < m_maxSessions; ++slot) {
    if (file.LockByte(slot)) continue;
    // Someone slipped in between the test and the lock: give back what we took.
    for (std::int32_t taken = 0; taken < slot; ++taken) file.UnlockByte(taken);
    UnlockSessionsFile(guard, kErrRegisterUnlock);
    return false;
  }
  UnlockSessionsFile(guard, kErrRegisterUnlock);
  return true;
}

void TVSXActiveSessionsFile::UnregisterSingleUser() {
  auto& file = Checked("UnregisterSingleUser");
  TVSXInternalFileLockGuard guard(file);
  LockSessionsFile(file, guard, kErrUnregister, m_sleep);
  for (std::int32_t slot = 0; slot < m_maxSessions; ++slot) file.UnlockByte(slot);
  UnlockSessionsFile(guard, kErrUnregister);
}

std::int32_t TVSXActiveSessionsFile::CountActiveSessions() {
  auto& file = Checked("CountActiveSessions");
  TVSXInternalFileLockGuard guard(file);
  LockSessionsFile(file, guard, kErrCount, m_sleep);
  std::int32_t count = 0;
  for (std::int32_t slot = 0; slot < m_maxSessions; ++slot) {
    if (file.IsByteLocked(slot)) ++count;
  }
  UnlockSessionsFile(guard, kErrCount);
  return count;
}

}  // namespace vsx
