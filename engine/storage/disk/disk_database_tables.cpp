// What the disk table data and the session ask of a disk database beyond its
// life and transactions: the table list, the tables lock, object ids and a
// few file-level services.
#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/file/lock_map.h"

namespace vsx {
namespace {

// Raised while the file is closed, while the lock handle is lost, or when every attempt at the
// tables lock fails.
constexpr int kErrTablesLocked = 20210;
constexpr int kErrTablesUnlock = 20211;
constexpr int kErrGetEntry = 20129;
constexpr int kErrDeleteEntry = 20130;
constexpr int kErrRenameEntry = 20131;
constexpr int kErrAddEntry = 20334;
constexpr int kErrTableNames = 20337;
constexpr int kErrObjectId = 30399;

}  // namespace

// Each table-list operation passes through here. The system files exist only while the database is
// open, so a closed one raises the code the caller chose. Call it with the critical section held,
// because the returned list goes away when the file closes.
TVSXTableListFile& TVSXDiskDatabaseData::TableList(int nativeCode) {
  if (!m_systemFiles) RaisePointerIsNil(nativeCode);
  return m_systemFiles->TableList();
}

void TVSXDiskDatabaseData::GetTableNames(std::vector<std::string>& list) {
  TVSXDatabaseLock lock(*this);
  list = TableList(kErrTableNames).GetTableNames();
}

void TVSXDiskDatabaseData::AddTableEntry(std::int32_t tableId, std::string_view name,
                                         std::int32_t metadataStart, std::int32_t mostUpdatedStart,
                                         std::int32_t locksStart) {
  TVSXDatabaseLock lock(*this);
  TVSXTableListFile& tables = TableList(kErrAddEntry);
  // If the change throws, Save is not reached.
  tables.AddTable(tableId, name, metadataStart, mostUpdatedStart, locksStart);
  tables.Save();
}

// The entry is returned by value, so the caller may use it after the critical section is released.
TVSXTableListEntry TVSXDiskDatabaseData::GetTableEntry(std::string_view name) {
  TVSXDatabaseLock lock(*this);
  return TableList(kErrGetEntry).GetTable(name);
}

void TVSXDiskDatabaseData::DeleteTableEntry(std::string_view name) {
  TVSXDatabaseLock lock(*this);
  TVSXTableListFile& tables = TableList(kErrDeleteEntry);
  tables.DeleteTable(name);
  tables.Save();
}

void TVSXDiskDatabaseData::RenameTableEntry(std::string_view name, std::string_view newName) {
  TVSXDatabaseLock lock(*this);
  TVSXTableListFile& tables = TableList(kErrRenameEntry);
  tables.RenameTable(name, newName);
  tables.Save();
}

// The critical section stays held through the whole wait, so the other locked operations of this
// object wait too, at worst about 90 seconds (4500 attempts of 20 ms).
void TVSXDiskDatabaseData::LockTables() {
  TVSXDatabaseLock lock(*this);
  if (!m_pageManager) throw EVSXException(kErrTablesLocked, "Database tables are locked");
  TVSXDatabaseFile& file = m_pageManager->DatabaseFile();
  file.CheckLocksHeld(kErrTablesLocked, "LockTables");
  // A handle that lost its locks can never get this one: no point waiting.
  const bool locked = TryRepeatedly(
      kLockAttempts, kLockSleepMs, [&] { return m_pageManager->LockTables() || file.LocksLost(); }, m_sleep);
  // The wait also ends with true when the handle lost its locks, so locked alone does not prove
  // that the lock was obtained. This check must come before the result is believed.
  file.CheckLocksHeld(kErrTablesLocked, "LockTables");
  if (!locked) throw EVSXException(kErrTablesLocked, "Database tables are locked");
}

void TVSXDiskDatabaseData::UnlockTables() {
  TVSXDatabaseLock lock(*this);
  // A closed database and a failed release give the same error.
  if (!m_pageManager || !m_pageManager->UnlockTables())
    throw EVSXException(kErrTablesUnlock, "Cannot unlock database tables");
}

std::int32_t TVSXDiskDatabaseData::GetNextObjectID() {
  TVSXDatabaseLock lock(*this);
  if (!m_pageManager) throw EVSXException(kErrObjectId, "Error - database file is not opened.");
  return m_pageManager->NextObjectID();
}

void TVSXDiskDatabaseData::TruncateDatabaseFile() {
  TVSXDatabaseLock lock(*this);
  if (m_pageManager) m_pageManager->TruncateFreeTail();
}

std::int32_t TVSXDiskDatabaseData::GetActiveSessionCount() {
  TVSXDatabaseLock lock(*this);
  return m_systemFiles ? m_systemFiles->ActiveSessions().CountActiveSessions() : 0;
}

bool TVSXDiskDatabaseData::GetRepairMode() const noexcept {
  // The page manager and its free-space manager are tested separately, since either pointer may be
  // null.
  const TVSXDatabaseFreeSpaceManager* freeSpace = m_pageManager ? m_pageManager->FreeSpace() : nullptr;
  return freeSpace && freeSpace->RepairMode();
}

void TVSXDiskDatabaseData::SetRepairMode(bool value) noexcept {
  TVSXDatabaseFreeSpaceManager* freeSpace = m_pageManager ? m_pageManager->FreeSpace() : nullptr;
  if (freeSpace) freeSpace->SetRepairMode(value);
}

}  // namespace vsx
