// The life of a disk table: its managers, creating, opening, closing,
// deleting, renaming and emptying it, and the structure changes that rewrite
// its metadata.
#include "engine/storage/disk/disk_table_data.h"

#include <exception>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/memory_page_manager.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/table_operation.h"

namespace vsx {
namespace {

constexpr std::int32_t kEngineSession = kEngineSessionID;

// Puts a cursor's flags back at the end of a structure operation.
class TCursorFlagsKeeper {
 public:
  explicit TCursorFlagsKeeper(TVSXCursor& cursor)
      : m_cursor(cursor), m_exclusive(cursor.Exclusive), m_lockHeld(cursor.TableLockHeld) {}
  ~TCursorFlagsKeeper() {
    m_cursor.Exclusive = m_exclusive;
    m_cursor.TableLockHeld = m_lockHeld;
  }
  TCursorFlagsKeeper(const TCursorFlagsKeeper&) = delete;
  TCursorFlagsKeeper& operator=(const TCursorFlagsKeeper&) = delete;

 private:
  TVSXCursor& m_cursor;
  bool m_exclusive;
  bool m_lockHeld;
};

// The database tables lock for a scope; a failed release is reported only
// when nothing else is on its way out.
class TTablesLockHold {
 public:
  explicit TTablesLockHold(TVSXDiskDatabaseData& disk) : m_disk(disk) { m_disk.LockTables(); }
  ~TTablesLockHold() {
    if (!m_held) return;
    try {
      m_disk.UnlockTables();
    } catch (...) {
    }
  }
  void Release() {
    m_held = false;
    m_disk.UnlockTables();
  }
  TTablesLockHold(const TTablesLockHold&) = delete;
  TTablesLockHold& operator=(const TTablesLockHold&) = delete;

