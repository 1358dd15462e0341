// The dataset's life: properties, database-use flags, opening and closing on
// a cursor, field definitions, the index field list and the key buffers.
#include "engine/sql/components/dataset.h"

#include <cstring>

#include "engine/sql/components/field_def_conversions.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr int kErrCreateHandle = 20001;
constexpr int kErrIndexNotFound = 10325;

bool IsMemoryName(const std::string& name) { return platform::AnsiUpperCase(name) == "MEMORY"; }

}  // namespace

TVSXDataSet::TVSXDataSet(platform::TComponent* owner)
    : platform::TDataSet(owner),
      m_indexDefs(this),
      m_engineFieldDefs(std::make_unique<TVSXFieldDefs>()),
      m_engineIndexDefs(std::make_unique<TVSXIndexDefs>()),
      m_engineConstraintDefs(std::make_unique<TVSXConstraintDefs>()) {
  if (owner != nullptr && owner->HasState(platform::csDesigning)) SetDesignTimeMode(true);
}

TVSXDataSet::~TVSXDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
    // Closing while destroyed reports nothing; the cursor goes below.
  }
  FreeOldRecord();
  while (m_databaseFlags != 0) {
    for (int flag = 0; flag < 16; ++flag) {
      if (!DatabaseFlag(flag)) continue;
      try {
        SetDatabaseFlag(flag, false);
      } catch (...) {
        m_databaseFlags &= ~(1u << flag);
      }
    }
  }
}

// --- Properties ----------------------------------------------------------------

void TVSXDataSet::CheckNotOpenOnDatabase() {
  if (UsesDatabase()) platform::DatabaseError("Cannot perform this operation on an open database", this);
}

void TVSXDataSet::SetDatabaseName(const std::string& name) {
  if (HasState(platform::csReading)) {
    m_databaseName = name;
    m_inMemory = IsMemoryName(name);
    return;
  }
  if (name == m_databaseName) return;
  CheckInactive();
  CheckNotOpenOnDatabase();
  m_databaseName = name;
  m_inMemory = IsMemoryName(name);
  DataEvent(platform::dePropertyChange, 0);
}

void TVSXDataSet::SetSessionName(const std::string& name) {
  CheckInactive();
  m_sessionName = name;
  DataEvent(platform::dePropertyChange, 0);
}

void TVSXDataSet::SetInMemory(bool value) {
  CheckInactive();
  m_inMemory = value;
  if (value) m_databaseName = "MEMORY";
}

// --- Database-use flags ---------------------------------------------------------

void TVSXDataSet::SetDatabaseFlag(int flag, bool value) {
  if (flag < 0 || flag > 15) return;
  const std::uint32_t bit = 1u << flag;
  if (value) {
    if (m_databaseFlags & bit) return;
    if (m_databaseFlags == 0) AcquireDatabase();
    m_databaseFlags |= bit;
    return;
  }
  if (!(m_databaseFlags & bit)) return;
  m_databaseFlags &= ~bit;
  if (m_databaseFlags == 0) ReleaseDatabase();
}

// --- Cursor --------------------------------------------------------------------

TVSXCursor& TVSXDataSet::RequireCursor(int nativeError) const {
  if (m_cursor == nullptr) RaiseNilPointer(nativeError);
  return *m_cursor;
}

void TVSXDataSet::DestroyHandle() {
  if (m_ownedCursor) {
    m_ownedCursor->KeepProjection = false;
    m_ownedCursor.reset();
  }
  m_cursor = nullptr;
  if (!m_keepExternalCursor) m_externalCursor = nullptr;
}

void TVSXDataSet::OpenCursor(bool infoQuery) {
  if (m_databaseName.empty()) platform::DatabaseError("DatabaseName property is blank", this);
  SetDatabaseFlag(0, true);
  if (m_cursor == nullptr) {
    if (m_externalCursor != nullptr) {
      m_cursor = m_externalCursor;
      // A cursor kept across a projection works on in the session of the
      // component now held, which may have been opened afresh.
      if (m_keepExternalCursor && EngineSession() != nullptr)
        m_cursor->Session = EngineSession();
    } else {
      m_ownedCursor = CreateHandle();
      m_cursor = m_ownedCursor.get();
    }
  }
  if (m_cursor == nullptr) throw EVSXException(kErrCreateHandle, "Error creating table handle");
  platform::TDataSet::OpenCursor(infoQuery);
}

