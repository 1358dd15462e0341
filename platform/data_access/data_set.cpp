// platform/data_access/data_set.cpp
// TDataSet: life cycle, state, fields and their definitions, data sources
// and events. Navigation is in data_set_navigation.cpp, editing in
// data_set_editing.cpp, searching and calculated fields in
// data_set_search.cpp.
#include "platform/data_access/data_set.h"

#include <algorithm>
#include <cstring>

#include "platform/application_exception.h"
#include "platform/collation.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/field.h"
#include "platform/data_access/index_defs.h"
#include "platform/strings.h"

namespace platform {

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), m_fields(this), m_fieldDefs(std::make_unique<TFieldDefs>(this)) {}

// Teardown runs in a fixed order: mark the component as being destroyed, detach the data sources,
// then free the fields, so that no source still points at this dataset when its fields go.
TDataSet::~TDataSet() {
  Destroying();
  // Derived datasets close in their own destructors (their slots are gone by
  // now); this is the last resort for a dataset that never had any.
  if (Active()) {
    // The members are set directly rather than through SetActive, because virtual calls from this
    // destructor reach only the base versions and no close events should fire.
    m_state = dsInactive;
    m_activeRecordCount = 0;
  }
  // RemoveDataSource erases from m_dataSources, so the loop walks a copy of the list.
  for (TDataSource* source : std::vector<TDataSource*>(m_dataSources)) source->SetDataSet(nullptr);
  // The class library frees every field of the list, persistent ones included.
  m_fields.Clear();
  // Fields set aside by SetAsideDefaultFields are no longer in m_fields, so Clear does not reach
  // them.
  FreeKeptDefaultFields();
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(db_text::kDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(db_text::kDataSetOpen, this);
}

// Opens or closes the dataset. Opening has two halves: OpenCursor runs InternalOpen and records
// success in m_internalOpenComplete, then OpenCursorComplete turns that flag into dsBrowse or back
// into dsInactive. A state of dsOpening skips the second half, so whoever set that state must
// finish the opening.
void TDataSet::SetActive(bool value) {
  // While properties are being loaded the value is only remembered; Loaded opens the dataset once
  // the component is complete.
  if (HasState(csReading)) {
    m_streamedActive = value;
    return;
  }
  if (value == Active()) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      // When InternalOpen raised, m_internalOpenComplete is still false, so this call takes the
      // closing branch and releases what was acquired before the exception travels on.
      if (m_state != dsOpening) OpenCursorComplete();
      throw;
    }
    if (m_state != dsOpening) OpenCursorComplete();
  } else {
    if (!HasState(csDestroying)) DoBeforeClose();
    // The state changes first, so data sources hear of the close while the record buffers still
    // exist; CloseCursor then frees them.
    SetState(dsInactive);
    CloseCursor();
    if (!HasState(csDestroying)) DoAfterClose();
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) {
    InternalInitFieldDefs();
  } else if (m_state != dsOpening) {
    DoInternalOpen();
  }
}

// The flag is cleared before InternalOpen and set only after it returns, so an exception leaves it
// false. Buffers are sized afterwards, once the derived dataset has opened its cursor.
void TDataSet::DoInternalOpen() {
  m_internalOpenComplete = false;
  InternalOpen();
  m_internalOpenComplete = true;
  UpdateBufferCount();
  m_bof = true;
}