 private:
  TVSXDiskDatabaseData& m_disk;
  bool m_held = true;
};

void DiscardQuietly(TVSXPageManager& pages, std::int32_t sessionID) noexcept {
  try {
    pages.DiscardChanges(sessionID);
  } catch (...) {
  }
}

}  // namespace

TVSXDiskTableData::TVSXDiskTableData(TVSXDiskDatabaseData& database) : TVSXTableData(database), m_disk(database) {}

TVSXDiskTableData::~TVSXDiskTableData() {
  FreeManagers();
}

TVSXDiskPageManager& TVSXDiskTableData::DiskPages() const {
  TVSXDiskPageManager* pages = m_disk.DiskPageManager();
  if (!pages) throw EVSXException(30399, "Error - database file is not opened.");
  return *pages;
}

TVSXDiskRecordManager* TVSXDiskTableData::DiskRecords() const noexcept {
  return static_cast<TVSXDiskRecordManager*>(m_recordManager.get());
}

TVSXDiskRecordManager& TVSXDiskTableData::Records() const {
  if (!m_recordManager) throw EVSXException(20135, "Nil pointer occured");
  return *DiskRecords();
}

TVSXPageManager* TVSXDiskTableData::TemporaryPages() const noexcept {
  return m_temporaryPages.get();
}

bool TVSXDiskTableData::MultiUser() const noexcept {
  return m_disk.MultiUser();
}

// ---- managers ----

void TVSXDiskTableData::CreateManagers() {
  if (!m_fieldManager) m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
  if (!m_indexManager) {
    // Temporary indexes are one process's own: their pages stay in memory.
    m_temporaryPages = std::make_unique<TVSXMemoryPageManager>();
    m_indexManager = std::make_unique<TVSXBaseIndexManager>(*this, nullptr, m_temporaryPages.get());
  }
  if (!m_constraintManager) m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
}

void TVSXDiskTableData::CreateRecordManager() {
  CreateManagers();
  m_blobManager.reset();  // it borrows the record manager
  auto records = std::make_unique<TVSXDiskRecordManager>(DiskPages(), m_fieldManager->FieldDefs(), m_objectID);
  records->InitRecordManager(GetRecordBufferSize(), GetRecordSize(), m_fieldManager->FieldDefs().GetCount());
  m_recordManager = std::move(records);
  m_blobManager = std::make_unique<TVSXDiskBlobManager>(DiskPages(), m_fieldManager->FieldDefs(), *m_recordManager);
}

void TVSXDiskTableData::FreeManagers() noexcept {
  // Borrowers go before what they borrow.
  m_blobManager.reset();
  m_recordManager.reset();
  m_constraintManager.reset();
  m_indexManager.reset();
  m_temporaryPages.reset();
  m_fieldManager.reset();
  m_files = Files{};
  m_openedExclusively = false;
  m_idle = false;
  m_readCounters = {};
  m_countersHeld = {};
  m_headerView.reset();
  m_headerViewTried = false;
  // Another table data object may come to live at this address.
  if (TVSXDiskPageManager* pages = m_disk.DiskPageManager()) pages->TablePagesCache().RemoveTable(this);
}

void TVSXDiskTableData::SetFieldDefs(TVSXFieldDefs& fieldDefs) {
  CreateManagers();
  TVSXTableData::SetFieldDefs(fieldDefs);
}

void TVSXDiskTableData::SetIndexDefs(TVSXIndexDefs& indexDefs) {
  CreateManagers();
  TVSXTableData::SetIndexDefs(indexDefs);
}

void TVSXDiskTableData::SetConstraintDefs(TVSXConstraintDefs& constraintDefs) {
  CreateManagers();
  TVSXTableData::SetConstraintDefs(constraintDefs);
}

void TVSXDiskTableData::CommitChanges(std::int32_t sessionID, bool inTransaction) {
  TVSXTableLock lock(*this);
  TVSXTableData::CommitChanges(sessionID, inTransaction);
  if (m_temporaryPages) m_temporaryPages->ApplyChanges(sessionID);
}

void TVSXDiskTableData::RollbackChanges(std::int32_t sessionID, bool inTransaction) {
  TVSXTableLock lock(*this);
  m_readCounters = {};
  m_countersHeld = {};
  TVSXTableData::RollbackChanges(sessionID, inTransaction);
  if (m_temporaryPages) m_temporaryPages->DiscardChanges(sessionID);
}

std::vector<TVSXPageManager*> TVSXDiskTableData::OperationPageManagers() {
  // Asked by every row operation: one block for both.
  std::vector<TVSXPageManager*> managers;
  managers.reserve(2);
  if (TVSXPageManager* pages = PageManager()) managers.push_back(pages);
  if (m_temporaryPages) managers.push_back(m_temporaryPages.get());
  return managers;
}

void TVSXDiskTableData::CommitForCursor(TVSXCursor& cursor) {
  CommitChanges(cursor.SessionID(), cursor.Session && cursor.Session->InTransaction);
}

// ---- creating ----

TVSXTableListEntry TVSXDiskTableData::BuildNewTable(TVSXCursor& /*cursor*/, TVSXFieldDefs& fieldDefs,
                                                    TVSXIndexDefs& indexDefs, TVSXConstraintDefs& constraintDefs) {
  TVSXDiskPageManager& pages = DiskPages();
  TVSXTableListEntry entry;
  entry.Name = TableName();
  entry.TableId = m_objectID;
  m_files.Metadata = std::make_unique<TVSXInternalDBTransactedAccessFile>(pages, TVSXPageType::TableMetaData);
  entry.MetadataStart = m_files.Metadata->Create(kEngineSession);
  m_files.MostUpdated = std::make_unique<TVSXInternalDBTransactedAccessFile>(pages, TVSXPageType::TableMostUpdated);
  entry.MostUpdatedStart = m_files.MostUpdated->Create(kEngineSession);
  entry.LocksStart = m_disk.TableLocksOpener()->AddTableLocks(m_disk.MaxConnections());

  SetFieldDefs(fieldDefs);
  SetIndexDefs(indexDefs);
  SetConstraintDefs(constraintDefs);
  CreateRecordManager();
  SaveMostUpdated(kEngineSession);
  Records().CreatePageIndex();
  if (m_blobManager->HasBlobFields()) m_blobManager->CreatePageIndex();
  Indexes().OpenAllIndexes(nullptr);
  SaveMetadata(kEngineSession);
  return entry;
}

void TVSXDiskTableData::CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                    TVSXConstraintDefs& constraintDefs) {
  TVSXTableLock lock(*this);
  if (fieldDefs.GetCount() == 0) throw EVSXException(20128, "Error creating table - no fields were specified");
  // A table of this name that is open here cannot be replaced.
  TVSXTableData::DeleteTable(&cursor, false);
  FreeManagers();  // an idle load of the old table
  SetTableName(cursor.TableName);
  TempStorageMode = cursor.TempStorageMode;
  TVSXDiskPageManager& pages = DiskPages();
  m_objectID = GetNextObjectID();

  TTablesLockHold tablesLock(m_disk);
  try {
    const bool replacing = m_disk.TableExists(TableName());
    const TVSXTableListEntry entry = BuildNewTable(cursor, fieldDefs, indexDefs, constraintDefs);
    FreeManagers();
    // Only now that the new table stands whole does the old one go; both in
    // one transaction of session -2, so a failure keeps the old table.
    if (replacing) {
      TVSXDiskTableData old(m_disk);
      old.SetTableName(TableName());
      bool unlisted = false;
      old.DropStoredTable(cursor, unlisted);
    }
    m_disk.AddTableEntry(entry.TableId, entry.Name, entry.MetadataStart, entry.MostUpdatedStart, entry.LocksStart);
    pages.ApplyChanges(kEngineSession);
  } catch (...) {
    FreeManagers();
    DiscardQuietly(pages, kEngineSession);
    throw;
  }
  tablesLock.Release();
}

