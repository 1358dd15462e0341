// engine/sql/parse/boolean_node.h
// TVSXExprNodeBoolean: the logical operators and predicates, kinds 7-18.
//
// Evaluation (the result is made null first; values are stored as Booleans):
//  * NOT (7): null stays null, else the negation.
//  * AND (8, n-ary): a false operand makes it false and stops; a null makes
//    it null and goes on; else true. OR (9): a true operand makes it true and
//    stops; a null makes it null and goes on; else false.
//  * IN / NOT IN (10, 11) over a list: a null value gives null; else true when
//    the value equals an item (null codes kept, case ignored, whole values);
//    null items never match. Over a subquery operand: the subquery's answer,
//    never null. EXISTS (12): the subquery's answer.
//  * BETWEEN / NOT BETWEEN (13, 14): null when any of value, low, high is
//    null; else low <= value <= high, ignoring case.
//  * LIKE / NOT LIKE (15, 16): a null pattern gives null; a null value is
//    matched as an empty string of the pattern's type; the common base type
//    must be a string type, else 30120 "Not string argument in function '%s'"
//    ("LIKE"); wide texts match with MatchLikePatternW, others with
//    MatchLikePattern, with the escape text's first character and
//    CaseInsensitive.
//  * IS NULL / IS NOT NULL (17, 18): never null.
//  * Any other kind: 30116 "Unknown operator: '%s'".
// GetDataType: LOGICAL.
// Index use: IS NULL and IS NOT NULL over an inner field offer a key
// condition: = NULL, and > NULL (< NULL on a descending column) since NULL
// keys order before every value. "field BETWEEN low AND high" with constant
// (or outer) bounds offers two conditions on the first column of an index
// (>= low and <= high; the other way round on a descending column), left
// unrecorded so that the term still decides each row of the range; text
// only on a case-insensitive column, as BETWEEN compares text. "field IN
// (items)" with constant (or outer) items offers, by the same rules, one "="
// key per non-NULL item as alternatives (CanUseInListIndex, AddInListKeys),
// again unrecorded. "field LIKE 'text%...'" with a constant pattern offers
// its literal start as a prefix key (PartialKey) on the first column of an
// index, which the search widens into the range of every text that begins
// with it (partial_key_range.h), unrecorded; a case-insensitive LIKE only on
// a column that ignores case. AddScanCondition raises 20254 "Pointer is
// nil" for a field without a cursor and 20255 "Invalid index for search" for
// an index without columns.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeField;

class TVSXExprNodeBoolean : public TVSXExprNode {
 public:
  TVSXExprNodeBoolean(std::uint8_t kind, bool caseInsensitive, bool partial, std::string escape = {});

  const std::string& Escape() const noexcept { return m_escape; }

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  bool CanUseIndexColumn(std::int32_t columnNo, std::uint8_t previousOperator, const TVSXIndexDef& indexDef,
                         std::int32_t sessionID) override;
  void AddScanCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                        TVSXAbstractExpression* expression) override;
  void ExtendScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef,
                           TVSXAbstractExpression* expression) override;
  // "field IN (v1, ...)" over the first column of indexDef, every item a
  // constant or an outer reference: the index can find each item's rows.
  bool CanUseInListIndex(const TVSXIndexDef& indexDef, std::int32_t sessionID);
  // One "=" key condition per non-NULL item, none recorded (the term still
  // decides each row).
  void AddInListKeys(TVSXScanSearchConditionArray& keys, const TVSXIndexDef& indexDef,
                     TVSXAbstractExpression* expression);

 private:
  bool CanUseBetweenIndex(std::int32_t columnNo, const TVSXIndexDef& indexDef, std::int32_t sessionID);
  // Whether the index range of this BETWEEN's bounds holds exactly the rows
  // the term takes (non-text column, bounds non-NULL constants).
  bool IndexDecidesBetween(const TVSXExprNodeField& field);
  bool CanUseLikeIndex(std::int32_t columnNo, const TVSXIndexDef& indexDef, std::int32_t sessionID);
  // The literal start of a constant LIKE pattern, in the pattern's text
  // type; false when the pattern starts with a wildcard or is no constant.
  bool LikePrefix(TVSXVariant& prefix);
  // The field of operand 0 can be searched in indexDef's first column for
  // the values of operands first..OperandCount()-1 as IN and BETWEEN compare
  // them (text without regard to case); null when it cannot.
  TVSXExprNodeField* ValueListField(std::int32_t first, const TVSXIndexDef& indexDef, std::int32_t sessionID);
  void EvaluateAndOr(bool isAnd);
  void EvaluateIn();
  void EvaluateBetween();
  void EvaluateLike();

  std::string m_escape;
};

}  // namespace vsx
