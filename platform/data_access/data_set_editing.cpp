// platform/data_access/data_set_editing.cpp
// TDataSet: editing, inserting, posting, cancelling and deleting records,
// with the error events around the derived dataset's slots.
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"

namespace platform {

// Takes the dataset from browsing into editing or inserting and back again. Edit, Insert and
// Append first settle pending work through CheckBrowseMode, check CanModify and fire the before
// event, and only then enter the new state. Post, Cancel and Delete hand the change to the derived
// dataset's Internal slots, free the field buffers, return to dsBrowse and let Resync reread the
// window. Edit, Post and Delete run their slot through CheckOperation, where an error event may
// choose to fail, abort or retry.
void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(db_text::kDataSetReadOnly, this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (m_state) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      // The deUpdateRecord event has gone out by now, so a change that a listener makes in
      // response still decides between Post and Cancel.
      if (m_modified) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(m_state)) DatabaseError(db_text::kNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

// Each attempt, retries included, calls UpdateCursorPos first so that the slot acts on the active
// record. Only an EDatabaseError reaches the event; without a handler the action stays daFail and
// the same error goes on to the caller.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& error) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
      // daRetry: run the operation again.
    }
  }
}

void TDataSet::Edit() {
  if (m_state == dsEdit || m_state == dsInsert) return;
  if (m_activeRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // Runs before SetState, so a failure here leaves the dataset browsing.
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
}

void TDataSet::EndInsertAppend() {
  try {
    InternalInsert();
  } catch (...) {
    // The state has not changed yet, but Insert or Append has already rearranged the buffers;
    // Resync rebuilds them from the cursor.
    Resync(0);
    throw;
  }
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    throw;
  }
  // Values set by the new-record event do not count as changes: CheckBrowseMode cancels an insert
  // left untouched after this point.
  m_modified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // The new record goes before the current one: it keeps that record's
  // bookmark, so the derived dataset knows where it belongs.
  const TBookmark current = GetBookmark();
  // Rotates the spare buffer into the active place. With three records and the active one at 1,
  // buffer 3 goes to 1 and the old 1 and 2 become 2 and 3. In a full window the record pushed out
  // last becomes the spare.
  MoveBuffer(m_activeRecordCount, m_activeRecord);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (m_activeRecordCount == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else {
    SetBookmarkData(buffer, current.Data());
  }
  if (m_activeRecordCount < m_bufferCount) ++m_activeRecordCount;
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = m_buffers[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  m_activeRecordCount = 1;
  m_bof = false;
  // The bfEOF flag makes SetCurrentRecord call InternalLast, so the last stored records fill the
  // window above the new one.
  GetPriorRecords();
  EndInsertAppend();
}

void TDataSet::InternalPost() {
  for (TField* field : m_fields) {
    if (field->Required && !field->ReadOnly && field->FieldKind() == fkData && field->IsNull()) {
      field->FocusControl();
      DatabaseErrorFmt(db_text::kFieldRequired, {field->DisplayName()}, this);
    }
  }
}

void TDataSet::Post() {
  UpdateRecord();
  if (m_state != dsEdit && m_state != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation(&TDataSet::InternalPost, OnPostError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(0);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (m_state != dsEdit && m_state != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Remembered now because SetState changes the state before the after events run.
  const bool scrolls = m_state == dsInsert;
  if (scrolls) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(0);
  DoAfterCancel();
  if (scrolls) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (m_state == dsInsert || m_state == dsSetKey) {
    Cancel();
    return;
  }
  if (m_activeRecordCount == 0) DatabaseError(db_text::kDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::ClearFields() {
  if (!IsEditMode(m_state)) DatabaseError(db_text::kNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  InternalInitRecord(ActiveBuffer());
  if (m_state != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

// Values go to fields by position, and an empty one leaves its field alone: {5, empty, 7} sets
// fields 0 and 2. Too many values raise before any field is set.
void TDataSet::SetRecordValues(const std::vector<TPlatformVariant>& values) {
  if (static_cast<int>(values.size()) > m_fields.Count())
    DatabaseError(db_text::kFieldIndexError, this);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!VarIsEmpty(values[i])) m_fields.Items(static_cast<int>(i))->SetAsVariant(values[i]);
}

void TDataSet::InsertRecord(const std::vector<TPlatformVariant>& values) {
  Insert();
  SetRecordValues(values);
  Post();
}

void TDataSet::AppendRecord(const std::vector<TPlatformVariant>& values) {
  Append();
  SetRecordValues(values);
  Post();
}

}  // namespace platform