// ---- opening and closing ----

void TVSXDiskTableData::OpenFiles(const TVSXTableListEntry& entry) {
  TVSXDiskPageManager& pages = DiskPages();
  m_files.Metadata = std::make_unique<TVSXInternalDBTransactedAccessFile>(pages, TVSXPageType::TableMetaData);
  m_files.Metadata->Open(entry.MetadataStart);
  m_files.MostUpdated = std::make_unique<TVSXInternalDBTransactedAccessFile>(pages, TVSXPageType::TableMostUpdated);
  m_files.MostUpdated->Open(entry.MostUpdatedStart);
  m_files.Locks = m_disk.TableLocksOpener()->OpenTableLocks(entry.LocksStart);
}

void TVSXDiskTableData::LoadTable(TVSXCursor& cursor) {
  TempStorageMode = cursor.TempStorageMode;
  const TVSXTableListEntry entry = m_disk.GetTableEntry(TableName());
  try {
    m_objectID = entry.TableId;
    OpenFiles(entry);
    CreateManagers();
    m_recordManager = std::make_unique<TVSXDiskRecordManager>(DiskPages(), m_fieldManager->FieldDefs(), m_objectID);
    m_blobManager = std::make_unique<TVSXDiskBlobManager>(DiskPages(), m_fieldManager->FieldDefs(), *m_recordManager);
    LoadMetadata(cursor.SessionID());
    Records().InitRecordManager(GetRecordBufferSize(), GetRecordSize(), m_fieldManager->FieldDefs().GetCount());
    if (RepairTable) {
      CheckStructure(cursor);
    } else {
      LoadMostUpdated(cursor.SessionID());
    }
    m_openedExclusively = cursor.Exclusive;
  } catch (...) {
    FreeManagers();
    throw;
  }
}

void TVSXDiskTableData::TakeOpenLock(TVSXCursor& cursor) {
  const std::uint8_t type = cursor.Exclusive ? kTableLockExclusive : kTableLockOpen;
  if (!LockTable(cursor.SessionID(), type, kOpenLockAttempts, kOpenLockDelay, true)) {
    if (cursor.Exclusive)
      throw EVSXException::CreateFmt(
          20208, "Cannot access table '%s' in exclusive mode. Table is open by another user", {TableName()});
    throw EVSXException::CreateFmt(20209, "Cannot open table '%s'. Table is locked", {TableName()});
  }
  cursor.TableLockHeld = true;
}

bool TVSXDiskTableData::TakeOpenAndReadLocks(TVSXCursor& cursor) {
  const bool withRead = cursor.ReadLockWithOpen;
  cursor.ReadLockWithOpen = false;  // asked for one open only
  if (!withRead || cursor.Exclusive || !MultiUser()) {
    TakeOpenLock(cursor);
    return false;
  }
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) RaisePointerIsNil(20176);
  bool readGranted = false;
  if (!manager->LockTableWith(cursor.SessionID(), kTableLockOpen, kTableLockRead, *m_files.Locks, kOpenLockAttempts,
                              kOpenLockDelay, true, readGranted))
    throw EVSXException::CreateFmt(20209, "Cannot open table '%s'. Table is locked", {TableName()});
  cursor.TableLockHeld = true;
  if (readGranted) {
    DiskPages().TablePagesCache().IncLock1(cursor.SessionID(), this);
    cursor.ReadLockFromOpen = true;
  }
  return readGranted;
}

