// engine/sql/parse/string_function_node.h
// TVSXExprNodeStringFunction: concatenation (25, written || or + between
// strings), UPPER, LOWER, TRIM, LTRIM, RTRIM (26-30), LENGTH (31), POS (32)
// and SUBSTRING (33).
//
// The first operand is prepared: its value copied, converted to an ANSI
// string unless it is a string already; a NULL stays NULL.
//  * Concatenation: NULL when the first operand is NULL; otherwise every
//    further operand is added with TVSXVariant addition (strings
//    concatenate there; a later NULL operand adds nothing, as empty text).
//  * UPPER, LOWER: the platform's case mapping, wide or ANSI.
//  * TRIM, LTRIM, RTRIM: characters up to code 32 removed at both ends, the
//    start or the end.
//  * LENGTH: INTEGER, the characters of the argument as text (bytes of an
//    ANSI text, 16-bit units of a wide one); 0 for NULL.
//  * POS(needle, text): INTEGER, the 1-based place of the first needle in
//    the text, case-sensitive, 0 when absent; a NULL counts as an empty text
//    (so gives 0); wide when either is wide.
//  * SUBSTRING(text, start [, length]): the prepared text from start
//    (1-based; below 1 counts from 1) for length characters (all without
//    one; a length past the end stops there). A NULL start or length raises
//    30016 "Value is Null", even with a NULL text.
//  * Any other kind: 30131 "Unknown operator: '%s'".
// GetDataType: concatenation the operands' common type; LENGTH and POS
// INTEGER; the others the argument's type when it is a string type, VARCHAR
// for a MEMO, WIDESTRING for a WIDEMEMO, else the argument's own type.
// GetSize: concatenation the sum of its operands' sizes, each operand of
// another type counted as wide as its text (TextWidthOfType); LENGTH and POS
// 0; the one-argument functions the argument's size; SUBSTRING the
// argument's size, or for a string argument of size 0 the length argument's
// value (4096 without one).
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
  TVSXVariant& EvaluateLength();
  TVSXVariant& EvaluatePos();
  TVSXVariant& EvaluateSubstring();
};

}  // namespace vsx
