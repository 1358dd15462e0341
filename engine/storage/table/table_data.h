// engine/storage/table/table_data.h
// TVSXTableData: one table that at least one cursor has opened, shared by
// all cursors of all sessions of its database; the interface between the
// cursors and one kind of table storage (a database file, MEMORY, TEMP).
// Abstract operations are each kind's own; the others have bodies every kind
// shares, each described above its declaration.
//
// Owns: the field, index and constraint managers and the record manager
// (each null until the kind creates it), the list of cursors that have the
// table open (not owned). Belongs to its database data (database_data.h),
// which frees it; its destructor takes it out of the database's table list.
// TempStorageMode and RepairTable come from the opening cursor.
//
// Navigation and search (GetRecord, Locate, FindKey, SetRecNo, GetRecNo,
// RefreshRecordBitmap) run over the table search (FindRecords,
// table_search.h) and the cursor's record bitmap: an unrestricted cursor
// moves through the record manager or its active index (ReadRow); a
// restricted one (filter, SQL search condition, record filter, range,
// distinct key) through FindRecords, whose complete bitmap then answers
// counts and numbers.
// Reads between processes: every navigation and search runs inside a read
// scope (TVSXTableReadScope): a kind whose rows other processes change takes
// its read lock in BeginRead. When it cannot have it in time the operation
// raises "Table is locked" with its own code (LockedCode): a busy table never
// reads as a missing row, a failed search or an empty result.
//
// Errors: EVSXException with the codes given at each operation. A kind that
// calls a base body needing a manager it has not created is misused:
// std::logic_error.
// Threads: every operation that reads or changes shared state runs under the
// database lock (Lock / Unlock, re-entrant).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/stream.h"
#include "engine/storage/table/constraint_manager.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/field_manager.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/record_manager.h"

namespace vsx {

class TVSXAbstractExpression;
class TVSXBaseSession;
class TVSXCursor;
class TVSXDatabaseData;
class TVSXIndexPositionCache;
class TVSXKeyPath;
class TVSXPageManager;
class TVSXRecordBitmap;
class TVSXScanSearchCondition;
struct TVSXNavigationInfo;

// What GetRecordSizes tells a cursor.
struct TVSXRecordSizes {
  std::int32_t FirstFieldOffset = -1;  // -1: no fields
  std::int32_t RecordBufferSize = 0;
};

// A BLOB value held whole in memory (ReadBLOB / WriteBLOB).
struct TVSXBlobHeader {
  std::int32_t BlockCount = 0;
  std::int64_t LogicalSize = 0;   // uncompressed
  std::int64_t StoredLength = 0;  // bytes of the stored form
};

class TVSXTableData {
 public:
  explicit TVSXTableData(TVSXDatabaseData& databaseData);
  virtual ~TVSXTableData();
  TVSXTableData(const TVSXTableData&) = delete;
  TVSXTableData& operator=(const TVSXTableData&) = delete;

