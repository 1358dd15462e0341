#include "engine/sql/parse/arithmetic_node.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

TVSXVariant& TVSXExprNodeArithmetic::Evaluate() {
  void (TVSXVariant::*apply)(const TVSXVariant&) = nullptr;
  switch (Kind()) {
    case ekSum:
      apply = &TVSXVariant::Add;
      break;
    case ekMultiply:
      apply = &TVSXVariant::Multiply;
      break;
    case ekDivide:
      apply = &TVSXVariant::Divide;
      break;
    case ekNegate:
      break;
    default:
      throw EVSXException::CreateFmt(30121, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
  TVSXVariant& result = Result();
  result.Assign(Operand(0).Evaluate(), true);
  if (!apply) {
    result.Negate();
    return result;
  }
  // A quotient has two operands; sums and products take every further one.
  for (std::int32_t i = 1; i < OperandCount(); ++i) {
    if (Kind() == ekSum && SubtractUnsigned(result, Operand(i))) continue;
    (result.*apply)(Operand(i).Evaluate());
  }
  return result;
}

bool TVSXExprNodeArithmetic::SubtractUnsigned(TVSXVariant& result, TVSXExprNode& term) {
  // x - y is a sum with the term -y. An unsigned y (EXTRACT gives a WORD)
  // negated in its own width would wrap (3 - 2004 gave 63535): it is
  // negated in the signed type one size up instead.
  if (term.Kind() != ekNegate || term.OperandCount() != 1) return false;
  const TVSXVariant& value = term.Operand(0).Evaluate();
  std::uint8_t wider = 0;
  switch (value.DataType()) {
    case btByte:
    case btWord:
      wider = btInteger;
      break;
    case btCardinal:
      wider = btLargeint;
      break;
    default:
      return false;
  }
  TVSXVariant negated(wider);
  if (!value.IsNull()) {
    negated.Assign(value, true);
    negated.ConvertTo(wider);
    negated.Negate();
  }
  result.Add(negated);
  return true;
}

}  // namespace vsx
