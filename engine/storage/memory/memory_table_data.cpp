// The MEMORY table's structure: creation (replacing a table whole),
// deletion, emptying, its managers, index changes, commits and the
// physical record numbers. Rows: memory_table_rows.cpp; BLOB values:
// memory_table_blobs.cpp; navigation is the shared table search's.
#include "engine/storage/memory/memory_table_data.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

// Stands in as the session for work done without a cursor and for emptying a table.
constexpr std::int32_t kEngineSessionID = -2;

}  // namespace

struct TVSXMemoryTableData::TStructure {
  std::string TableName;
  std::unique_ptr<TVSXBaseFieldManager> FieldManager;
  std::unique_ptr<TVSXBaseIndexManager> IndexManager;
  std::unique_ptr<TVSXBaseConstraintManager> ConstraintManager;
  std::unique_ptr<TVSXBaseRecordManager> RecordManager;
  std::unique_ptr<TVSXMemoryPageManager> Pages;
  std::unique_ptr<TVSXMemoryBlobStore> Blobs;

  TStructure() = default;
  // The declared destructor suppresses the implicit move, and TakeStructure returns by value. A
  // moved-from structure holds null pointers, so its destructor frees nothing.
  TStructure(TStructure&&) noexcept = default;
  TStructure& operator=(TStructure&&) = delete;
  // The index objects go before the pages they were opened on.
  ~TStructure() {
    // Members are destroyed in reverse order of declaration, which would free Pages before
    // IndexManager; the explicit resets turn that round.
    IndexManager.reset();
    Pages.reset();
  }
};

// Only the page manager and the BLOB store exist from the start. The other managers come with the
// definitions, so a null m_recordManager means the table has not been created.
TVSXMemoryTableData::TVSXMemoryTableData(TVSXDatabaseData& databaseData, std::int32_t growBy)
    : TVSXTableData(databaseData),
      m_pages(std::make_unique<TVSXMemoryPageManager>()),
      m_blobs(std::make_unique<TVSXMemoryBlobStore>()),
      m_growBy(growBy) {
  TempStorageMode = 1;  // temporary indexes and sorts stay in memory too
}

// Members of this class are destroyed before those of the base, so without the reset m_pages would
// go before m_indexManager.
TVSXMemoryTableData::~TVSXMemoryTableData() {
  // Frees rows, BLOB values and index pages; the index objects first, as
  // they were opened on the pages.
  m_indexManager.reset();
}

// The unchecked cast relies on CreateRecordManager putting a TVSXMemoryRecordManager there; an
// override making another kind would break it. Null stays null.
TVSXMemoryRecordManager* TVSXMemoryTableData::MemoryRecords() const noexcept {
  return static_cast<TVSXMemoryRecordManager*>(m_recordManager.get());
}

TVSXMemoryRecordManager& TVSXMemoryTableData::Records() const {
  if (!m_recordManager) throw std::logic_error("TVSXMemoryTableData: the table has no record manager");
  return *MemoryRecords();
}

// The row size comes from the field definitions, so SetFieldDefs must have run. Any rows held by
// the old manager are lost.
void TVSXMemoryTableData::CreateRecordManager() {
  m_recordManager.reset();
  m_recordManager = std::make_unique<TVSXMemoryRecordManager>(GetRecordBufferSize(), m_growBy);
}

void TVSXMemoryTableData::SetFieldDefs(TVSXFieldDefs& fieldDefs) {
  m_fieldManager.reset();
  m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
  TVSXTableData::SetFieldDefs(fieldDefs);
}

void TVSXMemoryTableData::SetIndexDefs(TVSXIndexDefs& indexDefs) {
  m_indexManager.reset();
  // The index manager is bound to the current m_pages object, so the two have to be replaced
  // together, as TakeStructure and PutStructure do.
  m_indexManager = std::make_unique<TVSXBaseIndexManager>(*this, m_pages.get(), m_pages.get());
  TVSXTableData::SetIndexDefs(indexDefs);
}

