/*
 * Implements the table behaviour shared by the table kinds: field, index, constraint and record
 * managers hang off the table, while the lock, the object ids and the page manager come from the
 * owning database data. Definitions get fresh ids and are then copied into their manager. Cursors
 * register through OpenTable, and that list decides whether the table may be deleted or renamed.
 * Work that adds an index saves the cursor's position first and puts it back on success and on
 * failure. Some methods take TVSXTableLock and call others that take it again, so the lock must
 * nest.
 */
#include "engine/storage/table/table_data.h"

#include <algorithm>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/key_path.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"

namespace vsx {
namespace {

// The session a table-level operation works in: the cursor's, else the
// engine's own structural session.
constexpr std::int32_t kEngineSessionID = -2;

std::int32_t SessionOf(const TVSXCursor* cursor) noexcept {
  return cursor ? cursor->SessionID() : kEngineSessionID;
}

}  // namespace

TVSXTableData::TVSXTableData(TVSXDatabaseData& databaseData) : m_databaseData(databaseData) {}

// The resets fix the order in which the managers go, whatever order the members are declared in:
// records first, fields last. ForgetTable runs only once all four are gone.
TVSXTableData::~TVSXTableData() {
  m_recordManager.reset();
  m_constraintManager.reset();
  m_indexManager.reset();
  m_fieldManager.reset();
  m_databaseData.ForgetTable(this);
}

TVSXPageManager* TVSXTableData::PageManager() const noexcept {
  return m_databaseData.PageManager();
}

void TVSXTableData::Lock() {
  m_databaseData.Lock();
}

void TVSXTableData::Unlock() {
  m_databaseData.Unlock();
}

// Code that may run before the managers exist, or after a failed creation, must test the member
// itself, as EmptyTable does, because this accessor raises on null.
TVSXBaseFieldManager& TVSXTableData::Fields() const {
  if (!m_fieldManager) throw std::logic_error("TVSXTableData: the kind has not created its field manager");
  return *m_fieldManager;
}

TVSXBaseIndexManager& TVSXTableData::Indexes() const {
  if (!m_indexManager) throw std::logic_error("TVSXTableData: the kind has not created its index manager");
  return *m_indexManager;
}

TVSXBaseConstraintManager& TVSXTableData::Constraints() const {
  if (!m_constraintManager) throw std::logic_error("TVSXTableData: the kind has not created its constraint manager");
  return *m_constraintManager;
}

bool TVSXTableData::IsOpenBy(const TVSXCursor& cursor) const noexcept {
  return std::find(m_cursors.begin(), m_cursors.end(), &cursor) != m_cursors.end();
}

std::int32_t TVSXTableData::GetNextObjectID() {
  return m_databaseData.GetNextObjectID();
}

// Writes the ids into the caller's own definitions, one new id per item, so the caller's list is
// changed as well as the manager's copy.
void TVSXTableData::AssignObjectIDs(TVSXMetaObjectDefs& defs) {
  for (std::int32_t i = 0; i < defs.GetCount(); ++i) defs.GetItem(i).SetObjectID(GetNextObjectID());
}

std::int32_t TVSXTableData::GetRecordBufferSize() const {
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  if (fields.GetCount() == 0 && !DesignTimeMode())
    throw EVSXException(10131, "Error creating table - no fields were specified");
  return fields.GetMemoryRecordSize();
}

// CalcOffsets has to follow Assign, since it works on the definitions the manager now holds; the
// autoinc values start again because the fields they belonged to have been replaced.
void TVSXTableData::SetFieldDefs(TVSXFieldDefs& fieldDefs) {
  AssignObjectIDs(fieldDefs);
  TVSXBaseFieldManager& fields = Fields();
  fields.FieldDefs().Assign(fieldDefs);
  fields.CalcOffsets();
  fields.ResetAutoincValues();
}

void TVSXTableData::SetIndexDefs(TVSXIndexDefs& indexDefs) {
  AssignObjectIDs(indexDefs);
  Indexes().AssignIndexDefs(indexDefs);
}

void TVSXTableData::SetConstraintDefs(TVSXConstraintDefs& constraintDefs) {
  AssignObjectIDs(constraintDefs);
  // The whole list is checked before the manager's definitions are touched, so an unsupported
  // kind, say in the third of four items, raises while the manager still holds its former list.
  for (std::int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    TVSXConstraintDef& def = constraintDefs.Get(i);
    const std::uint8_t kind = def.ConstraintType();
    if (kind != ctPrimaryKey && kind != ctUnique && kind != ctNotNull && kind != ctCheck)
      throw EVSXException(30058, "Not implemented yet");
    def.TableRef().Name = ShortStringOf(m_tableName);
  }
  TVSXBaseConstraintManager& constraints = Constraints();
  constraints.ConstraintDefs().Assign(constraintDefs);
  constraints.ResolveAll();
  constraints.NameConstraints();
}

void TVSXTableData::GetRecordSizes(TVSXRecordSizes& sizes) {
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  // A table without fields reports offset -1; outside design-time mode the size call below then
  // raises 10131, after the offset has already been written.
  sizes.FirstFieldOffset = fields.GetCount() > 0 ? fields.GetFieldDef(0).MemoryOffset() : -1;
  sizes.RecordBufferSize = GetRecordBufferSize();
}

// Inside a transaction nothing is applied here, and the session's changes are left to the end of
// that transaction. Callers pass the flag, so it must describe the same session as sessionID.
void TVSXTableData::CommitChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  TVSXTableLock lock(*this);
  if (TVSXPageManager* pages = PageManager()) pages->ApplyChanges(sessionID);
}

