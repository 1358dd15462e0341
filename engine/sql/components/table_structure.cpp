// The table component's structure operations on one table: create, delete,
// rename, empty, rename a field, add and delete an index, repair. Each works
// through a cursor of its own set up for the change (or, for the indexes,
// the table's own cursor while it is open) and holds the matching
// database-use flag meanwhile, so the database component stays connected.
#include <memory>
#include <string>

#include "engine/sql/components/database.h"
#include "engine/sql/components/exclusive_open.h"
#include "engine/sql/components/index_def_conversions.h"
#include "engine/sql/components/table.h"
#include "engine/sql/components/table_structure_p.h"
#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"

namespace vsx {
namespace {

constexpr int kErrCreateInTransaction = 20182;
constexpr int kErrDeleteInTransaction = 20183;
constexpr int kErrRenameInTransaction = 20181;
constexpr int kErrRenameFieldInTransaction = 20179;
constexpr int kErrAddIndexInTransaction = 20175;
constexpr int kErrDeleteIndexInTransaction = 20177;
constexpr int kErrInvalidIndexName = 20046;
constexpr int kErrMissingIndexField = 20047;
constexpr int kErrExclusiveAccess = 20228;

}  // namespace

void RefuseInTransaction(const TVSXDatabase* database, int code, std::string_view operation) {
  if (database != nullptr && database->LocalSession() != nullptr)
    RefuseInTransaction(*database->LocalSession(), code, operation);
}

std::unique_ptr<TVSXLocalCursor> TVSXTable::StructureCursor() {
  std::unique_ptr<TVSXLocalCursor> cursor = NewTableCursor();
  cursor->InMemory = InMemory();
  cursor->Temporary = m_temporary;
  cursor->ReadOnly = false;
  cursor->Exclusive = true;
  cursor->TempStorageMode = TempStorageMode();
  return cursor;
}

TVSXCursor& TVSXTable::IndexWorkCursor(std::unique_ptr<TVSXLocalCursor>& own) {
  if (Cursor() != nullptr) {
    CheckBrowseMode();
    return *Cursor();
  }
  CheckTableName();
  own = CreateTableCursor();
  // The table's own cursor has its field lists; one made for the call reads them.
  own->InitFieldDefs();
  return *own;
}

void TVSXTable::CreateTable() {
  CheckInactive();
  CheckTableName();
  TDatabaseUse use(*this, kUseTableStructure);
  std::unique_ptr<TVSXLocalCursor> cursor = StructureCursor();
  PrepareDefinitionsForCreate();
  RefuseInTransaction(Database(), kErrCreateInTransaction, "CreateTable");
  // An existing table of the name is replaced, but only once the new one
  // is built.
  cursor->CreateTable(EngineFieldDefs(), EngineIndexDefs(), EngineConstraintDefs());
  IndexDefs().Updated = false;
}

void TVSXTable::DeleteTable() {
  Close();
  CheckTableName();
  TDatabaseUse use(*this, kUseTableStructure);
  std::unique_ptr<TVSXLocalCursor> cursor = StructureCursor();
  RefuseInTransaction(Database(), kErrDeleteInTransaction, "DeleteTable");
  cursor->DeleteTable();
}

void TVSXTable::RenameTable(const std::string& newName) {
  CheckInactive();
  CheckTableName();
  TDatabaseUse use(*this, kUseTableStructure);
  std::unique_ptr<TVSXLocalCursor> cursor = StructureCursor();
  RefuseInTransaction(Database(), kErrRenameInTransaction, "RenameTable");
  cursor->RenameTable(newName);
  m_tableName = newName;
}

void TVSXTable::EmptyTable() {
  CheckInactive();
  TDatabaseUse use(*this, kUseTableStructure);
  StructureCursor()->EmptyTable();
}

void TVSXTable::RenameField(const std::string& oldName, const std::string& newName) {
  CheckInactive();
  RunOpenedExclusively(*this, m_exclusive, [&] {
    RefuseInTransaction(Database(), kErrRenameFieldInTransaction, "RenameField");
    Cursor()->RenameField(oldName, newName);
  });
  // The names read before the rename are stale now.
  FieldDefs().Updated = false;
  IndexDefs().Updated = false;
}

void TVSXTable::AddIndex(const std::string& name, const std::string& fields, platform::TIndexOptions options,
                         const std::string& descFields, const std::string& caseInsFields) {
  FieldDefs().Update();
  TDatabaseUse use(*this, kUseIndexDefs);
  std::unique_ptr<TVSXLocalCursor> own;
  TVSXCursor& cursor = IndexWorkCursor(own);
  if (!own) CursorPosChanged();
  if (name.empty()) throw EVSXException::CreateFmt(kErrInvalidIndexName, "Invalid index name '%s'", {name});
  if (fields.empty()) throw EVSXException::CreateFmt(kErrMissingIndexField, "Cannot find index field '%s'", {fields});
  RefuseInTransaction(Database(), kErrAddIndexInTransaction, "AddIndex");
  TVSXAdvIndexDef adv;
  adv.Name = name;
  adv.Fields = fields;
  adv.Options = options;
  adv.DescFields = descFields;
  adv.CaseInsFields = caseInsFields;
  TVSXIndexDef engine;
  AdvIndexDefToEngineIndexDef(adv, engine, FieldDefs());
  // Nobody else may have the table open while its index is built.
  if (!cursor.LockTable(kTableLockExclusive, IndexLockAttempts, IndexLockDelay, false))
    throw EVSXException::CreateFmt(kErrExclusiveAccess,
                                   "Cannot access table '%s' in exclusive mode. Table is open by another user",
                                   {m_tableName});
  try {
    cursor.AddIndex(engine);
  } catch (...) {
    cursor.UnlockTable(kTableLockExclusive, true);
    IndexDefs().Updated = false;
    throw;
  }
  cursor.UnlockTable(kTableLockExclusive, true);
  IndexDefs().Updated = false;
}

void TVSXTable::DeleteIndex(const std::string& name) {
  TDatabaseUse use(*this, kUseIndexDefs);
  std::unique_ptr<TVSXLocalCursor> own;
  TVSXCursor& cursor = IndexWorkCursor(own);
  RefuseInTransaction(Database(), kErrDeleteIndexInTransaction, "DeleteIndex");
  try {
    cursor.DeleteIndex(name);
  } catch (...) {
    IndexDefs().Updated = false;
    throw;
  }
  IndexDefs().Updated = false;
}

void TVSXTable::RepairTable() {
  TDatabaseUse use(*this, kUseTableRepair);
  RepairMode = true;
  try {
    CheckTableName();
    CreateTableCursor();
  } catch (...) {
    RepairMode = false;
    throw;
  }
  RepairMode = false;
}

}  // namespace vsx
