/*
 * Computes the logical operators of SQL, with NULL as the unknown answer, and lets some of them
 * narrow an index scan. Evaluate sets the result to NULL and hands over to a helper for each
 * larger operator, which simply returns where the answer is unknown. For scans, the CanUse methods
 * first decide whether an index column serves the term; AddScanCondition, ExtendScanCondition and
 * AddInListKeys then turn it into key conditions and raise an error if the term lacks the shape
 * they need. A term recorded with its condition may be left out of the tests on the rows; an
 * unrecorded one still decides each row.
 */
#include "engine/sql/parse/boolean_node.h"

#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/search_terms.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/sql/values/common_type.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/text_match.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/scan_search_condition.h"
#include "platform/code_page.h"

namespace vsx {
namespace {

// Gives null both for a missing operand and for one that is no subquery, so callers need no count
// check of their own.
TVSXExprNodeSubquery* SubqueryOperand(TVSXExprNode& node, std::int32_t index) {
  return node.OperandCount() > index ? dynamic_cast<TVSXExprNodeSubquery*>(&node.Operand(index)) : nullptr;
}

bool IsNullTest(std::uint8_t kind) noexcept {
  return kind == ekIsNull || kind == ekIsNotNull;
}

// The literal text before the first wildcard of a LIKE pattern, escapes
// resolved; a pattern without wildcards is all prefix.
template <class Text>
Text LiteralPrefix(const Text& pattern, bool hasEscape, typename Text::value_type escape) {
  Text prefix;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto c = pattern[i];
    // An escape takes the next character literally: with escape '!', the pattern 50!%a% gives the
    // prefix 50%a. An escape at the very end has nothing to escape and is treated like any other
    // character.
    if (hasEscape && c == escape && i + 1 < pattern.size()) {
      prefix.push_back(pattern[++i]);
      continue;
    }
    // The prefix ends at the first live wildcard: ab_c% gives ab.
    if (c == '%' || c == '_') break;
    prefix.push_back(c);
  }
  return prefix;
}

}  // namespace

// An empty escape means that the LIKE has none; of a longer one only the first character is used.
TVSXExprNodeBoolean::TVSXExprNodeBoolean(std::uint8_t kind, bool caseInsensitive, bool partial, std::string escape)
    : TVSXExprNode(kind), m_escape(std::move(escape)) {
  SetCaseInsensitive(caseInsensitive);
  SetPartial(partial);
}

std::uint8_t TVSXExprNodeBoolean::GetDataType() {
  return atLogical;
}

