/*
 * Runs a temporary table held in three separate stores: rows in a record manager, index pages in a
 * page manager, and BLOB values in a stream of their own. CreateTable builds them, with the page
 * manager before the indexes and the fields before the record manager. InsertRecord then appends a
 * row and enters it in the indexes, while EmptyTable clears the stores together. Only index pages
 * carry pending changes per session; outside a transaction they are applied at the end of each
 * operation. Public operations that change the table take its lock first.
 */
#include "engine/storage/temp/temp_table_data.h"

#include <algorithm>

#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/table_operation.h"
#include "engine/storage/temp/temp_memory_bound.h"

namespace vsx {
namespace {

// Session number used where no cursor is given, as when the destructor empties the table.
constexpr std::int32_t kEngineSessionID = -2;

// A cursor without a session counts as outside a transaction, so its page changes are applied at
// once.
bool InTransaction(const TVSXCursor& cursor) noexcept {
  return cursor.Session && cursor.Session->InTransaction;
}

}  // namespace

TVSXTemporaryTableData::TVSXTemporaryTableData(TVSXDatabaseData& databaseData, std::int32_t growStep,
                                               std::int32_t bufferRecords, std::int64_t memoryBoundBytes)
    : TVSXTableData(databaseData),
      m_growStep(growStep),
      m_bufferRecords(bufferRecords),
      m_memoryBound(memoryBoundBytes) {}

// Must not throw, so errors from emptying the table and from applying pages are swallowed.
TVSXTemporaryTableData::~TVSXTemporaryTableData() {
  try {
    EmptyTable(nullptr);
  } catch (...) {
    // Freed below whatever the pages say: nothing of a temporary table outlives it.
  }
  // The index objects use the page manager: they go first.
  m_indexManager.reset();
  // Applies what is still pending under the engine's session number before the pages are freed.
  if (m_pages) {
    try {
      m_pages->ApplyChanges(kEngineSessionID);
    } catch (...) {
    }
  }
  m_recordManager.reset();
  m_pages.reset();
}

TVSXTemporaryRecordManager* TVSXTemporaryTableData::TemporaryRecords() const noexcept {
  return static_cast<TVSXTemporaryRecordManager*>(m_recordManager.get());
}

// Raises when the record manager does not exist yet, where TemporaryRecords() would return null.
TVSXTemporaryRecordManager& TVSXTemporaryTableData::Records() const {
  if (!m_recordManager) throw std::logic_error("TVSXTemporaryTableData: no record manager");
  return *TemporaryRecords();
}

// With a cursor inside a transaction nothing is applied here: its page changes stay pending until
// CommitChanges or RollbackChanges is called with inTransaction false.
void TVSXTemporaryTableData::ApplyOutsideTransaction(TVSXCursor* cursor) {
  if (!m_pages) return;
  if (cursor && !InTransaction(*cursor)) m_pages->ApplyChanges(cursor->SessionID());
  if (!cursor) m_pages->ApplyChanges(kEngineSessionID);
}

void TVSXTemporaryTableData::CreateRecordManager() {
  // Records past memory go out in blocks, not a few at a time.
  const std::int32_t recordSize = GetRecordBufferSize();
  // Enough records to fill one spill block, but at least m_bufferRecords. Records of 100 bytes
  // give 65536 / 100 = 655; records above 65536 bytes give 0, so m_bufferRecords decides. The
  // inner max prevents a division by zero.
  const std::int32_t bufferRecords =
      std::max(m_bufferRecords, TVSXTemporaryRecordManager::kSpillBlockBytes / std::max(recordSize, 1));
  // Rows kept compact (texts without their padding); a layout that does not
  // match the record buffer keeps them as they are.
  TVSXCompactRecordForm form = TVSXCompactRecordForm::ForFields(Fields().FieldDefs());
  // The record manager takes its record size from the form, so a form of another size would copy
  // too many or too few bytes of the cursor's buffer.
  if (form.RecordSize() != recordSize) form = TVSXCompactRecordForm(recordSize);
  m_recordManager =
      std::make_unique<TVSXTemporaryRecordManager>(form, m_memoryOnly, m_growStep, bufferRecords, m_memoryBound,
                                                   TemporaryRowsKeptBytes());
}

void TVSXTemporaryTableData::SetFieldDefs(TVSXFieldDefs& fieldDefs) {
  m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
  TVSXTableData::SetFieldDefs(fieldDefs);
}

// The index manager keeps working on m_pages, which therefore has to exist before it and outlive
// it.
void TVSXTemporaryTableData::SetIndexDefs(TVSXIndexDefs& indexDefs) {
  if (!m_pages) throw std::logic_error("TVSXTemporaryTableData: indexes before the table's page manager");
  m_indexManager = std::make_unique<TVSXBaseIndexManager>(*this, m_pages.get(), m_pages.get());
  TVSXTableData::SetIndexDefs(indexDefs);
}

void TVSXTemporaryTableData::SetConstraintDefs(TVSXConstraintDefs& constraintDefs) {
  m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
  TVSXTableData::SetConstraintDefs(constraintDefs);
}

void TVSXTemporaryTableData::CommitChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction || !m_pages) return;
  TVSXTableLock lock(*this);
  m_pages->ApplyChanges(sessionID);
}

