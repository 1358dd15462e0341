#include "engine/sql/parse/search_terms.h"

#include <limits>

#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/values/common_type.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/text_match.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/scan_search_condition.h"
#include "platform/collation.h"

namespace vsx {
namespace {

TVSXExprNodeField* InnerField(TVSXExprNode& node) {
  TVSXExprNodeField* field = node.AsField();
  return field && !field->IsOuterReference() ? field : nullptr;
}

// A searchable operand: an inner field, or UPPER / LOWER over one.
TVSXExprNodeField* SearchableField(TVSXExprNode& node, std::uint8_t& caseFunction) {
  caseFunction = 0;
  if (TVSXExprNodeField* field = InnerField(node)) return field;
  if ((node.Kind() == ekUpper || node.Kind() == ekLower) && node.OperandCount() == 1) {
    caseFunction = node.Kind();
    return InnerField(node.Operand(0));
  }
  return nullptr;
}

// Under UPPER (LOWER) only a string constant that is its own upper-case
// (lower-case) form can be looked up case-insensitively.
bool FitsCaseFunction(TVSXExprNode& value, std::uint8_t caseFunction) {
  TVSXExprNodeConst* constant = value.AsConst();
  if (!constant || constant->Result().IsNull() || !IsStringBaseType(constant->Result().DataType())) return false;
  const TVSXVariant& v = constant->Result();
  if (IsWideStringBaseType(v.DataType())) {
    const std::u16string text = v.GetAsWideString();
    return text == (caseFunction == ekUpper ? UnicodeUpperCase(text) : UnicodeLowerCase(text));
  }
  const std::string text = v.GetAsString();
  return text == (caseFunction == ekUpper ? platform::AnsiUpperCase(text) : platform::AnsiLowerCase(text));
}

bool IsAnsiText(std::uint8_t type) noexcept {
  return type == btChar || type == btString;
}
bool IsWideText(std::uint8_t type) noexcept {
  return type == btWideChar || type == btWideString;
}
bool IsIntegerType(std::uint8_t type) noexcept {
  return type >= btShortint && type <= btCardinal;
}
bool IsDoubleStored(std::uint8_t type) noexcept {
  return type == btFloat || type == btCurrency;
}

bool FitsIntegerType(std::uint8_t type, std::int64_t value) noexcept {
  switch (type) {
    case btShortint:
      return value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max();
    case btSmallint:
      return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
    case btInteger:
      return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    case btByte:
      return value >= 0 && value <= std::numeric_limits<std::uint8_t>::max();
    case btWord:
      return value >= 0 && value <= std::numeric_limits<std::uint16_t>::max();
    case btCardinal:
      return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
    default:
      return true;
  }
}

}  // namespace

bool IsSearchValue(TVSXExprNode& node) {
  if (node.AsConst()) return true;
  TVSXExprNodeField* field = node.AsField();
  return field && field->IsOuterReference();
}

bool FindComparisonSides(TVSXExprNode& comparison, TVSXSearchSides& sides) {
  sides = {};
  if (comparison.OperandCount() != 2) return false;
  for (int fieldIndex = 0; fieldIndex < 2; ++fieldIndex) {
    std::uint8_t caseFunction = 0;
    TVSXExprNodeField* field = SearchableField(comparison.Operand(fieldIndex), caseFunction);
    TVSXExprNode& value = comparison.Operand(1 - fieldIndex);
    if (!field || !IsSearchValue(value)) continue;
    if (caseFunction != 0 && !FitsCaseFunction(value, caseFunction)) return false;
    sides.Field = field;
    sides.Value = &value;
    sides.FieldOnRight = fieldIndex == 1;
    sides.UnderCaseFunction = caseFunction != 0;
    return true;
  }
  return false;
}

bool FindNullTestSide(TVSXExprNode& nullTest, TVSXSearchSides& sides) {
  sides = {};
  if (nullTest.OperandCount() != 1) return false;
  sides.Field = InnerField(nullTest.Operand(0));
  return sides.Field != nullptr;
}

bool FindBetweenSide(TVSXExprNode& between, TVSXSearchSides& sides) {
  sides = {};
  if (between.OperandCount() != 3) return false;
  TVSXExprNodeField* field = InnerField(between.Operand(0));
  if (!field || !IsSearchValue(between.Operand(1)) || !IsSearchValue(between.Operand(2))) return false;
  sides.Field = field;
  return true;
}

bool FieldNamesIndexColumn(const TVSXExprNodeField& field, const TVSXIndexDef& indexDef, std::int32_t columnNo,
                           std::int32_t sessionID) {
  if (columnNo < 0 || columnNo >= indexDef.GetColumnCount()) return false;
  if (!SameDefinitionName(field.BoundFieldName(), indexDef.GetColumn(columnNo).FieldName)) return false;
  return columnNo != 0 || !indexDef.Temporary() || indexDef.OwnerSessionID() == sessionID;
}

bool ValueKeepsFieldOrder(const TVSXExprNodeField& field, TVSXExprNode& value) {
  const std::uint8_t fieldType = field.BaseType();
  std::uint8_t valueType = 0;
  const TVSXVariant* constant = nullptr;
  if (TVSXExprNodeConst* c = value.AsConst()) {
    constant = &c->Result();
    // A NULL key orders as the non-strict comparison orders a NULL value.
    if (constant->IsNull()) return true;
    valueType = constant->DataType();
  } else if (TVSXExprNodeField* outer = value.AsField()) {
    valueType = outer->BaseType();
  }
  if (valueType == 0) return false;
  if (CommonBaseType(fieldType, valueType, true) == fieldType) return true;
  if ((IsAnsiText(fieldType) && IsAnsiText(valueType)) || (IsWideText(fieldType) && IsWideText(valueType)))
    return true;
  if (IsDoubleStored(fieldType) && IsDoubleStored(valueType)) return true;
  // An integer constant converts exactly into a narrower integer field when
  // it lies in the field's range.
  return constant && IsIntegerType(fieldType) && IsIntegerType(valueType) &&
         FitsIntegerType(fieldType, constant->GetAsLargeint());
}

std::uint8_t KindSeenFromField(std::uint8_t comparisonKind, bool fieldOnRight) noexcept {
  if (!fieldOnRight) return comparisonKind;
  switch (comparisonKind) {
    case ekGreater:
      return ekLess;
    case ekLess:
      return ekGreater;
    case ekGreaterOrEqual:
      return ekLessOrEqual;
    case ekLessOrEqual:
      return ekGreaterOrEqual;
    default:
      return comparisonKind;
  }
}

std::uint8_t SearchKindOf(std::uint8_t comparisonKind, bool fieldOnRight, bool descending) noexcept {
  switch (KindSeenFromField(comparisonKind, fieldOnRight)) {
    case ekEqual:
      return sckEqual;
    case ekLess:
      return descending ? sckGreater : sckLess;
    case ekGreater:
      return descending ? sckLess : sckGreater;
    case ekLessOrEqual:
      return descending ? sckGreaterOrEqual : sckLessOrEqual;
    case ekGreaterOrEqual:
      return descending ? sckLessOrEqual : sckGreaterOrEqual;
    default:
      return sckNone;
  }
}

void ExtendKeyCondition(TVSXScanSearchCondition& condition, const TVSXExprNodeField& field,
                        const TVSXVariant* value, TVSXAbstractExpression* owner, TVSXExprNode* recordNode,
                        int nilCode) {
  TVSXCursor* cursor = field.BoundCursor();
  if (!cursor || field.FieldNo() < 0) RaisePointerIsNil(nilCode);
  const TVSXVariant nullKey;
  cursor->SetFieldValue(value ? *value : nullKey, field.FieldNo(), true, condition.KeyRecord());
  ++condition.KeyFieldCount;
  if (recordNode) {
    condition.Owners.push_back(owner);
    condition.Nodes.push_back(recordNode);
  }
}

void AddKeyCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                     const TVSXExprNodeField& field, std::uint8_t searchKind, bool partialKey,
                     const TVSXVariant* value, TVSXAbstractExpression* owner, TVSXExprNode* recordNode,
                     int nilCode, int indexCode, bool nullKeysMatch) {
  TVSXCursor* cursor = field.BoundCursor();
  if (!cursor || field.FieldNo() < 0) RaisePointerIsNil(nilCode);
  if (indexDef.GetColumnCount() == 0) throw EVSXException(indexCode, "Invalid index for search");
  // Built in place: a condition made aside would be copied, key and all.
  TVSXScanSearchCondition& condition = conditions.AddEmpty();
  try {
    condition.Kind = searchKind;
    cursor->InitKeyBuffer(condition.NewKey(cursor->KeyBufferSize));
    condition.KeyFieldCount = 0;
    condition.IndexID = indexDef.ObjectID();
    condition.FromExpression = true;
    condition.PartialKey = partialKey;
    condition.NullKeysMatch = nullKeysMatch;
    ExtendKeyCondition(condition, field, value, owner, recordNode, nilCode);
  } catch (...) {
    conditions.Delete(conditions.Count() - 1);
    throw;
  }
}

}  // namespace vsx
