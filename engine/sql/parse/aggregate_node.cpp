/*
 * Folds the rows of a group into one value and hands that value out on request. Accumulate
 * evaluates the argument, drops NULLs and repeated DISTINCT values, and passes the rest to the
 * sum, the average, the comparison or the count; Evaluate then builds the result from that state
 * without changing it. A running SUM lives in one of two places: m_integerSum while m_sumsIntegers
 * is set, otherwise m_accumulator. ResetAggregates must come before each new group, because a NULL
 * accumulator is what marks a value as the first.
 */
#include "engine/sql/parse/aggregate_node.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// Relies on the integer base types being numbered without a gap from btShortint to btCardinal.
bool IsIntegerBaseType(std::uint8_t type) noexcept {
  return type >= btShortint && type <= btCardinal;
}

bool IsInfinite(const TVSXVariant& value) noexcept {
  const std::uint8_t type = value.DataType();
  const bool isFloat = type == btSingle || type == btFloat || type == btExtended || type == btCurrency;
  // The type and NULL tests come first because LoadFloatValue reads the raw bytes as a value of
  // the given type.
  return isFloat && !value.IsNull() && std::isinf(LoadFloatValue(type, value.Data()));
}

[[noreturn]] void RaiseOverflow(int code, std::uint8_t kind) {
  throw EVSXException::CreateFmt(code, "Numeric overflow in aggregate '%s'", {std::string(OperatorText(kind))});
}

[[noreturn]] void RaiseNotNumeric(int code, std::uint8_t kind) {
  throw EVSXException::CreateFmt(code, "Not numeric argument in numeric operator '%s'",
                                 {std::string(OperatorText(kind))});
}

}  // namespace

TVSXExprNodeAggregated::TVSXExprNodeAggregated(std::uint8_t kind, TVSXExprNodePtr argument, bool distinct)
    : TVSXExprNode(kind), m_distinct(distinct) {
  if (argument) AddOperand(std::move(argument));
}

// Clears all that belongs to one group, the seen values included, so a value met in one group
// counts again in the next. m_distinct stays: it is part of the expression.
void TVSXExprNodeAggregated::ResetAggregates() {
  m_accumulator.Clear(0);
  m_integerSum = 0;
  m_sumsIntegers = false;
  m_count = 0;
  m_seen.Clear();
}

void TVSXExprNodeAggregated::Accumulate() {
  const std::uint8_t kind = Kind();
  // Handled before the operand check below, which COUNT(*) would fail for want of an operand.
  if (kind == ekAggCountStar) {
    ++m_count;
    return;
  }
  if (kind < ekAggSum || kind > ekAggCount || OperandCount() != 1)
    throw EVSXException::CreateFmt(30134, "Unknown operator: '%s'", {std::string(OperatorText(kind))});
  const TVSXVariant& value = Operand(0).Evaluate();
  // Tested before the DISTINCT set, so a NULL is never stored as a seen value.
  if (value.IsNull()) return;
  // MIN and MAX come out the same whether duplicates are seen or not.
  if (m_distinct && kind != ekAggMin && kind != ekAggMax && !m_seen.Insert(value)) return;
  switch (kind) {
    case ekAggSum:
      AddToSum(value);
      break;
    case ekAggAvg:
      AddToAverage(value);
      break;
    case ekAggMin:
    case ekAggMax:
      // Compare gives 1 for less and 2 for greater. With MIN holding 5, an arriving 3 gives 1 and
      // replaces it; another 5 gives 0 and changes nothing.
      if (m_accumulator.IsNull() || value.Compare(m_accumulator, true, true, false) == (kind == ekAggMin ? 1 : 2))
        m_accumulator.Assign(value, true);
      break;
    default:
      ++m_count;
      break;
  }
}

