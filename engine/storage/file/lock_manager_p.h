// engine/storage/file/lock_manager_p.h
// Private helpers of TVSXDatabaseTableLockManager, shared by its table-lock
// and record-lock halves.
#pragma once

#include <string_view>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/lock_manager.h"

namespace vsx {

inline constexpr int kErrSessionSlot = 20200;
inline constexpr int kErrLocksRemain = 20201;
inline constexpr int kErrLockNotFound = 20202;
inline constexpr int kErrSetTableLock = 20203;
inline constexpr int kErrUnlockTable = 20204;
inline constexpr int kErrLockRecord = 20205;
inline constexpr int kErrUnlockRecord = 20206;
inline constexpr int kErrWriteLocksRemain = 20234;

// Holds the manager's critical section for one call, unless the caller
// already holds it for a longer operation. Sleep leaves it meanwhile, except
// when the section was not entered here or the operation keeps it throughout
// (commit conversion and release of transaction locks).
class TVSXDatabaseTableLockManager::TSectionHold {
 public:
  enum class TWhileSleeping { Leave, Keep };

  TSectionHold(platform::TCriticalSection& section, bool enter, TVSXSleepProc sleep,
               TWhileSleeping whileSleeping = TWhileSleeping::Leave)
      : m_section(section),
        m_entered(enter),
        m_leave(enter && whileSleeping == TWhileSleeping::Leave),
        m_sleep(sleep) {
    if (m_entered) m_section.Enter();
  }
  ~TSectionHold() {
    if (m_entered) m_section.Leave();
  }
  TSectionHold(const TSectionHold&) = delete;
  TSectionHold& operator=(const TSectionHold&) = delete;

  void Sleep(int milliseconds) {
    if (!m_leave) {
      m_sleep(milliseconds);
      return;
    }
    m_section.Leave();
    m_sleep(milliseconds);
    m_section.Enter();
  }

 private:
  platform::TCriticalSection& m_section;
  bool m_entered;
  bool m_leave;
  TVSXSleepProc m_sleep;
};

// A file whose locks vanished with a reopened handle must not be used as if
// they were still held.
inline void CheckLocksKept(TVSXTableLocksFile& file, int nativeCode, std::string_view message) {
  if (file.LocksLost()) {
    throw EVSXException::CreateFmt(nativeCode, "%s. The database file lost its locks",
                                   {std::string(message)});
  }
}

}  // namespace vsx
