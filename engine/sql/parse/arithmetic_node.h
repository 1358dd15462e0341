// engine/sql/parse/arithmetic_node.h
// TVSXExprNodeArithmetic: sum (21, n-ary; a "-" term is a negation operand),
// negation (22), multiply (23) and divide (24, binary). The math functions
// (50-65) are arithmetic nodes too: TVSXExprNodeMathFunction
// (math_function_node.h).
//
// The arithmetic is TVSXVariant's: the first operand's value is copied and
// the others applied in order, with its result types, its NULL rules and its
// errors (integers wrap in their type's width; division by zero raises 30128
// "Division error: Division by zero"; the lowest integer divided by -1 or
// negated raises "Integer overflow"; non-numeric operands raise 30123-30127).
// A kind without an evaluation here raises 30121 "Unknown operator: '%s'".
// GetDataType: the common type of the operands (the base rule).
#pragma once

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeArithmetic : public TVSXExprNode {
 public:
  explicit TVSXExprNodeArithmetic(std::uint8_t kind) noexcept : TVSXExprNode(kind) {}

  TVSXVariant& Evaluate() override;

 private:
  // Adds the term of a difference whose value is unsigned, in a signed
  // type; false (nothing done) for any other term.
  static bool SubtractUnsigned(TVSXVariant& result, TVSXExprNode& term);
};

}  // namespace vsx
