#include "engine/sql/exec/result_table.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/sql/exec/dml_rows.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/index.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/record_field_value.h"

namespace vsx {

TVSXResultTable::TVSXResultTable(std::unique_ptr<TVSXCursor> cursor, bool temporary)
    : m_cursor(std::move(cursor)), m_temporary(temporary) {
  if (!m_cursor) RaiseNilPointer(10301);
}

std::unique_ptr<TVSXResultTable> TVSXResultTable::CreateTemporary(TVSXBaseSession& session, TVSXFieldDefs& fields,
                                                                  TVSXIndexDefs& indexes, bool memoryOnly) {
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = &session;
  cursor->Temporary = true;
  cursor->TempStorageMode = memoryOnly ? 1 : 0;
  std::string name = MakeUniqueName("TEMPORARY_TABLE_");
  while (session.TableExists(name)) name = MakeUniqueName("TEMPORARY_TABLE_");
  cursor->TableName = name;
  TVSXConstraintDefs constraints;
  cursor->CreateTable(fields, indexes, constraints);
  std::unique_ptr<TVSXResultTable> table(new TVSXResultTable(std::move(cursor), true));
  table->Open();
  return table;
}

std::unique_ptr<TVSXResultTable> TVSXResultTable::Adopt(std::unique_ptr<TVSXCursor> cursor) {
  return std::unique_ptr<TVSXResultTable>(new TVSXResultTable(std::move(cursor), false));
}

bool TVSXResultTable::ReuseFor(const TVSXBaseSession& session, const TVSXFieldDefs& fields,
                               const TVSXIndexDefs& indexes, bool memoryOnly) noexcept {
  TVSXCursor& cursor = *m_cursor;
  if (!m_temporary || !cursor.IsOpen || cursor.Session != &session || indexes.GetCount() != 0 ||
      fields.GetCount() == 0 || cursor.TempStorageMode != (memoryOnly ? 1 : 0))
    return false;
  // What a dataset may have left on the cursor would restrict or reorder
  // the next run's rows.
  if (cursor.HasRestrictions() || !cursor.IndexName.empty() || cursor.HasActiveIndex() || cursor.OldRecord ||
      (cursor.BLOBStreams && !cursor.BLOBStreams->empty()))
    return false;
  try {
    auto* local = dynamic_cast<TVSXLocalCursor*>(m_cursor.get());
    TVSXTableData* table = local ? local->TableData() : nullptr;
    if (!table || !table->IndexManager() || !SameFields(fields)) return false;
    {
      const TVSXDatabaseLock lock(table->DatabaseData());
      if (table->IndexManager()->IndexDefs().GetCount() != 0) return false;
      // Rows and BLOB values go at once, and row numbers start again at 1.
      table->EmptyTable(&cursor);
    }
    if (cursor.GetRecordCount() != 0) return false;
    cursor.ReadOnly = false;
    // Rows go in by table field number through the shown fields: the last
    // run's projection would hide some.
    // The list this made last time serves again when the run left it so.
    if (!m_everyFieldList || cursor.FieldDefs.get() != m_everyFieldList || !ShowsEveryTableField()) {
      auto shown = std::make_unique<TVSXFieldDefs>();
      shown->Assign(*cursor.TableFieldDefs);
      for (std::int32_t i = 0; i < shown->GetCount(); ++i) shown->GetFieldDef(i).SetFieldNo(i);
      cursor.FieldDefs = std::move(shown);
    }
    m_everyFieldList = cursor.FieldDefs.get();
    cursor.KeepProjection = false;
    cursor.CalcBufferGeometry();
    cursor.ResetRecordBitmap();
    cursor.First();
    ShowCurrentRow();
    cursor.CurrentRecord = m_record;
    m_hasRow = false;
    m_eof = true;
    m_previousHasRow = false;
    m_showsEveryField = true;
    return true;
  } catch (...) {
    return false;
  }
}

// Type, size and BLOB storage of each field, and its name: the projection
// and the links name the table's fields.
bool TVSXResultTable::SameFields(const TVSXFieldDefs& fields) const {
  const TVSXFieldDefs* own = m_cursor->TableFieldDefs.get();
  if (!own || own->GetCount() != fields.GetCount()) return false;
  for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
    const TVSXFieldDef& a = own->GetFieldDef(i);
    const TVSXFieldDef& b = fields.GetFieldDef(i);
    if (a.Name() != b.Name() || a.AdvancedType() != b.AdvancedType() || a.Size() != b.Size() ||
        a.BLOBCompressionAlgorithm() != b.BLOBCompressionAlgorithm() ||
        a.BLOBCompressionMode() != b.BLOBCompressionMode() || a.BLOBBlockSize() != b.BLOBBlockSize())
      return false;
  }
  return true;
}

