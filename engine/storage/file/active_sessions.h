// engine/storage/file/active_sessions.h
// TVSXActiveSessionsFile: who is connected to a database. The file is a
// direct-access internal file (page type 5) of MaxConnections bytes; byte n is
// the slot of session n, taken while its byte is locked. The byte values are
// never used. A single-user process holds every slot.
//
// Contract
//  * Open attaches the opened direct-access file; MaxSessions = its size.
//  * Every multi-process operation runs under the file's internal-file lock,
//    waited for 4500 x 20 ms. A wait that fails never lets the operation go on
//    unlocked: AddSession raises 20094, RemoveSession 20095,
//    UnregisterSingleUser 20241, CountActiveSessions 30484, and
//    RegisterSingleUser answers false.
//  * Giving the internal-file lock back must work, or the operation raises
//    20093 (AddSession), 20096 (RemoveSession), 20240 (RegisterSingleUser),
//    20241 (UnregisterSingleUser), 30484 (CountActiveSessions).
//  * Slot locks belong to the database file's handle: they vanish when the
//    process ends or closes the file. When the handle was replaced and lost
//    its locks, every operation raises its code at once instead of acting
//    as if slots were still held.
//  * Single-user mode: AddSession gives 0 without touching the file and
//    RemoveSession does nothing.
//  * Operations on a closed object raise 20156 (closed internal file).
// Threads: not thread-safe; the database data's critical section serialises
//  calls.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/file/internal_file_region.h"
#include "engine/storage/file/try_repeatedly.h"

namespace vsx {

class TVSXActiveSessionsFile {
 public:
  TVSXActiveSessionsFile() = default;

  void Open(std::unique_ptr<TVSXInternalFileRegion> file);
  void Close() noexcept { m_file.reset(); }
  bool Opened() const noexcept { return m_file != nullptr; }

  std::int32_t MaxSessions() const noexcept { return m_maxSessions; }
  bool MultiUser() const noexcept { return m_multiUser; }
  void SetMultiUser(bool value) noexcept { m_multiUser = value; }

  std::int32_t AddSession();
  void RemoveSession(std::int32_t sessionID);
  bool RegisterSingleUser();
  void UnregisterSingleUser();
  std::int32_t CountActiveSessions();

  void SetSleepProc(TVSXSleepProc sleep) noexcept { m_sleep = sleep; }

 private:
  TVSXInternalFileRegion& Checked(const char* operation) const;

  std::unique_ptr<TVSXInternalFileRegion> m_file;
  std::int32_t m_maxSessions = 0;
  bool m_multiUser = true;
  TVSXSleepProc m_sleep = SleepMilliseconds;
};

}  // namespace vsx
