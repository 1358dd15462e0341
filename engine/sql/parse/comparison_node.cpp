/*
 * Decides the comparison operators for a row and offers the same term to the index search and the
 * join planning. Evaluation tries the cheapest way first: the row's raw key, then plain text
 * equality, then the full comparison, whose code ComparisonHolds turns into true or false. For an
 * index, CanUseIndexColumn has to agree before a condition is built; AddScanCondition then starts
 * the key with the first column and ExtendScanCondition adds the next ones. These index methods
 * let FindComparisonSides sort out which operand is the field, so the term may be written either
 * way round.
 */
#include "engine/sql/parse/comparison_node.h"

#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/parse/search_terms.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx {

// Code 0 means equal, 1 left below right, 2 left above right: 3 against 5 gives 1, which satisfies
// <, <= and <>. Any other code satisfies no operator, which is why <> asks for 1 or 2 and not for
// "other than 0".
bool ComparisonHolds(std::uint8_t kind, int code) {
  switch (kind) {
    case ekEqual:
      return code == 0;
    case ekNotEqual:
      return code == 1 || code == 2;
    case ekGreater:
      return code == 2;
    case ekLess:
      return code == 1;
    case ekGreaterOrEqual:
      return code == 0 || code == 2;
    case ekLessOrEqual:
      return code == 0 || code == 1;
    default:
      throw EVSXException::CreateFmt(30117, "Unknown operator: '%s'", {std::string(OperatorText(kind))});
  }
}

TVSXExprNodeComparison::TVSXExprNodeComparison(std::uint8_t kind, TVSXExprNodePtr left, TVSXExprNodePtr right,
                                               bool strictNulls, bool caseInsensitive, bool partial)
    : TVSXExprNode(kind), m_strictNulls(strictNulls) {
  SetCaseInsensitive(caseInsensitive);
  SetPartial(partial);
  AddOperand(std::move(left));
  AddOperand(std::move(right));
}

TVSXVariant& TVSXExprNodeComparison::Evaluate() {
  // An integer-coded column of the row against a value of its type: decided
  // from the row's bytes (a NULL column takes the general way, which knows
  // the NULL rules).
  if (m_quantifier == kQuantifierNone) {
    std::int64_t key = 0;
    bool isNull = false;
    // Only the left operand is tried as a column; a term such as 5 = ID takes the general way
    // below.
    TVSXExprNodeField* column = Operand(0).AsField();
    if (column && column->RowOrderKey(key, isNull) && !isNull) {
      const TVSXVariant& right = Operand(1).Evaluate();
      int order = RowKeyOrder(key, column->BaseType(), right);
      // A negative order means the raw key cannot be set against this value, so the column is read
      // as a value after all and compared in full.
      if (order < 0) order = Operand(0).Evaluate().Compare(right, m_strictNulls, CaseInsensitive(), Partial());
      Result().SetAsBoolean(ComparisonHolds(Kind(), order));
      return Result();
    }
  }
  const TVSXVariant& left = Operand(0).Evaluate();
  bool holds = false;
  if (m_quantifier != kQuantifierNone) {
    // A quantified comparison needs a subquery as its right operand. The left value is evaluated
    // once and handed over, and the subquery gives the whole answer.
    auto* subquery = dynamic_cast<TVSXExprNodeSubquery*>(&Operand(1));
    if (!subquery) RaiseNilPointer(30117);
    holds = subquery->EvaluateQuantified(Kind(), m_quantifier, left);
  } else {
    const TVSXVariant& right = Operand(1).Evaluate();
    // Equality of texts whose bytes decide it needs no collation.
    const bool equality = (Kind() == ekEqual || Kind() == ekNotEqual) && !Partial();
    const int equal = equality ? left.TextEquality(right, CaseInsensitive()) : -1;
    // TextEquality gives 1 for equal, 0 for different and a negative number when it cannot tell,
    // which leads to the full comparison. For <> over different texts both brackets are false, so
    // the term holds.
    holds = equal >= 0 ? (equal == 1) == (Kind() == ekEqual)
                       : ComparisonHolds(Kind(), left.Compare(right, m_strictNulls, CaseInsensitive(), Partial()));
  }
  Result().SetAsBoolean(holds);
  return Result();
}

void TVSXExprNodeComparison::AfterBind() {
  // An ANSI field against a wide constant: comparing in ANSI spares a wide
  // conversion of the field on every row.
  for (int i = 0; i < 2 && OperandCount() == 2; ++i) {
    // The two passes try each operand as the field, so Name = 'x' and 'x' = Name are treated
    // alike. The constant itself is changed, once, before rows are compared.
    TVSXExprNodeField* field = Operand(i).AsField();
    TVSXExprNodeConst* constant = Operand(1 - i).AsConst();
    if (!field || !constant) continue;
    const std::uint8_t fieldType = field->BaseType();
    const std::uint8_t constType = constant->Result().DataType();
    if ((fieldType == btChar || fieldType == btString) && IsWideStringBaseType(constType))
      constant->Result().SetDataType(btString);
  }
}

std::uint8_t TVSXExprNodeComparison::GetDataType() {
  return atLogical;
}

