// engine/storage/table/local_cursor.h
// TVSXLocalCursor: the engine's cursor (cursor.h) over the shared table data
// of its session's database (table_data.h). Each operation becomes table
// data operations under the database lock, with what a cursor adds: copies
// of the definition lists, the buffer geometry, the check that nobody
// changed or deleted the row being edited, table and record locks of
// multi-user databases with their waits, statement-level (implicit)
// transactions and the BLOB streams it hands out.
//
// Kinds of table: a table data that also implements TVSXDiskTableAccess
// (disk_table_access.h) lives in a database file; only there, and only in a
// multi-user session, are table and record locks taken. A table of TEMP
// refuses Edit (-9) and Delete (-10), gets no constraint check on Post.
// Lock kinds: E (edit) = 3 in a transaction, else 2; W (write) = 3 in a
// transaction, else 4 (engine/storage/file/table_locks_rules.h). Inside a
// transaction a lock of kind 3 stays with the transaction (its commit or
// rollback releases it).
// Edits report record-level outcomes as LastResult codes (cursor_result.h),
// never raised; on every path CurrentRecord leaves as the caller gave it (or,
// after a successful insert, with the new position).
// Database lock: every table-level operation holds it through a scope
// object, so each path out, errors included, leaves it as often as it
// entered; a retry between tries gives it up and takes it back in one scope.
//
// Errors (EVSXException): the codes of each operation; 20352-20354 when no
//  expression factory is installed (SetFilter, Locate, LocateFieldValue);
//  20355 an operation that needs an open table on a closed cursor; 30514
//  ReadBLOBValue without a table. Errors of the table data's own writes pass
//  through after the operation's locks are given back.
// Threads: a cursor is used by one thread at a time; cursors of one database
//  meet under its database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/file/try_repeatedly.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

class TVSXDatabaseData;
class TVSXDiskTableAccess;
class TVSXRowReadAhead;
class TVSXTableData;
class TVSXTableReadScope;

// Counts and pauses (ms) of the cursor's lock waits (shorter in tests):
// Edit's table lock waits inside the lock manager; Post's and Delete's tries
// leave the database lock while sleeping and take it back before the next
// try; OpenBLOB's reading lock.
struct TVSXCursorLockWaits {
  std::int32_t EditTableAttempts = 900;
  std::int32_t EditTableDelay = 100;
  std::int32_t RecordAttempts = 15;
  std::int32_t RecordDelay = 100;
  std::int32_t PostTableTries = 2250;
  std::int32_t PostTableSleep = 40;
  std::int32_t DeleteTableTries = 900;
  std::int32_t DeleteTableSleep = 100;
  std::int32_t BlobTableAttempts = 2250;
  std::int32_t BlobTableDelay = 40;
  // The pause between the cursor's own tries (Post, Delete).
  TVSXSleepProc Sleep = SleepMilliseconds;
};

class TVSXLocalCursor : public TVSXCursor {
 public:
  TVSXLocalCursor();
  // Closes the table; a failure then is not reported.
  ~TVSXLocalCursor() override;

