// engine/storage/file/system_files.h
// TVSXSystemFiles: the three system structures of an open database file, the
// system directory (system_directory.h), the active-sessions file
// (active_sessions.h) and the table list (table_list.h), with the internal
// files under them.
//
// Creating them (CreateSystemFiles), in session -2 of the page manager of a
// new file, in this order so that the directory gets page 2, the first page
// a new file hands out:
//   1. the system directory (page 2);
//   2. the active-sessions file, a direct-access file of maxConnections
//      bytes, one slot a byte;
//   3. the table list, empty;
//   4. the directory's entries, kind 2 (active sessions) first, then kind 1
//      (table list), saved.
// Nothing is applied: the caller applies session -2, which writes every page
// in one commit, or discards it.
//
// Opening them (the constructor): the directory is loaded from page 2, the
// active-sessions file opened at its entry (MaxSessions = its size), the
// table list opened at its entry and loaded. A directory without either entry
// raises 20330; the files' own errors pass unchanged.
//
// The page manager must outlive the object. Closing frees the objects only:
// the slots this process holds are released when the page manager closes the
// database file.
// Threads: not thread-safe; the database data's critical section serialises
//  calls.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/file/active_sessions.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_db_transacted_file.h"
#include "engine/storage/file/system_directory.h"
#include "engine/storage/file/table_list.h"

namespace vsx {

// The system structures of a new database, left in session -2 (not applied).
void CreateSystemFiles(TVSXDiskPageManager& pageManager, std::int32_t maxConnections);

class TVSXSystemFiles {
 public:
  explicit TVSXSystemFiles(TVSXDiskPageManager& pageManager);
  TVSXSystemFiles(const TVSXSystemFiles&) = delete;
  TVSXSystemFiles& operator=(const TVSXSystemFiles&) = delete;

  TVSXSystemDirectory& Directory() noexcept { return m_directory; }
  TVSXActiveSessionsFile& ActiveSessions() noexcept { return m_activeSessions; }
  TVSXTableListFile& TableList() noexcept { return m_tableList; }

 private:
  TVSXInternalDBTransactedAccessFile m_directoryFile;
  TVSXInternalDBTransactedAccessFile m_tableListFile;
  TVSXSystemDirectory m_directory{m_directoryFile};
  TVSXActiveSessionsFile m_activeSessions;
  TVSXTableListFile m_tableList{m_tableListFile};
};

}  // namespace vsx