TVSXResultTable::~TVSXResultTable() {
  // A dropped result may fail to go (the engine shutting down); nothing is
  // lost then, so the error is not reported.
  try {
    m_cursor->CurrentRecord = nullptr;
    m_cursor->FreeRecordBuffer(m_record);
    if (m_previous) m_cursor->FreeRecordBuffer(m_previous);
    if (m_cursor->IsOpen && !m_temporary) DropOrderIndexes();
    if (m_cursor->IsOpen) m_cursor->CloseTable();
    if (m_temporary) m_cursor->DeleteTable();
  } catch (...) {
  }
}

void TVSXResultTable::Open() {
  if (m_cursor->IsOpen) return;
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  m_cursor->OpenTable(fields, indexes, constraints);
  m_cursor->InitFieldDefs();
  AllocateBuffers();
}

void TVSXResultTable::AllocateBuffers() {
  if (!m_record) m_record = m_cursor->AllocRecordBuffer();
  m_cursor->CurrentRecord = m_record;
  m_cursor->OldRecord = nullptr;
}

std::int32_t TVSXResultTable::FieldCount() const {
  return m_cursor->TableFieldDefs ? m_cursor->TableFieldDefs->GetCount() : 0;
}

const TVSXFieldDef& TVSXResultTable::Field(std::int32_t tableFieldNo) const {
  return m_cursor->TableFieldDefs->GetFieldDef(tableFieldNo);
}

std::int32_t TVSXResultTable::FieldNoOf(std::string_view name) const {
  return m_cursor->TableFieldDefs ? m_cursor->TableFieldDefs->IndexOfName(name) : -1;
}

void TVSXResultTable::First() {
  ShowCurrentRow();
  m_cursor->First();
  m_hasRow = false;
  ReadNext();
}

void TVSXResultTable::Next() {
  ShowCurrentRow();
  if (m_eof) return;
  ReadNext();
}

void TVSXResultTable::ReadNext() {
  if (m_previous) {
    std::swap(m_record, m_previous);
    m_previousHasRow = m_hasRow;
  }
  m_cursor->CurrentRecord = m_record;
  const std::uint8_t result = m_cursor->GetRecord(grmNext);
  m_hasRow = result == grrRecordRead;
  m_eof = !m_hasRow;
}

std::int64_t TVSXResultTable::RecordCount() {
  return m_cursor->GetRecordCount();
}

// A BLOB field's row holds only a reference: the value is read whole, as a
// text for MEMO and WIDEMEMO (what expressions compare and convert) and as
// bytes with one terminating zero for BLOB, the form every BLOB value has.
void TVSXResultTable::GetFieldValue(TVSXVariant& value, std::int32_t tableFieldNo) const {
  m_cursor->GetFieldValue(value, tableFieldNo, true);
  if (value.IsNull()) return;
  const std::uint8_t type = Field(tableFieldNo).BaseType();
  if (!IsBLOBBaseType(type)) return;
  m_cursor->ReadBLOBAsValue(tableFieldNo, m_cursor->CurrentRecord, type, value);
}

bool TVSXResultTable::IsFieldNull(std::int32_t tableFieldNo) const {
  return vsx::IsFieldNull(tableFieldNo, m_cursor->CurrentRecord);
}

