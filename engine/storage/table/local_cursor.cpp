// The local cursor's tables: creating, dropping, emptying, renaming,
// opening and closing them, the field lists and the lock calls.
#include "engine/storage/table/local_cursor.h"

#include <typeinfo>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/local_cursor_p.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/disk/row_read_ahead.h"
#include "engine/storage/table/table_data.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr int kErrNoTableData = 20151;
constexpr int kErrDeleteMissing = 20132;
constexpr int kErrDeleteNoData = 10027;
constexpr int kErrEmptyMissing = 20133;
constexpr int kErrEmptyNoData = 10073;
constexpr int kErrRenameMissing = 20134;
constexpr int kErrRenameExists = 30451;
constexpr int kErrRenameItself = 30452;
constexpr int kErrRenameNoData = 10151;
constexpr int kErrOpenMissing = 10028;
constexpr int kErrLockNoTable = 10260;
constexpr int kErrUnlockNoTable = 10261;
constexpr int kErrLockTableNoTable = 20221;
constexpr int kErrUnlockTableNoTable = 20222;
constexpr int kErrNotOpen = 20355;

[[noreturn]] void RaiseTableNotFound(int code, std::string_view pattern, std::string_view tableName) {
  throw EVSXException::CreateFmt(code, pattern, {std::string(tableName)});
}

void DeleteIndexPositionCache(TVSXIndexPositionCache* cache) {
  delete cache;
}

// The list a closed cursor kept, else a new one.
template <class List>
std::unique_ptr<List> TakeSpare(std::unique_ptr<List>& spare) {
  // A list of another class than the cursor makes is not taken over.
  if (spare && typeid(*spare) == typeid(List)) return std::move(spare);
  return std::make_unique<List>();
}

// The lists' definitions stand in the same number and are of the same
// classes.
template <class List>
bool SameClasses(const List& list, const TVSXMetaObjectDefs& source) {
  const std::int32_t count = source.GetCount();
  if (list.GetCount() != count) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto& mine = list.GetItem(i);
    const auto& theirs = source.GetItem(i);
    if (typeid(mine) != typeid(theirs)) return false;
  }
  return true;
}

// Copies source into list as Assign does, but into the definitions list
// holds when SameClasses: a cursor reopened on a table copies the same lists
// at every open, and making and freeing every definition each time was most
// of an open's cost. A definition that already holds what its counterpart
// holds (Def::HoldsSameAs, the usual reopen) is left as it is; any other is
// copied over it (a definition's Assign copies all of it). The table's own
// lists hold no two equal names, so Assign's check for them is not repeated.
// True when the list was left exactly as it was.
template <class Def, class List>
bool CopyDefsInPlace(List& list, const TVSXMetaObjectDefs& source) {
  if (!SameClasses(list, source)) {
    list.Assign(source);  // new definitions: a field numbered 0
    return false;
  }
  bool kept = true;
  for (std::int32_t i = 0; i < source.GetCount(); ++i) {
    auto& mine = static_cast<Def&>(list.GetItem(i));
    const auto& theirs = static_cast<const Def&>(source.GetItem(i));
    if (mine.HoldsSameAs(theirs)) continue;
    mine.Assign(theirs);
    kept = false;
  }
  return kept;
}

// A field's number is not part of what Assign copies: a new definition has
// 0.
bool CopyFieldDefs(TVSXFieldDefs& list, const TVSXFieldDefs& source) {
  const bool kept = CopyDefsInPlace<TVSXFieldDef>(list, source);
  for (std::int32_t i = 0; i < list.GetCount(); ++i) list.GetFieldDef(i).SetFieldNo(0);
  return kept;
}

}  // namespace

TVSXLocalCursor::TVSXLocalCursor() {
  IndexPositionCache = TVSXIndexPositionCachePtr(new TVSXIndexPositionCache, DeleteIndexPositionCache);
}

TVSXLocalCursor::~TVSXLocalCursor() {
  try {
    CloseTable();
  } catch (...) {
    // Closing gives everything back first and reports last; nothing is left.
  }
}

