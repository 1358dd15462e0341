// platform/data_access/field.cpp
#include "platform/data_access/field.h"

#include <cmath>
#include <cstring>

#include "platform/application_exception.h"
#include "platform/code_page.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/date_time_text.h"

namespace platform {

// Implements what fields of all types share: their tie to a dataset, the path of their data and
// the default typed access. Values pass through GetData and SetData to the dataset, except that
// while OnValidate runs, reads come from the buffer being written. The basic typed accessors raise
// an access error, while wide text, bytes, blobs and large integers are built on the basic ones,
// so a derived class gains them by overriding those. Changes to the dataset, size, kind or lookup
// dataset call CheckInactive first, because an open dataset depends on them.
TField::TField(TComponent* owner) : TComponent(owner) {
  // The one component a field watches, its lookup dataset, tells it of its
  // going through the FreeNotification link SetLookupDataSet makes, so the
  // dataset's news of its other fields coming and going is not for it.
  HearOwnersNews(false);
}

TField::~TField() {
  if (m_dataSet != nullptr) {
    // The open dataset's buffers and bindings count on this field: close it first.
    if (m_dataSet->Active()) {
      // An exception that left the destructor would end the program, so a failed Close is reported
      // here and the field still goes on to leave the dataset.
      try {
        m_dataSet->Close();
      } catch (...) {
        ApplicationHandleException(std::current_exception());
      }
    }
    m_dataSet->RemoveField(this);
  }
  // Without this the lookup dataset would keep a link to a field that no longer exists.
  if (m_lookupDataSet != nullptr) RemoveFreeNotification(m_lookupDataSet);
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == m_dataSet) return;
  // Both datasets and the name are checked before the first change, so a refused move leaves the
  // field where it was. A field without a name skips the duplicate check.
  if (m_dataSet != nullptr) m_dataSet->CheckInactive();
  if (dataSet != nullptr) {
    dataSet->CheckInactive();
    if (!m_fieldName.empty() && dataSet->FindField(m_fieldName) != nullptr)
      DatabaseErrorFmt(db_text::kDuplicateFieldName, {m_fieldName}, dataSet);
  }
  if (m_dataSet != nullptr) m_dataSet->RemoveField(this);
  if (dataSet != nullptr) dataSet->AddField(this);
}

void TField::SetFieldName(const std::string& name) {
  if (name == m_fieldName) return;
  if (m_dataSet != nullptr) {
    TField* other = m_dataSet->FindField(name);
    if (other != nullptr && other != this) DatabaseErrorFmt(db_text::kDuplicateFieldName, {name}, m_dataSet);
  }
  m_fieldName = name;
  // Sent after the name is stored, so a listener that looks the field up finds the new one.
  if (m_dataSet != nullptr) m_dataSet->DataEvent(deFieldListChange, 0);
}

// Leaves the name, dataset, data type and size alone. Derived classes call this first and then
// clear what they add, as TDateTimeField does with DisplayFormat.
void TField::ResetProperties() {
  Tag = 0;
  m_displayLabel.clear();
  m_displayWidth = 0;
  ReadOnly = false;
  Required = false;
  Visible = true;
  DefaultExpression.clear();
  CustomConstraint.clear();
  ConstraintErrorMessage.clear();
  // Goes through the setter because a plain assignment would leave the FreeNotification link to
  // the old lookup dataset behind.
  SetLookupDataSet(nullptr);
  KeyFields.clear();
  LookupKeyFields.clear();
  LookupResultField.clear();
  OnChange = nullptr;
  OnValidate = nullptr;
  OnGetText = nullptr;
  OnSetText = nullptr;
  m_validateBuffer = nullptr;
  m_validating = false;
  m_fieldKind = fkData;
  m_fieldNo = 0;
  m_offset = 0;
  FreeBuffers();
}

void TField::SetFieldKind(TFieldKind kind) {
  if (kind == m_fieldKind) return;
  if (m_dataSet != nullptr) m_dataSet->CheckInactive();
  m_fieldKind = kind;
}

int TField::Index() const { return m_dataSet == nullptr ? -1 : m_dataSet->Fields().IndexOf(this); }

void TField::SetSize(int size) {
  if (m_dataSet != nullptr) m_dataSet->CheckInactive();
  CheckTypeSize(size);
  m_size = size;
}

// The rule here allows no size but 0: SetSize(10) under it raises, and m_size keeps its value
// because the check comes before the assignment.
void TField::CheckTypeSize(int size) const {
  if (size != 0) DatabaseError(db_text::kInvalidFieldSize);
}

int TField::DataSize() const { return FieldDataSize(m_dataType, m_size); }