void TVSXTableData::RollbackChanges(std::int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  TVSXTableLock lock(*this);
  if (TVSXPageManager* pages = PageManager()) pages->DiscardChanges(sessionID);
  // Discarding pages can take back changes the record manager has already counted, so its change
  // stamp is invalidated after the discard, not before.
  if (m_recordManager) m_recordManager->InvalidateChangeStamp();
}

// Only the open check is done here; no data is removed. The cursor argument is ignored, so even
// the caller's own registered cursor blocks the deletion unless ignoreOpenCursors is set.
void TVSXTableData::DeleteTable(TVSXCursor* /*cursor*/, bool ignoreOpenCursors) {
  if (!ignoreOpenCursors && !m_cursors.empty())
    throw EVSXException::CreateFmt(20017, "Cannot delete table '%s'. Table is open by another dataset",
                                   {m_tableName});
}

void TVSXTableData::EmptyTable(TVSXCursor* cursor) {
  // Also run while a table is torn down, when a failed creation may have
  // left a manager out.
  if (m_fieldManager) m_fieldManager->ResetAutoincValues();
  // A null cursor empties the indexes under the engine session, -2. EmptyIndexes itself copes with
  // a missing index manager.
  EmptyIndexes(SessionOf(cursor));
}

void TVSXTableData::RenameTable(std::string_view newName, TVSXCursor* /*cursor*/) {
  if (!m_cursors.empty())
    throw EVSXException::CreateFmt(10150, "Cannot rename table '%s'. Table is open by another dataset",
                                   {m_tableName});
  SetTableName(newName);
}

void TVSXTableData::OpenTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  // Registering the same cursor twice leaves one entry, so a single CloseTable removes it; closing
  // a cursor that is not listed does nothing.
  if (!IsOpenBy(cursor)) m_cursors.push_back(&cursor);
}

void TVSXTableData::CloseTable(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  auto it = std::find(m_cursors.begin(), m_cursors.end(), &cursor);
  if (it != m_cursors.end()) m_cursors.erase(it);
}