TVSXDatabaseData* TVSXLocalCursor::DatabaseData() const {
  if (m_tableData) return &m_tableData->DatabaseData();
  const auto* session = dynamic_cast<const TVSXLocalSession*>(Session);
  return session ? session->DatabaseData() : nullptr;
}

TVSXDatabaseData& TVSXLocalCursor::RequireDatabaseData(int nativeError) const {
  TVSXDatabaseData* database = DatabaseData();
  if (!database) RaiseNilPointer(nativeError);
  return *database;
}

TVSXTableData& TVSXLocalCursor::RequireTable(int nativeError) const {
  if (!m_tableData) throw EVSXException(nativeError, "Table is not open");
  return *m_tableData;
}

bool TVSXLocalCursor::IsTempTable() const {
  // The session lookup's rule: the database whose file name reads TEMP and
  // that is no database file.
  const TVSXDatabaseData* database = DatabaseData();
  return database && !dynamic_cast<const TVSXDiskDatabaseData*>(database) &&
         platform::AnsiUpperCase(database->FileName()) == kTempDatabaseName;
}

bool TVSXLocalCursor::InTransaction() const {
  return Session && Session->InTransaction;
}

bool TVSXLocalCursor::MultiUserDisk() const {
  return m_disk && Session && Session->MultiUser;
}

void TVSXLocalCursor::CreateTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                  TVSXConstraintDefs& constraintDefs) {
  TVSXDatabaseData& database = RequireDatabaseData(kErrNoTableData);
  TDatabaseHold hold(database);
  CloseTable();
  // A table of that name is replaced by the table data itself, which builds
  // the new one whole before it lets the old one go: dropping it first would
  // lose it when the new one cannot be made.
  TVSXTableData& table = database.GetTableData(*this);
  const std::vector<std::int32_t> oldFields = FieldObjectIDs(table);
  table.CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
  ForgetSequenceValues(oldFields);
  FreeIfUnused(table);
  CloseTable();
}

void TVSXLocalCursor::FreeIfUnused(TVSXTableData& table) {
  // Only a file's table data is made per use; MEMORY and TEMP keep theirs.
  if (TVSXDiskTableAccess* disk = DiskTableAccessOf(table)) disk->FreeIfClosed();
}

std::vector<std::int32_t> TVSXLocalCursor::FieldObjectIDs(const TVSXTableData& table) {
  std::vector<std::int32_t> ids;
  if (!table.FieldManager()) return ids;
  const TVSXFieldDefs& fields = table.FieldManager()->FieldDefs();
  for (std::int32_t i = 0; i < fields.GetCount(); ++i) ids.push_back(fields.GetFieldDef(i).ObjectID());
  return ids;
}

void TVSXLocalCursor::ForgetSequenceValues(const std::vector<std::int32_t>& fieldIDs) {
  if (!Session) return;
  for (std::int32_t id : fieldIDs) Session->DeleteNamedObject(id);
}

void TVSXLocalCursor::DeleteTable() {
  TVSXDatabaseData& database = RequireDatabaseData(kErrDeleteNoData);
  TDatabaseHold hold(database);
  CloseTable();
  if (!database.TableExists(TableName))
    RaiseTableNotFound(kErrDeleteMissing, "Table '%s' not found", TableName);
  TVSXTableData& table = database.GetTableData(*this);
  // The session's last autoinc values of the table's fields go with it.
  ForgetSequenceValues(FieldObjectIDs(table));
  TVSXDiskTableAccess* disk = DiskTableAccessOf(table);
  table.DeleteTable(this, false);
  // Other kinds free themselves as they drop the table.
  if (disk) disk->FreeIfClosed();
  CloseTable();
}

void TVSXLocalCursor::EmptyTable() {
  TVSXDatabaseData& database = RequireDatabaseData(kErrEmptyNoData);
  TDatabaseHold hold(database);
  CloseTable();
  if (!database.TableExists(TableName)) RaiseTableNotFound(kErrEmptyMissing, "Table '%s' not found", TableName);
  TVSXTableData& table = database.GetTableData(*this);
  table.EmptyTable(this);
  FreeIfUnused(table);
  CloseTable();
}

