// tests/engine/storage/table/contract_cursor.h
// A session and a cursor that work over any table kind through the abstract
// interfaces only (TVSXDatabaseData, TVSXTableData), for the table-kind
// contract tests: the smallest cursor that opens, reads, posts and deletes
// rows the way the record-buffer protocol says. The edit protocols of the
// local cursor (re-reading, locks) are not repeated here; operations the
// contract tests do not use throw std::logic_error.
#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/table_data.h"

namespace vsx::contract {

// Passes session calls on to a database it refers to but does not own. The database must still
// exist whenever a connected session is destroyed, because the destructor disconnects from it.
class ContractSession : public TVSXBaseSession {
 public:
  explicit ContractSession(TVSXDatabaseData& database) : m_database(database) {}
  ~ContractSession() override {
    if (m_connected) m_database.DisconnectSession(*this);
  }

  bool GetConnected() override { return m_connected; }
  void SetConnected(bool value) override {
    // Setting the current value again does nothing, so the database does not see a second connect
    // or disconnect for the same session.
    if (value == m_connected) return;
    if (value) {
      m_database.ConnectSession(*this);
    } else {
      m_database.DisconnectSession(*this);
    }
    // The flag changes only after the database call has returned. If ConnectSession throws, it
    // stays false and the destructor does not disconnect a session that never joined.
    m_connected = value;
  }
  bool GetRepairMode() override { return false; }
  void SetRepairMode(bool) override {}
  void CreateDatabase() override { m_database.CreateDatabase(); }
  void GetTableNames(std::vector<std::string>& list) override { m_database.GetTableNames(list); }
  bool TableExists(std::string_view name) override { return m_database.TableExists(name); }
  void StartTransaction() override { InTransaction = true; }
  void Commit(bool flush) override {
    m_database.Commit(SessionID, flush);
    InTransaction = false;
  }
  void Rollback() override {
    m_database.Rollback(SessionID);
    InTransaction = false;
  }
  void FlushBuffers() override { m_database.FlushBuffers(); }

  TVSXDatabaseData& Database() const noexcept { return m_database; }

 private:
  TVSXDatabaseData& m_database;
  bool m_connected = false;
};

// Holds a table only between OpenTable and CloseTable. Calls that need one go through Table(),
// which turns use of a closed cursor into an exception, while row data travels in CurrentRecord
// and the row's identity in CurrentPosition.
class ContractCursor : public TVSXCursor {
 public:
  ContractCursor(ContractSession& session, std::string_view tableName) : m_database(session.Database()) {
    Session = &session;
    TableName = std::string(tableName);
  }
  ~ContractCursor() override {
    // Destructors are noexcept by default, so an exception leaving CloseTable here would end the
    // process; it is swallowed instead.
    try {
      CloseTable();
    } catch (...) {
    }
  }

  TVSXTableData& Table() const {
    if (!m_table) throw std::logic_error("ContractCursor: no table");
    return *m_table;
  }

