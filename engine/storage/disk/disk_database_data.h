// engine/storage/disk/disk_database_data.h
// TVSXDiskDatabaseData: the database data (engine/storage/table/
// database_data.h) of one database file, shared by every session of the
// process that opens that file under one session name. It opens the file
// when its first session connects and closes it when the last one leaves,
// gives sessions their SessionID, keeps single-user and multi-user mode
// apart, creates new database files with their system structures, commits
// and rolls back sessions' changes (with the table locks of a transaction),
// and gives the disk table data the table list and the tables lock.
//
// States: closed --first ConnectSession--> open --last DisconnectSession-->
// closed; CreateDatabase writes a new file and closes it again (one that
// fails is deleted). While open it holds the disk page manager (also the
// base's page manager), the system files (system_files.h) and the table lock
// manager; while closed none of them. An open that fails closes the file
// again before the error leaves; so does a first connection that fails after
// the open.
// Invariants (between calls, under the critical section)
//  1. The file is open <=> the page manager, the system files and the lock
//     manager exist.
//  2. Every listed session has its own SessionID; in multi-user mode that
//     slot's byte is locked through this object's file handle.
//  3. SingleUserRegistered => single-user mode and the file is open.
//
// Errors: EVSXException with the codes given at each operation; the page
//  manager's and the system files' codes (20330 a damaged directory) pass
//  unchanged.
// Lock order: the open-database list's lock, then this object's critical
//  section, then the table lock manager's.
// Threads: any thread; every operation but FlushBuffers runs under the
//  critical section. FlushBuffers is called by a connected session, which
//  keeps the file open, and flushes without the lock so that a long flush
//  holds nobody up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/base/password.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/lock_manager.h"
#include "engine/storage/file/system_files.h"
#include "engine/storage/file/table_list.h"
#include "engine/storage/file/table_locks_opener.h"
#include "engine/storage/file/try_repeatedly.h"
#include "engine/storage/table/database_data.h"

namespace vsx {

// What the local session gives a new disk database data.
struct TVSXDiskDatabaseSettings {
  std::string FileName;
  std::string SessionName;  // multi-user only; empty otherwise
  TVSXPassword Password;
  bool ReadOnly = false;
  std::int32_t MaxConnections = 500;
  std::int32_t PageSize = TVSXDiskPageManager::kDefaultPageSize;
  std::int32_t PagesPerExtent = TVSXDiskPageManager::kDefaultPagesPerExtent;
};

class TVSXDiskDatabaseData : public TVSXDatabaseData {
 public:
  explicit TVSXDiskDatabaseData(const TVSXDiskDatabaseSettings& settings);
  ~TVSXDiskDatabaseData() override;

  // TVSXDatabaseData
  // The session's ID: multi-user, its slot in the active-sessions file,
  // locked while it is connected (several processes share the file);
  // single-user, this process holds every slot of the file (or works
  // read-only when another process holds one) and each session gets the
  // lowest slot no other session of this object has, so sessions never share
  // an ID and each commits and rolls back only its own changes. No free slot:
  // 20094; a mode other than the file's: 20235.
  void ConnectSession(TVSXBaseSession& session) override;
  // A session that leaves inside a transaction is rolled back first, so the
  // next session given its slot inherits nothing.
  void DisconnectSession(TVSXBaseSession& session) override;
  // The tables of the file, from the table list read again.
  void GetTableNames(std::vector<std::string>& list) override;
  // 20333 fewer than one connection; 20237 page size or pages per extent
  // outside the file format; 20338 a new file that was not written whole (it
  // is deleted).
  void CreateDatabase() override;
  // A disk table data (disk_table_data.h).
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override;
  std::int32_t GetNextObjectID() override;
  // The session's table locks of the transaction are turned into write locks
  // (LockModifiedTables, else 20233); its changed pages are refused with
  // 20336 when one of them was written by another session since it took its
  // copy (write_conflicts.h); its pages are written; the file is flushed when
  // asked; the transaction's table locks are released. A failure after the
  // locks were converted leaves them until the session rolls back. A
  // read-only database refuses a commit that would write (20339); the changes
  // stay for the session to roll back. The lock steps run in either mode: in
  // single-user mode the lists are empty unless the table layer took locks
  // between the sessions of this process, which keeps two of them from
  // writing one table at once.
  void Commit(std::int32_t sessionID, bool flush) override;
  // The transaction's table locks are released, then the session's pages
  // discarded and the tables refreshed (the base's Rollback).
  void Rollback(std::int32_t sessionID) override;
  void FlushBuffers() override;

