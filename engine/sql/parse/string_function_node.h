// engine/sql/parse/string_function_node.h
// TVSXExprNodeStringFunction: concatenation (25, written || or + between
// strings) and UPPER, LOWER, TRIM, LTRIM, RTRIM (26-30). LENGTH, POS and
// SUBSTRING (31-33) come with the SQL functions (function_syntax.h).
//
// The first operand is prepared: its value copied, converted to an ANSI
// string unless it is a string already; a NULL stays NULL.
//  * Concatenation adds every further operand with TVSXVariant addition
//    (strings concatenate there; a NULL operand adds nothing).
//  * UPPER, LOWER: the platform's case mapping, wide or ANSI.
//  * TRIM, LTRIM, RTRIM: characters up to code 32 removed at both ends, the
//    start or the end.
//  * Any other kind: 30131 "Unknown operator: '%s'".
// GetDataType: concatenation the operands' common type; the one-argument
// functions the argument's type when it is a string type, VARCHAR for a
// MEMO, WIDESTRING for a WIDEMEMO, else the argument's own type.
// GetSize: concatenation the sum of its operands' sizes, each operand of
// another type counted as wide as its text (CastTextSize); the one-argument
// functions the argument's size.
#pragma once

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeStringFunction : public TVSXExprNode {
 public:
  explicit TVSXExprNodeStringFunction(std::uint8_t kind) noexcept : TVSXExprNode(kind) {}

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;

 private:
  // The first operand's value as a string in the result; false when NULL.
  bool PrepareFirstOperand();
};

}  // namespace vsx