  // Tables.
  // Over an existing table of that name the table data replaces it (built
  // whole before the old one goes), so a failed creation loses nothing.
  void CreateTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs, TVSXConstraintDefs& constraintDefs) override;
  void DeleteTable() override;
  void EmptyTable() override;
  void RenameTable(std::string_view newName) override;
  void InitFieldDefs() override;
  void OpenTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs, TVSXConstraintDefs& constraintDefs) override;
  // Opens the cursor on a table data someone else has open (filling a new
  // index scans the table through such a cursor).
  void OpenOnTableData(TVSXTableData& tableData);
  // Closing a CreateIfMissing cursor of MEMORY or TEMP drops its table;
  // closing the last cursor of a file's table frees its table data.
  void CloseTable() override;
  void HoldReads(bool hold) override;
  void LockDatabaseData() override;
  void UnlockDatabaseData() override;
  bool LockTable(std::uint8_t lockKind, std::int32_t retryCount, std::int32_t retryDelay, bool allowWriters) override;
  bool UnlockTable(std::uint8_t lockKind, bool onlyIfHeld) override;
  void RenameField(std::string_view oldName, std::string_view newName) override;

  // Indexes.
  TVSXIndexDefs& GetIndexDefs() override;
  void AddIndex(const TVSXIndexDef& indexDef) override;
  void DeleteIndex(std::string_view indexName) override;
  void DeleteAllIndexes() override;
  void CreateTemporaryIndex(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                            std::span<const std::string> caseOptions, std::string& indexName,
                            bool& created) override;
  bool HasIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                        std::span<const std::string> caseOptions) override;

  // Records.
  void CopyFieldValueTo(std::int32_t fieldNo, bool byTableFieldNo, std::int32_t destFieldNo,
                        TVSXCursor& destCursor) override;
  void InitRecord(std::byte* buffer, bool applyDefaults) override;
  void FreeRecordBuffer(std::byte*& buffer) override;
  std::int64_t GetRecordCount() override;
  std::uint8_t GetRecord(std::uint8_t getMode) override;
  void SetRecNo(std::int64_t recNo) override;
  std::int64_t GetRecNo() override;
  void First() override;
  void Last() override;
  void Insert() override {}
  // E table lock, then the record lock on CurrentPosition; the row is read
  // again and must still be there (-6) and equal CurrentRecord (RecordsEqual:
  // null bitmap and every field; BLOB fields by reference, never by cache
  // handle) (-4). On failure the locks are given back and CurrentRecord is as
  // before; on success the cursor keeps them (its edit locks) until Post or
  // Cancel.
  void Edit() override;
  // Gives the edit locks back.
  void Cancel(bool wasInsert) override;
  // Update: W table lock; the row at the buffer's position is read again and
  // must equal OldRecord (-4) or be there at all (-6), then it is updated.
  // Insert: autoinc values, constraints, the row inserted and its position
  // and the inserted mark put into the buffer. A failed preparation (autoinc,
  // constraints) is -8 with the text and keeps the edit locks (the user may
  // correct the row and post again); every other outcome gives the edit
  // locks back, the "changed" and "deleted" ones included. W is given back
  // outside a transaction.
  void Post(bool isInsert) override;
  // W table lock and the record lock; the row read again must equal
  // CurrentRecord (RecordsEqual) (-5) and be there (-7).
  void Delete() override;

  // Search.
  void SetIndexFieldNames(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                          std::span<const std::string> caseOptions) override;
  void SetFilter(std::string_view text, bool caseInsensitive, bool partialCompare) override;
  void CancelFilter() override;
  bool Locate(std::string_view fieldNames, const TPlatformVariant& keyValues, bool caseInsensitive,
              bool partialKey) override;
  bool FindKey(std::uint8_t searchMode) override;
  bool LocateFieldValue(std::string_view fieldName, int operatorKind, const TVSXVariant& value) override;

  // BLOBs.
  TVSXStream* OpenBLOB(bool isInsert, bool isEdit, std::int32_t fieldNo, std::uint8_t mode, bool isBrowse) override;
  void CloseBLOB(std::int32_t fieldNo) override;
  void FreeBLOBStreams(bool onlyWritable) override;
  void ReadBLOBValue(std::int32_t tableFieldNo, std::byte* recordBuffer, std::string& value) override;

  std::int64_t GetLastAutoincValue(std::int32_t fieldNo) override;
  void StartImplicitTransaction() override;
  void CommitImplicitTransaction() override;
  void RollbackImplicitTransaction() override;
  bool CheckConstraints(bool isInsert) override;

  // The table data while open (shared, not owned), else null.
  TVSXTableData* TableData() const noexcept { return m_tableData; }
  // The table's database data while open; else the session's.
  TVSXDatabaseData* DatabaseData() const;
  bool IsDiskTable() const noexcept { return m_disk != nullptr; }
  bool IsTempTable() const;
  // Whether the cursor holds the locks of an edit (multi-user disk tables).
  bool HoldsEditLocks() const noexcept { return m_editRecord.has_value() || m_editTableLock.has_value(); }

  TVSXCursorLockWaits LockWaits;
  // Set by a statement that holds a table lock keeping every other session
  // from writing the table (kind 3 or 4) for as long as it stays set, and
  // reads every row it edits or deletes after taking it: Edit, Post and
  // Delete then take the row in CurrentRecord (OldRecord for Post) as the
  // stored one instead of reading it again. Locks are taken as always, so
  // another session's record lock is still respected.
  bool WritersKeptOut = false;

 private:
  class TDatabaseHold;

  TVSXDatabaseData& RequireDatabaseData(int nativeError) const;
  TVSXTableData& RequireTable(int nativeError) const;
  void AttachTable(TVSXTableData& tableData);
  // A file's table data that no cursor has open is freed.
  static void FreeIfUnused(TVSXTableData& table);
  static std::vector<std::int32_t> FieldObjectIDs(const TVSXTableData& table);
  // The session's last autoinc values of those fields.
  void ForgetSequenceValues(const std::vector<std::int32_t>& fieldIDs);
  void CopyTableLists();
  // Ends the read scope HoldReads keeps (under the table's lock).
  void ReleaseHeldReads(TVSXTableData& table) noexcept;
  void FreeLists() noexcept;
  bool MultiUserDisk() const;
  bool InTransaction() const;
  TVSXTableLockType EditKind() const { return InTransaction() ? kTableLockTransaction : kTableLockEdit; }
  TVSXTableLockType WriteKind() const { return InTransaction() ? kTableLockTransaction : kTableLockWrite; }

  // Edits.
  bool TakeEditLocks();
  void GiveBackEditLocks();
  bool TakeWriteLockRetrying(TDatabaseHold& hold, std::int32_t tries, std::int32_t sleepMs);
  void GiveBackWriteLock();
  // Reads the row at CurrentPosition into CurrentRecord, whatever BOF and EOF
  // say, keeping the navigation state; the navigation result.
  std::uint8_t ReadRowAgain();
  // The rows read ahead for this cursor's forward steps (engine/storage/disk/row_read_ahead.h)
  // when its reads take the table's read lock each (a multi-user file, no
  // statement holding the table); null otherwise.
  TVSXRowReadAhead* ReadAhead();
  // A forward step: from the rows read ahead, else under the read lock,
  // reading the next ones ahead in the same round.
  std::uint8_t GetNextRecord(TVSXRowReadAhead& readAhead);
  // The row read again compared with expected; CurrentRecord is restored
  // from its copy afterwards in every case. -1: gone; 0 equal; 1 differs.
  int CompareWithStoredRow(const std::byte* expected);
  void PostRecord(bool isInsert);
  void DeleteRecord();
  TVSXRecordID PositionInBuffer() const;

  // BLOBs.
  TVSXStream* OpenBLOBDirectly(bool isInsert, std::int32_t fieldNo, std::uint8_t mode);
  // Stores, releases and frees every stream of the table field.
  void CloseBLOBStreamsOf(std::int32_t tableFieldNo);
  std::int32_t TableFieldNoOf(std::int32_t fieldNo, int rangeCode, int listCode) const;

  TVSXTableData* m_tableData = nullptr;
  std::unique_ptr<TVSXTableReadScope> m_heldReads;  // HoldReads
  std::unique_ptr<TVSXRowReadAhead> m_readAhead;   // made at the first forward step that can use it
  TVSXDiskTableAccess* m_disk = nullptr;
  std::optional<TVSXRecordID> m_editRecord;
  std::optional<TVSXTableLockType> m_editTableLock;
  // The lists of the last open, kept by the close for the next open to copy
  // the table's lists into (FreeLists, InitFieldDefs, AttachTable).
  std::unique_ptr<TVSXFieldDefs> m_spareTableFieldDefs;
  std::unique_ptr<TVSXFieldDefs> m_spareFieldDefs;
  std::unique_ptr<TVSXIndexDefs> m_spareIndexDefs;
  std::unique_ptr<TVSXConstraintDefs> m_spareConstraintDefs;
};

}  // namespace vsx