  void CreateTable(TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs, TVSXConstraintDefs& constraintDefs) override {
    // Held across the close and the creation so that both happen as one step. CloseTable locks the
    // same database again when a table is open, so the lock has to nest within a thread.
    TVSXDatabaseLock lock(m_database);
    CloseTable();
    TVSXTableData& table = m_database.GetTableData(*this);
    // m_table is not set here: after creating a table the cursor is still closed and needs
    // OpenTable or Open before rows can be used.
    table.CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
  }
  void DeleteTable() override {
    TVSXDatabaseLock lock(m_database);
    CloseTable();
    m_database.GetTableData(*this).DeleteTable(this, false);
  }
  void RenameTable(std::string_view newName) override {
    TVSXDatabaseLock lock(m_database);
    CloseTable();
    m_database.GetTableData(*this).RenameTable(newName, this);
    TableName = std::string(newName);
  }
  void InitFieldDefs() override {
    const TVSXFieldDefs& fields = Table().FieldManager()->FieldDefs();
    TableFieldDefs = std::make_unique<TVSXFieldDefs>();
    TableFieldDefs->Assign(fields);
    TableFieldDefs->CalcOffsets();
    // With KeepProjection set, the shown fields chosen earlier survive a reopening; otherwise the
    // table's fields are all shown in order, field i pointing at table field i.
    if (!KeepProjection) {
      FieldDefs = std::make_unique<TVSXFieldDefs>();
      FieldDefs->Assign(fields);
      for (std::int32_t i = 0; i < FieldDefs->GetCount(); ++i) FieldDefs->GetFieldDef(i).SetFieldNo(i);
    }
    ConstraintDefs = std::make_unique<TVSXConstraintDefs>();
    ConstraintDefs->Assign(Table().ConstraintManager()->ConstraintDefs());
    // Comes after TableFieldDefs is filled, because the record size and the position offset are
    // worked out from those fields.
    CalcBufferGeometry();
  }
  void OpenTable(TVSXFieldDefs&, TVSXIndexDefs&, TVSXConstraintDefs&) override {
    if (IsOpen) return;
    TVSXDatabaseLock lock(m_database);
    // Looks for an existing object first, so cursors on the same table share one; a new one is
    // made only when the lookup gives null.
    TVSXTableData* table = m_database.FindTableData(*this);
    if (!table) table = &m_database.CreateTableData(*this);
    table->RepairTable = RepairTable;
    table->OpenTable(*this);
    // Set only after the table has accepted the cursor. If OpenTable throws, m_table stays null
    // and CloseTable will not close something that was never opened.
    m_table = table;
    Bof = true;
    Eof = false;
    IndexDefs = std::make_unique<TVSXIndexDefs>();
    IndexDefs->Assign(table->IndexManager()->IndexDefs());
    BLOBStreams = std::make_unique<TVSXCursorBLOBStreams>();
    RecordBitmap = std::make_unique<TVSXRecordBitmap>(table);
    IsOpen = true;
    // Needs m_table, as it reads through Table(). If it throws, the cursor is already marked open
    // and CloseTable still undoes the opening.
    InitFieldDefs();
  }
  void Open() {
    TVSXFieldDefs f;
    TVSXIndexDefs i;
    TVSXConstraintDefs c;
    OpenTable(f, i, c);
  }
  // May be called on a closed cursor and repeatedly: the table is told once, because m_table is
  // cleared afterwards. The field and index definitions stay in place.
  void CloseTable() override {
    if (m_table) {
      TVSXDatabaseLock lock(m_database);
      m_table->CloseTable(*this);
      m_table = nullptr;
    }
    RecordBitmap.reset();
    Filter.reset();
    BLOBStreams.reset();
    IsOpen = false;
  }
  void LockDatabaseData() override { Table().Lock(); }
  void UnlockDatabaseData() override { Table().Unlock(); }
  bool LockTable(std::uint8_t, std::int32_t, std::int32_t, bool) override { return true; }
  bool UnlockTable(std::uint8_t, bool) override { return true; }
  void RenameField(std::string_view oldName, std::string_view newName) override {
    Table().RenameField(oldName, newName);
  }

  void AddIndex(const TVSXIndexDef& indexDef) override { Table().AddIndex(indexDef, *this); }
  void DeleteIndex(std::string_view indexName) override {
    // Tables delete by object ID, so the name is resolved first; an unknown name throws before
    // anything is deleted.
    const TVSXIndexDef* def = Table().IndexManager()->IndexDefs().FindByName(indexName);
    if (!def) throw std::logic_error("ContractCursor: no such index");
    Table().DeleteIndex(def->ObjectID(), this);
  }
  void DeleteAllIndexes() override { Table().DeleteAllIndexes(this); }
  void CreateTemporaryIndex(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                            std::span<const std::string> caseOptions, std::string& indexName,
                            bool& created) override {
    Table().CreateTemporaryIndex(*this, fieldNames, directions, caseOptions, indexName, created);
  }
  bool HasIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                        std::span<const std::string> caseOptions) override {
    return Table().HasIndexOnFields(*this, fieldNames, directions, caseOptions);
  }

