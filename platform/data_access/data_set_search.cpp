// platform/data_access/data_set_search.cpp
// TDataSet: Locate and Lookup, the record filter callback and calculated
// and lookup fields.
#include <cmath>

#include "platform/collation.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/field.h"

namespace platform {
namespace {

// Finds records by key values and works out the fields that are computed for each record. Locate
// and Lookup share LocateRecord, which reads from the first record on into the spare buffer and
// compares fields through RecordMatches and FieldMatches, so the search leaves the window's
// records in place until Locate resyncs on a hit. Searching, the filter callback and calculated
// fields each run under a temporary state that tells field access which buffer to read, and the
// former state is put back afterwards.
bool IsTextField(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return true;
    default:
      return false;
  }
}

// With loPartialKey only as much text as the key is long gets compared, so "Mar" matches "Martin",
// while a key longer than the text fails at once.
bool TextMatches(const std::u16string& text, const std::u16string& key, TLocateOptions options) {
  const bool ignoreCase = (options & loCaseInsensitive) != 0;
  if ((options & loPartialKey) != 0) {
    if (key.size() > text.size()) return false;
    return CollateW(std::u16string_view(text).substr(0, key.size()), key, ignoreCase) == 0;
  }
  return CollateW(text, key, ignoreCase) == 0;
}

// Whether the field's value in the record being looked at equals the key.
bool FieldMatches(const TField* field, const TPlatformVariant& key, TLocateOptions options) {
  // A clear key matches only null fields, and a null field matches nothing else, so the
  // comparisons below never see a null field.
  if (VarIsClear(key)) return field->IsNull();
  if (field->IsNull()) return false;
  try {
    const TFieldType type = field->DataType();
    if (IsTextField(type)) return TextMatches(field->GetAsWideString(), VarToWideStr(key), options);
    switch (type) {
      case ftBoolean:
        return field->GetAsBoolean() == VarAsBoolean(key);
      case ftDate:
        // Both sides go through the same conversion and are compared in the field type's own form,
        // not as raw date-time values.
        return DateTimeToFieldDate(field->GetAsDateTime()) == DateTimeToFieldDate(VarAsDateTime(key));
      case ftTime:
        return DateTimeToFieldTime(field->GetAsDateTime()) == DateTimeToFieldTime(VarAsDateTime(key));
      case ftDateTime:
      case ftTimeStamp:
        return DateTimeToFieldDateTime(field->GetAsDateTime()) == DateTimeToFieldDateTime(VarAsDateTime(key));
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftLargeint: {
        // Widening the field keeps the key's fraction: 3 does not match 3.5, whereas an integer
        // key would have lost the half.
        if (VarIsFloat(key)) return static_cast<double>(field->GetAsLargeint()) == key.Real;
        return field->GetAsLargeint() == VarAsInt64(key);
      }
      case ftFloat:
      case ftCurrency:
        return field->GetAsFloat() == VarAsDouble(key);
      default:
        return field->GetAsBytes() == VarToBytes(key);
    }
  } catch (const Exception&) {
    // A key that cannot become the field's type matches nothing.
    return false;
  }
}

}  // namespace

bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const TPlatformVariant& keyValues,
                             TLocateOptions options) {
  if (fields.size() == 1) {
    // For one field the key may be a plain value or an array of one.
    const bool single = VarIsArray(keyValues) && keyValues.Elements.size() == 1;
    return FieldMatches(fields.front(), single ? keyValues.Elements.front() : keyValues, options);
  }
  // Several fields need an array with one value each, matched by position. The check runs for each
  // record compared, so a search that reads no record does not raise.
  if (!VarIsArray(keyValues) || keyValues.Elements.size() != fields.size())
    DatabaseError("Locate needs one value for each key field", this);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!FieldMatches(fields[i], keyValues.Elements[i], options)) return false;
  return true;
}

bool TDataSet::LocateRecord(std::string_view keyFields, const TPlatformVariant& keyValues, TLocateOptions options,
                            bool syncCursor) {
  CheckBrowseMode();
  CursorPosChanged();
  std::vector<TField*> fields;
  // Done before the state changes, so an error over a field name has nothing to restore.
  GetFieldList(fields, keyFields);
  TRecordBuffer buffer = TempBuffer();
  // Together with the filter buffer, this makes the fields read the record just fetched instead of
  // the active one.
  const TDataSetState saved = SetTempState(dsFilter);
  TRecordBuffer savedFilter = SetFilterBuffer(buffer);
  bool found = false;
  try {
    // The search starts at the first record wherever the dataset stands, so it finds the first
    // match, not the next one.
    InternalFirst();
    while (!found && GetRecord(buffer, gmNext, true) == grOK) found = RecordMatches(fields, keyValues, options);
  } catch (...) {
    SetFilterBuffer(savedFilter);
    RestoreState(saved);
    throw;
  }
  SetFilterBuffer(savedFilter);
  RestoreState(saved);
  // Without syncCursor the cursor is left where the search stopped;
  // CursorPosChanged above makes the next operation put it back.
  return found;
}

bool TDataSet::Locate(std::string_view keyFields, const TPlatformVariant& keyValues, TLocateOptions options) {
  DoBeforeScroll();
  const bool found = LocateRecord(keyFields, keyValues, options, true);
  if (found) {
    // The search stopped with the cursor on the match, and Resync builds the window around it. On
    // a miss the active record stays as it was.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
  }
  return found;
}

TPlatformVariant TDataSet::Lookup(std::string_view keyFields, const TPlatformVariant& keyValues,
                                  std::string_view resultFields) {
  if (!LocateRecord(keyFields, keyValues, 0, false)) return VarNull();
  const TDataSetState saved = SetTempState(dsCalcFields);
  TPlatformVariant result;
  try {
    // The match is still in the spare buffer. Calculating there first lets resultFields name
    // calculated and lookup fields too, without moving the active record.
    CalculateFields(TempBuffer());
    result = FieldValues(resultFields);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return result;
}

bool TDataSet::DoFilterRecord(TRecordBuffer buffer) {
  if (!m_filtered || !m_onFilterRecord) return true;
  const TDataSetState saved = SetTempState(dsFilter);
  TRecordBuffer savedFilter = SetFilterBuffer(buffer);
  bool accept = true;
  try {
    m_onFilterRecord(*this, accept);
  } catch (...) {
    // If this returns, the state and buffer are still restored, and the record keeps the answer
    // given so far: accepted, unless the handler had already refused it.
    InternalHandleException();
  }
  SetFilterBuffer(savedFilter);
  RestoreState(saved);
  return accept;
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  // Without calculated fields the state switch and the event are both skipped.
  if (m_calcFieldsSize == 0 && !m_internalCalcFields) return;
  const TDataSetState saved = SetTempState(dsCalcFields);
  try {
    CalculateFields(buffer);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  m_calcBuffer = buffer;
  // Lookup fields are filled before DoOnCalcFields, so the handler can use their values. In
  // dsInternalCalc both the clearing and the lookups are left out, and only the event runs.
  if (m_state != dsInternalCalc) {
    ClearCalcFields(buffer);
    for (TField* field : m_fields)
      if (field->FieldKind() == fkLookup) field->CalcLookupValue();
  }
  DoOnCalcFields();
}

void TDataSet::UpdateCalcFields() {
  // Recalculates only in dsEdit and dsInsert; with AutoCalcFields off the values stay as they
  // were.
  if (m_state == dsSetKey || !AutoCalcFields) return;
  if (m_state != dsEdit && m_state != dsInsert) return;
  GetCalcFields(ActiveBuffer());
}

}  // namespace platform