void TVSXLocalCursor::RenameTable(std::string_view newName) {
  TVSXDatabaseData& database = RequireDatabaseData(kErrRenameNoData);
  TDatabaseHold hold(database);
  CloseTable();
  if (!database.TableExists(TableName)) RaiseTableNotFound(kErrRenameMissing, "Table '%s' not found", TableName);
  if (newName == TableName)
    throw EVSXException::CreateFmt(kErrRenameItself, "Cannot rename table '%s' into itself", {TableName});
  // A change of letter case only renames the table over itself.
  if (platform::AnsiUpperCase(newName) != platform::AnsiUpperCase(TableName) && database.TableExists(newName))
    throw EVSXException::CreateFmt(kErrRenameExists, "Table %s already exists", {std::string(newName)});
  TVSXTableData& table = database.GetTableData(*this);
  table.RenameTable(newName, this);
  FreeIfUnused(table);
  CloseTable();
  TableName = std::string(newName);
}

void TVSXLocalCursor::InitFieldDefs() {
  TVSXTableData& table = RequireTable(kErrNotOpen);
  const TVSXFieldDefs& fields = table.FieldManager()->FieldDefs();
  TableFieldDefs = TakeSpare(m_spareTableFieldDefs);
  // Kept whole, every field holds the sizes and offsets of the table's,
  // which CalcOffsets gave this list at an earlier open: laid out already.
  if (!CopyFieldDefs(*TableFieldDefs, fields)) TableFieldDefs->CalcOffsets();
  CalcBufferGeometry();
  if (!KeepProjection) {
    FieldDefs = TakeSpare(m_spareFieldDefs);
    CopyFieldDefs(*FieldDefs, *TableFieldDefs);
    for (std::int32_t i = 0; i < FieldDefs->GetCount(); ++i) FieldDefs->GetFieldDef(i).SetFieldNo(i);
  }
  ConstraintDefs = TakeSpare(m_spareConstraintDefs);
  CopyDefsInPlace<TVSXConstraintDef>(*ConstraintDefs, table.ConstraintManager()->ConstraintDefs());
}

void TVSXLocalCursor::OpenTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                                TVSXConstraintDefs& constraintDefs) {
  if (IsOpen) return;
  TVSXDatabaseData& database = RequireDatabaseData(kErrNoTableData);
  TDatabaseHold hold(database);
  TVSXTableData* table = database.FindTableData(*this);
  if (!table) {
    if (dynamic_cast<TVSXDiskDatabaseData*>(&database)) {
      // Reads the table from the file when it opens.
      table = &database.CreateTableData(*this);
    } else if (CreateIfMissing) {
      table = &database.CreateTableData(*this);
      try {
        table->CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
      } catch (...) {
        delete table;  // half made; it leaves the database's list
        throw;
      }
    } else {
      throw EVSXException::CreateFmt(kErrOpenMissing, "Table not found, table name = %s", {TableName});
    }
  }
  table->RepairTable = RepairTable;
  // The read lock is asked for with this open only.
  try {
    table->OpenTable(*this);
  } catch (...) {
    ReadLockWithOpen = false;
    FreeIfUnused(*table);
    throw;
  }
  ReadLockWithOpen = false;
  AttachTable(*table);
}

void TVSXLocalCursor::OpenOnTableData(TVSXTableData& tableData) {
  TDatabaseHold hold(tableData.DatabaseData());
  tableData.OpenTable(*this);
  AttachTable(tableData);
  InitFieldDefs();
}

void TVSXLocalCursor::AttachTable(TVSXTableData& tableData) {
  m_tableData = &tableData;
  m_disk = DiskTableAccessOf(tableData);
  m_readAhead.reset();
  Bof = true;
  Eof = false;
  IndexDefs = TakeSpare(m_spareIndexDefs);
  if (tableData.IndexManager()) {
    CopyDefsInPlace<TVSXIndexDef>(*IndexDefs, tableData.IndexManager()->IndexDefs());
  } else {
    IndexDefs->Clear();
  }
  BLOBStreams = std::make_unique<TVSXCursorBLOBStreams>();
  RecordBitmap = std::make_unique<TVSXRecordBitmap>(&tableData);
  IsOpen = true;
}