bool TVSXDiskTableData::WritersKeptOut(std::int32_t sessionID) {
  if (!MultiUser()) return true;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  return manager && m_files.Locks && manager->WriteExclusionSerial(sessionID, *m_files.Locks) != 0;
}

bool TVSXDiskTableData::WritersKeptOutSinceIdle(std::int32_t sessionID) {
  if (m_idleWriteSerial == 0 || sessionID != m_idleSessionID || !MultiUser()) return false;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  if (!manager || !m_files.Locks) return false;
  return manager->WriteExclusionSerial(sessionID, *m_files.Locks) == m_idleWriteSerial;
}

void TVSXDiskTableData::ReleaseOpenLock(TVSXCursor& cursor) {
  if (cursor.ReadLockFromOpen) {
    cursor.ReadLockFromOpen = false;
    UnlockTable(cursor.SessionID(), kTableLockRead, true);
  }
  if (!cursor.TableLockHeld) return;
  cursor.TableLockHeld = false;
  UnlockTable(cursor.SessionID(), cursor.Exclusive ? kTableLockExclusive : kTableLockOpen, true);
}

void TVSXDiskTableData::OpenTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (IsOpenBy(cursor)) return;
  if (m_idle && Cursors().empty() && OpenOnIdleLoad(cursor)) return;
  // A delete or rename already holds the tables lock.
  std::unique_ptr<TTablesLockHold> tablesLock;
  if (!m_structureOperation) tablesLock = std::make_unique<TTablesLockHold>(m_disk);
  if (!Cursors().empty() && cursor.Exclusive && !m_openedExclusively)
    throw EVSXException::CreateFmt(
        20242, "Cannot access table '%s' in exclusive mode. Table is open by another cursors", {TableName()});
  if (Cursors().empty()) LoadTable(cursor);
  TVSXTableData::OpenTable(cursor);
  try {
    TakeOpenLock(cursor);
  } catch (...) {
    TVSXTableData::CloseTable(cursor);
    if (Cursors().empty()) FreeManagers();
    throw;
  }
  if (tablesLock) tablesLock->Release();
}

void TVSXDiskTableData::CloseTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!IsOpenBy(cursor)) return;
  try {
    ReleaseOpenLock(cursor);
  } catch (...) {
    // The cursor leaves all the same; a lock the manager could not give back
    // goes with the session.
  }
  TVSXTableData::CloseTable(cursor);
  if (Cursors().empty()) KeepIdleOrFree(cursor.SessionID());
}

bool TVSXDiskTableData::OpenOnIdleLoad(TVSXCursor& cursor) {
  m_idle = false;
  if (m_structureOperation || RepairTable || cursor.Exclusive || TempStorageMode != cursor.TempStorageMode) {
    cursor.ReadLockWithOpen = false;
    FreeManagers();
    return false;
  }
  // The locks first, then one read of block A vouches for the load: while
  // the open lock is held nobody else can change the definitions or drop
  // the table, and while the read lock taken with it is held nobody else
  // commits rows, so the statement's first read needs no read of block A of
  // its own. A load another writer made stale holds its lock bytes (perhaps
  // another table's by now) only until that read shows it; another process
  // meeting them waits and retries as for any lock held a moment.
  TVSXTableData::OpenTable(cursor);
  bool withRead = false;
  bool writersKeptOut = false;
  try {
    withRead = TakeOpenAndReadLocks(cursor);
    writersKeptOut = WritersKeptOutSinceIdle(cursor.SessionID());
  } catch (...) {
    TVSXTableData::CloseTable(cursor);
    bool stale = true;
    try {
      stale = DiskPages().OtherWritersStamp() != m_idleStamp;
    } catch (...) {
    }
    FreeManagers();
    if (stale) return false;  // the full open decides
    throw;
  }
  bool current = false;
  try {
    // A lock this session held all the time since it closed the table kept
    // everyone else from its rows and definitions: nothing to read (the
    // transaction's own statements, one after the other).
    current = writersKeptOut || DiskPages().OtherWritersStamp() == m_idleStamp;
    // Counters as this session sees them, unless it is the session that
    // used the table last and nothing was committed since (another session's
    // transaction may hold rows this one cannot see, or have committed some).
    if (current &&
        (cursor.SessionID() != m_idleSessionID || DiskPages().CommitCounter() != m_idleCommitCounter))
      LoadMostUpdated(cursor.SessionID());
    if (current && withRead) RefreshCountersForRead(cursor.SessionID(), true);
  } catch (...) {
    current = false;  // the full open reports what is wrong
  }
  if (current) {
    m_openedExclusively = false;
    return true;
  }
  try {
    ReleaseOpenLock(cursor);
  } catch (...) {
  }
  TVSXTableData::CloseTable(cursor);
  FreeManagers();
  return false;
}

