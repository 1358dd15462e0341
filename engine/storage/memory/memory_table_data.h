// engine/storage/memory/memory_table_data.h
// TVSXMemoryTableData: one table of the in-memory database "MEMORY"
// (memory_database_data.h). Its rows live in one array of memory-form
// records (memory_record_manager.h), its BLOB values in engine memory blocks
// (memory_blob_store.h), its indexes as B-trees in 4096-byte pages of a page
// manager of its own (engine/storage/btree/memory_page_manager.h). It stays
// in its database's table list from creation until the table is deleted,
// also while no cursor has it open; nothing of it outlives the process.
//
// Owns the page manager and the BLOB store (with the managers of the base).
// A row is {PageNo = row number, SlotNo 0}; its record-bitmap bit is its row
// number.
//
// Row changes take effect in the record array at once; index pages go
// through the page manager's session versions and are applied at the end of
// every operation unless the cursor's session is in a transaction (then at
// its commit; a rollback cannot take rows back, so it applies them too:
// memory_database_data.h). "Apply" below means so.
// Row operations are all or nothing through a table operation
// (table_operation.h): when a step fails, the record array, the index pages,
// the BLOB references and the cursor's position are as before and the error
// passes on. A cursor's complete record bitmap follows the change (a
// restricted one goes stale and is rebuilt on use). A BLOB value in the row
// that is no longer in the store (another cursor deleted or replaced it since
// the buffer was read) refuses an insert or update with 20360 "BLOB value of
// field '%s' is no longer available".
// Navigation and searches are the shared table search's (table_data.h).
// Errors: the codes given at each operation.
// Threads: under the database lock (TVSXTableLock), like every table data.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/storage/btree/memory_page_manager.h"
#include "engine/storage/memory/memory_blob_store.h"
#include "engine/storage/memory/memory_record_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {

class TVSXTableOperation;

class TVSXMemoryTableData : public TVSXTableData {
 public:
  static constexpr std::int32_t kDefaultGrowBy = 1000;

  TVSXMemoryTableData(TVSXDatabaseData& databaseData, std::int32_t growBy);
  ~TVSXMemoryTableData() override;