TVSXResultPosition TVSXResultTable::SavePosition() const noexcept {
  return TVSXResultPosition{m_cursor->CurrentPosition, m_cursor->Bof, m_cursor->Eof, m_hasRow};
}

void TVSXResultTable::RestorePosition(const TVSXResultPosition& position) {
  ShowCurrentRow();
  m_previousHasRow = false;
  m_cursor->CurrentPosition = position.Position;
  m_cursor->Bof = position.Bof;
  m_cursor->Eof = position.Eof;
  m_hasRow = false;
  m_eof = true;
  if (!position.Valid) return;
  m_cursor->CurrentRecord = m_record;
  m_hasRow = m_cursor->GetRecord(grmCurrent) == grrRecordRead;
  m_eof = !m_hasRow;
  // Reading in place leaves the navigation flags as they were saved.
  m_cursor->CurrentPosition = position.Position;
  m_cursor->Bof = position.Bof;
  m_cursor->Eof = position.Eof;
}

void TVSXResultTable::KeepPreviousRow() {
  if (!m_previous) m_previous = m_cursor->AllocRecordBuffer();
}

bool TVSXResultTable::ShowPreviousRow() noexcept {
  if (!m_previousHasRow) return false;
  if (!m_showingPrevious) {
    // The current row's flags wait in the previous row's place.
    std::swap(m_hasRow, m_previousHasRow);
    m_showingPrevious = true;
  }
  m_cursor->CurrentRecord = m_previous;
  return true;
}

void TVSXResultTable::ShowCurrentRow() noexcept {
  if (!m_showingPrevious) return;
  m_showingPrevious = false;
  std::swap(m_hasRow, m_previousHasRow);
  m_cursor->CurrentRecord = m_record;
}

void TVSXResultTable::ShowRowCopy(const std::byte* bytes, const TVSXRecordID& position) noexcept {
  ShowCurrentRow();
  m_previousHasRow = false;
  std::memcpy(m_record, bytes, RowBytes());
  m_cursor->CurrentRecord = m_record;
  m_cursor->CurrentPosition = position;
  m_cursor->Bof = false;
  m_cursor->Eof = false;
  m_hasRow = true;
  m_eof = false;
}

void TVSXResultTable::StartRow() {
  m_cursor->CurrentRecord = m_record;
  m_cursor->InitRecord(m_record, false);
}

// BLOB fields are written through the cursor's BLOB stream; a BLOB value's
// terminating zero is no part of it.
void TVSXResultTable::SetFieldValue(const TVSXVariant& value, std::int32_t tableFieldNo) {
  m_cursor->CurrentRecord = m_record;
  if (value.IsNull() || !IsBLOBBaseType(Field(tableFieldNo).BaseType())) {
    m_cursor->SetFieldValue(value, tableFieldNo, true, m_record);
    return;
  }
  if (value.DataType() != btBlob || value.Size() < 1) {
    WriteFieldValue(*m_cursor, &value, tableFieldNo, true);
    return;
  }
  TVSXVariant bytes;
  bytes.SetData(value.Data(), value.Size() - 1, btBlob, false);
  WriteFieldValue(*m_cursor, &bytes, tableFieldNo, true);
}

void TVSXResultTable::CopyFieldFrom(TVSXResultTable& source, std::int32_t sourceFieldNo, std::int32_t destFieldNo) {
  source.m_cursor->CopyFieldValueTo(sourceFieldNo, true, destFieldNo, *m_cursor);
}

bool TVSXResultTable::SameRecordLayout(const TVSXResultTable& source) const {
  const TVSXFieldDefs* mine = m_cursor->TableFieldDefs.get();
  const TVSXFieldDefs* theirs = source.m_cursor->TableFieldDefs.get();
  if (!mine || !theirs || mine->GetCount() != theirs->GetCount() ||
      m_cursor->RecordDataSize != source.m_cursor->RecordDataSize)
    return false;
  // Shown fields are looked up by number while a result fills: the copy
  // then writes BLOB values by the same numbers as the table's.
  if (!m_cursor->FieldDefs || m_cursor->FieldDefs->GetCount() != mine->GetCount()) return false;
  for (std::int32_t i = 0; i < mine->GetCount(); ++i) {
    const TVSXFieldDef& a = mine->GetFieldDef(i);
    const TVSXFieldDef& b = theirs->GetFieldDef(i);
    if (a.BaseType() != b.BaseType() || a.MemoryDataSize() != b.MemoryDataSize() ||
        a.MemoryOffset() != b.MemoryOffset() || m_cursor->FieldDefs->GetFieldDef(i).FieldNo() != i)
      return false;
  }
  return true;
}