// Integers go into a 64-bit sum whatever their width, so that SUM of an
// INTEGER column gives the LARGEINT its column type promises; no sum wraps.
void TVSXExprNodeAggregated::AddToSum(const TVSXVariant& value) {
  if (!value.IsNumeric()) RaiseNotNumeric(30132, ekAggSum);
  const bool integral = IsIntegerBaseType(value.DataType());
  // True only for the group's first value, whose type decides where the sum starts out.
  if (!m_sumsIntegers && m_accumulator.IsNull()) {
    if (integral) {
      m_sumsIntegers = true;
      m_integerSum = value.GetAsLargeint();
    } else {
      m_accumulator.Assign(value, true);
    }
    return;
  }
  if (m_sumsIntegers && integral) {
    // The builtin stores the wrapped sum even when it reports overflow, so after the throw
    // m_integerSum is of no use until ResetAggregates.
    if (__builtin_add_overflow(m_integerSum, value.GetAsLargeint(), &m_integerSum)) RaiseOverflow(30515, ekAggSum);
    return;
  }
  // The first non-integer value after integers moves the sum into the variant, for good within
  // this group. After 2 and 3, a 0.5 finds 5 carried over as LARGEINT and is added to it; later
  // integers take the same Add.
  if (m_sumsIntegers) {
    m_accumulator.Clear(btLargeint);
    m_accumulator.SetAsLargeint(m_integerSum);
    m_sumsIntegers = false;
  }
  m_accumulator.Add(value);
  if (IsInfinite(m_accumulator) && !IsInfinite(value)) RaiseOverflow(30515, ekAggSum);
}

void TVSXExprNodeAggregated::AddToAverage(const TVSXVariant& value) {
  if (!value.IsNumeric()) RaiseNotNumeric(30133, ekAggAvg);
  if (m_accumulator.IsNull()) {
    m_accumulator.Assign(value, true);
    // Converted at the first value so that every later Add works on a DOUBLE sum; an integer sum
    // could wrap in its own width.
    if (m_accumulator.DataType() != btFloat) m_accumulator.ConvertTo(btFloat);
  } else {
    m_accumulator.Add(value);
    if (IsInfinite(m_accumulator) && !IsInfinite(value)) RaiseOverflow(30517, ekAggAvg);
  }
  // Counts only values that went into the sum: 4, NULL, 8 gives 12 / 2 = 6.
  ++m_count;
}

TVSXVariant& TVSXExprNodeAggregated::Evaluate() {
  TVSXVariant& result = Result();
  switch (Kind()) {
    case ekAggCount:
    case ekAggCountStar:
      // Checked before the narrowing cast: a count of 2147483648 would otherwise turn negative.
      if (m_count > std::numeric_limits<std::int32_t>::max()) RaiseOverflow(30516, ekAggCount);
      result.Clear(btInteger);
      result.SetAsInteger(static_cast<std::int32_t>(m_count));
      break;
    case ekAggAvg:
      result.Clear(btFloat);
      // Without a value the result stays the NULL that Clear left, and there is no division by a
      // zero count.
      if (!m_accumulator.IsNull()) result.SetAsDouble(m_accumulator.GetAsDouble() / static_cast<double>(m_count));
      break;
    default:
      if (m_sumsIntegers) {
        result.Clear(btLargeint);
        result.SetAsLargeint(m_integerSum);
      } else {
        // Also the way out for a group without values: the accumulator is still NULL and so is the
        // copy.
        result.Assign(m_accumulator, true);
      }
      break;
  }
  return result;
}

std::uint8_t TVSXExprNodeAggregated::GetDataType() {
  switch (Kind()) {
    case ekAggSum: {
      const std::uint8_t type = Operand(0).GetDataType();
      const bool keeps = type == atSingle || type == atFloat || type == atExtended || type == atCurrency;
      // Matches what Evaluate builds for integer arguments, whose sum is handed out as LARGEINT.
      return keeps ? type : static_cast<std::uint8_t>(atLargeint);
    }
    case ekAggAvg:
      return atFloat;
    case ekAggMin:
    case ekAggMax:
      return Operand(0).GetDataType();
    default:
      return atInteger;
  }
}

std::int32_t TVSXExprNodeAggregated::GetSize() {
  if (Kind() == ekAggMin || Kind() == ekAggMax) return Operand(0).GetSize();
  return 0;
}

bool TVSXExprNodeAggregated::CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool) {
  if (!op || !op->IsGroupOperator()) return false;
  // The argument reads the group's source rows, where every column counts,
  // shown or not: HAVING SUM(N) > 5 works without N in the select list.
  return TVSXExprNode::CanEvaluateIn(op, outerOp, cursor, false);
}

}  // namespace vsx