// Calculated, lookup and aggregate fields are refused even in a dataset that can be modified.
bool TField::CanModify() const {
  if (ReadOnly || m_dataSet == nullptr || !m_dataSet->CanModify()) return false;
  return m_fieldKind == fkData || m_fieldKind == fkInternalCalc;
}

bool TField::IsIndexField() const {
  // ResetProperties sets the field number to 0; a field in that condition is not looked for in an
  // index.
  return m_dataSet != nullptr && m_fieldNo > 0 && m_dataSet->GetIsIndexField(const_cast<TField*>(this));
}

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (dataSet == m_lookupDataSet) return;
  if (m_dataSet != nullptr) m_dataSet->CheckInactive();
  if (m_lookupDataSet != nullptr) RemoveFreeNotification(m_lookupDataSet);
  m_lookupDataSet = dataSet;
  if (dataSet != nullptr) FreeNotification(dataSet);
}

void TField::CheckDataSet() const {
  if (m_dataSet == nullptr) DatabaseErrorFmt(db_text::kDataSetMissing, {DisplayName()});
}

// Returns false for null. A nullptr buffer asks only whether there is a value, which is how IsNull
// works; otherwise the buffer must have room for the form asked for, DataSize() bytes in the
// native one.
bool TField::GetData(void* buffer, bool nativeFormat) const {
  CheckDataSet();
  if (m_validating) {
    // OnValidate reads the value being written.
    if (m_validateBuffer == nullptr) return false;
    if (buffer == nullptr) return true;
    // The value under validation is held in native form, so a native read is a plain copy and only
    // the other form needs DataConvert.
    if (nativeFormat) {
      std::memcpy(buffer, m_validateBuffer, static_cast<std::size_t>(DataSize()));
    } else {
      m_dataSet->DataConvert(const_cast<TField*>(this), m_validateBuffer, buffer, false);
    }
    return true;
  }
  return m_dataSet->GetFieldData(const_cast<TField*>(this), buffer, nativeFormat);
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  CheckDataSet();
  const TDataSetState state = m_dataSet->State();
  // Only data fields in dsEdit or dsInsert are stopped here. A ReadOnly calculated field passes
  // this test, so the flag does not keep its value from being filled in; other states are left to
  // SetFieldData.
  if (ReadOnly && m_fieldKind == fkData && (state == dsEdit || state == dsInsert))
    DatabaseErrorFmt(db_text::kFieldReadOnly, {DisplayName()}, m_dataSet);
  m_dataSet->SetFieldData(this, buffer, nativeFormat);
}

// Lets the handler refuse a value by raising, and passes that exception on. Meanwhile GetData
// answers from buffer, where nullptr stands for null. Both ways out must reset the two members, or
// later reads would go to a buffer that may be gone.
void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  m_validateBuffer = buffer;
  m_validating = true;
  try {
    OnValidate(*this);
  } catch (...) {
    m_validating = false;
    m_validateBuffer = nullptr;
    throw;
  }
  m_validating = false;
  m_validateBuffer = nullptr;
}

bool TField::IsNull() const { return !GetData(nullptr); }

// A nullptr buffer writes null, the counterpart of the test in IsNull.
void TField::Clear() { SetData(nullptr); }

void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(db_text::kFieldAccessError, {DisplayName(), typeName});
}

void TField::RangeError(double value, double minimum, double maximum) const {
  DatabaseErrorFmt(db_text::kFieldRangeError, {value, DisplayName(), minimum, maximum});
}

std::string TField::GetAsString() const { AccessError("String"); }
void TField::SetAsString(const std::string&) { AccessError("String"); }
// Built on GetAsString, so a type that overrides only the narrow text has wide text too, within
// code page 1252.
std::u16string TField::GetAsWideString() const { return Cp1252ToUtf16(GetAsString()); }
void TField::SetAsWideString(const std::u16string& value) { SetAsString(Utf16ToCp1252(value)); }
std::int32_t TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(std::int32_t) { AccessError("Integer"); }
std::int64_t TField::GetAsLargeint() const { return GetAsInteger(); }
void TField::SetAsLargeint(std::int64_t value) {
  // Raises instead of letting the cast cut the number: 2147483648 is one above INT32_MAX and is
  // refused.
  if (value < INT32_MIN || value > INT32_MAX) RangeError(static_cast<double>(value), INT32_MIN, INT32_MAX);
  SetAsInteger(static_cast<std::int32_t>(value));
}
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TSQLTimeStamp TField::GetAsSQLTimeStamp() const { AccessError("SQLTimeStamp"); }
void TField::SetAsSQLTimeStamp(const TSQLTimeStamp&) { AccessError("SQLTimeStamp"); }
TPlatformVariant TField::GetAsVariant() const { AccessError("Variant"); }