void TVSXResultTable::CopyRecordFrom(TVSXResultTable& source) {
  const TVSXFieldDefs& fields = *m_cursor->TableFieldDefs;
  std::memcpy(m_record, source.m_cursor->CurrentRecord, static_cast<std::size_t>(m_cursor->RecordDataSize));
  // A BLOB field holds a reference into the source's storage: the value
  // itself is copied into this table's.
  for (std::int32_t i = 0; i < fields.GetCount(); ++i)
    if (IsBLOBBaseType(fields.GetFieldDef(i).BaseType())) CopyFieldFrom(source, i, i);
}

// Asked of the unique indexes themselves: a temporary table keeps no
// constraints for them.
bool TVSXResultTable::KeyIsFree() {
  auto* local = dynamic_cast<TVSXLocalCursor*>(m_cursor.get());
  TVSXTableData* table = local ? local->TableData() : nullptr;
  if (!table || !table->IndexManager()) return m_cursor->CheckConstraints(true);
  const TVSXDatabaseLock lock(table->DatabaseData());
  TVSXBaseIndexManager& indexes = *table->IndexManager();
  const TVSXIndexDefs& defs = indexes.IndexDefs();
  for (std::int32_t i = 0; i < defs.GetCount(); ++i) {
    const TVSXIndexDef& def = defs.GetIndexDef(i);
    if (!def.Unique() && !def.Primary()) continue;
    if (!indexes.GetIndex(def.ObjectID()).KeyIsFree(m_cursor->SessionID(), m_record)) return false;
  }
  return true;
}

// A temporary result without counter fields appends straight to its table:
// the cursor's post would only check what such a row cannot have
// (constraints, counters, other users' locks). BLOB values a row copied
// from its source (CopyRecordFrom) are stored already; one written through
// the cursor's BLOB stream (SetFieldValue) waits for the post to store it.
TVSXTableData* TVSXResultTable::DirectAppendTable() {
  if (!m_appendChecked) {
    m_appendChecked = true;
    auto* local = dynamic_cast<TVSXLocalCursor*>(m_cursor.get());
    TVSXTableData* table = local ? local->TableData() : nullptr;
    if (!m_temporary || !table || !m_cursor->TableFieldDefs) return nullptr;
    const TVSXFieldDefs& fields = *m_cursor->TableFieldDefs;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
      const TVSXFieldDef& field = fields.GetFieldDef(i);
      if (IsAutoincAdvancedType(field.AdvancedType())) return nullptr;
    }
    m_appendTable = table;
  }
  if (m_cursor->BLOBStreams && !m_cursor->BLOBStreams->empty()) return nullptr;
  return m_appendTable;
}

void TVSXResultTable::PostRow() {
  if (TVSXTableData* table = DirectAppendTable()) {
    m_cursor->CurrentRecord = m_record;
    if (!table->InsertRecord(*m_cursor))
      throw EVSXException::CreateFmt(10302, "Cannot add record to result table: %s",
                                     {std::to_string(kCursorErrorAdding)});
    return;
  }
  m_cursor->Post(true);
  if (m_cursor->LastResult != kCursorResultOK)
    throw EVSXException::CreateFmt(10302, "Cannot add record to result table: %s",
                                   {m_cursor->LastErrorText.empty() ? std::to_string(m_cursor->LastResult)
                                                                     : m_cursor->LastErrorText});
}