  bool IsOpen() const noexcept { return m_pageManager != nullptr; }
  bool IsEncrypted() const noexcept { return m_pageManager && m_pageManager->IsEncrypted(); }
  // Before the open what the first session offered; afterwards the file's
  // cipher index.
  const TVSXPassword& GetPasswordRec() const noexcept { return m_password; }
  // The free pages at the end of the file cut off; nothing while closed.
  void TruncateDatabaseFile();
  // The sessions registered in the file by every process; 0 while closed.
  std::int32_t GetActiveSessionCount();

  // The tables lock between processes (4500 x 20 ms; 20210, 20211 on
  // release), around creating, dropping, renaming and opening tables.
  void LockTables();
  void UnlockTables();

  // The table list, for the disk table data; each change is saved in session
  // -2 (applied by the caller). While closed: 20334 (add), 20129 (get), 20130
  // (delete), 20131 (rename), 20337 (names).
  void AddTableEntry(std::int32_t tableId, std::string_view name, std::int32_t metadataStart,
                     std::int32_t mostUpdatedStart, std::int32_t locksStart);
  TVSXTableListEntry GetTableEntry(std::string_view name);
  void DeleteTableEntry(std::string_view name);
  void RenameTableEntry(std::string_view name, std::string_view newName);

  // The free-space manager's repair mode; false and no effect while closed.
  bool GetRepairMode() const noexcept;
  void SetRepairMode(bool value) noexcept;

  // The creation settings; once open, the file's.
  std::int32_t MaxConnections() const noexcept { return m_maxConnections; }
  std::int32_t PageSize() const noexcept { return m_pageSize; }
  std::int32_t PagesPerExtent() const noexcept { return m_pagesPerExtent; }
  bool SingleUserRegistered() const noexcept { return m_singleUserRegistered; }

  // While open, else null.
  TVSXDiskPageManager* DiskPageManager() const noexcept { return m_pageManager; }
  TVSXDatabaseTableLockManager* LockManager() const noexcept { return m_lockManager.get(); }
  TVSXSystemFiles* SystemFiles() const noexcept { return m_systemFiles.get(); }
  TVSXDiskTableLocksOpener* TableLocksOpener() const noexcept { return m_locksOpener.get(); }

  // The pause of every lock wait of this database and the objects it opens
  // from now on (tests count or forbid them).
  void SetSleepProc(TVSXSleepProc sleep) noexcept { m_sleep = sleep; }

 private:
  void OpenFile(TVSXBaseSession& session);
  // Frees the open objects and closes the file; a failed close is reported
  // after everything is freed.
  void CloseFile();
  void CloseFileQuietly() noexcept;
  void RegisterSession(TVSXBaseSession& session);
  std::int32_t FreeSingleUserSlot() const;
  TVSXTableListFile& TableList(int nativeCode);

  TVSXPassword m_password;
  bool m_requestedReadOnly;
  std::int32_t m_maxConnections;
  std::int32_t m_pageSize;
  std::int32_t m_pagesPerExtent;
  bool m_singleUserRegistered = false;
  TVSXSleepProc m_sleep = SleepMilliseconds;

  TVSXDiskPageManager* m_pageManager = nullptr;  // owned by the base while open
  std::unique_ptr<TVSXSystemFiles> m_systemFiles;
  std::unique_ptr<TVSXDiskTableLocksOpener> m_locksOpener;
  std::unique_ptr<TVSXDatabaseTableLockManager> m_lockManager;
};

}  // namespace vsx
