// engine/sql/parse/math_function_node.h
// TVSXExprNodeMathFunction: the math functions, kinds 50-65 of the
// arithmetic nodes: ABS ACOS ASIN ATAN CEIL COS EXP FLOOR LOG POWER RAND
// ROUND SIGN SIN SQR SQRT. x is the first operand read as a double, which
// raises 30016 "Value is Null" for a NULL (ABS and SQR keep a NULL instead).
//  * ABS: the value in its own type, negated when below 0. SQR: the value
//    multiplied by itself, in its own type.
//  * ACOS ASIN ATAN COS SIN EXP SQRT, LOG (natural), POWER(x, y): DOUBLE.
//  * CEIL, FLOOR: x rounded up or down, INTEGER. SIGN: -1, 0 or 1, INTEGER.
//  * RAND(n): a pseudo-random INTEGER from 0 to n - 1 (0 when n < 1).
//  * ROUND(x): RoundToDecimalDigits with 0 places and HALFEVEN, INTEGER.
//    ROUND(x, d [, mode]): d places (negative: tens, hundreds...), by mode
//    (HALFEVEN without one), DOUBLE. The mode is the keyword id of its word,
//    kept in an INTEGER constant operand.
// Results that are no finite number (SQRT(-1), LOG(0), EXP(1000), an
// infinity or NaN read from a value) raise 30522 "Invalid floating point
// operation in function '%s'"; a CEIL, FLOOR or one-argument ROUND outside
// the INTEGER range raises 30523 "Value out of the INTEGER range in function
// '%s'". Other errors are the typed values' (TVSXVariant), passed unchanged.
// GetDataType: ABS and SQR the argument's type; CEIL, FLOOR, RAND, SIGN
// INTEGER; ROUND INTEGER with one argument, DOUBLE with more; the others
// DOUBLE. GetSize: 0.
// Threads: RAND draws from a generator of the calling thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/sql/parse/arithmetic_node.h"

namespace vsx {

class TVSXExprNodeMathFunction : public TVSXExprNodeArithmetic {
 public:
  explicit TVSXExprNodeMathFunction(std::uint8_t kind) noexcept : TVSXExprNodeArithmetic(kind) {}

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override { return 0; }
};

// The function's name, for messages ("ABS"...); empty for another kind.
std::string_view MathFunctionName(std::uint8_t kind) noexcept;
// The rounding mode (1-9, decimal_rounding.h) a ROUND mode word selects:
// HALFEVEN HALFPOS HALFNEG HALFDOWN HALFUP RNDNEG RNDPOS RNDDOWN RNDUP; 0 for
// any other keyword.
std::uint8_t RoundingModeOfKeyword(std::uint16_t keywordId) noexcept;

}  // namespace vsx