void TVSXResultTable::ApplyOrder(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                 std::span<const std::string> caseOptions) {
  if (fieldNames.empty()) return;
  std::string indexName;
  bool created = false;
  m_cursor->CreateTemporaryIndex(fieldNames, directions, caseOptions, indexName, created);
  m_cursor->SetIndexName(indexName);
  m_cursor->ResetRecordBitmap();
  if (!m_temporary && std::find(m_orderIndexes.begin(), m_orderIndexes.end(), indexName) == m_orderIndexes.end())
    m_orderIndexes.push_back(indexName);
}

// A temporary index serving a user's table may have been found, not made:
// whichever of its users goes last drops it. Permanent indexes stay, and so
// does an index another open cursor of the table reads by.
void TVSXResultTable::DropOrderIndexes() {
  auto* local = dynamic_cast<TVSXLocalCursor*>(m_cursor.get());
  TVSXTableData* table = local ? local->TableData() : nullptr;
  if (!table || !table->IndexManager()) return;
  for (const std::string& name : m_orderIndexes) {
    {
      const TVSXDatabaseLock lock(table->DatabaseData());
      const TVSXIndexDef* def = table->IndexManager()->IndexDefs().FindByName(name);
      if (!def || !def->Temporary()) continue;
      const std::vector<TVSXCursor*>& cursors = table->Cursors();
      if (std::any_of(cursors.begin(), cursors.end(), [&](const TVSXCursor* other) {
            return other != m_cursor.get() && other->IsOpen && SameDefinitionName(other->IndexName, name);
          }))
        continue;
    }
    m_cursor->DeleteIndex(name);
  }
  m_orderIndexes.clear();
}

bool TVSXResultTable::HasIndexOn(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                 std::span<const std::string> caseOptions) {
  return m_cursor->HasIndexOnFields(fieldNames, directions, caseOptions);
}

// The projection is the statement's select list: it stays when a dataset
// that shows the cursor lays its field lists out again.
void TVSXResultTable::SetProjection(std::span<const std::string> fieldNames, std::span<const std::string> aliases) {
  const bool same = m_showsEveryField && ShowsEveryFieldAsIs(fieldNames, aliases);
  m_showsEveryField = false;
  if (!same) {
    m_everyFieldList = nullptr;
    m_cursor->SetProjection(fieldNames, aliases);
  }
  m_cursor->KeepProjection = true;
}

// Names are the table's own, byte for byte, in field order, with no alias or
// the name itself as alias: the projection would copy every field again
// under the name it has (the table's names are distinct, so no alias gets a
// number added).
bool TVSXResultTable::ShowsEveryFieldAsIs(std::span<const std::string> fieldNames,
                                          std::span<const std::string> aliases) const {
  const TVSXFieldDefs* table = m_cursor->TableFieldDefs.get();
  const TVSXFieldDefs* shown = m_cursor->FieldDefs.get();
  if (!table || !shown || fieldNames.size() != aliases.size() ||
      static_cast<std::size_t>(table->GetCount()) != fieldNames.size() || shown->GetCount() != table->GetCount())
    return false;
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    const std::string& name = table->GetFieldDef(static_cast<std::int32_t>(i)).Name();
    if (fieldNames[i] != name || (!aliases[i].empty() && aliases[i] != name)) return false;
  }
  return true;
}

// The shown list is a copy of every table field in order, each numbered
// as itself.
bool TVSXResultTable::ShowsEveryTableField() const {
  const TVSXFieldDefs* table = m_cursor->TableFieldDefs.get();
  const TVSXFieldDefs* shown = m_cursor->FieldDefs.get();
  if (!table || !shown || shown->GetCount() != table->GetCount()) return false;
  for (std::int32_t i = 0; i < table->GetCount(); ++i) {
    const TVSXFieldDef& own = table->GetFieldDef(i);
    const TVSXFieldDef& copy = shown->GetFieldDef(i);
    if (copy.FieldNo() != i || copy.Name() != own.Name() || copy.AdvancedType() != own.AdvancedType() ||
        copy.Size() != own.Size())
      return false;
  }
  return true;
}

}  // namespace vsx
