// engine/storage/disk/disk_table_data.h
// TVSXDiskTableData: the table data (table_data.h) of a table in a database
// file. Definitions live in a metadata internal file, counters in a
// MostUpdated internal file, rows in the disk record manager
// (disk_record_manager.h), BLOB values in the disk BLOB manager
// (disk_blob_manager.h); between processes the table is guarded by its
// table-locks file (engine/storage/file/lock_manager.h).
//
// Stored forms (both files rewritten whole, little-endian):
//   metadata     the field list, the index list and the constraint list in
//                their stream forms; the RecordPageIndex root (i32); the
//                BLOB-page index root (i32, -1 without BLOB fields)
//   MostUpdated  autoincrement counters (i32 count N, N x i64); ChangeCount
//                (i32); the low 32 bits of RecordCount (i32). At most
//                (FieldCount x 8 + 8) x 4 bytes, else 20164.
//
// States
//   closed   no cursor: no managers, no internal files (only the name)
//   open     first OpenTable loaded everything; the cursors in Cursors()
//   idle     last CloseTable kept the load (definitions, files, counters)
//            with the page manager's OtherWritersStamp: the next shared
//            OpenTable takes the open lock (so nobody can change the
//            definitions any more; with the read lock in the same round for
//            a cursor that asks, ReadLockWithOpen), then reads block A once
//            and uses the load again, without the tables lock, when the
//            stamp is unchanged (nobody else committed to the file
//            meanwhile); it gives the locks back and loads afresh otherwise.
//            A table with temporary indexes, and every structure operation,
//            goes back to closed instead. FreeIfClosed keeps an idle table;
//            FreeIdle, a rollback that took rows back and closing the
//            file let it go.
//   closed   last CloseTable freed it all again (and the table's entry in
//            the table-pages cache); FreeIfClosed then frees the object
// Why idle: a statement opens its table and closes it again; loading the
// definitions anew (table list, metadata, locks file: about ten reads and
// several byte locks) cost more than the statement's own work.
// Structural work (create, delete, rename, field renames) runs in the
// engine's session -2 and is applied once at its end; a failure discards
// all of it, so the file keeps what it had:
//  * CreateTable over a table of the same name builds the new table
//    completely (files, indexes, metadata) and only then drops the old one
//    and replaces its table-list entry, all in one -2 transaction.
//  * DeleteTable unlists the table even when a later step fails (its pages
//    are then left to the file's repair).
// Row changes (insert, update, delete) are all or nothing
// (table_operation.h), then committed for the cursor's session unless a
// transaction is open: the session's, or the cursor's implicit one.
//
// Multi-user reads: the type-1 table lock (2250 attempts, delay 40, the lock
// manager adding its random wait), the MostUpdated data re-read, and the
// table on top of the table-pages cache's stack while the read runs
// (BeginRead / EndRead, which the shared table search calls through its read
// scope). Single-user mode takes no table
// or record lock and re-reads nothing. Rows a cursor reads ahead under one
// read lock (engine/storage/disk/row_read_ahead.h) are trusted while the
// file's commit counter, seen through a mapped view of block A (else read),
// this process's commit counter and the table's change stamp stay as they
// were under the lock (TakeRowsStamp / RowsStillCurrent).
//
// Errors: 20128 no fields; 20142 record size without fields; 20164 / 20185
//  counters block; 20176 no MostUpdated file; 20208 / 20209 / 20242 opening;
//  10512 repair of a large table; 20214-20220 "Table is locked"; 20135-20139
//  missing record manager or buffer; the managers' and files' codes pass on.
// Threads: every operation under the database lock (TVSXTableLock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/btree/memory_page_manager.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "engine/storage/disk/disk_record_manager.h"
#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/file/internal_db_transacted_file.h"
#include "engine/storage/file/table_list.h"
#include "engine/storage/file/table_locks_file.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/table_data.h"
#include "platform/mapped_file_region.h"

namespace vsx {

class TVSXDiskDatabaseData;
class TVSXDiskPageManager;

// Runs inside every insert, update and delete, after the row itself has
// changed and before its index entries and counters do: where tests make a
// row operation fail half-way. None is installed outside tests.
using TVSXDiskRowStepHook = std::function<void()>;

class TVSXDiskTableData final : public TVSXTableData, public TVSXDiskTableAccess {
 public:
  // The read lock of every read in multi-user mode.
  static constexpr std::int32_t kReadLockAttempts = 2250;
  static constexpr std::int32_t kReadLockDelay = 40;
  // The open-time table locks.
  static constexpr std::int32_t kOpenLockAttempts = 50;
  static constexpr std::int32_t kOpenLockDelay = 100;

