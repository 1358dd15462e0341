// engine/storage/temp/temp_table_data.h
// TVSXTemporaryTableData: a table of the temporary database "TEMP" (a query
// result, a sorted copy): rows are only appended, to a
// TVSXTemporaryRecordManager; its indexes live in its own
// TVSXTemporaryPageManager. Both keep to memory up to the memory bound the
// database data gives (temp_memory_bound.h) and then move to
// private temporary files, unless the creating cursor asked for memory only
// (TempStorageMode set). Rows never change once appended: UpdateRecord and
// DeleteRecord answer false. Bit n of a record bitmap is record n.
//
// BLOB values: the table's BLOB stream holds every value ever stored, back
// to back; a value is never changed in place, a new version is appended and
// the row points to it. A memory-only table keeps the stream in memory (a
// memory stream of 1 MiB to start with); any other table uses a temporary
// stream, which moves to a private unlinked temporary file past the same
// memory bound as the rows (at most 1 GiB, what a memory stream holds).
//
// InsertRecord on a table without indexes stores the row and nothing else
// (no undo step: a refused append stores nothing); with indexes the row and
// its entries go in as one operation.
// Positions are 64-bit. A value in the stream, little-endian:
//    offset 0   size 4  block count of its compressed BLOB stream (i32)
//    offset 4   size 8  logical (uncompressed) size (i64)
//    offset 12  size 8  stored length: the bytes that follow (i64)
//    offset 20          the stored bytes, as compressed_blob_stream.h makes them
// A non-NULL BLOB field of a row holds the value's position (i64) in the
// first 8 bytes of its place in the record buffer. A table without BLOB
// fields has no stream; a header that runs past the end of the stream is
// reported as a short read with the reading site's code.
//
// Errors: EVSXException with the codes given at each operation; a field that
// is not a BLOB field, std::invalid_argument.
// Threads: under the TEMP database's lock, like every table data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/storage/table/table_data.h"
#include "engine/storage/temp/temp_page_manager.h"
#include "engine/storage/temp/temp_record_manager.h"

namespace vsx {

class TVSXTemporaryTableData final : public TVSXTableData {
 public:
  // memoryBoundBytes: the memory bound of this table's rows, and of its
  // pages, each (temp_memory_bound.h); the rows take only
  // TemporaryRowsKeptBytes() of it as they come.
  TVSXTemporaryTableData(TVSXDatabaseData& databaseData, std::int32_t growStep, std::int32_t bufferRecords,
                         std::int64_t memoryBoundBytes);
  // Empties the table, releases its indexes, applies the engine's pending
  // pages and frees the page manager; nothing it does throws.
  ~TVSXTemporaryTableData() override;

