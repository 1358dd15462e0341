// Table and record locks of a disk table between processes, and the read
// lock every read takes in multi-user mode.
#include <array>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/disk/disk_table_data.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/header_layout.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

// The view shows block A as the open handle reads it: the name led to the
// file that is open (a commit to another table landing in between only
// costs the view).
bool ShowsOpenFile(const platform::TMappedFileRegion& view, TVSXDatabaseFile& file, std::int64_t headerPos) {
  std::array<std::byte, kBlockASize> read{};
  try {
    file.ReadBufferExact(read, 0, headerPos);
  } catch (...) {
    return false;
  }
  for (std::size_t i = 0; i < read.size(); ++i)
    if (static_cast<std::uint8_t>(read[i]) != view.Byte(i)) return false;
  return true;
}

bool TellsPagesCache(std::uint8_t type) noexcept {
  return type == kTableLockRead || type == kTableLockWrite;
}

TVSXLockedRecord LockedRecordOf(const TVSXRecordID& recordID) {
  TVSXLockedRecord record{};
  recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(record.data(), TVSXRecordID::kSize));
  return record;
}

}  // namespace

bool TVSXDiskTableData::LockTable(std::int32_t sessionID, std::uint8_t type, std::int32_t attempts,
                                  std::int32_t delay, bool allowWriters) {
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) RaisePointerIsNil(20176);
  // The manager waits delay div 2 plus a random part below delay div 2
  // between attempts: the delay goes through as it is.
  if (!manager->LockTable(sessionID, type, *m_files.Locks, attempts, delay, false, allowWriters)) return false;
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  if (type == kTableLockRead) cache.IncLock1(sessionID, this);
  if (type == kTableLockWrite) cache.IncLock4(sessionID, this);
  return true;
}

bool TVSXDiskTableData::UnlockTable(std::int32_t sessionID, std::uint8_t type, bool onlyIfHeld) {
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) RaisePointerIsNil(20176);
  const bool unlocked = manager->UnlockTable(sessionID, type, *m_files.Locks, onlyIfHeld, false);
  if (unlocked && TellsPagesCache(type)) {
    TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
    if (type == kTableLockRead) cache.DecLock1(sessionID, this);
    if (type == kTableLockWrite) cache.DecLock4(sessionID, this);
  }
  return unlocked;
}

bool TVSXDiskTableData::LockRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::int32_t attempts,
                                   std::int32_t delay) {
  TVSXTableLock lock(*this);
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) RaisePointerIsNil(20176);
  return manager->LockRecord(sessionID, *m_files.Locks, LockedRecordOf(recordID), attempts, delay);
}

bool TVSXDiskTableData::UnlockRecord(std::int32_t sessionID, const TVSXRecordID& recordID) {
  TVSXTableLock lock(*this);
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) RaisePointerIsNil(20176);
  return manager->UnlockRecord(sessionID, *m_files.Locks, LockedRecordOf(recordID));
}

bool TVSXDiskTableData::BeginRead(TVSXCursor& cursor) {
  if (!MultiUser()) return true;
  const std::int32_t sessionID = cursor.SessionID();
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  // A statement (or an earlier read) of this session already holds a table
  // lock whose stamp is valid: no other process can have changed the table
  // since the stamp was read, so its counters, its pages and this session's
  // temporary indexes are current. The read only nests its lock (counted in
  // memory) and names the table for the page checks; reading the counters
  // block again for every row would cost a file read per row.
  const TVSXDTPCTableInfo& held = cache.TableInfo(sessionID, this);
  const bool current = held.LockCount1 + held.LockCount4 > 0 && held.StampValid;
  if (!LockTable(sessionID, kTableLockRead, kReadLockAttempts, kReadLockDelay, true)) return false;
  if (current) {
    cache.PushTable(sessionID, this);
    return true;
  }
  bool pushed = false;
  try {
    RefreshCountersForRead(sessionID, false);
    DiskPages().TablePagesCache().PushTable(sessionID, this);
    pushed = true;
    // Another process may have changed the rows since this session's
    // temporary indexes were built: rebuild the stale ones before the read.
    bool rebuilt = false;
    Indexes().RefreshTemporaryIndexes(cursor, rebuilt);
    if (rebuilt && m_temporaryPages) m_temporaryPages->ApplyChanges(sessionID);
  } catch (...) {
    if (pushed) DiskPages().TablePagesCache().PopTable(sessionID, this);
    UnlockTable(sessionID, kTableLockRead, true);
    throw;
  }
  return true;
}

void TVSXDiskTableData::RefreshCountersForRead(std::int32_t sessionID, bool stampFresh) {
  // The counters block is read past the cache (a few file reads) unless
  // nobody else has committed to the file since this session last read it
  // here and this process has committed nothing meanwhile: then it holds
  // what is in memory already. Block A's counter costs one read.
  TVSXDiskPageManager& pages = DiskPages();
  // Memory first: after a change of this process the block is read anyway,
  // without a look at block A.
  const bool unchanged = m_readCounters.Valid && m_readCounters.SessionID == sessionID &&
                         m_readCounters.CommitCounter == pages.CommitCounter() &&
                         m_readCounters.ChangeStamp == Records().ChangeStamp() &&
                         (stampFresh ? pages.KnownOtherWritersStamp() : pages.OtherWritersStamp()) ==
                             m_readCounters.Stamp;
  // Or this session wrote or read them last, under a lock that has kept
  // every other writer out since (its own inserts, one after another).
  if (unchanged || CountersHeldCurrent(sessionID)) {
    // What LoadMostUpdated leaves besides the counters: the stamp the page
    // checks compare with while the read lock is held.
    TVSXDiskTablePagesCacheManager& cache = pages.TablePagesCache();
    const TVSXDTPCTableInfo& info = cache.TableInfo(sessionID, this);
    if (info.LockCount1 + info.LockCount4 > 0) cache.SetStamp(sessionID, this, Records().ChangeStamp());
    return;
  }
  m_readCounters.Valid = false;
  // The stamp as last taken, not read again: a commit made since it was
  // taken still moves the next one, so the load is only ever trusted less.
  const std::uint64_t stamp = pages.KnownOtherWritersStamp();
  LoadMostUpdated(sessionID);
  m_readCounters = {true, sessionID, stamp, pages.CommitCounter(), Records().ChangeStamp()};
}