  explicit TVSXDiskTableData(TVSXDiskDatabaseData& database);
  ~TVSXDiskTableData() override;

  // TVSXTableData
  void CreateRecordManager() override;
  void SetFieldDefs(TVSXFieldDefs& fieldDefs) override;
  void SetIndexDefs(TVSXIndexDefs& indexDefs) override;
  void SetConstraintDefs(TVSXConstraintDefs& constraintDefs) override;
  void CommitChanges(std::int32_t sessionID, bool inTransaction) override;
  void RollbackChanges(std::int32_t sessionID, bool inTransaction) override;
  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override;
  void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) override;
  void EmptyTable(TVSXCursor* cursor) override;
  void RenameTable(std::string_view newName, TVSXCursor* cursor) override;
  void OpenTable(TVSXCursor& cursor) override;
  void CloseTable(TVSXCursor& cursor) override;
  void RenameField(std::string_view oldName, std::string_view newName) override;
  void AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) override;
  void DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) override;
  std::int64_t GetBitmapSize(std::int32_t sessionID) override;
  std::int64_t RecordIDToBitNo(const TVSXRecordID& recordID) const override;
  void BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const override;
  void ReleaseRecordBuffer(std::byte* buffer) override;
  void StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) override;
  void ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo) override;
  std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor& cursor, bool isInsert, std::int32_t fieldNo,
                                       std::uint8_t mode) override;
  void ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, TVSXBlobHeader& header,
                const std::byte* buffer) override;
  void WriteBLOB(TVSXCursor& cursor, std::int32_t fieldNo, const std::byte* data, const TVSXBlobHeader& header,
                 std::byte* buffer) override;
  void FreeBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, std::byte* buffer) override;
  bool InsertRecord(TVSXCursor& cursor) override;
  bool InsertRefusesDuplicateKeys() const noexcept override { return true; }
  bool DeleteRecord(TVSXCursor& cursor) override;
  bool UpdateRecord(TVSXCursor& cursor) override;
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override;
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override;
  std::int64_t GetPhysicalRecordCount(TVSXCursor& cursor) override;
  std::int64_t GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session) override;
  void RefreshSession(std::int32_t sessionID) override;
  std::vector<TVSXPageManager*> OperationPageManagers() override;

  // The stored forms.
  void LoadMetadata(std::int32_t sessionID);
  void SaveMetadata(std::int32_t sessionID);
  void LoadMostUpdated(std::int32_t sessionID) override;
  void LoadCountersForInsert(std::int32_t sessionID) override;
  // LoadMostUpdated without noting whose the counters are (NoteCountersHeld).
  void LoadCountersBlock(std::int32_t sessionID);
  // writerSerial, when the caller asked WriterExclusionSerial in the same
  // row operation, spares asking the lock manager again.
  void SaveMostUpdated(std::int32_t sessionID, std::optional<std::uint64_t> writerSerial = std::nullopt);
  // Open with repair: counters and RecordPageIndex checked, rebuilt when
  // either fails.
  void CheckStructure(TVSXCursor& cursor);
  void RepairPageIndex(std::int32_t sessionID);
  std::int32_t GetRecordSize() const;

  // Table and record locks between processes; true at once in single-user
  // mode. Delay goes to the lock manager, which waits Delay div 2 plus a
  // random part below Delay div 2 between attempts.
  bool LockTable(std::int32_t sessionID, std::uint8_t type, std::int32_t attempts, std::int32_t delay,
                 bool allowWriters) override;
  bool UnlockTable(std::int32_t sessionID, std::uint8_t type, bool onlyIfHeld) override;
  bool LockRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::int32_t attempts,
                  std::int32_t delay) override;
  bool UnlockRecord(std::int32_t sessionID, const TVSXRecordID& recordID) override;
  // Every BLOB entry of buffer let go, modified or not (a cancelled edit).
  void DiscardRecordBLOBs(std::byte* buffer) override;
  // Frees the object when no cursor has it open; true when it did (the
  // object must come from the database data's CreateTableData).
  bool FreeIfClosed() override;
  // Rows read ahead (disk_table_access.h).
  bool ReadTakesLock(std::int32_t sessionID) override;
  bool TakeRowsStamp(std::int32_t sessionID, TVSXRowsStamp& stamp) override;
  bool RowsStillCurrent(const TVSXRowsStamp& stamp) override;
  std::unique_ptr<TVSXBlobCacheEntry> CopyRowBlob(std::int32_t sessionID, const std::byte* row,
                                                  std::int32_t fieldNo) override;
  void AttachRowBlob(std::byte* row, std::int32_t fieldNo, const TVSXBlobCacheEntry& value) override;
  // Frees the object when no cursor has it open, an idle one too; true when
  // it did.
  bool FreeIdle();
  bool IsIdle() const noexcept { return m_idle; }

  // Not thread-safe: installed by a test while no table operation runs.
  static void SetRowStepHook(TVSXDiskRowStepHook hook);

  std::int32_t TableObjectID() const noexcept { return m_objectID; }
  bool IsLoaded() const noexcept { return m_recordManager != nullptr; }
  bool OpenedExclusively() const noexcept { return m_openedExclusively; }
  TVSXDiskDatabaseData& DiskDatabase() const noexcept { return m_disk; }
  // While open, else null.
  TVSXDiskRecordManager* DiskRecords() const noexcept;
  TVSXDiskBlobManager* BlobManager() const noexcept { return m_blobManager.get(); }
  TVSXPageManager* TemporaryPages() const noexcept;
  // The MostUpdated ChangeCount last read or written (-1 before the first).
  std::int32_t StoredChangeCount() const noexcept { return m_storedChangeCount; }

 private:
  // Multi-user: the read lock, the MostUpdated data re-read and the table on
  // the table-pages cache's stack; false when the lock could not be had.
  // EndRead follows every BeginRead that gave true.
  bool BeginRead(TVSXCursor& cursor) override;
  void EndRead(TVSXCursor& cursor) noexcept override;
  // BeginRead's LoadMostUpdated, skipped when nothing can have changed the
  // counters since the same session's last one (m_readCounters).
  // stampFresh: block A was read while the read lock has been held, so its
  // stamp as known now is current without another read.
  void RefreshCountersForRead(std::int32_t sessionID, bool stampFresh);

  // The commit counter of the file's header as a mapped view of it shows it
  // now (header_layout.h), mapped on first use; none where the file cannot
  // be mapped or its handle has lost its locks.
  std::optional<std::int32_t> MappedCommitCounter();

  // The files of a table as its table-list entry names them.
  struct Files {
    std::unique_ptr<TVSXInternalDBTransactedAccessFile> Metadata;
    std::unique_ptr<TVSXInternalDBTransactedAccessFile> MostUpdated;
    std::unique_ptr<TVSXTableLocksFile> Locks;
  };

  TVSXDiskPageManager& DiskPages() const;
  TVSXDiskRecordManager& Records() const;
  bool MultiUser() const noexcept;
  void CreateManagers();
  void FreeManagers() noexcept;
  void OpenFiles(const TVSXTableListEntry& entry);
  // The first cursor's load of everything; freed again when it fails.
  void LoadTable(TVSXCursor& cursor);
  // The first cursor's open on the idle load, true when that load is still
  // current (the table then open for cursor); false with everything freed,
  // for the full open. Never for an exclusive open or a structure operation.
  bool OpenOnIdleLoad(TVSXCursor& cursor);
  // After the last cursor closed: idle, or everything freed.
  void KeepIdleOrFree(std::int32_t closingSessionID);
  // Builds this (new) table in session -2 and gives its table-list entry;
  // nothing applied.
  TVSXTableListEntry BuildNewTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                   TVSXConstraintDefs& constraintDefs);
  // Opens the table for cursor exclusively and drops everything it stores,
  // its table-list entry included, in session -2 (applied by the caller).
  // Closing and unlisting happen even when a step in between fails;
  // unlisted tells whether the entry went.
  void DropStoredTable(TVSXCursor& cursor, bool& unlisted);
  // The open-time lock of cursor (type 6 or 0).
  void TakeOpenLock(TVSXCursor& cursor);
  // TakeOpenLock, with the read lock in the same round when the cursor asks
  // for it (ReadLockWithOpen, a multi-user shared open) and it can be had at
  // once; true when it was (then ReadLockFromOpen).
  bool TakeOpenAndReadLocks(TVSXCursor& cursor);
  // The session that closed the table last still holds, unbroken, the lock
  // that kept other writers out then (WriteExclusionSerial): nobody else can
  // have changed the table since it went idle.
  bool WritersKeptOutSinceIdle(std::int32_t sessionID);
  // The open lock, and a read lock taken with it and not taken over.
  void ReleaseOpenLock(TVSXCursor& cursor);
  // An index added or dropped for cursor, all or nothing: change, the
  // metadata saved when asked, then committed; on failure the lists are read
  // back from the pages the operation put back.
  void ChangeIndexes(TVSXCursor& cursor, bool saveMetadata, const std::function<void()>& change);
  // Commit for the cursor's session (only the temporary pages in a
  // transaction).
  void CommitForCursor(TVSXCursor& cursor);
  // Commit for the cursor's session inside the row's operation; when the
  // commit of a change outside a transaction fails, the session's pages are
  // discarded, so that the failed change leaves nothing to a later commit.
  void CommitRowChange(TVSXCursor& cursor);
  // The row's bit of a complete record bitmap after it changed.
  void NoteRowInBitmap(TVSXCursor& cursor, const TVSXRecordID& recordID, bool present);
  // The cursor checks keys before it posts; checked again under the lock,
  // inside the row's operation, no duplicate can reach a unique or primary
  // index whatever happened in between (30319 / 30320, with the index's
  // name). storedRow: the row as stored, for an update (an insert's indexes
  // refuse a duplicate as they take the row).
  void CheckUniqueKeys(TVSXCursor& cursor, const std::byte* storedRow);
  // No other writer can change the table under this session: single-user,
  // or the session holds a lock that keeps other writers out.
  bool WritersKeptOut(std::int32_t sessionID);
  // Multi-user: the MostUpdated data and stale temporary indexes refreshed.
  void RefreshForChange(TVSXCursor& cursor, bool reloadCounters);
  // Multi-user, after RefreshForChange: when the session holds a lock on the
  // table with a valid stamp, names the table for the page checks (true; the
  // caller pops it with PopLockedTable) so the change's page loads trust the
  // cached pages as a read under the same lock does, instead of reading each
  // page's counter from the file; false when the pages must be checked.
  bool PushLockedTable(std::int32_t sessionID);
  void PopLockedTable(std::int32_t sessionID) noexcept;
  // PushLockedTable for a scope, popped however it ends.
  class TLockedPages;

  TVSXDiskDatabaseData& m_disk;
  std::int32_t m_objectID = 0;
  Files m_files;
  std::unique_ptr<TVSXDiskBlobManager> m_blobManager;
  std::unique_ptr<TVSXMemoryPageManager> m_temporaryPages;
  bool m_openedExclusively = false;
  bool m_structureOperation = false;
  std::int32_t m_storedChangeCount = -1;
  // The MostUpdated block as SaveMostUpdated builds it, its room kept: every
  // row change writes it.
  std::vector<std::byte> m_countersBlock;
  // Whose the counters in memory are, as the MostUpdated block held them
  // when that session last read or wrote it: the table's change stamp then,
  // and the serial of the lock keeping other writers out (1 in single-user
  // mode). An insert consumes it (its autoinc values move in memory first);
  // its own write notes it again.
  struct CountersHeld {
    bool Valid = false;
    std::int32_t SessionID = 0;
    std::int64_t ChangeStamp = 0;
    std::uint64_t WriterSerial = 0;
  } m_countersHeld;
  void NoteCountersHeld(std::int32_t sessionID, std::optional<std::uint64_t> writerSerial = std::nullopt);
  // The counters held are sessionID's and current; then, as a load would,
  // the table-pages cache's stamp is set when a table lock is held.
  bool CountersHeldCurrent(std::int32_t sessionID);
  std::uint64_t WriterExclusionSerial(std::int32_t sessionID);
  bool m_idle = false;
  // The last counters read of RefreshCountersForRead: whose, the page
  // manager's OtherWritersStamp before it, its commit counter and the
  // table's change stamp after it. Any rollback or load drops it.
  struct ReadCounters {
    bool Valid = false;
    std::int32_t SessionID = 0;
    std::uint64_t Stamp = 0;
    std::int32_t CommitCounter = 0;
    std::int64_t ChangeStamp = 0;
  };
  ReadCounters m_readCounters;
  std::uint64_t m_idleStamp = 0;     // OtherWritersStamp when it went idle
  std::int32_t m_idleSessionID = 0;  // the session of the cursor closed last
  std::int32_t m_idleCommitCounter = 0;  // the page manager's commit counter then
  std::uint64_t m_idleWriteSerial = 0;   // that session's lock keeping writers out then, 0: none
  // MappedCommitCounter's view of block A.
  std::unique_ptr<platform::TMappedFileRegion> m_headerView;
  bool m_headerViewTried = false;
};

}  // namespace vsx