void TVSXDiskTableData::KeepIdleOrFree(std::int32_t closingSessionID) {
  bool keep = IsLoaded() && !m_structureOperation && !RepairTable && m_indexManager;
  if (keep) {
    const TVSXIndexDefs& defs = m_indexManager->IndexDefs();
    for (std::int32_t i = 0; i < defs.GetCount() && keep; ++i) keep = !defs.GetIndexDef(i).Temporary();
  }
  if (keep) {
    // The open lock kept other writers from the definitions until now; a
    // commit of theirs meanwhile (rows) still moves the stamp the next open
    // reads, which then loads afresh.
    // Lock counts and page stamps are kept only while cursors are open.
    DiskPages().TablePagesCache().RemoveTable(this);
    m_idleStamp = DiskPages().KnownOtherWritersStamp();
    m_idleSessionID = closingSessionID;
    m_idleCommitCounter = DiskPages().CommitCounter();
    m_idleWriteSerial = 0;
    try {
      TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
      if (MultiUser() && manager && m_files.Locks)
        m_idleWriteSerial = manager->WriteExclusionSerial(closingSessionID, *m_files.Locks);
    } catch (...) {
      // Without it the next open reads block A, as for any other load.
    }
    m_idle = true;
    return;
  }
  FreeManagers();
}

bool TVSXDiskTableData::FreeIfClosed() {
  {
    TVSXTableLock lock(*this);
    if (!Cursors().empty() || m_idle) return false;
  }
  delete this;  // the destructor takes it out of the database's table list
  return true;
}

bool TVSXDiskTableData::FreeIdle() {
  {
    TVSXTableLock lock(*this);
    if (!Cursors().empty()) return false;
  }
  delete this;
  return true;
}

// ---- dropping, renaming, emptying ----

void TVSXDiskTableData::DropStoredTable(TVSXCursor& cursor, bool& unlisted) {
  TCursorFlagsKeeper keeper(cursor);
  m_structureOperation = true;
  cursor.Exclusive = true;
  cursor.TableLockHeld = false;
  try {
    OpenTable(cursor);
  } catch (...) {
    m_structureOperation = false;
    throw;
  }
  std::exception_ptr failure;
  try {
    DeleteAllIndexes(nullptr);
    m_blobManager->DropBlobs(kEngineSession);
    Records().DropPageIndex(kEngineSession);
    ReleaseOpenLock(cursor);
    const std::int32_t locksStart = m_files.Locks->GetStartPage();
    m_files.Locks.reset();
    m_disk.TableLocksOpener()->RemoveTableLocks(locksStart);
    m_files.Metadata->Delete(kEngineSession);
    m_files.MostUpdated->Delete(kEngineSession);
  } catch (...) {
    failure = std::current_exception();
  }
  CloseTable(cursor);
  m_structureOperation = false;
  m_disk.DeleteTableEntry(TableName());
  unlisted = true;
  if (failure) std::rethrow_exception(failure);
}

void TVSXDiskTableData::DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) {
  TVSXTableLock lock(*this);
  TVSXTableData::DeleteTable(cursor, ignoreOpenCursors);
  if (!cursor) throw std::invalid_argument("TVSXDiskTableData::DeleteTable: a disk table is deleted for a cursor");
  TVSXDiskPageManager& pages = DiskPages();
  TTablesLockHold tablesLock(m_disk);
  bool unlisted = false;
  try {
    DropStoredTable(*cursor, unlisted);
    pages.ApplyChanges(kEngineSession);
  } catch (...) {
    // Once unlisted, the table stays gone: what was dropped so far is kept
    // and the rest left to the file's repair.
    if (unlisted) {
      try {
        pages.ApplyChanges(kEngineSession);
      } catch (...) {
        DiscardQuietly(pages, kEngineSession);
      }
    } else {
      DiscardQuietly(pages, kEngineSession);
    }
    throw;
  }
  tablesLock.Release();
}

