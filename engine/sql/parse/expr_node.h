// engine/sql/parse/expr_node.h
// TVSXExprNode: one node of an expression tree, the base of every node class,
// with the table of node kinds.
//
// Every node owns its operands (in source order) and its result value, which
// it fills when evaluated and hands out by reference; the reference stays
// valid until the node's next evaluation or its destruction, so a caller that
// keeps a value across evaluations copies it. A result keeps the base type it
// first received (the TVSXVariant setters convert into it); made null it keeps
// its type.
//
// Kinds (stored in the node; OperatorText gives their SQL text):
//    0 plain (constant, field, CASE, COALESCE, subquery)
//    1-6 = <> > < >= <=          7 NOT  8 AND (n-ary)  9 OR (binary)
//   10, 11 IN, NOT IN            12 EXISTS   13, 14 BETWEEN, NOT BETWEEN
//   15, 16 LIKE, NOT LIKE        17, 18 IS NULL, IS NOT NULL
//   21 sum  22 negation  23 multiply  24 divide
//   25 concatenation  26-30 UPPER LOWER TRIM LTRIM RTRIM  31-33 LENGTH POS SUBSTRING
//   34-39 SUM AVG MIN MAX COUNT COUNT(*)   40-42 NOW CURRENT_DATE CURRENT_TIME
//   43-45 TODATE TOSTRING EXTRACT  46 CAST  47 LASTAUTOINC  48 MIMETOBIN  49 ROWNUM
//   50-65 ABS ACOS ASIN ATAN CEIL COS EXP FLOOR LOG POWER RAND ROUND SIGN SIN SQR SQRT
//
// The virtual operations, in the order the engine's planner and operators use
// them, with what this base does:
//   AfterBind              calls it on every operand (after every binding)
//   Evaluate               abstract: the node's value
//   EvaluateRow, GetRowValue  nothing / null (row subqueries)
//   HasAggregate           true when an operand has one (first true ends)
//   IsCountStar            false
//   ResetAggregates, Accumulate  passed on to every operand
//   SetCount               nothing (a 64-bit count)
//   BindToOperators, BindToCursor, BindRecordBuffer  passed on to every operand
//   GetDataType            the operands' types combined by CommonAdvancedType
//                          in order; none or 0: 30283 "Cannot determine
//                          expression type"
//   GetSize                a string type and kind 21, 25 or 46: the sum of the
//                          operands' sizes; otherwise 0
//   GetAttribute           0
//   CanEvaluateIn          true when every operand can (true without operands)
//   CanUseIndexColumn      false;  AddScanCondition, ExtendScanCondition: nothing
//   IsJoinFieldPair        false
//   ResolveAliases         passed on to every operand
//   ReferencesOnlyFields   true when every operand's answer is (true without)
//   ReadsOnlyFields        the same, aggregates' arguments included (a
//                          subquery answers false: it may read any field)
// Threads: a tree is used by the one thread that runs its statement or cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/values/variant.h"

namespace vsx {

class TVSXExprNodeConst;
class TVSXExprNodeField;

class TVSXAO;
class TVSXAbstractExpression;
class TVSXCursor;
class TVSXIndexDef;
class TVSXScanSearchCondition;
class TVSXScanSearchConditionArray;
struct TVSXSelectListAlias;

enum TVSXExprKind : std::uint8_t {
  ekPlain = 0,
  ekEqual = 1,
  ekNotEqual = 2,
  ekGreater = 3,
  ekLess = 4,
  ekGreaterOrEqual = 5,
  ekLessOrEqual = 6,
  ekNot = 7,
  ekAnd = 8,
  ekOr = 9,
  ekIn = 10,
  ekNotIn = 11,
  ekExists = 12,
  ekBetween = 13,
  ekNotBetween = 14,
  ekLike = 15,
  ekNotLike = 16,
  ekIsNull = 17,
  ekIsNotNull = 18,
  ekSum = 21,
  ekNegate = 22,
  ekMultiply = 23,
  ekDivide = 24,
  ekConcat = 25,
  ekUpper = 26,
  ekLower = 27,
  ekTrim = 28,
  ekLTrim = 29,
  ekRTrim = 30,
  ekLength = 31,
  ekPos = 32,
  ekSubstring = 33,
  ekAggSum = 34,
  ekAggAvg = 35,
  ekAggMin = 36,
  ekAggMax = 37,
  ekAggCount = 38,
  ekAggCountStar = 39,
  ekNow = 40,
  ekCurrentDate = 41,
  ekCurrentTime = 42,
  ekToDate = 43,
  ekToString = 44,
  ekExtract = 45,
  ekCast = 46,
  ekLastAutoinc = 47,
  ekMimeToBin = 48,
  ekRowNum = 49,
  ekAbs = 50,
  ekAcos = 51,
  ekAsin = 52,
  ekAtan = 53,
  ekCeil = 54,
  ekCos = 55,
  ekExp = 56,
  ekFloor = 57,
  ekLog = 58,
  ekPower = 59,
  ekRand = 60,
  ekRound = 61,
  ekSign = 62,
  ekSin = 63,
  ekSqr = 64,
  ekSqrt = 65,
};

// True for the six comparison kinds 1-6.
constexpr bool IsComparisonKind(std::uint8_t kind) noexcept {
  return kind >= ekEqual && kind <= ekLessOrEqual;
}

// The SQL text of a node kind for messages: "=", "AND", "||", "COUNT(*)"...;
// "unknown" for kinds without one.
std::string_view OperatorText(std::uint8_t kind) noexcept;

class TVSXExprNode;
using TVSXExprNodePtr = std::unique_ptr<TVSXExprNode>;
using TVSXExprNodeArray = std::vector<TVSXExprNodePtr>;

class TVSXExprNode {
 public:
  // CaseInsensitive set, Partial clear, no operands, a null untyped result.
  explicit TVSXExprNode(std::uint8_t kind) noexcept : m_kind(kind) {}
  virtual ~TVSXExprNode();
  TVSXExprNode(const TVSXExprNode&) = delete;
  TVSXExprNode& operator=(const TVSXExprNode&) = delete;