// Must follow DoInternalOpen. The state is dsBrowse before AfterOpen fires, so a handler there
// already finds the dataset active; AfterScroll follows only if at least one record was buffered.
void TDataSet::OpenCursorComplete() {
  if (m_internalOpenComplete) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

void TDataSet::FreeFieldBuffers() {
  for (TField* field : m_fields) field->FreeBuffers();
}

// Record buffers are emptied and released before InternalClose, while the derived dataset's cursor
// is still there to serve its buffer slots. It also runs after a failed or information-only open,
// so a derived InternalClose must cope with a cursor that never fully opened.
void TDataSet::CloseCursor() {
  m_internalOpenComplete = false;
  FreeFieldBuffers();
  ClearBuffers();
  SetBufferListSize(0);
  InternalClose();
  m_bufferCount = 0;
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Open the cursor for its definitions only, and close it again.
  try {
    OpenCursor(true);
  } catch (...) {
    // A failed information query is closed as well, so neither outcome leaves the cursor open.
    CloseCursor();
    throw;
  }
  CloseCursor();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (m_streamedActive) {
    // The request is cleared before opening, so it is used up even if SetActive raises.
    m_streamedActive = false;
    SetActive(true);
  }
}

// Setting the current state again does nothing. A real change clears Modified, so a new edit
// starts unmodified, and tells the data sources; SetTempState does neither.
void TDataSet::SetState(TDataSetState state) {
  if (state == m_state) return;
  m_state = state;
  m_modified = false;
  DataEvent(deUpdateState, 0);
}

// Returns the state it replaces, which the caller must hand to RestoreState on each way out,
// exceptions included, as GetStateFieldValue does.
TDataSetState TDataSet::SetTempState(TDataSetState state) {
  const TDataSetState previous = m_state;
  m_state = state;
  return previous;
}

void TDataSet::RestoreState(TDataSetState state) { m_state = state; }

// --- Fields ----------------------------------------------------------------

TField* TDataSet::FieldByName(std::string_view name) const { return m_fields.FieldByName(name); }

// Appends to the list without clearing it, so callers pass an empty vector when they want just
// these fields.
void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const {
  for (std::string_view name : SplitFieldNames(fieldNames)) list.push_back(FieldByName(name));
}

// Without field objects, as on a dataset that was never opened, the names come from the
// definitions, which Update is asked to refresh first.
void TDataSet::GetFieldNames(TStrings& list) {
  list.BeginUpdate();
  list.Clear();
  if (m_fields.Count() > 0) {
    for (TField* field : m_fields) list.Add(field->FieldName());
  } else {
    m_fieldDefs->Update();
    for (int i = 0; i < m_fieldDefs->Count(); ++i) list.Add(m_fieldDefs->Items(i)->Name);
  }
  list.EndUpdate();
}

// The shape of the result depends on the number of names: "A" gives the plain value, "A;B" gives
// an array of two values in that order.
TPlatformVariant TDataSet::FieldValues(std::string_view fieldNames) const {
  std::vector<TField*> fields;
  GetFieldList(fields, fieldNames);
  if (fields.size() == 1) return fields.front()->GetAsVariant();
  std::vector<TPlatformVariant> values;
  values.reserve(fields.size());
  for (TField* field : fields) values.push_back(field->GetAsVariant());
  return VarArrayOf(std::move(values));
}

void TDataSet::SetFieldValues(std::string_view fieldNames, const TPlatformVariant& value) {
  std::vector<TField*> fields;
  GetFieldList(fields, fieldNames);
  // A single field takes a plain value directly. An array goes on to the count check, so a
  // one-element array also works for one field.
  if (fields.size() == 1 && !VarIsArray(value)) {
    fields.front()->SetAsVariant(value);
    return;
  }
  // The count is checked before the first write, so a mismatch, such as two names with three
  // values, changes no field.
  if (!VarIsArray(value) || value.Elements.size() != fields.size())
    DatabaseErrorFmt(db_text::kFieldAccessError, {std::string(fieldNames), "Variant"}, this);
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->SetAsVariant(value.Elements[i]);
}

void TDataSet::AddField(TField* field) { m_fields.Add(field); }

void TDataSet::RemoveField(TField* field) { m_fields.Remove(field); }

void TDataSet::CreateFields() {
  for (int i = 0; i < m_fieldDefs->Count(); ++i) {
    TFieldDef* def = m_fieldDefs->Items(i);
    // Definitions of unknown type get no field, and a name that already has one is skipped, so
    // existing fields are kept and only the gaps are filled.
    if (def->DataType != ftUnknown && FindField(def->Name) == nullptr) def->CreateField(this);
  }
}

void TDataSet::DestroyFields() { m_fields.Clear(); }

// Needs current field definitions when binding. Calculated and lookup fields have no definition:
// they get field number -1 and a slot in the calculated area. Other fields take their number from
// the matching definition, and a missing name or an incompatible type raises. Unbinding resets the
// numbers to 0.
void TDataSet::BindFields(bool binding) {
  m_calcFieldsSize = 0;
  m_internalCalcFields = false;
  int position = 0;
  for (TField* field : m_fields) {
    // Default fields stand in their definitions' order: try the definition
    // at the field's own place before searching by name.
    const int place = position++;
    if (!binding) {
      field->Bind(false);
      field->m_fieldNo = 0;
      continue;
    }
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
      field->m_fieldNo = -1;
      field->m_offset = m_calcFieldsSize;
      // The extra byte is the has-value flag that ReadCalcFieldData tests. Fields of 4 and 8 bytes
      // get offsets 0 and 5, and the area grows to 5 and then 14 bytes.
      m_calcFieldsSize += field->DataSize() + 1;
    } else {
      // The exact name first: a default field carries its definition's own.
      const TFieldDef* def = place < m_fieldDefs->Count() ? m_fieldDefs->Items(place) : nullptr;
      // The definition at the same place is rejected only if the names differ even when case is
      // ignored; IndexOf then searches the whole list.
      if (def != nullptr && def->Name != field->FieldName() && !SameTextIgnoringCaseA(def->Name, field->FieldName()))
        def = nullptr;
      if (def == nullptr) {
        const int index = m_fieldDefs->IndexOf(field->FieldName());
        if (index < 0) DatabaseErrorFmt(db_text::kFieldNotFound, {field->DisplayName()}, this);
        def = m_fieldDefs->Items(index);
      }
      // Types must be equal with two exceptions: a BLOB field accepts any BLOB definition, and
      // variable and fixed-length strings may stand for each other.
      const bool blobs = field->IsBlobField() && IsBlobFieldType(def->DataType);
      const bool stringKinds = (field->DataType() == ftString || field->DataType() == ftFixedChar) &&
                               (def->DataType == ftString || def->DataType == ftFixedChar);
      if (field->DataType() != def->DataType && !blobs && !stringKinds)
        DatabaseErrorFmt(db_text::kFieldTypeMismatch,
                         {field->DisplayName(), std::to_string(field->DataType()), std::to_string(def->DataType)},
                         this);
      field->m_fieldNo = def->FieldNo;
      if (def->InternalCalcField) m_internalCalcFields = true;
    }
    field->Bind(true);
  }
}

