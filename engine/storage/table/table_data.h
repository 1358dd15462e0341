// engine/storage/table/table_data.h
// TVSXTableData: one table that at least one cursor has opened, shared by
// all cursors of all sessions of its database; the interface between the
// cursors and one kind of table storage (a database file, MEMORY, TEMP).
//
// Owns: the field, index and constraint managers and the record manager
// (each null until the kind creates it), the list of cursors that have the
// table open (not owned). Belongs to its database data (database_data.h),
// which frees it; its destructor takes it out of the database's table list.
// TempStorageMode and RepairTable come from the opening cursor.
//
// Operations, in the order of the interface (40), with what this base does
// ("abstract": each kind's own):
//  CreateRecordManager        abstract: (re)creates the record manager
//  SetFieldDefs(Defs)         new object ids into Defs, the list copied into
//                             the field manager, laid out, autoinc reset
//  SetIndexDefs(Defs)         new object ids, copied into the index manager
//  SetConstraintDefs(Defs)    new object ids; a kind other than 0, 2, 3, 4:
//                             30058 "Not implemented yet"; the table's name
//                             into every TableRef; copied into the
//                             constraint manager, resolved, unnamed ones named
//  GetRecordSizes(Sizes)      first field offset (-1 without fields), buffer size
//  CommitChanges(S, InTx)     outside a transaction applies S's pages
//  RollbackChanges(S, InTx)   outside a transaction discards them; the change
//                             stamp moves on (caches built on them are stale)
//  CreateTable                abstract
//  DeleteTable(C, Ignore)     unless Ignore, any open cursor: 20017 "Cannot
//                             delete table '%s'. Table is open by another dataset"
//  EmptyTable(C)              autoinc reset, every index emptied (in C's
//                             session, -2 without a cursor)
//  RenameTable(New, C)        any open cursor: 10150 "Cannot rename table
//                             '%s'. Table is open by another dataset"; else New
//  OpenTable(C) / CloseTable(C)  C joins / leaves the cursor list
//  RenameField(Old, New)      Old unknown: 30343 "Field '%s' not found"; New
//                             another field's: 30344 "Cannot rename field
//                             '%s'. Field '%s' already exists"; the field and
//                             every index column naming Old (any case) renamed
//  AddIndex(Def, C)           the index built (C's position kept); a
//                             persistent one adds its PRIMARY KEY / UNIQUE
//                             constraint unless C is Temporary
//  DeleteIndex(Id, C)         with C, a persistent index loses its constraint
//                             unless C is Temporary; dropped in C's session
//                             (-2 without a cursor)
//  GetBitmapSize, RecordIDToBitNo, BitNoToRecordID  abstract: record bitmaps
//  ReleaseRecordBuffer(B)     nothing
//  GetRecord(C, Mode)         navigation: 0 read, 1 BOF, 2 EOF, 3 no row
//  Locate(C, Cond), FindKey(C, Kind)  searches
//  StoreBLOBStream, OpenBLOB, ReadBLOB, WriteBLOB, FreeBLOB  abstract
//  ReleaseBLOB(B, F)          nothing
//  ReleaseRecordBLOBs(B)      ReleaseBLOB of every BLOB field, when any
//  InsertRecord, DeleteRecord, UpdateRecord  abstract, all or nothing
//                             (table_operation.h)
//  SetRecNo, GetRecNo         record numbers as the cursor sees them
//  SetPhysicalRecNo, GetPhysicalRecNo, GetPhysicalRecordCount  abstract
//  GetLastAutoincValue        0
//  RefreshSession(S)          stale temporary indexes of S's cursors rebuilt
// Navigation and search (GetRecord, Locate, FindKey, SetRecNo, GetRecNo,
// RefreshRecordBitmap) are abstract here: the table search that every kind
// shares provides them.
//
// Non-virtual: Lock / Unlock (the database lock, re-entrant),
// AssignObjectIDs, GetRecordBufferSize (no fields: 10131 "Error creating
// table - no fields were specified" unless DesignTimeMode),
// IndexPositionOfPath / PathOfIndexPosition (a key path of an index as its
// position number and back, key_path.h, with the index's entries per page
// as fan-out: how index-mode record bitmaps number their bits),
// CreateTemporaryIndex (a missing definition afterwards: 10324 "Cannot find
// index by ID = %d"; the session's changes committed, or rolled back when it
// fails), HasIndexOnFields, DeleteAllIndexes, EmptyIndexes,
// GetCursorRecordCount.
//
// Errors: EVSXException with the codes above. A kind that calls a base body
// needing a manager it has not created is misused: std::logic_error.
// Threads: every operation that reads or changes shared state runs under the
// database lock.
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
class TVSXKeyPath;
class TVSXPageManager;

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

  virtual void CreateRecordManager() = 0;
  virtual void SetFieldDefs(TVSXFieldDefs& fieldDefs);
  virtual void SetIndexDefs(TVSXIndexDefs& indexDefs);
  virtual void SetConstraintDefs(TVSXConstraintDefs& constraintDefs);
  virtual void GetRecordSizes(TVSXRecordSizes& sizes);
  virtual void CommitChanges(std::int32_t sessionID, bool inTransaction);
  virtual void RollbackChanges(std::int32_t sessionID, bool inTransaction);
  virtual void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                           TVSXConstraintDefs& constraintDefs) = 0;
  virtual void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors);
  virtual void EmptyTable(TVSXCursor* cursor);
  virtual void RenameTable(std::string_view newName, TVSXCursor* cursor);
  virtual void OpenTable(TVSXCursor& cursor);
  virtual void CloseTable(TVSXCursor& cursor);
  virtual void RenameField(std::string_view oldName, std::string_view newName);
  virtual void AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor);
  virtual void DeleteIndex(std::int32_t indexID, TVSXCursor* cursor);
  virtual std::int64_t GetBitmapSize(std::int32_t sessionID) = 0;
  virtual std::int64_t RecordIDToBitNo(const TVSXRecordID& recordID) const = 0;
  virtual void BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const = 0;
  virtual void ReleaseRecordBuffer(std::byte* buffer);
  virtual std::uint8_t GetRecord(TVSXCursor& cursor, std::uint8_t getMode) = 0;
  virtual bool Locate(TVSXCursor& cursor, TVSXAbstractExpression* condition) = 0;
  virtual bool FindKey(TVSXCursor& cursor, std::uint8_t conditionKind) = 0;
  virtual void StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) = 0;
  virtual void ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo);
  virtual void ReleaseRecordBLOBs(std::byte* buffer);
  virtual std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor& cursor, bool isInsert, std::int32_t fieldNo,
                                               std::uint8_t mode) = 0;
  virtual void ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, TVSXBlobHeader& header,
                        const std::byte* buffer) = 0;
  virtual void WriteBLOB(TVSXCursor& cursor, std::int32_t fieldNo, const std::byte* data,
                         const TVSXBlobHeader& header, std::byte* buffer) = 0;
  virtual void FreeBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, std::byte* buffer) = 0;
  virtual bool InsertRecord(TVSXCursor& cursor) = 0;
  virtual bool DeleteRecord(TVSXCursor& cursor) = 0;
  virtual bool UpdateRecord(TVSXCursor& cursor) = 0;
  virtual void SetRecNo(TVSXCursor& cursor, std::int64_t recNo) = 0;
  virtual std::int64_t GetRecNo(TVSXCursor& cursor) = 0;
  virtual void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) = 0;
  virtual std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) = 0;
  virtual std::int64_t GetPhysicalRecordCount(TVSXCursor& cursor) = 0;
  virtual std::int64_t GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session);
  virtual void RefreshSession(std::int32_t sessionID);

  // Brings a restricted cursor's record bitmap up to date.
  virtual void RefreshRecordBitmap(TVSXCursor& cursor) = 0;
  // The page managers whose session versions a row operation changes, for
  // its savepoint (table_operation.h): the database's, when it has one.
  virtual std::vector<TVSXPageManager*> OperationPageManagers();

  void Lock();
  void Unlock();
  void AssignObjectIDs(TVSXMetaObjectDefs& defs);
  std::int32_t GetNextObjectID();
  std::int32_t GetRecordBufferSize() const;
  void CreateTemporaryIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                            std::span<const std::string> directions, std::span<const std::string> caseOptions,
                            std::string& indexName, bool& created);
  bool HasIndexOnFields(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                        std::span<const std::string> directions, std::span<const std::string> caseOptions);
  void DeleteAllIndexes(TVSXCursor* cursor);
  void EmptyIndexes(std::int32_t sessionID);
  std::int64_t GetCursorRecordCount(TVSXCursor& cursor);
  std::int64_t IndexPositionOfPath(std::int32_t indexID, const TVSXKeyPath& path);
  void PathOfIndexPosition(std::int32_t indexID, TVSXKeyPath& path, std::int64_t position);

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

 private:
  TVSXDatabaseData& m_databaseData;
  std::string m_tableName;
  std::vector<TVSXCursor*> m_cursors;
};

// Holds the table's database lock for a scope.
class TVSXTableLock : public TVSXDatabaseLock {
 public:
  explicit TVSXTableLock(TVSXTableData& table) : TVSXDatabaseLock(table.DatabaseData()) {}
};

}  // namespace vsx