  void CreateRecordManager() override;
  void SetFieldDefs(TVSXFieldDefs& fieldDefs) override;
  void SetIndexDefs(TVSXIndexDefs& indexDefs) override;
  // A kind other than 0, 2, 3, 4: 30040 "Not implemented yet"; then the base
  // behaviour with a new manager.
  void SetConstraintDefs(TVSXConstraintDefs& constraintDefs) override;
  void CommitChanges(std::int32_t sessionID, bool inTransaction) override;
  void RollbackChanges(std::int32_t sessionID, bool inTransaction) override;
  // No fields: 10025 "Error creating table - no fields were specified"
  // (unless DesignTimeMode). The definitions, an empty record array and the
  // indexes are built into a new structure while the table's current one
  // stays aside; only when all of it is built does it replace the current
  // one, which is then freed: a table is replaced whole or not at all, and
  // while another cursor has it open that is refused with 20017 like a
  // delete. Apply.
  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override;
  // The base checks; then, unless ignoreOpenCursors keeps a table some
  // cursor has open, the object frees itself (rows, BLOB values, index
  // pages, managers) and leaves the table list.
  void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) override;
  // Indexes emptied (base, session -2), the BLOB values of every row freed,
  // every row deleted, the pages applied.
  void EmptyTable(TVSXCursor* cursor) override;
  void OpenTable(TVSXCursor& cursor) override;
  void AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) override;
  void DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) override;
  // The highest row number + 1 (rows keep their numbers after deletions, so
  // RecordCount would not reach them).
  std::int64_t GetBitmapSize(std::int32_t sessionID) override;
  std::int64_t RecordIDToBitNo(const TVSXRecordID& recordID) const override;
  void BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const override;
  // Nothing unless the stream was modified; an empty value makes the field
  // NULL; else a new pending block with the compressed stream's block count,
  // logical size and stored bytes (a short read: 10117 "Cannot read from
  // stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read =
  // %d"), after the old value is released. No record buffer: 20361 "Nil
  // pointer occured".
  void StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) override;
  // A field that is not NULL: handle 0 raises 10118 "Nil pointer occured"; a
  // pending value is freed, a stored one stays with its rows; the field
  // becomes NULL.
  void ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo) override;
  // BLOBBlockSize 0: 10420 "Stream block size = 0 is not allowed"; a local
  // BLOB stream (local_blob_stream.h) over a compressed stream over an
  // in-memory temporary stream, empty for mode 0, without a record buffer
  // and for NULL, else holding a copy of the stored bytes (a missing value:
  // 10112 "Nil pointer occured").
  std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor& cursor, bool isInsert, std::int32_t fieldNo,
                                       std::uint8_t mode) override;
  // NULL: header all zero, data empty; else (a missing value: 10511 "Nil
  // pointer occured") header = {block count, logical size, stored length}
  // and data a copy of the stored bytes.
  void ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, TVSXBlobHeader& header,
                const std::byte* buffer) override;
  // The old value released; stored length 0: NULL; else a new pending block
  // with a copy of data.
  void WriteBLOB(TVSXCursor& cursor, std::int32_t fieldNo, const std::byte* data, const TVSXBlobHeader& header,
                 std::byte* buffer) override;
  void FreeBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, std::byte* buffer) override;
  // No record manager 10010, no record buffer 10018; the row is stored (false
  // when it could not be: nothing changed), each of its BLOB values gains a
  // row, the indexes gain the row's entries; the cursor stands on the new row.
  bool InsertRecord(TVSXCursor& cursor) override;
  // No record manager 10013; false when no row is there. The row the cursor
  // will stand on is found first (the next in its order, else the prior,
  // else BOF); the indexes lose the row's entries, the row is deleted and its
  // BLOB values lose a row (freed when no other row holds them, once the
  // delete is certain), and the cursor's buffer lets go of its BLOB values.
  bool DeleteRecord(TVSXCursor& cursor) override;
  // No record manager 10014, no record buffer 10017; false, with nothing
  // touched, when no row is at the cursor's position. The indexes lose the
  // stored row's entries (the stored row, not the cursor's OldRecord, gives
  // the old keys), the row is overwritten, the indexes gain the new entries;
  // values the row no longer holds lose a row and are freed when no row
  // holds them.
  bool UpdateRecord(TVSXCursor& cursor) override;
  // No record manager 10074; the N-th live row, when there is one (N =
  // RecordCount + 1: a row number above every row).
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override;
  // No record manager 10033; the row's place among the live rows.
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override;
  // No record manager 10009; RecordCount.
  std::int64_t GetPhysicalRecordCount(TVSXCursor& cursor) override;
  // The field manager's.
  std::int64_t GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session) override;
  std::vector<TVSXPageManager*> OperationPageManagers() override;

  TVSXMemoryPageManager& Pages() const noexcept { return *m_pages; }
  const TVSXMemoryBlobStore& Blobs() const noexcept { return *m_blobs; }
  // Null until the table is created.
  TVSXMemoryRecordManager* MemoryRecords() const noexcept;
  std::int32_t GrowBy() const noexcept { return m_growBy; }

 protected:
  // Where a kind built on this one may refuse a row change in the middle of
  // it (tests make an operation fail there): it runs once the row itself has
  // changed and before its index entries do (for a delete, once the entries
  // are gone and before the row is).
  virtual void RowChanged(TVSXCursor& /*cursor*/) {}

 private:
  // Everything CreateTable replaces, held aside while a new one is built.
  struct TStructure;
  // A BLOB field's handle in a row.
  struct TRowBlob {
    std::int32_t FieldNo;
    std::uint32_t Handle;
  };
  using TRowBlobs = std::vector<TRowBlob>;

  TVSXMemoryRecordManager& Records() const;
  TStructure TakeStructure() noexcept;
  void PutStructure(TStructure&& structure) noexcept;
  void ApplyFor(const TVSXCursor* cursor);
  // The row at recordID copied into row; false when no row is there.
  bool ReadStoredRow(std::int32_t sessionID, const TVSXRecordID& recordID, std::byte* row);
  TRowBlobs BlobsOf(const std::byte* row) const;
  void CheckBlobsAvailable(const TRowBlobs& blobs) const;
  // The rows of blobs take up / let go of their values, undone with the
  // operation; let go of, the values no row holds any more are listed in
  // unused (to be freed once the operation is certain).
  void ReferenceBlobs(const TRowBlobs& blobs, TVSXTableOperation& operation);
  void UnreferenceBlobs(const TRowBlobs& blobs, TVSXTableOperation& operation, std::vector<std::uint32_t>& unused);
  void FreeUnusedBlobs(const std::vector<std::uint32_t>& unused) noexcept;
  // The row the cursor stands on after a delete of its row: the next in its
  // order, else the prior; false for neither.
  bool FindRowAfterDelete(TVSXCursor& cursor, TVSXRecordID& neighbour);
  void NoteRowInBitmap(TVSXCursor& cursor, const TVSXRecordID& recordID, bool present, std::int64_t stampBefore);
  const TVSXFieldDef& BlobField(std::int32_t fieldNo) const;
  std::uint32_t NewBlobValue(std::int32_t fieldNo, std::byte* buffer, EngineBuffer block);

  std::unique_ptr<TVSXMemoryPageManager> m_pages;
  std::unique_ptr<TVSXMemoryBlobStore> m_blobs;
  std::int32_t m_growBy;
};

}  // namespace vsx