// --- Field data ---------------------------------------------------------------

namespace {

// Field types whose field-data form differs from what their fields read.
bool NeedsConversion(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

}  // namespace

bool TDataSet::GetFieldData(TField* field, void* buffer) { return false; }

// Derived datasets supply the native form through the two-argument overload; this one converts
// dates and times for callers that want the field's own form. A null buffer skips conversion, as
// there is nowhere to put a result.
bool TDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  if (nativeFormat || buffer == nullptr || !NeedsConversion(field->DataType())) return GetFieldData(field, buffer);
  // Sized for a timestamp, because DataConvert copies a whole TSQLTimeStamp in that case; the
  // shorter date and time forms use only the front.
  std::byte native[sizeof(TSQLTimeStamp)] = {};
  if (!GetFieldData(field, native)) return false;
  DataConvert(field, native, buffer, false);
  return true;
}

void TDataSet::SetFieldData(TField* field, const void* buffer) {}

void TDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  // A null buffer carries no value to convert, so it goes to the two-argument overload unchanged.
  if (nativeFormat || buffer == nullptr || !NeedsConversion(field->DataType())) {
    SetFieldData(field, buffer);
    return;
  }
  std::byte native[sizeof(TSQLTimeStamp)] = {};
  DataConvert(field, buffer, native, true);
  SetFieldData(field, native);
}

// Translates between TDateTime and the native forms: a 32-bit day number for dates, 32-bit
// milliseconds for times, and milliseconds in a double for date-times. Values move through memcpy
// because the buffers are raw bytes with no promised alignment.
void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  switch (field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (toNative) {
        TDateTime value;
        std::memcpy(&value, source, sizeof value);
        if (field->DataType() == ftDate) {
          const std::int32_t day = DateTimeToFieldDate(value);
          std::memcpy(dest, &day, sizeof day);
        } else if (field->DataType() == ftTime) {
          const std::int32_t milliseconds = DateTimeToFieldTime(value);
          std::memcpy(dest, &milliseconds, sizeof milliseconds);
        } else {
          const double milliseconds = DateTimeToFieldDateTime(value);
          std::memcpy(dest, &milliseconds, sizeof milliseconds);
        }
      } else {
        TDateTime value = 0;
        if (field->DataType() == ftDate) {
          std::int32_t day;
          std::memcpy(&day, source, sizeof day);
          value = FieldDateToDateTime(day);
        } else if (field->DataType() == ftTime) {
          std::int32_t milliseconds;
          std::memcpy(&milliseconds, source, sizeof milliseconds);
          value = FieldTimeToDateTime(milliseconds);
        } else {
          double milliseconds;
          std::memcpy(&milliseconds, source, sizeof milliseconds);
          value = FieldDateTimeToDateTime(milliseconds);
        }
        std::memcpy(dest, &value, sizeof value);
      }
      break;
    case ftTimeStamp:
      // Timestamps have the same layout on both sides, so either direction is a plain copy.
      std::memcpy(dest, source, sizeof(TSQLTimeStamp));
      break;
    default:
      std::memcpy(dest, source, static_cast<std::size_t>(field->DataSize()));
      break;
  }
}

// Reads the field with the dataset briefly switched to the given state, so that the field's data
// is fetched as that state sees it. Calculated and lookup fields answer Null at once. The old
// state returns on both paths, without an event to data sources.
TPlatformVariant TDataSet::GetStateFieldValue(TDataSetState state, const TField* field) {
  if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) return VarNull();
  const TDataSetState saved = SetTempState(state);
  TPlatformVariant value;
  try {
    value = field->GetAsVariant();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return value;
}