  void CreateRecordManager() override;
  // Each makes a new manager (indexes on the table's page manager), then the
  // base.
  void SetFieldDefs(TVSXFieldDefs& fieldDefs) override;
  void SetIndexDefs(TVSXIndexDefs& indexDefs) override;
  void SetConstraintDefs(TVSXConstraintDefs& constraintDefs) override;
  // On the table's own page manager.
  void CommitChanges(std::int32_t sessionID, bool inTransaction) override;
  void RollbackChanges(std::int32_t sessionID, bool inTransaction) override;
  // No fields: 10132 "Error creating table - no fields were specified"; name
  // and memory-only choice from the cursor; a new page manager; definitions
  // set, record manager made, the BLOB stream made when there are BLOB
  // fields, indexes built; outside a transaction the cursor's pages applied.
  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override;
  // The base; then the object frees itself (leaving the table list) unless
  // ignoreOpenCursors is set and cursors use it.
  void DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) override;
  // The BLOB stream freed with every value (the next write makes a new one),
  // the base (indexes emptied), every row dropped, the pages applied.
  void EmptyTable(TVSXCursor* cursor) override;
  // Takes the cursor's table name, then the base.
  void OpenTable(TVSXCursor& cursor) override;
  // The base, then the pages applied outside a transaction (DeleteIndex
  // without a cursor: session -2).
  void AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) override;
  void DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) override;
  // RecordCount.
  std::int64_t GetBitmapSize(std::int32_t sessionID) override;
  std::int64_t RecordIDToBitNo(const TVSXRecordID& recordID) const override;
  void BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const override;
  // No record manager: 10134, no record buffer: 10135 ("Nil pointer
  // occured"); the row appended (a failure there: false, nothing changed),
  // the cursor on the new row, the indexes updated, all or nothing
  // (table_operation.h); outside a transaction applied.
  bool InsertRecord(TVSXCursor& cursor) override;
  bool DeleteRecord(TVSXCursor& cursor) override;
  bool UpdateRecord(TVSXCursor& cursor) override;
  // Record number + 1; no record manager: 10136 / 10137 / 10133.
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override;
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override;
  std::int64_t GetPhysicalRecordCount(TVSXCursor& cursor) override;
  std::vector<TVSXPageManager*> OperationPageManagers() override;

  // Nothing unless the stream was modified; an empty value makes the field
  // NULL; else the value is appended (seek 10422, header 10145, stored bytes
  // 10146 / 10147) and the field points to it. No BLOB stream: 10144 "Nil
  // pointer occured".
  void StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) override;
  // A local BLOB stream (local_blob_stream.h) over a copy of the stored
  // bytes (header seek 10141, header read 10142, bytes 10148 / 10149), empty
  // when isInsert, mode 0 (write) or the field NULL. No BLOB stream: 10140.
  std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor& cursor, bool isInsert, std::int32_t fieldNo,
                                       std::uint8_t mode) override;
  // NULL: header all zero, data empty; else the header (seek 10509, read
  // 10510) and a copy of the stored bytes (10510); the stream's position is
  // kept.
  void ReadBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, TVSXBlobHeader& header,
                const std::byte* buffer) override;
  // Stored length 0: the field NULL; else appended (seek 10507, writes 10508)
  // and the field points to it. No BLOB stream: 10506.
  void WriteBLOB(TVSXCursor& cursor, std::int32_t fieldNo, const std::byte* data, const TVSXBlobHeader& header,
                 std::byte* buffer) override;
  // Frees the block.
  void FreeBLOB(TVSXCursor& cursor, std::int32_t fieldNo, EngineBuffer& data, std::byte* buffer) override;

  // Navigation and search are the shared table search's (table_data.h).

  bool MemoryOnly() const noexcept { return m_memoryOnly; }
  std::int32_t GrowStep() const noexcept { return m_growStep; }
  std::int32_t BufferRecords() const noexcept { return m_bufferRecords; }
  // Null before CreateTable.
  TVSXTemporaryPageManager* TemporaryPages() const noexcept { return m_pages.get(); }
  TVSXTemporaryRecordManager* TemporaryRecords() const noexcept;
  // Null while the table has no BLOB value storage (no BLOB fields, emptied).
  TVSXStream* BLOBStream() const noexcept { return m_blobStream.get(); }

 private:
  TVSXTemporaryRecordManager& Records() const;
  // Applies sessionID's pages, and the engine's, unless it is in a transaction.
  void ApplyOutsideTransaction(TVSXCursor* cursor);
  // The BLOB stream, made again when an emptied table with BLOB fields needs
  // it; a table without BLOB fields raises nilPointerCode.
  TVSXStream& BLOBStreamFor(int nilPointerCode);
  const TVSXFieldDef& BlobField(std::int32_t fieldNo) const;
  // Appends a value (header, then count stored bytes that write(stream)
  // puts at the stream's position) and points the field of buffer to it.
  void AppendBLOBValue(std::int32_t fieldNo, std::byte* buffer, const TVSXBlobHeader& header,
                       const std::function<void(TVSXStream&)>& write, int seekCode, int headerWriteCode,
                       int nilPointerCode);

  std::int32_t m_growStep;
  std::int32_t m_bufferRecords;
  std::int64_t m_memoryBound;
  bool m_memoryOnly = false;
  std::unique_ptr<TVSXTemporaryPageManager> m_pages;
  std::unique_ptr<TVSXStream> m_blobStream;
};

}  // namespace vsx