void TVSXMemoryTableData::SetConstraintDefs(TVSXConstraintDefs& constraintDefs) {
  m_constraintManager.reset();
  // All kinds are checked before the new manager is made. A refused kind leaves the table without
  // a constraint manager; in CreateTable the catch block puts the old one back.
  for (std::int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const std::uint8_t kind = constraintDefs.Get(i).ConstraintType();
    if (kind != ctPrimaryKey && kind != ctUnique && kind != ctNotNull && kind != ctCheck)
      throw EVSXException(30040, "Not implemented yet");
  }
  m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
  TVSXTableData::SetConstraintDefs(constraintDefs);
}

void TVSXMemoryTableData::ApplyFor(const TVSXCursor* cursor) {
  if (!cursor) {
    m_pages->ApplyChanges(kEngineSessionID);
    return;
  }
  // A cursor without a session counts as outside a transaction, so its changes are applied at
  // once.
  CommitChanges(cursor->SessionID(), cursor->Session && cursor->Session->InTransaction);
}

void TVSXMemoryTableData::CommitChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  TVSXTableLock lock(*this);
  m_pages->ApplyChanges(sessionID);
}

// Only index page versions not yet applied are dropped. The record array keeps no versions, so row
// changes are not undone here.
void TVSXMemoryTableData::RollbackChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  TVSXTableLock lock(*this);
  m_pages->DiscardChanges(sessionID);
  if (m_recordManager) m_recordManager->InvalidateChangeStamp();
}

std::vector<TVSXPageManager*> TVSXMemoryTableData::OperationPageManagers() {
  return {m_pages.get()};
}

// The page manager and BLOB store are replaced by empty ones at once, because SetIndexDefs and the
// accessors use them without a null check. The other managers stay null until the new definitions
// are set.
TVSXMemoryTableData::TStructure TVSXMemoryTableData::TakeStructure() noexcept {
  TStructure taken;
  taken.TableName = TableName();
  taken.FieldManager = std::move(m_fieldManager);
  taken.IndexManager = std::move(m_indexManager);
  taken.ConstraintManager = std::move(m_constraintManager);
  taken.RecordManager = std::move(m_recordManager);
  taken.Pages = std::exchange(m_pages, std::make_unique<TVSXMemoryPageManager>());
  taken.Blobs = std::exchange(m_blobs, std::make_unique<TVSXMemoryBlobStore>());
  return taken;
}

// After the swaps the caller's structure holds the half-built table, and its destructor frees
// that. The name is only copied back, since CreateTable has already set the new one.
void TVSXMemoryTableData::PutStructure(TStructure&& structure) noexcept {
  // What is replaced goes with structure, index objects before their pages.
  std::swap(m_indexManager, structure.IndexManager);
  std::swap(m_pages, structure.Pages);
  std::swap(m_fieldManager, structure.FieldManager);
  std::swap(m_constraintManager, structure.ConstraintManager);
  std::swap(m_recordManager, structure.RecordManager);
  std::swap(m_blobs, structure.Blobs);
  SetTableName(structure.TableName);
}

void TVSXMemoryTableData::CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                      TVSXConstraintDefs& constraintDefs) {
  TVSXTableLock lock(*this);
  if (fieldDefs.GetCount() == 0 && !DesignTimeMode())
    throw EVSXException(10025, "Error creating table - no fields were specified");
  // Replacing a table is deleting it: not while another cursor uses it.
  if (m_recordManager) TVSXTableData::DeleteTable(&cursor, false);
  const std::int32_t sessionID = cursor.SessionID();
  // From here on the table is incomplete until the try block ends, so any step that can throw
  // belongs inside it.
  TStructure previous = TakeStructure();
  try {
    SetTableName(cursor.TableName);
    // The order matters: the record manager needs the field definitions for its row size, and
    // OpenAllIndexes needs the index manager made by SetIndexDefs.
    SetFieldDefs(fieldDefs);
    SetIndexDefs(indexDefs);
    SetConstraintDefs(constraintDefs);
    CreateRecordManager();
    TVSXRecordSizes sizes;
    GetRecordSizes(sizes);
    m_indexManager->OpenAllIndexes(&cursor);
    ApplyFor(&cursor);
  } catch (...) {
    // The discard must come before PutStructure: m_pages is still the new table's here, and
    // afterwards it would be the old table's, whose pending changes would be lost.
    m_pages->DiscardChanges(sessionID);
    PutStructure(std::move(previous));
    throw;
  }
  // previous, the replaced table, is freed here.
}