// The first byte of the slot says whether there is a value. With a null dest only that question is
// answered, and when the answer is false dest is left untouched.
bool TDataSet::ReadCalcFieldData(const TField* field, const std::byte* area, void* dest) {
  const std::byte* slot = area + field->Offset();
  if (slot[0] == std::byte{0}) return false;
  if (dest != nullptr) std::memcpy(dest, slot + 1, static_cast<std::size_t>(field->DataSize()));
  return true;
}

// A null source clears only the flag byte; the old data bytes stay but are not read while the flag
// is 0.
void TDataSet::WriteCalcFieldData(const TField* field, std::byte* area, const void* source) {
  std::byte* slot = area + field->Offset();
  slot[0] = source != nullptr ? std::byte{1} : std::byte{0};
  if (source != nullptr) std::memcpy(slot + 1, source, static_cast<std::size_t>(field->DataSize()));
}

// --- Data sources and events ------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* source) {
  m_dataSources.push_back(source);
  // The new source's links may want a larger window, so the buffer count is worked out again;
  // RemoveDataSource does the same when a source leaves.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source), m_dataSources.end());
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* source) {
  // Walk up from the source through the masters of its datasets: meeting
  // this dataset means following the source would close a circle.
  for (int depth = 0; source != nullptr && depth < 1000; ++depth) {
    TDataSet* dataSet = source->DataSet();
    if (dataSet == nullptr) return false;
    if (dataSet == this) return true;
    source = dataSet->GetDataSource();
  }
  // The loop ends here either with no source left, giving false, or after 1000 steps, giving true.
  // The limit stops a walk caught in a circle that does not include this dataset, and such a chain
  // counts as linked.
  return source != nullptr;
}

// Updates the dataset's own bookkeeping first, then tells the sources. The meaning of info depends
// on the event: for deFieldChange it is the TField pointer, for a state change under disabled
// controls it is 1 when active and 0 when not.
void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  bool notify = !ControlsDisabled();
  switch (event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(info);
      // Only stored fields mark the record as modified; a change to a calculated or lookup field
      // gives Post nothing to write.
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) m_modified = true;
      UpdateCalcFields();
      break;
    }
    case deFieldListChange:
      break;
    case dePropertyChange:
      m_fieldDefs->Updated = false;
      break;
    case deLayoutChange:
      // Remembered so that EnableControls sends the layout change in place of the plain
      // deDataSetChange.
      if (ControlsDisabled()) m_enableEvent = deLayoutChange;
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // State changes pass even while controls are disabled, but as a different event, so
        // sources can follow opening and closing without the ordinary update.
        event = deDisabledStateChange;
        info = m_state != dsInactive ? 1 : 0;
        notify = true;
        // Remembers that the dataset was closed in the meantime. If it is reopened before
        // EnableControls, the states differ there and deUpdateState is sent, even if the state is
        // the same as at the start.
        if (m_state == dsInactive) m_disableState = dsInactive;
      }
      break;
    default:
      break;
  }
  if (notify) {
    // A copy is walked because a handler may attach or detach sources during the loop.
    for (TDataSource* source : std::vector<TDataSource*>(m_dataSources)) source->DataEvent(event, info);
  }
  // The field's own Change runs last, after calculated fields and data sources have been brought
  // up to date, and even when controls are disabled.
  if (event == deFieldChange) reinterpret_cast<TField*>(info)->Change();
}

// Calls nest, and only the outermost one records the state and resets the pending event. Each call
// needs its own EnableControls.
void TDataSet::DisableControls() {
  if (m_disableCount == 0) {
    m_disableState = m_state;
    m_enableEvent = deDataSetChange;
  }
  ++m_disableCount;
}

void TDataSet::EnableControls() {
  if (m_disableCount == 0) return;
  if (--m_disableCount != 0) return;
  // The count is already 0, so these events reach the sources normally. Disabled in dsBrowse and
  // enabled in dsEdit, the dataset sends deUpdateState and then the pending event; if it was or is
  // inactive, the pending event is dropped.
  if (m_disableState != m_state) DataEvent(deUpdateState, 0);
  if (m_disableState != dsInactive && m_state != dsInactive) DataEvent(m_enableEvent, 0);
}

int TDataSet::PSExecuteStatement(const std::string& sql, TParams* params) {
  DatabaseError("Provider support is not available for this dataset", this);
}

void TDataSet::PSExecute() { DatabaseError("Provider support is not available for this dataset", this); }

void TDataSet::InternalHandleException() { ApplicationHandleException(std::current_exception()); }

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) { return nullptr; }

// The base only keeps the settings; derived datasets apply them (and move
// to the first record that passes).
void TDataSet::SetFiltered(bool value) { m_filtered = value; }

void TDataSet::SetFilterText(const std::string& text) { m_filterText = text; }

void TDataSet::SetFilterOptions(TFilterOptions options) { m_filterOptions = options; }

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler) { m_onFilterRecord = std::move(handler); }

}  // namespace platform