void TVSXLocalCursor::HoldReads(bool hold) {
  if (!m_tableData) return;
  TDatabaseHold database(m_tableData->DatabaseData());
  if (!hold) {
    ReleaseHeldReads(*m_tableData);
    return;
  }
  if (m_heldReads) return;
  TVSXTableLock lock(*m_tableData);
  m_heldReads = std::make_unique<TVSXTableReadScope>(*m_tableData, *this, TVSXTableReadSite::GetRecord);
}

void TVSXLocalCursor::ReleaseHeldReads(TVSXTableData& table) noexcept {
  if (!m_heldReads) return;
  TVSXTableLock lock(table);
  m_heldReads.reset();
}

void TVSXLocalCursor::CloseTable() {
  // Streams go first, while the field lists they are stored through exist.
  std::exception_ptr failure;
  try {
    FreeBLOBStreams(false);
  } catch (...) {
    failure = std::current_exception();
    if (BLOBStreams) BLOBStreams->clear();
  }
  if (TVSXTableData* table = m_tableData) {
    TDatabaseHold hold(table->DatabaseData());
    try {
      GiveBackEditLocks();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    ReleaseHeldReads(*table);
    // The walk's read-pinned leaf goes under the database's lock, while its
    // page manager lives.
    if (IndexPositionCache) IndexPositionCache->Leaf.Reset();
    TVSXDiskTableAccess* disk = m_disk;
    m_tableData = nullptr;
    m_disk = nullptr;
    m_readAhead.reset();
    try {
      table->CloseTable(*this);
      if (CreateIfMissing && (InMemory || Temporary)) {
        table->DeleteTable(this, true);
      } else if (disk) {
        disk->FreeIfClosed();
      }
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  FreeLists();
  if (failure) std::rethrow_exception(failure);
}

void TVSXLocalCursor::FreeLists() noexcept {
  RecordBitmap.reset();
  Filter.reset();
  // The lists wait for the next open, which copies the table's lists into
  // them again.
  m_spareTableFieldDefs = std::move(TableFieldDefs);
  if (!KeepProjection) m_spareFieldDefs = std::move(FieldDefs);
  m_spareIndexDefs = std::move(IndexDefs);
  BLOBStreams.reset();
  m_spareConstraintDefs = std::move(ConstraintDefs);
  IsOpen = false;
}

void TVSXLocalCursor::LockDatabaseData() {
  if (!m_tableData) RaiseNilPointer(kErrLockNoTable);
  m_tableData->Lock();
}

void TVSXLocalCursor::UnlockDatabaseData() {
  if (!m_tableData) RaiseNilPointer(kErrUnlockNoTable);
  m_tableData->Unlock();
}

bool TVSXLocalCursor::LockTable(std::uint8_t lockKind, std::int32_t retryCount, std::int32_t retryDelay,
                                bool allowWriters) {
  if (!m_tableData) RaisePointerIsNil(kErrLockTableNoTable);
  if (lockKind == kTableLockRead && ReadLockFromOpen) {
    // Taken with the open and held since: the statement's own from now on.
    ReadLockFromOpen = false;
    return true;
  }
  return !m_disk || m_disk->LockTable(SessionID(), lockKind, retryCount, retryDelay, allowWriters);
}

bool TVSXLocalCursor::UnlockTable(std::uint8_t lockKind, bool onlyIfHeld) {
  if (!m_tableData) RaisePointerIsNil(kErrUnlockTableNoTable);
  return !m_disk || m_disk->UnlockTable(SessionID(), lockKind, onlyIfHeld);
}

void TVSXLocalCursor::RenameField(std::string_view oldName, std::string_view newName) {
  RequireTable(kErrNotOpen).RenameField(oldName, newName);
}

}  // namespace vsx
