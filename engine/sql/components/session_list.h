// engine/sql/components/session_list.h
// TVSXSessionList: the process's list of sessions (session.h), with the
// session "Default" that every empty session name means, and the start-up
// and shut-down of the component layer.
//
// Start-up (StartUpComponentLayer; SessionList() and DefaultSession() run it
// on first use, so a program or a test need not call it itself):
//  1. the engine's start-up (engine_startup.h) and the open-database list
//     with MEMORY and TEMP in it (built_in_databases.h);
//  2. DesignTimeMode cleared;
//  3. the session list and the default session, named "Default".
// Shut-down (ShutDownComponentLayer; a later use starts the layer afresh):
//  1. the default session is freed, which closes its database components
//     and frees those it created; every other session still registered is
//     made inactive (its own database components closed) and forgotten by
//     the list: its owner or creator frees it;
//  2. MEMORY and TEMP are freed (20332 when a session is still connected to
//     one; the layer is then stopped all the same);
//  3. the wide-string cells still held are freed (session_wide_string_cells.h).
//
// Lookups (names compare ignoring case, with the platform's collation):
//  * FindSession(""): the default session; otherwise the first session of
//    that name, or null.
//  * GetSession(name): FindSession, else EVSXException 20002
//    "Invalid session name '%s'".
// Automatic session numbers: TakeAutoNumber gives the lowest unused number
// (from 0) and marks it; ReleaseAutoNumber frees it.
//
// Locks: the list has its own lock (adding, finding, removing sessions).
// GlobalSessionLock() is the one process-wide re-entrant lock of the
// sessions' database lists and of connecting databases; it outlives the
// list. Order: the global session lock, then the list's lock; never the
// reverse.
// Threads: any thread.
#pragma once

#include <string_view>
#include <vector>

#include "platform/bits.h"
#include "platform/critical_section.h"
#include "platform/thread_list.h"

namespace vsx {

class TVSXSession;

inline constexpr std::string_view kDefaultSessionName = "Default";

class TVSXSessionList {
 public:
  TVSXSessionList();
  ~TVSXSessionList();
  TVSXSessionList(const TVSXSessionList&) = delete;
  TVSXSessionList& operator=(const TVSXSessionList&) = delete;

  // Appends; the first session ever added becomes the first session (the one
  // that takes the engine's shared handle).
  void AddSession(TVSXSession* session);
  void RemoveSession(TVSXSession* session) noexcept;
  TVSXSession* GetSession(std::string_view name);
  TVSXSession* FindSession(std::string_view name);
  TVSXSession* GetDefaultSession() const noexcept { return m_defaultSession; }
  // A copy of the list, taken under its lock.
  std::vector<TVSXSession*> Sessions();

  int TakeAutoNumber();
  void ReleaseAutoNumber(int number);

 private:
  friend void StartUpComponentLayer();
  friend void ShutDownComponentLayer();
  // Frees the default session and lets go of every other one.
  void FreeAllSessions() noexcept;

  platform::TThreadList<TVSXSession*> m_sessions;
  platform::TBits m_autoNumbers;
  TVSXSession* m_defaultSession = nullptr;
  bool m_firstAdded = false;
};

void StartUpComponentLayer();
void ShutDownComponentLayer();
bool ComponentLayerStarted() noexcept;

// The list, starting the layer when it is not running.
TVSXSessionList& SessionList();
// The list while the layer runs, else null (for those leaving it).
TVSXSessionList* RunningSessionList() noexcept;
TVSXSession& DefaultSession();

platform::TCriticalSection& GlobalSessionLock() noexcept;

// Session and database names compare so: ignoring case, by the collation.
bool SameComponentName(std::string_view a, std::string_view b) noexcept;

}  // namespace vsx
