// engine/sql/parse/comparison_node.h
// TVSXExprNodeComparison: = <> > < >= <= (kinds 1-6) between two operands,
// optionally quantified (ALL, ANY) over a subquery operand.
//
// Evaluation: the left value compared with the right one by
// TVSXVariant::Compare (CaseInsensitive; Partial compares only as many
// characters as the right string has). StrictNulls keeps the null codes, so
// any comparison involving a NULL is false; without it a NULL is less than
// every value and equal to another NULL (NULL = NULL, NULL < 'x' are true).
// The result is a Boolean and never null. With a quantifier the right operand
// is a subquery node that answers for every row (subquery_node.h).
// An unknown kind raises 30117 "Unknown operator: '%s'".
//
// AfterBind: a wide string constant compared with an ANSI string field is
// converted to ANSI once (the operands are not visited further).
// GetDataType: LOGICAL.
//
// Index use (see search_terms.h for the searchable side):
//  * CanUseIndexColumn: the field names index column ColumnNo; column 0 is
//    not a temporary index of another session; no BLOB field; a string field
//    needs the column's case rule; kind = > < >= <=; a partial = (a prefix,
//    LIKE 'ab%') only on a first text column, whose case rule it needs only
//    when it ignores case itself, and never recorded (the search widens it
//    into a range and the node tests each row); a string value shorter than
//    the field; a later column only for = after =; and
//    the value compares in the field's own type, so that the key search and
//    the comparison agree on every row.
//  * AddScanCondition: 20054 "Pointer is nil" when the field is not bound to
//    a cursor, 20055 when a side is missing, 20057 "Invalid index for search"
//    for an index without columns; else a key condition with the value
//    written as the field's key column.
//  * IsJoinFieldPair: = between two inner field references, each matching
//    exactly one column, of different operators; more than one match raises
//    10404 (first operand) or 10405 (second) "Ambiguous field reference to
//    '%s'".
#pragma once

#include <cstdint>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeComparison : public TVSXExprNode {
 public:
  TVSXExprNodeComparison(std::uint8_t kind, TVSXExprNodePtr left, TVSXExprNodePtr right, bool strictNulls,
                         bool caseInsensitive, bool partial);

  bool StrictNulls() const noexcept { return m_strictNulls; }
  std::uint8_t Quantifier() const noexcept { return m_quantifier; }
  void SetQuantifier(std::uint8_t quantifier) noexcept { m_quantifier = quantifier; }

  TVSXVariant& Evaluate() override;
  void AfterBind() override;
  std::uint8_t GetDataType() override;
  bool CanUseIndexColumn(std::int32_t columnNo, std::uint8_t previousOperator, const TVSXIndexDef& indexDef,
                         std::int32_t sessionID) override;
  void AddScanCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                        TVSXAbstractExpression* expression) override;
  void ExtendScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef,
                           TVSXAbstractExpression* expression) override;
  bool IsJoinFieldPair(TVSXAO* leftOp, TVSXAO* rightOp) override;

 private:
  bool m_strictNulls;
  std::uint8_t m_quantifier = 0;
};

// Whether comparison code c (0 equal, 1 less, 2 greater, 3-5 the null codes)
// satisfies kind 1-6: a null code satisfies none.
bool ComparisonHolds(std::uint8_t kind, int code);

}  // namespace vsx