// Discards pending index pages only; rows are not versioned and stay in the record manager.
void TVSXTemporaryTableData::RollbackChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction || !m_pages) return;
  TVSXTableLock lock(*this);
  m_pages->DiscardChanges(sessionID);
  if (m_recordManager) m_recordManager->InvalidateChangeStamp();
}

std::vector<TVSXPageManager*> TVSXTemporaryTableData::OperationPageManagers() {
  std::vector<TVSXPageManager*> managers;
  if (m_pages) managers.push_back(m_pages.get());
  return managers;
}

void TVSXTemporaryTableData::CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                         TVSXConstraintDefs& constraintDefs) {
  TVSXTableLock lock(*this);
  if (fieldDefs.GetCount() == 0) throw EVSXException(10132, "Error creating table - no fields were specified");
  SetTableName(cursor.TableName);
  TempStorageMode = cursor.TempStorageMode;
  // Set before the page manager, record manager and BLOB stream are made, since each takes its
  // storage mode from it at creation.
  m_memoryOnly = cursor.TempStorageMode != 0;
  m_pages = std::make_unique<TVSXTemporaryPageManager>(m_memoryOnly, m_memoryBound);
  SetFieldDefs(fieldDefs);
  SetIndexDefs(indexDefs);
  SetConstraintDefs(constraintDefs);
  // Needs the field definitions set above: they give both the record size and the compact form.
  CreateRecordManager();
  if (Fields().HasBLOBFields()) BLOBStreamFor(10144);
  Indexes().OpenAllIndexes(&cursor);
  ApplyOutsideTransaction(&cursor);
}

// Unless open cursors are ignored and some remain, the object destroys itself here, so a caller
// must not use it after the call.
void TVSXTemporaryTableData::DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) {
  TVSXTableData::DeleteTable(cursor, ignoreOpenCursors);
  if (ignoreOpenCursors && !Cursors().empty()) return;
  delete this;  // its destructor takes it out of the table list
}

// Accepts a null cursor. Dropping the BLOB stream invalidates the positions stored in the rows, so
// the rows go under the same lock; the next BLOBStreamFor call makes a new stream.
void TVSXTemporaryTableData::EmptyTable(TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  m_blobStream.reset();
  TVSXTableData::EmptyTable(cursor);
  if (m_recordManager) m_recordManager->DeleteAllRecords(cursor ? cursor->SessionID() : kEngineSessionID);
  ApplyOutsideTransaction(cursor);
}

void TVSXTemporaryTableData::OpenTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  SetTableName(cursor.TableName);
  TVSXTableData::OpenTable(cursor);
}

void TVSXTemporaryTableData::AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXTableData::AddIndex(indexDef, cursor);
  ApplyOutsideTransaction(&cursor);
}