  // Makes an empty row: set bits in the leading bitmap mark fields as NULL, and the value area is
  // zeroed. With five fields and RecordDataSize 40, byte 0 becomes 0xFF and bytes 1 to 39 become
  // 0. The position area behind the data is left alone.
  void InitRecord(std::byte* buffer, bool) override {
    const std::int32_t bitmap = NullBitmapSize(TableFieldDefs->GetCount());
    std::memset(buffer, 0xFF, static_cast<std::size_t>(bitmap));
    std::memset(buffer + bitmap, 0, static_cast<std::size_t>(RecordDataSize - bitmap));
  }
  std::int64_t GetRecordCount() override { return Table().GetCursorRecordCount(*this); }
  std::uint8_t GetRecord(std::uint8_t getMode) override {
    TVSXTableLock lock(Table());
    return Table().GetRecord(*this, getMode);
  }
  void SetRecNo(std::int64_t recNo) override { Table().SetRecNo(*this, recNo); }
  std::int64_t GetRecNo() override { return Table().GetRecNo(*this); }
  void First() override {
    Bof = true;
    Eof = false;
  }
  void Last() override {
    Bof = false;
    Eof = true;
  }
  void Insert() override {}
  void Edit() override { LastResult = kCursorResultOK; }
  void Cancel(bool) override { LastResult = kCursorResultOK; }
  // The row's position comes from the buffer's bookmark area, as the
  // dataset hands it over.
  void Post(bool isInsert) override {
    TVSXTableLock lock(Table());
    if (isInsert) {
      LastResult = Table().InsertRecord(*this) ? kCursorResultOK : kCursorErrorAdding;
      if (LastResult == kCursorResultOK) {
        // Copies the new row's position into the buffer, so that a later Post or Delete with that
        // buffer can find the row through PositionIn.
        CurrentPosition.Store(std::span<std::byte, kPositionSize>(CurrentRecord + RecordPositionOffset, kPositionSize));
        // The bookmark flag is the byte straight after the position. With the data ending at 40
        // and a position of 6 bytes, that is byte 46, the last of a 47-byte buffer.
        CurrentRecord[RecordPositionOffset + kPositionSize] = std::byte{kBookmarkInserted};
      }
      return;
    }
    CurrentPosition = PositionIn(CurrentRecord);
    LastResult = Table().UpdateRecord(*this) ? kCursorResultOK : kCursorErrorUpdating;
  }
  void Delete() override {
    TVSXTableLock lock(Table());
    // The buffer decides which row goes, not the position the cursor was last at, so CurrentRecord
    // must hold a row that was read or posted before.
    CurrentPosition = PositionIn(CurrentRecord);
    LastResult = Table().DeleteRecord(*this) ? kCursorResultOK : kCursorErrorDeleting;
  }
  TVSXRecordID PositionIn(const std::byte* buffer) const {
    return TVSXRecordID::Load(std::span<const std::byte, kPositionSize>(buffer + RecordPositionOffset, kPositionSize));
  }

  // Not used by the contract tests.
  void EmptyTable() override { Unused("EmptyTable"); }
  void CopyFieldValueTo(std::int32_t, bool, std::int32_t, TVSXCursor&) override { Unused("CopyFieldValueTo"); }
  void SetIndexFieldNames(std::span<const std::string>, std::span<const std::string>,
                          std::span<const std::string>) override {
    Unused("SetIndexFieldNames");
  }
  void SetFilter(std::string_view, bool, bool) override { Unused("SetFilter"); }
  void CancelFilter() override { Unused("CancelFilter"); }
  bool Locate(std::string_view, const TPlatformVariant&, bool, bool) override { Unused("Locate"); }
  bool FindKey(std::uint8_t) override { Unused("FindKey"); }
  bool LocateFieldValue(std::string_view, int, const TVSXVariant&) override { Unused("LocateFieldValue"); }
  TVSXStream* OpenBLOB(bool, bool, std::int32_t, std::uint8_t, bool) override { Unused("OpenBLOB"); }
  void CloseBLOB(std::int32_t) override { Unused("CloseBLOB"); }
  void FreeBLOBStreams(bool) override {}
  std::int64_t GetLastAutoincValue(std::int32_t fieldNo) override {
    return Table().GetLastAutoincValue(fieldNo, *Session);
  }
  void StartImplicitTransaction() override { Unused("StartImplicitTransaction"); }
  void CommitImplicitTransaction() override { Unused("CommitImplicitTransaction"); }
  void RollbackImplicitTransaction() override { Unused("RollbackImplicitTransaction"); }
  bool CheckConstraints(bool) override { Unused("CheckConstraints"); }

 private:
  // Being noreturn lets the overrides with a result end in this call without a return statement.
  [[noreturn]] static void Unused(const char* what) {
    throw std::logic_error(std::string("ContractCursor: ") + what + " is not used by the contract tests");
  }

  TVSXDatabaseData& m_database;
  TVSXTableData* m_table = nullptr;
};

}  // namespace vsx::contract