void TVSXDiskTableData::RenameTable(std::string_view newName, TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  if (!Cursors().empty()) TVSXTableData::RenameTable(newName, cursor);  // refused: open by another dataset
  FreeManagers();  // an idle load
  TVSXDiskPageManager& pages = DiskPages();
  TTablesLockHold tablesLock(m_disk);
  try {
    if (cursor) {
      // Fails while another process has the table open.
      TCursorFlagsKeeper keeper(*cursor);
      m_structureOperation = true;
      cursor->Exclusive = true;
      cursor->TableLockHeld = false;
      try {
        OpenTable(*cursor);
        CloseTable(*cursor);
      } catch (...) {
        m_structureOperation = false;
        throw;
      }
      m_structureOperation = false;
    }
    m_disk.RenameTableEntry(TableName(), newName);
    pages.ApplyChanges(kEngineSession);
  } catch (...) {
    DiscardQuietly(pages, kEngineSession);
    throw;
  }
  TVSXTableData::RenameTable(newName, cursor);
  tablesLock.Release();
}

void TVSXDiskTableData::EmptyTable(TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  if (!cursor) throw std::invalid_argument("TVSXDiskTableData::EmptyTable: a disk table is emptied for a cursor");
  const bool opens = !IsOpenBy(*cursor);
  TCursorFlagsKeeper keeper(*cursor);
  if (opens) {
    cursor->Exclusive = true;
    cursor->TableLockHeld = false;
    OpenTable(*cursor);
  }
  try {
    const std::int32_t sessionID = cursor->SessionID();
    TVSXTableOperation operation(*this, sessionID);
    TVSXTableData::EmptyTable(cursor);
    m_blobManager->DeleteAllBlobs(sessionID);
    Records().DeleteAllRecords(sessionID);
    SaveMostUpdated(sessionID);
    operation.Complete();
    CommitForCursor(*cursor);
  } catch (...) {
    if (opens) CloseTable(*cursor);
    throw;
  }
  if (opens) CloseTable(*cursor);
}

// ---- structure changes kept in the metadata ----

void TVSXDiskTableData::RenameField(std::string_view oldName, std::string_view newName) {
  TVSXTableLock lock(*this);
  TVSXTableData::RenameField(oldName, newName);
  try {
    SaveMetadata(kEngineSession);
    DiskPages().ApplyChanges(kEngineSession);
  } catch (...) {
    DiscardQuietly(DiskPages(), kEngineSession);
    TVSXTableData::RenameField(newName, oldName);
    throw;
  }
}

void TVSXDiskTableData::ChangeIndexes(TVSXCursor& cursor, bool saveMetadata, const std::function<void()>& change) {
  const std::int32_t sessionID = cursor.SessionID();
  try {
    TVSXTableOperation operation(*this, sessionID);
    change();
    if (saveMetadata) SaveMetadata(sessionID);
    operation.Complete();
  } catch (...) {
    // The pages are back as they were; the lists follow them. Outside a
    // transaction the pages the change added go too, as a failed row change's
    // do, so a failed build leaves no page taken.
    try {
      const bool inTransaction = cursor.Session && cursor.Session->InTransaction;
      if (!inTransaction) RollbackChanges(sessionID, false);
      LoadMetadata(sessionID);
      LoadMostUpdated(sessionID);
    } catch (...) {
    }
    throw;
  }
  CommitForCursor(cursor);
}

void TVSXDiskTableData::AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  ChangeIndexes(cursor, true, [&] { TVSXTableData::AddIndex(indexDef, cursor); });
}

void TVSXDiskTableData::DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  if (!cursor) {
    TVSXTableData::DeleteIndex(indexID, nullptr);  // a table on its way out
    return;
  }
  const TVSXIndexDef* def = Indexes().IndexDefs().FindByObjectID(indexID);
  const bool persistent = def && !def->Temporary();
  ChangeIndexes(*cursor, persistent, [&] { TVSXTableData::DeleteIndex(indexID, cursor); });
}

}  // namespace vsx