TVSXVariant& TVSXExprNodeBoolean::Evaluate() {
  TVSXVariant& result = Result();
  // The default answer is unknown. The cases and helpers below write a result only when they have
  // one, so this must come first.
  result.SetNull();
  switch (Kind()) {
    case ekNot: {
      // NOT of a LOGICAL column (a flag such as Deleted) from the row's bytes.
      std::int64_t key = 0;
      bool isNull = false;
      TVSXExprNodeField* column = Operand(0).AsField();
      // When the row cannot supply the key, the general path below evaluates the operand instead.
      // A NULL flag still leaves by the break, so NOT of NULL is NULL.
      if (column && column->BaseType() == btLogical && column->RowOrderKey(key, isNull)) {
        if (!isNull) result.SetAsBoolean(key == 0);
        break;
      }
      const TVSXVariant& value = Operand(0).Evaluate();
      if (!value.IsNull()) result.SetAsBoolean(!value.GetAsBoolean());
      break;
    }
    case ekAnd:
      EvaluateAndOr(true);
      break;
    case ekOr:
      EvaluateAndOr(false);
      break;
    case ekIn:
    case ekNotIn:
      EvaluateIn();
      break;
    case ekExists: {
      TVSXExprNodeSubquery* subquery = SubqueryOperand(*this, 0);
      if (!subquery) RaiseNilPointer(30116);
      result.SetAsBoolean(subquery->EvaluateExists());
      break;
    }
    case ekBetween:
    case ekNotBetween:
      EvaluateBetween();
      break;
    case ekLike:
    case ekNotLike:
      EvaluateLike();
      break;
    case ekIsNull:
    case ekIsNotNull: {
      // A column of the row answers from its null bit.
      bool isNull = false;
      TVSXExprNodeField* column = Operand(0).AsField();
      // The operand is evaluated only if it is no column or the row cannot answer from its null
      // bit.
      if (!column || !column->RowNullFlag(isNull)) isNull = Operand(0).Evaluate().IsNull();
      // Always true or false, never NULL: for IS NOT NULL on a filled column both sides are false,
      // which gives true.
      result.SetAsBoolean(isNull == (Kind() == ekIsNull));
      break;
    }
    default:
      throw EVSXException::CreateFmt(30116, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
  return result;
}

// One operand can decide the whole: false for AND, true for OR, which is !isAnd in both cases. The
// operands are evaluated from left to right and the rest are skipped once that value turns up.
void TVSXExprNodeBoolean::EvaluateAndOr(bool isAnd) {
  bool sawNull = false;
  for (std::int32_t i = 0; i < OperandCount(); ++i) {
    const TVSXVariant& value = Operand(i).Evaluate();
    if (value.IsNull()) {
      // A NULL does not end the loop, since a later operand may still decide: NULL AND FALSE is
      // FALSE, while NULL AND TRUE stays NULL.
      sawNull = true;
    } else if (value.GetAsBoolean() != isAnd) {
      Result().SetAsBoolean(!isAnd);
      return;
    }
  }
  if (!sawNull) Result().SetAsBoolean(isAnd);
}

// An integer-coded column of the row is read from the row's bytes and
// compared as a number with each value of its own type; its value is built
// only for a value of another type.
void TVSXExprNodeBoolean::EvaluateIn() {
  const bool negate = Kind() == ekNotIn;
  TVSXExprNodeSubquery* subquery = SubqueryOperand(*this, 1);
  std::int64_t key = 0;
  bool isNull = false;
  TVSXExprNodeField* column = subquery ? nullptr : Operand(0).AsField();
  // From here on a null column means that the comparison works on the evaluated value instead of
  // the row's key.
  if (column && !column->RowOrderKey(key, isNull)) column = nullptr;
  const TVSXVariant* value = column ? nullptr : &Operand(0).Evaluate();
  if (subquery) {
    TVSXVariant copy;
    // The subquery gets a copy, kept apart from the operand's own result.
    copy.Assign(*value, true);
    Result().SetAsBoolean(subquery->EvaluateIn(copy) != negate);
    return;
  }
  // A NULL on the left leaves the result NULL, for IN and NOT IN alike.
  if (column ? isNull : value->IsNull()) return;
  bool found = false;
  for (std::int32_t i = 1; i < OperandCount() && !found; ++i) {
    const TVSXVariant& item = Operand(i).Evaluate();
    // -1 stands for undecided: there is no row key, or RowKeyOrder cannot compare it with an item
    // of this type.
    int order = column ? RowKeyOrder(key, column->BaseType(), item) : -1;
    if (order < 0) {
      // Built at the first item that needs it and kept for the items after it.
      if (!value) value = &Operand(0).Evaluate();
      const int equal = value->TextEquality(item, true);
      // TextEquality gives 1 for equal, 0 for different and a negative number when it does not
      // apply. Taken from 1, equal becomes 0, the same code for a match that Compare and
      // RowKeyOrder use.
      order = equal >= 0 ? 1 - equal : value->Compare(item, true, true, false);
    }
    found = order == 0;
  }
  // Flips the answer for NOT IN: a match there is true != true, so false.
  Result().SetAsBoolean(found != negate);
}

void TVSXExprNodeBoolean::EvaluateBetween() {
  std::int64_t key = 0;
  bool isNull = false;
  TVSXExprNodeField* column = Operand(0).AsField();
  if (column && !column->RowOrderKey(key, isNull)) column = nullptr;
  const TVSXVariant* value = column ? nullptr : &Operand(0).Evaluate();
  const TVSXVariant& low = Operand(1).Evaluate();
  const TVSXVariant& high = Operand(2).Evaluate();
  if ((column ? isNull : value->IsNull()) || low.IsNull() || high.IsNull()) return;
  int fromLow = column ? RowKeyOrder(key, column->BaseType(), low) : -1;
  int toHigh = column ? RowKeyOrder(key, column->BaseType(), high) : -1;
  // If the key leaves either bound undecided, both are compared again by value, so the two orders
  // come from the same method.
  if (fromLow < 0 || toHigh < 0) {
    if (!value) value = &Operand(0).Evaluate();
    fromLow = value->Compare(low, true, true, false);
    toHigh = value->Compare(high, true, true, false);
  }
  // An order of 0 is equal, 1 is below and 2 is above. 5 BETWEEN 1 AND 10 gives 2 and 1, so it is
  // inside. The bounds are not swapped: 5 BETWEEN 10 AND 1 gives 1 for the first and is outside.
  const bool inside = (fromLow == 0 || fromLow == 2) && (toHigh == 0 || toHigh == 1);
  Result().SetAsBoolean(inside != (Kind() == ekNotBetween));
}

void TVSXExprNodeBoolean::EvaluateLike() {
  const TVSXVariant& value = Operand(0).Evaluate();
  const TVSXVariant& pattern = Operand(1).Evaluate();
  if (pattern.IsNull()) return;
  // A NULL value borrows the pattern's type and is matched below as an empty text; only a NULL
  // pattern makes the result NULL.
  const std::uint8_t valueType = value.IsNull() ? pattern.DataType() : value.DataType();
  const std::uint8_t common = CommonBaseType(valueType, pattern.DataType(), false);
  if (!IsStringBaseType(common))
    throw EVSXException::CreateFmt(30120, "Not string argument in function '%s'", {"LIKE"});
  const bool hasEscape = !m_escape.empty();
  bool matches = false;
  if (IsWideStringBaseType(common)) {
    // The escape is kept as a single-byte character and must be widened to be compared with UTF-16
    // text.
    const char16_t escape = hasEscape ? platform::Cp1252ToChar16(m_escape[0]) : u'\0';
    matches = MatchLikePatternW(value.IsNull() ? std::u16string() : value.GetAsWideString(),
                                pattern.GetAsWideString(), hasEscape, escape, CaseInsensitive());
  } else {
    matches = MatchLikePattern(value.IsNull() ? std::string() : value.GetAsString(), pattern.GetAsString(), hasEscape,
                               hasEscape ? m_escape[0] : '\0', CaseInsensitive());
  }
  Result().SetAsBoolean(matches != (Kind() == ekNotLike));
}

// The shared test behind BETWEEN and IN: returns the tested column if it is the first column of
// the index and every operand from first on can serve as a key for it, else null. One unsuitable
// value rules out the index for the whole term.
TVSXExprNodeField* TVSXExprNodeBoolean::ValueListField(std::int32_t first, const TVSXIndexDef& indexDef,
                                                       std::int32_t sessionID) {
  auto* field = OperandCount() > first ? Operand(0).AsField() : nullptr;
  if (!field || field->IsOuterReference()) return nullptr;
  if (!FieldNamesIndexColumn(*field, indexDef, 0, sessionID) || IsBLOBBaseType(field->BaseType())) return nullptr;
  const bool isString = IsStringBaseType(field->BaseType());
  // Both compare text without regard to case: only a column that orders so
  // serves them.
  if (isString && !indexDef.GetColumn(0).CaseInsensitive) return nullptr;
  for (std::int32_t i = first; i < OperandCount(); ++i) {
    TVSXExprNode& value = Operand(i);
    if (!IsSearchValue(value)) return nullptr;
    // A text whose size reaches the column's is refused: for a column of size 20, 19 passes and 20
    // does not.
    if (isString && value.GetSize() >= field->GetSize()) return nullptr;
    if (!ValueKeepsFieldOrder(*field, value)) return nullptr;
  }
  return field;
}

bool TVSXExprNodeBoolean::CanUseBetweenIndex(std::int32_t columnNo, const TVSXIndexDef& indexDef,
                                             std::int32_t sessionID) {
  TVSXSearchSides sides;
  // A range covers one column: a later column of the index cannot narrow it.
  if (columnNo != 0 || !FindBetweenSide(*this, sides)) return false;
  return ValueListField(1, indexDef, sessionID) != nullptr;
}

bool TVSXExprNodeBoolean::IndexDecidesBetween(const TVSXExprNodeField& field) {
  // Texts stay tested: the term compares them without regard to case, the
  // column by its collation, and a range of collation-equal texts need not
  // be the term's. A NULL bound matches no row, though a NULL key bound
  // would take every one.
  if (Kind() != ekBetween || IsStringBaseType(field.BaseType()) || OperandCount() != 3) return false;
  for (std::int32_t i = 1; i <= 2; ++i) {
    TVSXExprNodeConst* bound = Operand(i).AsConst();
    if (!bound || bound->Result().IsNull()) return false;
  }
  return true;
}

bool TVSXExprNodeBoolean::CanUseInListIndex(const TVSXIndexDef& indexDef, std::int32_t sessionID) {
  // NOT IN is left out, as it names the values to avoid rather than keys to look up; a subquery
  // has no list of items to take keys from.
  if (Kind() != ekIn || OperandCount() < 2 || SubqueryOperand(*this, 1)) return false;
  return ValueListField(1, indexDef, sessionID) != nullptr;
}

// Adds one equality key for each non-NULL item. Repeated items are not merged here, so IN (3, 3)
// adds two keys, and a list of NULLs adds none. The keys are unrecorded, so the term itself still
// tests the rows they find.
void TVSXExprNodeBoolean::AddInListKeys(TVSXScanSearchConditionArray& keys, const TVSXIndexDef& indexDef,
                                        TVSXAbstractExpression* expression) {
  auto* field = Operand(0).AsField();
  if (!field) RaisePointerIsNil(20254);
  for (std::int32_t i = 1; i < OperandCount(); ++i) {
    const TVSXVariant& value = Operand(i).Evaluate();
    // A NULL item matches no row.
    if (value.IsNull()) continue;
    AddKeyCondition(keys, indexDef, *field, sckEqual, false, &value, expression, nullptr, 20254, 20255);
  }
}

// Fetches the text that every match must begin with. It returns false, leaving prefix alone, for a
// pattern that is not a constant text, is NULL or opens with a wildcard: %abc fixes no beginning.
bool TVSXExprNodeBoolean::LikePrefix(TVSXVariant& prefix) {
  auto* constant = OperandCount() == 2 ? Operand(1).AsConst() : nullptr;
  if (!constant || constant->Result().IsNull() || !IsStringBaseType(constant->Result().DataType())) return false;
  const TVSXVariant& pattern = constant->Result();
  const bool hasEscape = !m_escape.empty();
  if (IsWideStringBaseType(pattern.DataType())) {
    const char16_t escape = hasEscape ? platform::Cp1252ToChar16(m_escape[0]) : u'\0';
    const std::u16string text = LiteralPrefix(pattern.GetAsWideString(), hasEscape, escape);
    if (text.empty()) return false;
    prefix.SetAsWideString(text);
  } else {
    const std::string text = LiteralPrefix(pattern.GetAsString(), hasEscape, hasEscape ? m_escape[0] : '\0');
    if (text.empty()) return false;
    prefix.SetAsString(text);
  }
  return true;
}

bool TVSXExprNodeBoolean::CanUseLikeIndex(std::int32_t columnNo, const TVSXIndexDef& indexDef,
                                          std::int32_t sessionID) {
  auto* field = Operand(0).AsField();
  if (columnNo != 0 || OperandCount() != 2 || !field || field->IsOuterReference()) return false;
  if (!FieldNamesIndexColumn(*field, indexDef, 0, sessionID) || !IsStringBaseType(field->BaseType())) return false;
  // Texts that begin with the prefix case-insensitively form no range of a
  // column that orders by case.
  if (CaseInsensitive() && !indexDef.GetColumn(0).CaseInsensitive) return false;
  TVSXVariant prefix;
  // The type check looks at the pattern operand itself, since the prefix takes its string width
  // from it.
  if (!LikePrefix(prefix) || !ValueKeepsFieldOrder(*field, Operand(1))) return false;
  const std::int64_t length = IsWideStringBaseType(prefix.DataType())
                                  ? static_cast<std::int64_t>(prefix.GetAsWideString().size())
                                  : static_cast<std::int64_t>(prefix.GetAsString().size());
  // Strictly shorter than the column: the prefix abc needs a column size of at least 4. Wide text
  // is counted in UTF-16 units, not bytes.
  return length < field->GetSize();
}

bool TVSXExprNodeBoolean::CanUseIndexColumn(std::int32_t columnNo, std::uint8_t previousOperator,
                                            const TVSXIndexDef& indexDef, std::int32_t sessionID) {
  if (Kind() == ekBetween) return CanUseBetweenIndex(columnNo, indexDef, sessionID);
  if (Kind() == ekLike) return CanUseLikeIndex(columnNo, indexDef, sessionID);
  TVSXSearchSides sides;
  if (!IsNullTest(Kind()) || !FindNullTestSide(*this, sides)) return false;
  if (!FieldNamesIndexColumn(*sides.Field, indexDef, columnNo, sessionID)) return false;
  // A later column helps only while the one before it is held to a single value, and then only for
  // IS NULL, itself an equality. IS NOT NULL is a range and is taken on the first column alone.
  return columnNo == 0 || (previousOperator == sckEqual && Kind() == ekIsNull);
}

void TVSXExprNodeBoolean::AddScanCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                                           TVSXAbstractExpression* expression) {
  TVSXSearchSides sides;
  // Operators refer to the order of the index. In a descending one larger values come first, so
  // the low bound of BETWEEN 1 AND 10 becomes less-or-equal and the high bound greater-or-equal.
  const bool descending = indexDef.GetColumnCount() > 0 && indexDef.GetColumn(0).Descending;
  if (Kind() == ekBetween) {
    if (!FindBetweenSide(*this, sides)) RaisePointerIsNil(20254);
    // Recorded on both bounds when the range of the two answers exactly for
    // the term (the search then leaves it out of the rows' tests); else the
    // term stays and decides each row of the range.
    TVSXExprNode* recordNode = IndexDecidesBetween(*sides.Field) ? this : nullptr;
    AddKeyCondition(conditions, indexDef, *sides.Field, descending ? sckLessOrEqual : sckGreaterOrEqual, false,
                    &Operand(1).Evaluate(), expression, recordNode, 20254, 20255);
    // Set on the condition just added, the last of the array. One bound alone covers only half of
    // the term, so the recorded node holds good only with its partner.
    conditions[conditions.Count() - 1].NodesNeedPair = true;
    AddKeyCondition(conditions, indexDef, *sides.Field, descending ? sckGreaterOrEqual : sckLessOrEqual, false,
                    &Operand(2).Evaluate(), expression, recordNode, 20254, 20255);
    conditions[conditions.Count() - 1].NodesNeedPair = true;
    return;
  }
  if (Kind() == ekLike) {
    auto* field = Operand(0).AsField();
    TVSXVariant prefix;
    // Reached only if the caller skipped CanUseLikeIndex or the term changed since; without a
    // prefix there is no key to build.
    if (!field || !LikePrefix(prefix)) RaisePointerIsNil(20254);
    // A prefix key, widened by the search into the range of every text that
    // begins with it; unrecorded: the term decides each row of the range.
    AddKeyCondition(conditions, indexDef, *field, sckEqual, true, &prefix, expression, nullptr, 20254, 20255);
    return;
  }
  if (!IsNullTest(Kind()) || !FindNullTestSide(*this, sides)) RaisePointerIsNil(20254);
  // NULL keys sort before all values, so IS NOT NULL means everything greater than NULL, or less
  // in a descending index. The null value pointer passed below stands for that NULL key, and the
  // term is recorded because the range answers it fully.
  const std::uint8_t kind = Kind() == ekIsNull ? sckEqual : (descending ? sckLess : sckGreater);
  AddKeyCondition(conditions, indexDef, *sides.Field, kind, false, nullptr, expression, this, 20254, 20255);
}

// Adds a further index column to an existing condition. Only null tests can do this; going by
// CanUseIndexColumn it is IS NULL after an equality, while BETWEEN and LIKE raise here.
void TVSXExprNodeBoolean::ExtendScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef&,
                                              TVSXAbstractExpression* expression) {
  TVSXSearchSides sides;
  if (!IsNullTest(Kind()) || !FindNullTestSide(*this, sides)) RaisePointerIsNil(20254);
  ExtendKeyCondition(condition, *sides.Field, nullptr, expression, this, 20254);
}

}  // namespace vsx