  std::uint8_t Kind() const noexcept { return m_kind; }
  bool CaseInsensitive() const noexcept { return m_caseInsensitive; }
  void SetCaseInsensitive(bool value) noexcept { m_caseInsensitive = value; }
  bool Partial() const noexcept { return m_partial; }
  void SetPartial(bool value) noexcept { m_partial = value; }

  TVSXVariant& Result() noexcept { return m_result; }
  const TVSXVariant& Result() const noexcept { return m_result; }

  std::int32_t OperandCount() const noexcept { return static_cast<std::int32_t>(m_operands.size()); }
  TVSXExprNode& Operand(std::int32_t index) const { return *m_operands.at(static_cast<std::size_t>(index)); }
  // The list itself, for the rewrites of the expression object.
  TVSXExprNodeArray& Operands() noexcept { return m_operands; }
  void AddOperand(TVSXExprNodePtr operand) {
    if (operand->m_depth >= m_depth) m_depth = operand->m_depth + 1;
    m_operands.push_back(std::move(operand));
  }
  // The levels of the tree below and with this node, as built (an upper
  // bound once operands have been taken out): evaluating and freeing a tree
  // recurse that deep, so the parser keeps it bounded.
  std::int32_t Depth() const noexcept { return m_depth; }

  virtual void AfterBind();
  virtual TVSXVariant& Evaluate() = 0;
  // This node as a column reference, else null: the comparisons ask it for
  // every row, which a type check would cost more.
  virtual TVSXExprNodeField* AsField() noexcept { return nullptr; }
  // This node as a constant, else null (the search's planning asks it of
  // every comparison at every run).
  virtual TVSXExprNodeConst* AsConst() noexcept { return nullptr; }
  virtual void EvaluateRow() {}
  virtual TVSXVariant* GetRowValue(std::int32_t) { return nullptr; }
  virtual bool HasAggregate();
  virtual bool IsCountStar() { return false; }
  virtual void ResetAggregates();
  virtual void Accumulate();
  virtual void SetCount(std::int64_t) {}
  virtual void BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor);
  virtual void BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor);
  virtual void BindRecordBuffer(std::byte* buffer, bool outerSide);
  virtual std::uint8_t GetDataType();
  virtual std::int32_t GetSize();
  virtual std::int32_t GetAttribute() { return 0; }
  virtual bool CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly);
  virtual bool CanUseIndexColumn(std::int32_t, std::uint8_t, const TVSXIndexDef&, std::int32_t) { return false; }
  virtual void AddScanCondition(TVSXScanSearchConditionArray&, const TVSXIndexDef&, TVSXAbstractExpression*) {}
  virtual void ExtendScanCondition(TVSXScanSearchCondition&, const TVSXIndexDef&, TVSXAbstractExpression*) {}
  virtual bool IsJoinFieldPair(TVSXAO*, TVSXAO*) { return false; }
  virtual void ResolveAliases(std::span<const TVSXSelectListAlias> items);
  // fieldNames are upper-cased.
  virtual bool ReferencesOnlyFields(std::span<const std::string> fieldNames);
  virtual bool ReadsOnlyFields(std::span<const std::string> fieldNames);

 private:
  TVSXExprNodeArray m_operands;
  std::uint8_t m_kind;
  bool m_caseInsensitive = true;
  bool m_partial = false;
  std::int32_t m_depth = 1;
  TVSXVariant m_result;
};

}  // namespace vsx
