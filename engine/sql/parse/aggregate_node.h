// engine/sql/parse/aggregate_node.h
// TVSXExprNodeAggregated: SUM, AVG, MIN, MAX, COUNT (kinds 34-38, one
// operand: the argument) and COUNT(*) (39, no operand), accumulated over the
// rows of a group that the grouping operator feeds it.
//
// Lifecycle per group: ResetAggregates, then Accumulate once per row, then
// Evaluate for the group's value (as often as wanted: it changes nothing).
//
// Accumulate evaluates the argument and reads its value without copying it,
// except where the value becomes the new MIN, MAX or first sum. NULL values
// are skipped by every kind but COUNT(*), which counts every row.
//  * SUM: the running sum. Integer arguments (of any width) are summed in
//    64 bits, as the column's type LARGEINT says; a sum leaving that range
//    raises 30515 "Numeric overflow in aggregate '%s'" ("SUM") rather than
//    wrap. Float and CURRENCY arguments are summed in their own type, and a
//    sum of finite values that becomes infinite raises 30515 too. A
//    non-numeric value raises 30132 "Not numeric argument in numeric
//    operator '%s'" ("SUM").
//  * AVG: the sum as DOUBLE and the count of values; a non-numeric value
//    raises 30133 (same text, "AVG"), an infinite sum of finite values 30517
//    "Numeric overflow in aggregate '%s'" ("AVG").
//  * MIN, MAX: the least or greatest value, compared ignoring case (of equal
//    values the first stays).
//  * COUNT: the non-NULL values; COUNT(*): the rows. Counts are 64-bit.
//  * DISTINCT (SUM, AVG, COUNT): a value equal to one already seen in the
//    group (the engine's comparison, case-sensitive, as SELECT DISTINCT has
//    it) is skipped. MIN and MAX are the same with or without it.
// Evaluate: COUNT and COUNT(*) the count as INTEGER (a count beyond the
// INTEGER range raises 30516 "Numeric overflow in aggregate '%s'" with
// "COUNT"); AVG the sum divided by the count as DOUBLE; SUM, MIN and MAX the
// accumulated value. With no value (no row, or only NULLs) SUM, AVG, MIN and
// MAX give NULL and COUNT 0.
// SetCount(Count): sets the count (the grouping operator gives COUNT(*) a
// table's record count without a scan).
//
// GetDataType: SUM the argument's type when it is SINGLE, DOUBLE, EXTENDED or
// CURRENCY, else LARGEINT; AVG DOUBLE; MIN and MAX the argument's type; COUNT
// and COUNT(*) INTEGER. GetSize: MIN and MAX the argument's size, others 0.
// HasAggregate: true. IsCountStar: kind 39. CanEvaluateIn: only in a grouping
// operator, and then when the argument can. ReferencesOnlyFields: true (the
// argument's fields are the group's rows', not the group key's).
#pragma once

#include <cstdint>

#include "engine/sql/parse/expr_node.h"
#include "engine/sql/parse/sorted_value_set.h"

namespace vsx {

class TVSXExprNodeAggregated : public TVSXExprNode {
 public:
  // kind 34-38 with the argument, or 39 (COUNT(*)) with none.
  TVSXExprNodeAggregated(std::uint8_t kind, TVSXExprNodePtr argument, bool distinct);

  bool Distinct() const noexcept { return m_distinct; }
  std::int64_t Count() const noexcept { return m_count; }

  TVSXVariant& Evaluate() override;
  bool HasAggregate() override { return true; }
  bool IsCountStar() override { return Kind() == ekAggCountStar; }
  void ResetAggregates() override;
  void Accumulate() override;
  void SetCount(std::int64_t count) override { m_count = count; }
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;
  bool CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly) override;
  bool ReferencesOnlyFields(std::span<const std::string>) override { return true; }

 private:
  void AddToSum(const TVSXVariant& value);
  void AddToAverage(const TVSXVariant& value);

  // SUM's sum, MIN's or MAX's value, AVG's sum (DOUBLE); NULL until a value
  // arrives. Kept apart from the result, which callers may change.
  TVSXVariant m_accumulator;
  std::int64_t m_integerSum = 0;
  bool m_sumsIntegers = false;
  std::int64_t m_count = 0;
  bool m_distinct;
  TVSXSortedValueSet m_seen;
};

}  // namespace vsx