  // (Re)creates the record manager.
  virtual void CreateRecordManager() = 0;
  // New object ids into fieldDefs; the list copied into the field manager,
  // laid out, autoincrement counters reset.
  virtual void SetFieldDefs(TVSXFieldDefs& fieldDefs);
  // New object ids; the list copied into the index manager.
  virtual void SetIndexDefs(TVSXIndexDefs& indexDefs);
  // New object ids; a kind other than 0, 2, 3, 4: 30058 "Not implemented
  // yet"; the table's name into every TableRef; copied into the constraint
  // manager, resolved, unnamed ones named.
  virtual void SetConstraintDefs(TVSXConstraintDefs& constraintDefs);
  // First field offset (-1 without fields) and buffer size.
  virtual void GetRecordSizes(TVSXRecordSizes& sizes);
  // Outside a transaction applies the session's pages.
  virtual void CommitChanges(std::int32_t sessionID, bool inTransaction);
  // Outside a transaction discards them; the change stamp moves on (caches
  // built on them are stale).
  virtual void RollbackChanges(std::int32_t sessionID, bool inTransaction);
  virtual void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                           TVSXConstraintDefs& constraintDefs) = 0;
  // Unless ignoreOpenCursors, any open cursor: 20017 "Cannot delete table
  // '%s'. Table is open by another dataset".
  virtual void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors);
  // Autoincrement counters reset, every index emptied (in the cursor's
  // session, -2 without a cursor).
  virtual void EmptyTable(TVSXCursor* cursor);
  // Any open cursor: 10150 "Cannot rename table '%s'. Table is open by
  // another dataset"; else the new name.
  virtual void RenameTable(std::string_view newName, TVSXCursor* cursor);
  // The cursor joins / leaves the cursor list.
  virtual void OpenTable(TVSXCursor& cursor);
  virtual void CloseTable(TVSXCursor& cursor);
  // oldName unknown: 30343 "Field '%s' not found"; newName another field's:
  // 30344 "Cannot rename field '%s'. Field '%s' already exists"; the field
  // and every index column naming oldName (any case) renamed.
  virtual void RenameField(std::string_view oldName, std::string_view newName);
  // The index built (the cursor's position kept); a persistent one adds its
  // PRIMARY KEY / UNIQUE constraint unless the cursor is Temporary.
  virtual void AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor);
  // With a cursor, a persistent index loses its constraint unless the cursor
  // is Temporary; dropped in the cursor's session (-2 without one).
  virtual void DeleteIndex(std::int32_t indexID, TVSXCursor* cursor);
  // Record bitmaps: their size and the bit of a row.
  virtual std::int64_t GetBitmapSize(std::int32_t sessionID) = 0;
  virtual std::int64_t RecordIDToBitNo(const TVSXRecordID& recordID) const = 0;
  virtual void BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const = 0;
  // Nothing here.
  virtual void ReleaseRecordBuffer(std::byte* buffer);
  // Navigation: 0 read, 1 BOF, 2 EOF, 3 no row. A restricted cursor whose
  // row no longer passes gets 3 for grmCurrent and stays where it was.
  virtual std::uint8_t GetRecord(TVSXCursor& cursor, std::uint8_t getMode);
  // Searches from the start (table_navigation.cpp); found, the cursor moves
  // there and reads the row, else it stays. A nil condition raises 10272
  // "Nil pointer occured".
  virtual bool Locate(TVSXCursor& cursor, TVSXAbstractExpression* condition);
  // As Locate, with the key in CurrentRecord, a key buffer (cursor.h) whose
  // key state holds the key-field count (all columns when it holds none); no
  // active index: 20258 "No active index is set for Key search. Set
  // Table.IndexName to the index on search fields."
  virtual bool FindKey(TVSXCursor& cursor, std::uint8_t conditionKind);
  // Whether FindKey answers from one search of the active index: equality
  // over all its columns, none of them text, on a cursor without filter or
  // range (what a join's lookup by key asks).
  bool SeeksKeyDirectly(const TVSXCursor& cursor, const TVSXScanSearchCondition& condition);
  virtual void StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) = 0;
  // Nothing here.
  virtual void ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo);
  // ReleaseBLOB of every BLOB field, when there is any.
  virtual void ReleaseRecordBLOBs(std::byte* buffer);
  virtual std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor& cursor, bool isInsert, std::int32_t fieldNo,
                                               std::uint8_t mode) = 0;
  virtual void ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, TVSXBlobHeader& header,
                        const std::byte* buffer) = 0;
  virtual void WriteBLOB(TVSXCursor& cursor, std::int32_t fieldNo, const std::byte* data,
                         const TVSXBlobHeader& header, std::byte* buffer) = 0;
  virtual void FreeBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, std::byte* buffer) = 0;
  // Each all or nothing (table_operation.h).
  virtual bool InsertRecord(TVSXCursor& cursor) = 0;
  // InsertRecord refuses a row whose key a unique or primary index holds
  // (EVSXDuplicateKey, constraint_manager.h), so the constraint check before
  // a post need not search those indexes first. False here.
  virtual bool InsertRefusesDuplicateKeys() const noexcept { return false; }
  virtual bool DeleteRecord(TVSXCursor& cursor) = 0;
  virtual bool UpdateRecord(TVSXCursor& cursor) = 0;
  // Record numbers as the cursor sees them (table_navigation.cpp). SetRecNo
  // above the count goes to the last visible row; below 1, and on a cursor
  // that sees no row, it does nothing.
  virtual void SetRecNo(TVSXCursor& cursor, std::int64_t recNo);
  // -1 at BOF, at EOF, when the row is gone or when the cursor sees no row.
  virtual std::int64_t GetRecNo(TVSXCursor& cursor);
  virtual void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) = 0;
  virtual std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) = 0;
  virtual std::int64_t GetPhysicalRecordCount(TVSXCursor& cursor) = 0;
  // 0 here.
  virtual std::int64_t GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session);
  // Stale temporary indexes of the session's cursors rebuilt.
  virtual void RefreshSession(std::int32_t sessionID);

  // Brings a cursor's record bitmap up to date: a complete one is rebuilt
  // when stale, an incomplete one built when the cursor has restrictions.
  virtual void RefreshRecordBitmap(TVSXCursor& cursor);
  // The page managers whose session versions a row operation changes, for
  // its savepoint (table_operation.h): the database's, when it has one.
  virtual std::vector<TVSXPageManager*> OperationPageManagers();

  // The database lock, re-entrant.
  void Lock();
  void Unlock();
  void AssignObjectIDs(TVSXMetaObjectDefs& defs);
  std::int32_t GetNextObjectID();
  // No fields: 10131 "Error creating table - no fields were specified"
  // unless DesignTimeMode.
  std::int32_t GetRecordBufferSize() const;
  // A missing definition afterwards: 10324 "Cannot find index by ID = %d";
  // the session's changes committed, or rolled back when it fails.
  void CreateTemporaryIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                            std::span<const std::string> directions, std::span<const std::string> caseOptions,
                            std::string& indexName, bool& created);
  bool HasIndexOnFields(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                        std::span<const std::string> directions, std::span<const std::string> caseOptions);
  void DeleteAllIndexes(TVSXCursor* cursor);
  void EmptyIndexes(std::int32_t sessionID);
  std::int64_t GetCursorRecordCount(TVSXCursor& cursor);
  // A key path of an index as its position number and back (key_path.h),
  // with the index's entries per page as fan-out: how index-mode record
  // bitmaps number their bits.
  std::int64_t IndexPositionOfPath(std::int32_t indexID, const TVSXKeyPath& path);
  void PathOfIndexPosition(std::int32_t indexID, TVSXKeyPath& path, std::int64_t position);

  // The table search (table_search.h): the first row, in the cursor's order
  // and direction, that passes the cursor's restrictions and the given
  // Locate expression and FindKey condition, from the start or from the
  // cursor's position; with collectAll every passing row goes into bitmap
  // and the result is false. distinctKey: the current row's key for a
  // cursor with a distinct key moving from a row.
  bool FindRecords(TVSXCursor& cursor, TVSXAbstractExpression* locateExpression, bool collectAll,
                   TVSXRecordBitmap* bitmap, TVSXRecordID& found, bool forward, bool fromStart,
                   const TVSXScanSearchCondition* findKeyCondition, const std::byte* distinctKey = nullptr);
  // Clears bitmap for a new build over indexID's order (-1: rows); true in
  // index mode.
  bool ResetRecordBitmap(TVSXRecordBitmap& bitmap, std::int32_t indexID);
  // The cursor's CurrentRecord against its range, then its filters.
  bool RowInRange(TVSXCursor& cursor);
  bool RecordMatchesCursor(TVSXCursor& cursor);
  // One move in physical order, or in index order (IndexID set and a mode
  // other than grmCurrent). No record manager: 10015, no index manager:
  // 10380, no record buffer: 10016 ("Nil pointer occured").
  void ReadRow(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
               TVSXIndexPositionCache* positionCache);
  // The key path of the row at recordID in an index; false when no row is
  // there; 20253 "Cannot retrieve record for index" when its entry is missing.
  bool FindPathOfRecord(std::int32_t sessionID, std::int32_t indexID, TVSXKeyPath& path,
                        const TVSXRecordID& recordID);
  void BuildRecordBitmap(TVSXCursor& cursor);
  std::uint8_t GetRecordInternal(TVSXCursor& cursor, std::uint8_t getMode, bool forBitmap,
                                 const std::byte* distinctKey = nullptr);

  TVSXDatabaseData& DatabaseData() const noexcept { return m_databaseData; }
  TVSXPageManager* PageManager() const noexcept;
  const std::string& TableName() const noexcept { return m_tableName; }
  void SetTableName(std::string_view name) { m_tableName = std::string(name); }
  TVSXBaseFieldManager* FieldManager() const noexcept { return m_fieldManager.get(); }
  TVSXBaseIndexManager* IndexManager() const noexcept { return m_indexManager.get(); }
  TVSXBaseConstraintManager* ConstraintManager() const noexcept { return m_constraintManager.get(); }
  TVSXBaseRecordManager* RecordManager() const noexcept { return m_recordManager.get(); }
  const std::vector<TVSXCursor*>& Cursors() const noexcept { return m_cursors; }
  bool IsOpenBy(const TVSXCursor& cursor) const noexcept;

  std::uint8_t TempStorageMode = 0;
  bool RepairTable = false;

 protected:
  // Kinds create their managers and then call the base bodies.
  std::unique_ptr<TVSXBaseFieldManager> m_fieldManager;
  std::unique_ptr<TVSXBaseIndexManager> m_indexManager;
  std::unique_ptr<TVSXBaseConstraintManager> m_constraintManager;
  std::unique_ptr<TVSXBaseRecordManager> m_recordManager;

  TVSXBaseFieldManager& Fields() const;
  TVSXBaseIndexManager& Indexes() const;
  TVSXBaseConstraintManager& Constraints() const;

  // A kind whose rows other processes change takes its read lock here for
  // one navigation or search of cursor (and re-reads what it shares); false
  // when the lock could not be had in time. EndRead follows every BeginRead
  // that gave true. The base needs neither.
  virtual bool BeginRead(TVSXCursor& cursor);
  virtual void EndRead(TVSXCursor& cursor) noexcept;
  // Bytes a row takes in storage, for the search's cost estimates; the base
  // takes its memory form.
  virtual std::int32_t StoredRecordSize() const;

 private:
  friend class TVSXTableReadScope;
  friend class TVSXTableSearch;
  // Cursors inside a read scope of this table (nested scopes lock once).
  std::vector<const TVSXCursor*> m_readers;

  TVSXDatabaseData& m_databaseData;
  std::string m_tableName;
  std::vector<TVSXCursor*> m_cursors;
};