// The object must have been created with new, and callers must not touch it after a return that
// freed it. It survives only when ignoreOpenCursors is set and a cursor is still open.
void TVSXMemoryTableData::DeleteTable(TVSXCursor* cursor, bool ignoreOpenCursors) {
  TVSXTableLock lock(*this);
  TVSXTableData::DeleteTable(cursor, ignoreOpenCursors);
  if (ignoreOpenCursors && !Cursors().empty()) return;
  delete this;  // the destructor takes the table out of the list
}

void TVSXMemoryTableData::EmptyTable(TVSXCursor* /*cursor*/) {
  TVSXTableLock lock(*this);
  TVSXTableData::EmptyTable(nullptr);
  // Until the next step the rows hold handles of freed values; the table lock covers both steps.
  m_blobs->FreeStored();
  if (m_recordManager) m_recordManager->DeleteAllRecords(kEngineSessionID);
  // Applied even while the caller's session is in a transaction, unlike ApplyFor with a cursor,
  // because the rows are already gone.
  m_pages->ApplyChanges(kEngineSessionID);
}

void TVSXMemoryTableData::OpenTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  SetTableName(cursor.TableName);
  TVSXTableData::OpenTable(cursor);
}

void TVSXMemoryTableData::AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  TVSXTableData::AddIndex(indexDef, cursor);
  ApplyFor(&cursor);
}

// Without a cursor ApplyFor applies the changes under the engine session, whatever transactions
// are open.
void TVSXMemoryTableData::DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  TVSXTableData::DeleteIndex(indexID, cursor);
  ApplyFor(cursor);
}

std::int64_t TVSXMemoryTableData::GetBitmapSize(std::int32_t /*sessionID*/) {
  const TVSXMemoryRecordManager* records = MemoryRecords();
  // With rows 0 to 9 and row 3 deleted, RecordCount is 9 but the size is 10, so row 9 still has a
  // bit. The empty case is tested apart, because MaxRecNo is then 0 and would give 1.
  return !records || records->RecordCount() == 0 ? 0 : std::int64_t{records->MaxRecNo()} + 1;
}

// SlotNo is 0 for every row, so PageNo alone identifies it; BitNoToRecordID is the inverse, bit 42
// giving {42, 0}.
std::int64_t TVSXMemoryTableData::RecordIDToBitNo(const TVSXRecordID& recordID) const {
  return recordID.PageNo;
}

void TVSXMemoryTableData::BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const {
  recordID = {static_cast<std::int32_t>(bitNo), 0};
}

void TVSXMemoryTableData::SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10074);
  // recNo counts from 1, RecordNumberAt from 0. With live rows 0, 2 and 5, recNo 2 becomes
  // position 1 and gives row 2; recNo 0 gives -1 and leaves the cursor where it is.
  const std::int64_t rowNo = Records().RecordNumberAt(recNo - 1);
  if (rowNo != -1) cursor.CurrentPosition = {static_cast<std::int32_t>(rowNo), 0};
}

std::int64_t TVSXMemoryTableData::GetPhysicalRecNo(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10033);
  // The reverse of SetPhysicalRecNo: with live rows 0, 2 and 5, a cursor on row 5 gets 3.
  return Records().RecNoOf(cursor.CurrentPosition.PageNo);
}

std::int64_t TVSXMemoryTableData::GetPhysicalRecordCount(TVSXCursor& /*cursor*/) {
  TVSXTableLock lock(*this);
  if (!m_recordManager) RaiseNilPointer(10009);
  // Deleted rows are not counted: live rows 0, 2 and 5 give 3, while GetBitmapSize gives 6.
  return m_recordManager->RecordCount();
}

std::int64_t TVSXMemoryTableData::GetLastAutoincValue(std::int32_t fieldNo, TVSXBaseSession& session) {
  TVSXTableLock lock(*this);
  // CreateTable replaces the field manager under the same lock, so the lock keeps it in place
  // during this read.
  return Fields().GetLastAutoincValue(session, fieldNo);
}

}  // namespace vsx