void TVSXDataSet::CloseCursor() {
  m_cursorListsFresh = false;
  platform::TDataSet::CloseCursor();
  if (m_cursor != nullptr) DestroyHandle();
  SetDatabaseFlag(0, false);
}

void TVSXDataSet::SetActive(bool value) {
  if (!value && (State() == platform::dsEdit || State() == platform::dsInsert)) InternalCancel();
  platform::TDataSet::SetActive(value);
}

void TVSXDataSet::InternalInitFieldDefs() {
  if (m_cursor == nullptr) {
    FieldDefs().Clear();
    return;
  }
  LoadFieldDefsFrom(*m_cursor);
}

// The definitions are replaced only when they differ (EngineDefsToFieldDefs).
void TVSXDataSet::LoadFieldDefsFrom(TVSXCursor& cursor) {
  // A statement that has just run built its result cursor's lists: building
  // them again from the table would give the same (and costs each run of a
  // prepared query as much as the lookup itself).
  const bool fresh = m_cursorListsFresh && &cursor == m_cursor && cursor.FieldDefs && cursor.TableFieldDefs;
  m_cursorListsFresh = false;
  if (!fresh) {
    try {
      cursor.InitFieldDefs();
    } catch (...) {
      FieldDefs().Clear();
      throw;
    }
  }
  const TVSXConstraintDefs noConstraints;
  const TVSXConstraintDefs& constraints = cursor.ConstraintDefs ? *cursor.ConstraintDefs : noConstraints;
  EngineDefsToFieldDefs(*cursor.FieldDefs, constraints, FieldDefs());
  m_pendingListsCursor = &cursor;
  // Only a query's lists wait: its cursor lives until InternalClose, which
  // forgets them. A table's restructure copy outlives the close (it is
  // edited while closed), and a cursor that is not the dataset's own (a
  // closed table's definitions) goes at once.
  if (&cursor != m_cursor || !IsQuery()) LoadPendingDefinitionLists();
}

void TVSXDataSet::LoadPendingDefinitionLists() {
  TVSXCursor* cursor = m_pendingListsCursor;
  if (cursor == nullptr) return;
  m_pendingListsCursor = nullptr;
  m_engineFieldDefs->Assign(*cursor->FieldDefs);
  const TVSXConstraintDefs noConstraints;
  const TVSXConstraintDefs& constraints = cursor->ConstraintDefs ? *cursor->ConstraintDefs : noConstraints;
  EngineDefsToAdvFieldDefs(*cursor->FieldDefs, *cursor->TableFieldDefs, constraints, m_advFieldDefs);
  m_restructureFieldDefs.Assign(m_advFieldDefs);
}

void TVSXDataSet::InternalOpen() {
  if (m_cursor == nullptr) return;
  SetBookmarkSize(kBookmarkAreaSize);
  FieldDefs().Updated = false;
  FieldDefs().Update();
  BuildIndexFieldList();
  FreeOldRecord();
  for (int i = 0; i < FieldDefs().Count(); ++i)
    if (FieldDefs()[i]->DataType == platform::ftGuid) FieldDefs()[i]->Size = 38;
  if (DefaultFields()) DestroyFields();
  // The last close's fields when the columns are the same (a prepared query
  // run again) come back bound; else new ones, or the persistent ones.
  const bool takenBack = Fields().Count() == 0 && TakeBackDefaultFields();
  if (Fields().Count() == 0) {
    CreateFields();
    SetDefaultFields(true);
  } else if (takenBack) {
    SetDefaultFields(true);
  } else {
    FreeKeptDefaultFields();
  }
  if (!takenBack) BindFields(true);
  // The calculated fields ride behind the cursor's own part of each buffer.
  m_cursor->RecordBufferSize = m_cursor->CalcFieldsOffset + CalcFieldsSize();
  ApplyFilter(Filtered());
  // Only a table finds keys and sets ranges through key buffers.
  if (!IsQuery()) {
    for (std::byte*& key : m_keyBuffers) {
      key = m_cursor->AllocKeyBuffer();
      InitKeyBuffer(key);
    }
  }
  ResetRange();
  m_cursorListsFresh = false;
  InitAfterOpen();
}

void TVSXDataSet::InternalClose() {
  if (m_cursor != nullptr) {
    FreeOldRecord();
    FreeKeyBuffers();
  }
  BindFields(false);
  if (DefaultFields()) {
    SetAsideDefaultFields();
    SetDefaultFields(false);
  }
  m_pendingListsCursor = nullptr;
  // A query has no table to restructure: its copy is its open result's.
  if (IsQuery()) m_restructureFieldDefs.Clear();
  m_advFieldDefs.Clear();
  m_advIndexDefs.Clear();
  m_engineFieldDefs->Clear();
  m_engineIndexDefs->Clear();
  m_indexFields.clear();
  m_indexFieldsSize = 0;
}