void TVSXDiskTableData::EndRead(TVSXCursor& cursor) noexcept {
  if (!MultiUser()) return;
  const std::int32_t sessionID = cursor.SessionID();
  try {
    DiskPages().TablePagesCache().PopTable(sessionID, this);
    UnlockTable(sessionID, kTableLockRead, true);
  } catch (...) {
    // The read is over; a lock the manager could not give back goes with the
    // session.
  }
}

bool TVSXDiskTableData::ReadTakesLock(std::int32_t sessionID) {
  // In a designer the file is closed between operations: nothing is kept.
  if (!MultiUser() || !m_recordManager || DesignTimeMode()) return false;
  const TVSXDTPCTableInfo& held = DiskPages().TablePagesCache().TableInfo(sessionID, this);
  return !(held.LockCount1 + held.LockCount4 > 0 && held.StampValid);
}

bool TVSXDiskTableData::TakeRowsStamp(std::int32_t sessionID, TVSXRowsStamp& stamp) {
  if (!MultiUser() || !m_recordManager) return false;
  TVSXDiskPageManager& pages = DiskPages();
  const TVSXDTPCTableInfo& held = pages.TablePagesCache().TableInfo(sessionID, this);
  if (held.LockCount1 + held.LockCount4 == 0) return false;
  // The stamp as last taken: while the lock is held nobody else commits to
  // the table, and one taken before the lock only makes the rows look stale
  // sooner (the next check finds the commit made in between).
  stamp = {sessionID, pages.KnownOtherWritersStamp(), pages.CommitCounter(), Records().ChangeStamp()};
  // Under the read lock nobody commits to this table; a commit to another
  // one seen here only makes the rows look stale sooner.
  const std::optional<std::int32_t> fileCounter = MappedCommitCounter();
  stamp.Mapped = fileCounter.has_value();
  stamp.FileCommitCounter = fileCounter.value_or(0);
  return true;
}

bool TVSXDiskTableData::RowsStillCurrent(const TVSXRowsStamp& stamp) {
  TVSXTableLock lock(*this);
  if (!MultiUser() || !m_recordManager) return false;
  TVSXDiskPageManager& pages = DiskPages();
  if (stamp.CommitCounter != pages.CommitCounter() || stamp.ChangeStamp != Records().ChangeStamp()) return false;
  // Rows copied under the lock stay what a read would give until the next
  // commit: every commit moves the header's counter (one that is still
  // being written, or was rolled back, has not changed what is committed).
  if (stamp.Mapped) {
    const std::optional<std::int32_t> fileCounter = MappedCommitCounter();
    return fileCounter && *fileCounter == stamp.FileCommitCounter;
  }
  return pages.OtherWritersStamp() == stamp.OtherWriters;
}

std::optional<std::int32_t> TVSXDiskTableData::MappedCommitCounter() {
  TVSXDiskPageManager& pages = DiskPages();
  TVSXDatabaseFile& file = pages.DatabaseFile();
  if (!file.Opened() || file.LocksLost()) return std::nullopt;
  if (!m_headerViewTried) {
    // Tried once per load: a file that cannot be mapped is checked by reads.
    // The file is shared while it is open multi-user, so its name leads to
    // it; a handle that had to be opened again has lost its locks (above).
    m_headerViewTried = true;
    auto view = std::make_unique<platform::TMappedFileRegion>();
    if (view->MapFile(file.FileName(), pages.Positions().HeaderPos, static_cast<std::size_t>(kBlockASize)) &&
        ShowsOpenFile(*view, file, pages.Positions().HeaderPos))
      m_headerView = std::move(view);
  }
  if (!m_headerView) return std::nullopt;
  std::uint32_t counter = 0;
  for (std::size_t i = 0; i < 4; ++i)
    counter |= static_cast<std::uint32_t>(m_headerView->Byte(block_a::kCommitCounter + i)) << (8 * i);
  return static_cast<std::int32_t>(counter);
}

// Physical record numbers and counts read under the same read lock as the
// shared navigation's.
void TVSXDiskTableData::SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::SetPhysicalRecNo);
  Records().LocateRecNo(cursor.SessionID(), cursor.CurrentPosition, recNo);
}

std::int64_t TVSXDiskTableData::GetPhysicalRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::GetPhysicalRecNo);
  return Records().GetRecNo(cursor.SessionID(), cursor.CurrentPosition);
}

std::int64_t TVSXDiskTableData::GetPhysicalRecordCount(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!MultiUser()) return Records().RecordCount();
  const std::int32_t sessionID = cursor.SessionID();
  if (!LockTable(sessionID, kTableLockRead, kReadLockAttempts, kReadLockDelay, true))
    throw EVSXException(20218, "Table is locked");
  try {
    LoadMostUpdated(sessionID);
  } catch (...) {
    UnlockTable(sessionID, kTableLockRead, true);
    throw;
  }
  UnlockTable(sessionID, kTableLockRead, true);
  return Records().RecordCount();
}

}  // namespace vsx