void TVSXTemporaryTableData::DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  TVSXTableData::DeleteIndex(indexID, cursor);
  ApplyOutsideTransaction(cursor);
}

// Bit number and record number are the same, so three rows need bits 0 to 2 and the size is the
// record count, whatever the session.
std::int64_t TVSXTemporaryTableData::GetBitmapSize(std::int32_t /*sessionID*/) {
  return m_recordManager ? m_recordManager->RecordCount() : 0;
}

std::int64_t TVSXTemporaryTableData::RecordIDToBitNo(const TVSXRecordID& recordID) const {
  return TVSXTemporaryRecordManager::RecordNoOf(recordID);
}

void TVSXTemporaryTableData::BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const {
  recordID = TVSXTemporaryRecordManager::RecordIDOf(bitNo);
}

// Returns false when the append is refused or raises a standard exception, with the cursor's
// position and flags unchanged. Errors from the index step are not caught here and reach the
// caller.
bool TVSXTemporaryTableData::InsertRecord(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10134);
  if (!cursor.CurrentRecord) RaiseNilPointer(10135);
  const std::int32_t sessionID = cursor.SessionID();
  TVSXRecordID recordID;
  if (Indexes().IndexDefs().GetCount() == 0) {
    // Rows live outside page versions and a refused append stores nothing,
    // so without index entries there is nothing to undo: a result's copy
    // pays no operation per row.
    try {
      if (!Records().InsertRecord(sessionID, cursor.CurrentRecord, recordID)) return false;
    } catch (const std::exception&) {
      return false;
    }
    cursor.CurrentPosition = recordID;
    cursor.Bof = false;
    cursor.Eof = false;
    return true;
  }
  TVSXTableOperation operation(*this, sessionID);
  try {
    if (!Records().InsertRecord(sessionID, cursor.CurrentRecord, recordID)) return false;
  } catch (const std::exception&) {
    // The record manager changed nothing; the cursor hears of the failure.
    return false;
  }
  // Registered only after the append succeeded, because the undo removes whatever record is last;
  // registered earlier, it could take back a row stored before this one.
  operation.OnUndo([this] { Records().TakeBackLastRecord(); });
  // InsertIntoIndexes gets nothing but the cursor, so the new record's ID has to be in it first.
  cursor.CurrentPosition = recordID;
  cursor.Bof = false;
  cursor.Eof = false;
  Indexes().InsertIntoIndexes(cursor);
  // The operation is completed before its page changes are applied, so the undo covers the index
  // step.
  operation.Complete();
  CommitChanges(sessionID, InTransaction(cursor));
  return true;
}

// Rows leave only all together through EmptyTable, or as a failed insert's undo.
bool TVSXTemporaryTableData::DeleteRecord(TVSXCursor& /*cursor*/) {
  return false;
}

bool TVSXTemporaryTableData::UpdateRecord(TVSXCursor& /*cursor*/) {
  return false;
}

// Physical numbers start at 1 and record numbers at 0: 5 selects record 4, while 1, 0 and negative
// values select record 0. There is no check against the record count.
void TVSXTemporaryTableData::SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  if (!m_recordManager) RaiseNilPointer(10136);
  cursor.CurrentPosition = TVSXTemporaryRecordManager::RecordIDOf(recNo < 2 ? 0 : recNo - 1);
}

// Inverse of SetPhysicalRecNo: a cursor on record 4 reports 5.
std::int64_t TVSXTemporaryTableData::GetPhysicalRecNo(TVSXCursor& cursor) {
  if (!m_recordManager) RaiseNilPointer(10137);
  return TVSXTemporaryRecordManager::RecordNoOf(cursor.CurrentPosition) + 1;
}

std::int64_t TVSXTemporaryTableData::GetPhysicalRecordCount(TVSXCursor& /*cursor*/) {
  if (!m_recordManager) RaiseNilPointer(10133);
  return m_recordManager->RecordCount();
}

}  // namespace vsx