// The bytes are those of the field's text. Null gives an empty vector, and so does an empty text.
std::vector<std::byte> TField::GetAsBytes() const {
  if (IsNull()) return {};
  const std::string text = GetAsString();
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// The length is passed along, so zero bytes inside the value do not end it. For types whose
// SetAsString clears on empty text, such as the date fields, an empty span writes null.
void TField::SetAsBytes(std::span<const std::byte> value) {
  SetAsString(std::string(reinterpret_cast<const char*>(value.data()), value.size()));
}

std::vector<std::byte> TField::ReadBlob() const { return GetAsBytes(); }
void TField::WriteBlob(std::span<const std::byte> contents) { SetAsBytes(contents); }

// Clear variants end here, so SetVarValue in derived classes only has to deal with actual values.
void TField::SetAsVariant(const TPlatformVariant& value) {
  if (VarIsClear(value)) {
    Clear();
  } else {
    SetVarValue(value);
  }
}

void TField::SetVarValue(const TPlatformVariant& value) { AccessError("Variant"); }

TPlatformVariant TField::OldValue() const {
  CheckDataSet();
  return m_dataSet->GetStateFieldValue(dsOldValue, this);
}

TPlatformVariant TField::NewValue() const {
  CheckDataSet();
  return m_dataSet->GetStateFieldValue(dsNewValue, this);
}

void TField::GetText(std::string& text, bool) const { text = GetAsString(); }

// A handler replaces the field's own text instead of amending it: it starts from an empty string,
// and GetText is not called. The false tells it that the text is not for display; DisplayText
// passes true.
std::string TField::Text() const {
  std::string text;
  if (OnGetText) {
    OnGetText(const_cast<TField&>(*this), text, false);
  } else {
    GetText(text, false);
  }
  return text;
}

void TField::SetText(const std::string& text) {
  if (OnSetText) {
    OnSetText(*this, text);
  } else {
    SetAsString(text);
  }
}

std::string TField::DisplayText() const {
  std::string text;
  if (OnGetText) {
    OnGetText(const_cast<TField&>(*this), text, true);
  } else {
    GetText(text, true);
  }
  return text;
}

void TField::FocusControl() {
  if (m_dataSet != nullptr && m_dataSet->Active()) {
    TField* field = this;
    m_dataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
  }
}

void TField::Assign(const TField& source) {
  // Tested first because a getter may turn null into an ordinary value, as the date fields do with
  // 0.
  if (source.IsNull()) {
    Clear();
  } else {
    SetAsVariant(source.GetAsVariant());
  }
}

void TField::Assign(const TFieldValue& source) {
  if (const auto* field = dynamic_cast<const TField*>(&source)) {
    Assign(*field);
    return;
  }
  // A field of another kind: by its wide text, the form every field reads.
  if (source.IsNull()) {
    Clear();
  } else {
    SetAsWideString(source.GetAsWideString());
  }
}

void TField::Assign(const TPersistent& source) {
  if (const auto* field = dynamic_cast<const TField*>(&source)) {
    Assign(*field);
    return;
  }
  TComponent::Assign(source);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only the pointer is dropped, so neither the destructor nor a later lookup reaches a dataset
  // that is gone.
  if (operation == opRemove && component == m_lookupDataSet) m_lookupDataSet = nullptr;
}

void TField::Change() {
  if (OnChange) OnChange(*this);
}

// Does nothing on unbinding or for fields that are not lookups. For a lookup field it verifies the
// definition up front, so that missing names raise here and not later in CalcLookupValue.
void TField::Bind(bool binding) {
  if (!binding || m_fieldKind != fkLookup) return;
  if (m_lookupDataSet == nullptr || LookupKeyFields.empty() || LookupResultField.empty() || KeyFields.empty())
    DatabaseErrorFmt(db_text::kLookupInfoError, {DisplayName()}, m_dataSet);
  m_dataSet->Fields().CheckFieldNames(KeyFields);
  // Opened before its names are checked, since a closed dataset may not have its fields yet. It is
  // not closed again here.
  m_lookupDataSet->Open();
  m_lookupDataSet->Fields().CheckFieldNames(LookupKeyFields);
  // Called for its error alone: an unknown result field raises, and the field found is not used.
  m_lookupDataSet->FieldByName(LookupResultField);
}

// Takes the key values from the current record of the field's own dataset and searches the lookup
// dataset for them. If that is absent or closed, the field's value stays untouched; a clear result
// is written as null by SetAsVariant.
void TField::CalcLookupValue() {
  if (m_lookupDataSet == nullptr || !m_lookupDataSet->Active()) return;
  SetAsVariant(m_lookupDataSet->Lookup(LookupKeyFields, m_dataSet->FieldValues(KeyFields), LookupResultField));
}

}  // namespace platform
