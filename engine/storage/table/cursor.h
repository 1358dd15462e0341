// engine/storage/table/cursor.h
// TVSXCursor: one open view of one table through a session, the interface
// the dataset components and the SQL layer reach tables through (with the
// session, base_session.h). The local cursor implements it over the table
// data of the session's database (table_data.h).
//
// Record buffer (the dataset's buffers and CurrentRecord share it):
//   offset 0                   size RecordDataSize  the memory record of the
//                              table's fields (record_forms.h): null bitmap
//                              (bit set = NULL), then the values at their
//                              MemoryOffset
//   RecordPositionOffset       size 6  the row's TVSXRecordID
//   RecordPositionOffset + 6   size 1  the bookmark flag (kBookmarkInserted
//                              marks a row just inserted)
//   CalcFieldsOffset           the dataset's calculated fields
// A key buffer is the memory record followed by 6 bytes of the dataset's
// key state. Geometry (CalcBufferGeometry, run when the field lists are
// initialised): RecordDataSize = the memory record size of TableFieldDefs =
// RecordPositionOffset; KeyBufferSize = + 6; RecordBufferSize =
// RecordCompareSize = CalcFieldsOffset = + 7; FirstValueOffset = the first
// field's memory offset (the bitmap size), 0 without fields.
//
// Field lists: TableFieldDefs holds every table field in table order, laid
// out; FieldDefs the fields the cursor shows, copies of table fields whose
// FieldNo is the table field's position (their offsets are the table's).
// Field access by a shown field goes through its table field.
//
// Saved position: an 8-byte engine block, Bof (1), Eof (1), CurrentPosition
// (6, TVSXRecordID form).
//
// LastResult: the outcome of the last Edit, Post or Delete (cursor_result.h).
//
// Operations, in the order of the interface (46): CreateTable, DeleteTable,
// EmptyTable, RenameTable, InitFieldDefs, OpenTable, CloseTable,
// LockDatabaseData, UnlockDatabaseData, LockTable, UnlockTable, RenameField,
// GetIndexDefs, AddIndex, DeleteIndex, DeleteAllIndexes,
// CreateTemporaryIndex, HasIndexOnFields, CopyFieldValueTo, InitRecord,
// FreeRecordBuffer, GetRecordCount, GetRecord, SetRecNo, GetRecNo, First,
// Last, Insert, Edit, Cancel, Post, Delete, SetIndexFieldNames, SetFilter,
// CancelFilter, Locate, FindKey, LocateFieldValue, OpenBLOB, CloseBLOB,
// FreeBLOBStreams, GetLastAutoincValue, StartImplicitTransaction,
// CommitImplicitTransaction, RollbackImplicitTransaction, CheckConstraints;
// and, for expressions that read MEMO fields, ReadBLOBValue.
// This base implements RenameField, GetIndexDefs and FreeRecordBuffer.
//
// Errors (EVSXException):
//  RenameField: 30345 "Field '%s' not found", 30346 "Cannot rename field
//   '%s'. Field '%s' already exists".
//  GetFieldData 10005, SetFieldData 10006: "Invalid field number - FieldNo =
//   %d, FieldCount = %d" (count of FieldDefs).
//  GetFieldValue: 20191 (table numbering) / 10317 (shown fields); SetFieldValue
//   20192 / 20193: "Invalid field number - FieldNo = %d, FieldCount = %d";
//   20056 "Buffer size exceeded" for a converted value longer than the field
//   (the null bit is already clear then).
//  SetProjection: 10321 "Error - different list lengths. L1 = %d, L2 = %d",
//   10322 "No fields were specified while setting projection", 10323 "Cannot
//   find field %s".
// Threads: a cursor is used by one thread at a time; table work runs under
//  its database's lock (LockDatabaseData).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/values/platform_variant.h"
#include "engine/storage/base/stream.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {

class TVSXBaseSession;
class TVSXIndexPositionCache;
class TVSXVariant;

// The BLOB streams a cursor has handed out and owns while it is open.
using TVSXCursorBLOBStreams = std::vector<std::unique_ptr<TVSXStream>>;