bool TVSXExprNodeComparison::CanUseIndexColumn(std::int32_t columnNo, std::uint8_t previousOperator,
                                               const TVSXIndexDef& indexDef, std::int32_t sessionID) {
  TVSXSearchSides sides;
  if (m_quantifier != kQuantifierNone || !FindComparisonSides(*this, sides)) return false;
  const TVSXExprNodeField& field = *sides.Field;
  if (!FieldNamesIndexColumn(field, indexDef, columnNo, sessionID)) return false;
  if (IsBLOBBaseType(field.BaseType())) return false;
  const bool isString = IsStringBaseType(field.BaseType());
  // UPPER(Name) = 'SMITH' is a case-insensitive search on Name.
  if (sides.UnderCaseFunction) SetCaseInsensitive(true);
  const bool columnIgnoresCase = indexDef.GetColumn(columnNo).CaseInsensitive;
  if (Partial()) {
    // A prefix (LIKE 'ab%'): the search widens it into the range of every
    // text that begins with it (partial_key_range.h). A column that ignores
    // case holds them in one range also for a prefix that does not; only a
    // first column, as the prefix must be the key's last.
    if (!isString || columnNo != 0 || Kind() != ekEqual || sides.FieldOnRight) return false;
    if (CaseInsensitive() && !columnIgnoresCase) return false;
  } else {
    // Text keys lie in the order of the column's case rule. On a case-sensitive column 'SMITH' and
    // 'Smith' are different keys, so one search for a term that ignores case would miss rows.
    if (isString && columnIgnoresCase != CaseInsensitive()) return false;
    // The rows of <> lie on both sides of the value, which is not one key range.
    if (Kind() == ekNotEqual) return false;
  }
  // The value must be narrower than the field: for a field of size 20, a value of size 19 passes
  // and one of size 20 does not.
  if (isString && sides.Value->GetSize() >= sides.Field->GetSize()) return false;
  // A later column is in order only among rows that agree in the columns before it. With an index
  // on City and Name, Name can narrow the search after City = 'Rome', but not after City > 'Rome'.
  if (columnNo > 0 && (previousOperator != sckEqual || Kind() != ekEqual)) return false;
  return ValueKeepsFieldOrder(field, *sides.Value);
}

namespace {

// The index alone decides the term's rows: see search_terms.h.
bool IndexDecides(TVSXExprNodeComparison& node, const TVSXSearchSides& sides) {
  if (!node.StrictNulls()) return true;
  TVSXExprNodeConst* constant = sides.Value->AsConst();
  // With strict NULLs a value that is not a constant may turn out NULL for some row, so the term
  // has to stay in charge.
  if (!constant || constant->Result().IsNull()) return false;
  const std::uint8_t seen = KindSeenFromField(node.Kind(), sides.FieldOnRight);
  // < and <= are left out because NULL keys sort before all values and would lie in the range,
  // though a strict comparison does not take them. The kind is seen from the field: 5 < ID counts
  // as ID > 5.
  return seen == ekEqual || seen == ekGreater || seen == ekGreaterOrEqual;
}

}  // namespace

void TVSXExprNodeComparison::AddScanCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                                              TVSXAbstractExpression* expression) {
  TVSXSearchSides sides;
  if (!FindComparisonSides(*this, sides) || !sides.Value) RaisePointerIsNil(20055);
  const bool descending = indexDef.GetColumnCount() > 0 && indexDef.GetColumn(0).Descending;
  // Without strict NULLs a NULL field is below every value: < and <= take it.
  const std::uint8_t seen = KindSeenFromField(Kind(), sides.FieldOnRight);
  // This follows the operator as seen from the field, not the key's direction: without strict
  // NULLs, ID < 5 takes the NULL rows on a descending column too.
  const bool nullKeysMatch = !StrictNulls() && (seen == ekLess || seen == ekLessOrEqual);
  // The node is passed along only when the index alone settles the term. A prefix search passes
  // null, so the term still checks the rows found.
  AddKeyCondition(conditions, indexDef, *sides.Field, SearchKindOf(Kind(), sides.FieldOnRight, descending), Partial(),
                  &sides.Value->Evaluate(), expression, !Partial() && IndexDecides(*this, sides) ? this : nullptr,
                  20054, 20057,
                  nullKeysMatch);
}

void TVSXExprNodeComparison::ExtendScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef&,
                                                 TVSXAbstractExpression* expression) {
  TVSXSearchSides sides;
  if (!FindComparisonSides(*this, sides) || !sides.Value) RaisePointerIsNil(20055);
  // No search kind is passed, since CanUseIndexColumn accepts nothing but = behind the first
  // column.
  ExtendKeyCondition(condition, *sides.Field, &sides.Value->Evaluate(), expression,
                     IndexDecides(*this, sides) ? this : nullptr, 20054);
}

bool TVSXExprNodeComparison::IsJoinFieldPair(TVSXAO* leftOp, TVSXAO* rightOp) {
  if (Kind() != ekEqual || m_quantifier != kQuantifierNone || OperandCount() != 2) return false;
  TVSXAO* owners[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    auto* field = Operand(i).AsField();
    if (!field || field->IsOuterReference()) return false;
    const std::int32_t inLeft = leftOp ? leftOp->FindFields(field->FieldName(), field->TableName(), false, nullptr, false, false) : 0;
    const std::int32_t inRight =
        rightOp ? rightOp->FindFields(field->FieldName(), field->TableName(), false, nullptr, false, false) : 0;
    // The sum exceeds 1 when one side has the name twice or both sides have it once. An
    // unqualified ID found in both tables gives 1 + 1 and raises 10404 for the left operand, 10405
    // for the right.
    if (inLeft + inRight > 1)
      throw EVSXException::CreateFmt(i == 0 ? 10404 : 10405, "Ambiguous field reference to '%s'", {field->FieldName()});
    if (inLeft + inRight == 0) return false;
    owners[i] = inLeft == 1 ? leftOp : rightOp;
  }
  // A.ID = B.ID joins the two sides, in either order; A.ID = A.ParentID has one owner twice and is
  // no pair.
  return owners[0] != owners[1];
}

}  // namespace vsx