// Holds the table's database lock for a scope.
class TVSXTableLock : public TVSXDatabaseLock {
 public:
  explicit TVSXTableLock(TVSXTableData& table) : TVSXDatabaseLock(table.DatabaseData()) {}
};

// The navigation or search a read scope serves; each names its own "Table is
// locked" code (GetRecord 20341, Locate 20214, FindKey 20215, SetRecNo 20216,
// GetRecNo 20217, a restricted cursor's record count 20342).
enum class TVSXTableReadSite : std::uint8_t {
  GetRecord,
  Locate,
  FindKey,
  SetRecNo,
  GetRecNo,
  RecordCount,
  SetPhysicalRecNo,
  GetPhysicalRecNo
};

// One navigation or search of a cursor as a read of the table: the kind's
// BeginRead at the start (raising the site's "Table is locked" when it gives
// false) and EndRead at the end. Taken under the table's lock; nested scopes
// of one cursor take the read lock once.
class TVSXTableReadScope {
 public:
  TVSXTableReadScope(TVSXTableData& table, TVSXCursor& cursor, TVSXTableReadSite site);
  ~TVSXTableReadScope();
  TVSXTableReadScope(const TVSXTableReadScope&) = delete;
  TVSXTableReadScope& operator=(const TVSXTableReadScope&) = delete;

  static int LockedCode(TVSXTableReadSite site) noexcept;

 private:
  TVSXTableData& m_table;
  TVSXCursor& m_cursor;
  bool m_outermost = false;
};

}  // namespace vsx
