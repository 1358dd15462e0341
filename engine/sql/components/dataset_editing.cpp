// The dataset's changes: edit, post, cancel, delete and added records, each
// through the cursor, its record-level outcome raised as EVSXEngineError.
#include <cstring>

#include "engine/sql/components/dataset.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/storage/base/engine_error.h"
#include "platform/data_access/database_error.h"

namespace vsx {
namespace {

constexpr const char* kNotOpened = "Dataset is not opened";
constexpr const char* kNotEditing = "Dataset is not in insert or edit mode";
constexpr const char* kReadOnly = "Dataset is in read only mode";

}  // namespace

void TVSXDataSet::InternalEdit() {
  if (ReadOnly) return;
  TVSXCursor& cursor = RequireCursor(10065);
  platform::TRecordBuffer active = IsEmpty() ? nullptr : ActiveBuffer();
  if (active == nullptr) RaiseNilPointer(10067);
  FreeOldRecord();
  // A plain copy: its BLOB references stay the active buffer's, so it is
  // freed without releasing them.
  m_oldRecord = cursor.AllocRecordBuffer();
  std::memcpy(m_oldRecord, active, static_cast<std::size_t>(cursor.RecordBufferSize));
  try {
    InternalSetToRecord(active);
    cursor.CurrentRecord = active;
    cursor.Edit();
    CheckEngineError(cursor.LastResult, cursor.LastErrorText);
  } catch (...) {
    FreeOldRecord();
    throw;
  }
}

void TVSXDataSet::InternalInsert() {
  if (!ReadOnly) RequireCursor(10065).Insert();
}

void TVSXDataSet::InternalPost() {
  platform::TDataSet::InternalPost();
  if (!Active()) throw EVSXException(10029, kNotOpened);
  const bool editing = State() == platform::dsEdit;
  if (!editing && State() != platform::dsInsert) throw EVSXException(10030, kNotEditing);
  if (ReadOnly) throw EVSXException(10032, kReadOnly);
  TVSXCursor& cursor = RequireCursor(10048);
  cursor.CurrentRecord = GetActiveRecBuf();
  if (editing) cursor.OldRecord = m_oldRecord;
  cursor.Post(!editing);
  // A failed update keeps the copy, so the post can be tried again or cancelled.
  if (editing && cursor.LastResult == 0) FreeOldRecord();
  CheckEngineError(cursor.LastResult, cursor.LastErrorText);
}

void TVSXDataSet::InternalCancel() {
  TVSXCursor& cursor = RequireCursor(10066);
  FreeOldRecord();
  cursor.CurrentRecord = GetActiveRecBuf();
  cursor.Cancel(State() == platform::dsInsert);
  CheckEngineError(cursor.LastResult, cursor.LastErrorText);
}

void TVSXDataSet::InternalDelete() {
  if (!Active()) throw EVSXException(10068, kNotOpened);
  if (ReadOnly) throw EVSXException(10069, kReadOnly);
  TVSXCursor& cursor = RequireCursor(10070);
  platform::TRecordBuffer active = IsEmpty() ? nullptr : ActiveBuffer();
  if (active == nullptr) RaiseNilPointer(10071);
  InternalSetToRecord(active);
  cursor.CurrentRecord = active;
  cursor.Delete();
  CheckEngineError(cursor.LastResult, cursor.LastErrorText);
}

void TVSXDataSet::InternalAddRecord(platform::TRecordBuffer buffer, bool append) {
  if (!Active()) throw EVSXException(10075, kNotOpened);
  if (State() != platform::dsInsert) throw EVSXException(10076, kNotEditing);
  if (ReadOnly) throw EVSXException(10077, kReadOnly);
  TVSXCursor& cursor = RequireCursor(10078);
  cursor.CurrentRecord = buffer;
  cursor.Post(true);
  if (cursor.LastResult == -1) platform::DatabaseError("Error adding record", this);
  // A refused row is never reported as added.
  CheckEngineError(cursor.LastResult, cursor.LastErrorText);
}

void TVSXDataSet::InternalRefresh() {
  if (Active() && Filtered() && OnFilterRecord() && m_cursor != nullptr) m_cursor->ResetRecordBitmap();
}

}  // namespace vsx