// A cache whose class lives with the B-trees; its creator supplies the
// deleter, so this header needs no B-tree include.
using TVSXIndexPositionCachePtr = std::unique_ptr<TVSXIndexPositionCache, void (*)(TVSXIndexPositionCache*)>;

class TVSXCursor {
 public:
  static constexpr std::int32_t kPositionSize = TVSXRecordID::kSize;
  static constexpr std::int32_t kSavedPositionSize = 2 + kPositionSize;
  static constexpr std::uint8_t kBookmarkInserted = 3;

  TVSXCursor();
  virtual ~TVSXCursor();
  TVSXCursor(const TVSXCursor&) = delete;
  TVSXCursor& operator=(const TVSXCursor&) = delete;

  // Tables.
  virtual void CreateTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                           TVSXConstraintDefs& constraintDefs) = 0;
  virtual void DeleteTable() = 0;
  virtual void EmptyTable() = 0;
  virtual void RenameTable(std::string_view newName) = 0;
  virtual void InitFieldDefs() = 0;
  // The lists serve only to create a missing MEMORY or TEMP table.
  virtual void OpenTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs, TVSXConstraintDefs& constraintDefs) = 0;
  virtual void CloseTable() = 0;
  virtual void LockDatabaseData() = 0;
  virtual void UnlockDatabaseData() = 0;
  virtual bool LockTable(std::uint8_t lockKind, std::int32_t retryCount, std::int32_t retryDelay,
                         bool allowWriters) = 0;
  virtual bool UnlockTable(std::uint8_t lockKind, bool onlyIfHeld) = 0;
  virtual void RenameField(std::string_view oldName, std::string_view newName);

  // Indexes.
  virtual TVSXIndexDefs& GetIndexDefs();
  virtual void AddIndex(const TVSXIndexDef& indexDef) = 0;
  virtual void DeleteIndex(std::string_view indexName) = 0;
  virtual void DeleteAllIndexes() = 0;
  virtual void CreateTemporaryIndex(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                    std::span<const std::string> caseOptions, std::string& indexName,
                                    bool& created) = 0;
  virtual bool HasIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                std::span<const std::string> caseOptions) = 0;

  // Records.
  virtual void CopyFieldValueTo(std::int32_t fieldNo, bool byTableFieldNo, std::int32_t destFieldNo,
                                TVSXCursor& destCursor) = 0;
  virtual void InitRecord(std::byte* buffer, bool applyDefaults) = 0;
  virtual void FreeRecordBuffer(std::byte*& buffer);
  virtual std::int64_t GetRecordCount() = 0;
  // Result: 0 row read, 1 beginning reached, 2 end reached, 3 no row at the
  // position (navigation_info.h).
  virtual std::uint8_t GetRecord(std::uint8_t getMode) = 0;
  virtual void SetRecNo(std::int64_t recNo) = 0;
  virtual std::int64_t GetRecNo() = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Insert() = 0;
  virtual void Edit() = 0;
  virtual void Cancel(bool wasInsert) = 0;
  virtual void Post(bool isInsert) = 0;
  virtual void Delete() = 0;

  // Search.
  virtual void SetIndexFieldNames(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                  std::span<const std::string> caseOptions) = 0;
  virtual void SetFilter(std::string_view text, bool caseInsensitive, bool partialCompare) = 0;
  virtual void CancelFilter() = 0;
  virtual bool Locate(std::string_view fieldNames, const TPlatformVariant& keyValues, bool caseInsensitive,
                      bool partialKey) = 0;
  virtual bool FindKey(std::uint8_t searchMode) = 0;
  virtual bool LocateFieldValue(std::string_view fieldName, int operatorKind, const TVSXVariant& value) = 0;

  // BLOBs. The stream returned stays in BLOBStreams, owned by the cursor.
  virtual TVSXStream* OpenBLOB(bool isInsert, bool isEdit, std::int32_t fieldNo, std::uint8_t mode,
                               bool isBrowse) = 0;
  virtual void CloseBLOB(std::int32_t fieldNo) = 0;
  virtual void FreeBLOBStreams(bool onlyWritable) = 0;
  // The whole value of BLOB table field tableFieldNo of recordBuffer (a
  // record buffer of this cursor), for expressions that read MEMO fields: read
  // through a stream of the table data's own, so the BLOB streams the dataset
  // holds stay as they are. This base reaches no table: 30514 "Nil pointer
  // occured".
  virtual void ReadBLOBValue(std::int32_t tableFieldNo, std::byte* recordBuffer, std::string& value);
  // The same value as a TVSXVariant of the field's base type: a text for
  // MEMO and WIDEMEMO (what expressions compare and convert), bytes with one
  // terminating zero for BLOB, the form every BLOB value has.
  void ReadBLOBAsValue(std::int32_t tableFieldNo, std::byte* recordBuffer, std::uint8_t baseType, TVSXVariant& value);

  virtual std::int64_t GetLastAutoincValue(std::int32_t fieldNo) = 0;
  virtual void StartImplicitTransaction() = 0;
  virtual void CommitImplicitTransaction() = 0;
  virtual void RollbackImplicitTransaction() = 0;
  virtual bool CheckConstraints(bool isInsert) = 0;
  // Keeps one read scope of the table open across this cursor's reads (one
  // BeginRead and EndRead for a statement's whole scan instead of one per
  // row) until released or the table closes. For a reader that never edits,
  // inside a statement that holds the table for its run, while no other
  // cursor holds one in the same session, or nested inside another cursor's
  // hold for a stretch in which only this cursor reads (the disk layer
  // checks pages against the innermost table read). The base keeps nothing.
  virtual void HoldReads(bool /*hold*/) {}

  // Index choice.
  void SetIndexName(std::string_view name);
  bool HasActiveIndex() const noexcept { return IndexObjectID != -1; }
  bool HasIndexFieldNames() const noexcept { return IndexFieldNameCount > 0; }

  // Field values of a record buffer. GetFieldData / SetFieldData count in
  // FieldDefs and use the dataset's field-data form (record_field_data.h);
  // a null source makes the field NULL.
  bool GetFieldData(std::int32_t fieldNo, void* dest, const std::byte* buffer) const;
  void SetFieldData(std::int32_t fieldNo, const void* source, std::byte* buffer) const;
  // Typed values of CurrentRecord (SetFieldValue: of buffer when given).
  // byTableFieldNo counts in TableFieldDefs, else in FieldDefs.
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool byTableFieldNo) const;
  void SetFieldValue(const TVSXVariant& value, std::int32_t fieldNo, bool byTableFieldNo,
                     std::byte* buffer = nullptr) const;
  // Zeroes what lies after each text's terminator (and the value of a NULL
  // text), so that equal values make equal buffers.
  void ZeroStringTails(std::byte* buffer) const;

  // Buffers from the engine memory manager, freed with FreeRecordBuffer.
  std::byte* AllocRecordBuffer() const;
  std::byte* AllocKeyBuffer() const;
  void InitKeyBuffer(std::byte* buffer);

  // Positions.
  std::byte* SavePosition() const;
  void RestorePosition(const std::byte* saved);
  static void FreePosition(std::byte*& saved);

  // Restrictions. Every change of filter, range or index resets the record
  // bitmap.
  void ResetRecordBitmap();
  bool IsFiltered() const noexcept { return Filter || OnFilterRecord || SQLFilter; }
  bool IsRangeSet() const noexcept { return RangeStart || RangeEnd; }
  bool HasRestrictions() const noexcept { return IsFiltered() || IsRangeSet() || HasIndexFieldNames(); }
  // The key buffers are borrowed, not copied.
  void SetRange(std::byte* startKey, std::byte* endKey, std::int32_t startFieldCount, std::int32_t endFieldCount,
                bool startExclusive, bool endExclusive);
  void CancelRange();
  // Stores the expression (not owned) and binds its field references to this
  // cursor, falling back to the operator and the outer cursor.
  void SetSQLFilterExpression(TVSXAbstractExpression* expression, TVSXAO* op, TVSXCursor* outerCursor);
  // Shows the named table fields, renamed by their aliases.
  void SetProjection(std::span<const std::string> fieldNames, std::span<const std::string> aliases);

  // Lays the buffers out for TableFieldDefs (laid out by the caller).
  void CalcBufferGeometry() noexcept;
  // The session's id (-1 without a session).
  std::int32_t SessionID() const noexcept;

  // State, public to the implementation and to the dataset that drives it.
  bool KeepProjection = false;
  std::string TableName;
  std::string IndexName;
  std::int32_t IndexObjectID = -1;
  bool ReadOnly = false;
  bool Exclusive = false;
  bool InMemory = false;
  bool Temporary = false;
  TVSXBaseSession* Session = nullptr;  // not owned
  bool IsOpen = false;
  std::byte* CurrentRecord = nullptr;  // not owned
  std::byte* OldRecord = nullptr;      // not owned
  std::unique_ptr<TVSXConstraintDefs> ConstraintDefs;
  std::unique_ptr<TVSXFieldDefs> TableFieldDefs;
  std::unique_ptr<TVSXFieldDefs> FieldDefs;
  std::unique_ptr<TVSXIndexDefs> IndexDefs;
  std::unique_ptr<TVSXCursorBLOBStreams> BLOBStreams;  // none: no list
  std::unique_ptr<TVSXRecordBitmap> RecordBitmap;
  TVSXIndexPositionCachePtr IndexPositionCache{nullptr, nullptr};
  // Set by a reader that never edits and uses only these table fields (a
  // SELECT's operator over a leaf): an unfiltered step in the order of an
  // index holding each of them whole reads the index's key, not the row,
  // and leaves every other field NULL. Empty: rows are read whole.
  std::vector<std::int32_t> KeyOnlyFields;
  bool TableLockHeld = false;
  // Non-zero while a statement places the cursor on each row it deletes
  // itself (a DELETE by the positions it selected), with every other writer
  // kept out: a delete then does not look for the row after the deleted one
  // and leaves the cursor at BOF. The number is the run's own (a new one per
  // run, NextPlacedRun), so that what a run learns of the index trees it
  // changes (the leaf a removal found) is never taken for another's.
  std::uint64_t PlacedRun = 0;
  static std::uint64_t NextPlacedRun() noexcept;
  // Set by a reader whose statement takes the table's read lock (kind 1)
  // right after opening it (a SELECT's leaf): an open on a kept load then
  // takes the read lock with the open lock, so that one read of the file's
  // header checks both. ReadLockFromOpen: that lock is held and not yet
  // taken over; the cursor's next LockTable of kind 1 takes it over, the
  // table's close gives it back otherwise.
  bool ReadLockWithOpen = false;
  bool ReadLockFromOpen = false;
  std::uint8_t TempStorageMode = 0;
  bool RepairTable = false;
  std::int32_t LastResult = kCursorResultOK;
  std::string LastErrorText;
  bool CreateIfMissing = false;
  // A statement-level change is pending outside a session transaction: row
  // changes stay in the session's pages until the statement commits them.
  bool ImplicitTransaction = false;

  std::int32_t RecordDataSize = 0;
  std::int32_t RecordPositionOffset = 0;
  std::int32_t KeyBufferSize = 0;
  std::int32_t RecordBufferSize = 0;
  std::int32_t RecordCompareSize = 0;
  std::int32_t CalcFieldsOffset = 0;
  std::int32_t FirstValueOffset = 0;

  std::unique_ptr<TVSXAbstractExpression> Filter;
  TVSXAbstractExpression* SQLFilter = nullptr;  // not owned
  TVSXRecordFilterCallback OnFilterRecord;

  std::byte* RangeStart = nullptr;  // not owned
  std::byte* RangeEnd = nullptr;    // not owned
  bool RangeStartExclusive = false;
  bool RangeEndExclusive = false;
  std::int32_t RangeStartFieldCount = 0;
  std::int32_t RangeEndFieldCount = 0;
  std::int32_t IndexFieldNameCount = 0;

  TVSXRecordID CurrentPosition;
  bool Bof = false;  // spelt so because EOF is a C library macro
  bool Eof = false;

 private:
  // The table field behind field fieldNo, checked against the list it counts in.
  const TVSXFieldDef& TableFieldOf(std::int32_t fieldNo, bool byTableFieldNo, int tableCode, int shownCode,
                                   std::int32_t& tableFieldNo) const;
};

}  // namespace vsx