void TVSXTableData::RenameField(std::string_view oldName, std::string_view newName) {
  TVSXFieldDefs& fields = Fields().FieldDefs();
  TVSXFieldDef* field = fields.FindByName(oldName);
  if (!field) throw EVSXException::CreateFmt(30343, "Field '%s' not found", {std::string(oldName)});
  // A change of letter case alone renames the field into its own name.
  const TVSXFieldDef* taken = fields.FindByName(newName);
  // Both checks come before SetName, so a refused rename leaves the field and the index columns as
  // they were.
  if (taken && taken != field)
    throw EVSXException::CreateFmt(30344, "Cannot rename field '%s'. Field '%s' already exists",
                                   {std::string(oldName), std::string(newName)});
  field->SetName(newName);
  // Indexes refer to their columns by name, so they must follow the field's new name.
  if (m_indexManager) m_indexManager->RenameColumn(oldName, newName);
}

void TVSXTableData::AddIndex(const TVSXIndexDef& indexDef, TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  // The saved position belongs to this method and is freed exactly once, on whichever path is
  // taken; it must be restored before it is freed.
  std::byte* saved = cursor.SavePosition();
  try {
    const std::int32_t id = Indexes().AddIndex(&cursor, indexDef);
    const TVSXIndexDef* added = Indexes().IndexDefs().FindByObjectID(id);
    // Only a lasting index on a lasting table gets a constraint; a temporary index or a temporary
    // cursor is skipped.
    if (added && !added->Temporary() && !cursor.Temporary) Constraints().AddConstraintForIndex(*added);
  } catch (...) {
    cursor.RestorePosition(saved);
    TVSXCursor::FreePosition(saved);
    throw;
  }
  cursor.RestorePosition(saved);
  TVSXCursor::FreePosition(saved);
}

void TVSXTableData::DeleteIndex(std::int32_t indexID, TVSXCursor* cursor) {
  TVSXTableLock lock(*this);
  // The constraint goes first, while the index definition can still be looked up; after DropIndex
  // there would be nothing to test. With a null cursor only the index is dropped, under the engine
  // session.
  if (cursor) {
    const TVSXIndexDef* def = Indexes().IndexDefs().FindByObjectID(indexID);
    if (def && !def->Temporary() && !cursor->Temporary && m_constraintManager)
      m_constraintManager->RemoveConstraintForIndex(indexID);
  }
  Indexes().DropIndex(SessionOf(cursor), indexID);
}

void TVSXTableData::ReleaseRecordBuffer(std::byte* /*buffer*/) {}

void TVSXTableData::ReleaseBLOB(std::byte* /*buffer*/, std::int32_t /*fieldNo*/) {}

void TVSXTableData::ReleaseRecordBLOBs(std::byte* buffer) {
  if (!m_fieldManager || !m_fieldManager->HasBLOBFields()) return;
  const TVSXFieldDefs& fields = m_fieldManager->FieldDefs();
  // The loop position i, counted from 0, is what ReleaseBLOB receives as the field number.
  for (std::int32_t i = 0; i < fields.GetCount(); ++i)
    if (IsBLOBBaseType(fields.GetFieldDef(i).BaseType())) ReleaseBLOB(buffer, i);
}

std::int64_t TVSXTableData::GetLastAutoincValue(std::int32_t /*fieldNo*/, TVSXBaseSession& /*session*/) {
  return 0;
}

void TVSXTableData::RefreshSession(std::int32_t sessionID) {
  if (!m_indexManager) return;
  TVSXTableLock lock(*this);
  // Walks a copy of the cursor list, so a cursor that opens or closes during a refresh cannot
  // invalidate the iteration.
  for (TVSXCursor* cursor : std::vector<TVSXCursor*>(m_cursors)) {
    if (cursor->SessionID() != sessionID) continue;
    bool rebuilt = false;
    m_indexManager->RefreshTemporaryIndexes(*cursor, rebuilt);
  }
}

std::vector<TVSXPageManager*> TVSXTableData::OperationPageManagers() {
  std::vector<TVSXPageManager*> managers;
  if (TVSXPageManager* pages = PageManager()) managers.push_back(pages);
  return managers;
}