void TVSXDataSet::FreeOldRecord() noexcept {
  if (m_oldRecord == nullptr) return;
  if (m_cursor != nullptr) {
    if (m_cursor->OldRecord == m_oldRecord) m_cursor->OldRecord = nullptr;
    m_cursor->TVSXCursor::FreeRecordBuffer(m_oldRecord);
  }
  m_oldRecord = nullptr;
}

void TVSXDataSet::FreeKeyBuffers() noexcept {
  if (m_cursor != nullptr && (m_cursor->RangeStart != nullptr || m_cursor->RangeEnd != nullptr)) {
    // The cursor borrows the range keys: it must not keep them.
    m_cursor->CancelRange();
  }
  for (std::byte*& key : m_keyBuffers) {
    if (key != nullptr && m_cursor != nullptr) m_cursor->TVSXCursor::FreeRecordBuffer(key);
    key = nullptr;
  }
}

// --- Index and keys -------------------------------------------------------------

void TVSXDataSet::BuildIndexFieldList() {
  m_indexFields.clear();
  m_indexFieldsSize = 0;
  if (m_cursor == nullptr || m_cursor->IndexName.empty()) return;
  const TVSXIndexDef* index = m_cursor->IndexDefs ? m_cursor->IndexDefs->FindByName(m_cursor->IndexName) : nullptr;
  if (index == nullptr)
    throw EVSXException::CreateFmt(kErrIndexNotFound, "Cannot find index %s", {m_cursor->IndexName});
  for (std::int32_t i = 0; i < index->GetColumnCount(); ++i) {
    const std::int32_t position = m_cursor->FieldDefs->IndexOfName(index->GetColumn(i).FieldName);
    if (position < 0) continue;
    m_indexFields.push_back(position + 1);
    m_indexFieldsSize += m_cursor->FieldDefs->GetFieldDef(position).MemoryDataSize();
  }
}

void TVSXDataSet::SwitchToIndex(const std::string& indexName) {
  ResetRange();
  UpdateCursorPos();
  RequireCursor(10325).SetIndexName(indexName);
  BuildIndexFieldList();
}

bool TVSXDataSet::ResetRange() {
  if (m_cursor == nullptr) return false;
  auto isSet = [&](TKeyIndex index) {
    return m_keyBuffers[index] != nullptr &&
           m_keyBuffers[index][m_cursor->RecordDataSize] != std::byte{0};
  };
  if (!isSet(kiCurRangeStart) && !isSet(kiCurRangeEnd)) {
    m_cursor->CancelRange();
    return false;
  }
  InitKeyBuffer(m_keyBuffers[kiCurRangeStart]);
  InitKeyBuffer(m_keyBuffers[kiCurRangeEnd]);
  m_cursor->CancelRange();
  return true;
}

void TVSXDataSet::InitKeyBuffer(std::byte* buffer) {
  if (buffer != nullptr) RequireCursor(10325).InitKeyBuffer(buffer);
}

bool TVSXDataSet::HasIndexFieldNames() const { return m_cursor != nullptr && m_cursor->HasIndexFieldNames(); }

bool TVSXDataSet::GetIsIndexField(platform::TField* field) {
  const int fieldNo = field->FieldNo();
  if (fieldNo <= 0) return false;
  for (std::int32_t number : m_indexFields)
    if (number == fieldNo) return true;
  return false;
}

bool TVSXDataSet::GetCanModify() { return platform::TDataSet::GetCanModify() && !ReadOnly; }

// --- Provider support -----------------------------------------------------------

bool TVSXDataSet::PSInTransaction() {
  return m_cursor != nullptr && m_cursor->Session != nullptr && m_cursor->Session->InTransaction;
}

void TVSXDataSet::PSReset() {
  platform::TDataSet::PSReset();
  if (Active()) {
    Close();
    Open();
  }
}

bool TVSXDataSet::PSUpdateRecord(platform::TUpdateKind kind, platform::TDataSet* delta) {
  if (!OnUpdateRecord) return false;
  platform::TUpdateAction action = platform::uaFail;
  OnUpdateRecord(*delta, kind, action);
  return action == platform::uaApplied;
}

}  // namespace vsx
