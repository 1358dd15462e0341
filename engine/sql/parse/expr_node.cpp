/*
 * Gives node kinds their SQL text and supplies the default behaviour of expression nodes, which is
 * recursion over the operands. Binding, alias and aggregate calls are passed down to each operand
 * in source order, while yes-or-no questions stop at the first operand that settles them. Type and
 * size are built from the operands' own answers, so a node without operands has to override
 * whatever it needs to answer for itself.
 */
#include "engine/sql/parse/expr_node.h"

#include <algorithm>
#include <cstdint>

#include "engine/sql/values/common_type.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

std::string_view OperatorText(std::uint8_t kind) noexcept {
  switch (kind) {
    case ekEqual: return "=";
    case ekNotEqual: return "<>";
    case ekGreater: return ">";
    case ekLess: return "<";
    case ekGreaterOrEqual: return ">=";
    case ekLessOrEqual: return "<=";
    case ekNot: return "NOT";
    case ekAnd: return "AND";
    case ekOr: return "OR";
    case ekLike: return "LIKE";
    case ekNotLike: return "NOT LIKE";
    case ekIsNull: return "IS NULL";
    case ekIsNotNull: return "IS NOT NULL";
    case ekSum: return "+";
    case ekNegate: return "-";
    case ekMultiply: return "*";
    case ekDivide: return "/";
    case ekConcat: return "||";
    case ekUpper: return "UPPER";
    case ekLower: return "LOWER";
    case ekTrim: return "TRIM";
    case ekLTrim: return "LTRIM";
    case ekRTrim: return "RTRIM";
    case ekAggSum: return "SUM";
    case ekAggAvg: return "AVG";
    case ekAggMin: return "MIN";
    case ekAggMax: return "MAX";
    case ekAggCount: return "COUNT";
    case ekAggCountStar: return "COUNT(*)";
    // Kinds without a text, such as ekIn or ekNow, end here rather than in an error, as the
    // function is noexcept and serves to build error messages.
    default: return "unknown";
  }
}

TVSXExprNode::~TVSXExprNode() = default;

void TVSXExprNode::AfterBind() {
  for (auto& operand : m_operands) operand->AfterBind();
}

bool TVSXExprNode::HasAggregate() {
  for (auto& operand : m_operands)
    if (operand->HasAggregate()) return true;
  return false;
}

void TVSXExprNode::ResetAggregates() {
  for (auto& operand : m_operands) operand->ResetAggregates();
}

void TVSXExprNode::Accumulate() {
  for (auto& operand : m_operands) operand->Accumulate();
}

void TVSXExprNode::BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) {
  for (auto& operand : m_operands) operand->BindToOperators(op, outerOp, outerCursor);
}

void TVSXExprNode::BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) {
  for (auto& operand : m_operands) operand->BindToCursor(cursor, op, outerCursor);
}

void TVSXExprNode::BindRecordBuffer(std::byte* buffer, bool outerSide) {
  for (auto& operand : m_operands) operand->BindRecordBuffer(buffer, outerSide);
}

std::uint8_t TVSXExprNode::GetDataType() {
  std::uint8_t type = 0;
  for (std::size_t i = 0; i < m_operands.size(); ++i) {
    const std::uint8_t next = m_operands[i]->GetDataType();
    // The first type is taken as it is, because 0 means no type yet and is not an input to
    // combine. Three operands give Common(Common(a, b), c).
    type = i == 0 ? next : CommonAdvancedType(type, next, false);
  }
  if (type == 0) throw EVSXException(30283, "Cannot determine expression type");
  return type;
}

std::int32_t TVSXExprNode::GetSize() {
  if (m_kind != ekSum && m_kind != ekConcat && m_kind != ekCast) return 0;
  // Asked only after the kind test, since GetDataType can throw 30283 and the other kinds need no
  // type to answer 0.
  if (!IsStringAdvancedType(GetDataType())) return 0;
  // Summed in 64 bits and then capped: two operands of 2000000000 make 4000000000, which is
  // returned as 2147483647 instead of overflowing.
  std::int64_t size = 0;
  for (auto& operand : m_operands) size += operand->GetSize();
  return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

bool TVSXExprNode::CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly) {
  // Without operands the loop is skipped and the answer is true, so a leaf that depends on a
  // cursor or operator must override this.
  for (auto& operand : m_operands)
    if (!operand->CanEvaluateIn(op, outerOp, cursor, visibleOnly)) return false;
  return true;
}

void TVSXExprNode::ResolveAliases(std::span<const TVSXSelectListAlias> items) {
  for (auto& operand : m_operands) operand->ResolveAliases(items);
}

bool TVSXExprNode::ReferencesOnlyFields(std::span<const std::string> fieldNames) {
  for (auto& operand : m_operands)
    if (!operand->ReferencesOnlyFields(fieldNames)) return false;
  return true;
}

bool TVSXExprNode::ReadsOnlyFields(std::span<const std::string> fieldNames) {
  for (auto& operand : m_operands)
    if (!operand->ReadsOnlyFields(fieldNames)) return false;
  return true;
}

}  // namespace vsx