void TVSXTableData::CreateTemporaryIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                         std::span<const std::string> directions,
                                         std::span<const std::string> caseOptions, std::string& indexName,
                                         bool& created) {
  TVSXTableLock lock(*this);
  const std::int32_t sessionID = cursor.SessionID();
  // Read once before the work, so that the commit and the rollback below act on the same answer; a
  // cursor without a session counts as outside a transaction.
  const bool inTransaction = cursor.Session && cursor.Session->InTransaction;
  std::byte* saved = cursor.SavePosition();
  try {
    const std::int32_t id = Indexes().FindOrCreateIndex(cursor, fieldNames, directions, caseOptions, created);
    const TVSXIndexDef* def = Indexes().IndexDefs().FindByObjectID(id);
    if (!def) throw EVSXException::CreateFmt(10324, "Cannot find index by ID = %d", {id});
    indexName = def->Name();
    // Committing inside the try block means a failed commit also restores the cursor and rolls
    // back. The rollback comes after the position has been restored and freed.
    CommitChanges(sessionID, inTransaction);
  } catch (...) {
    cursor.RestorePosition(saved);
    TVSXCursor::FreePosition(saved);
    RollbackChanges(sessionID, inTransaction);
    throw;
  }
  cursor.RestorePosition(saved);
  TVSXCursor::FreePosition(saved);
}

bool TVSXTableData::HasIndexOnFields(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                     std::span<const std::string> directions,
                                     std::span<const std::string> caseOptions) {
  TVSXTableLock lock(*this);
  // The search returns -1 when no index fits; the session id is passed along because temporary
  // indexes belong to sessions.
  return Indexes().FindIndexOnFields(fieldNames, directions, caseOptions, cursor.SessionID(),
                                     Fields().FieldDefs()) != -1;
}

void TVSXTableData::DeleteAllIndexes(TVSXCursor* cursor) {
  if (!m_indexManager) return;
  TVSXTableLock lock(*this);
  const TVSXIndexDefs& defs = m_indexManager->IndexDefs();
  // defs refers to the manager's live list, so the first item is always the next to go: three
  // indexes take three passes, with counts 3, 2, 1. If a pass does not shrink the list, the check
  // below raises instead of looping forever.
  while (defs.GetCount() > 0) {
    const std::int32_t before = defs.GetCount();
    DeleteIndex(defs.GetIndexDef(0).ObjectID(), cursor);
    if (defs.GetCount() >= before) throw std::logic_error("TVSXTableData: DropIndex kept the index definition");
  }
}

void TVSXTableData::EmptyIndexes(std::int32_t sessionID) {
  if (!m_indexManager) return;
  TVSXTableLock lock(*this);
  m_indexManager->EmptyAllIndexes(sessionID);
}

std::int64_t TVSXTableData::GetCursorRecordCount(TVSXCursor& cursor) {
  TVSXTableLock lock(*this);
  // Without restrictions the physical count is the answer and no bitmap is needed. Otherwise the
  // bitmap is refreshed inside the read scope and its set rows are counted; no bitmap after the
  // refresh gives 0.
  if (!cursor.HasRestrictions()) return GetPhysicalRecordCount(cursor);
  TVSXTableReadScope read(*this, cursor, TVSXTableReadSite::RecordCount);
  RefreshRecordBitmap(cursor);
  return cursor.RecordBitmap ? cursor.RecordBitmap->Count() : 0;
}

// Path and position number convert into each other only with the same entries-per-page figure, so
// this method and PathOfIndexPosition both take it from the index named by indexID.
std::int64_t TVSXTableData::IndexPositionOfPath(std::int32_t indexID, const TVSXKeyPath& path) {
  return path.GetPositionNumber(Indexes().GetIndex(indexID).GetEntriesPerPage());
}

void TVSXTableData::PathOfIndexPosition(std::int32_t indexID, TVSXKeyPath& path, std::int64_t position) {
  path.SetPositionNumber(position, Indexes().GetIndex(indexID).GetEntriesPerPage());
}

}  // namespace vsx
