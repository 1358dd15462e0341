#include "engine/sql/parse/arithmetic_node.h"

#include <string>

#include "engine/storage/base/engine_error.h"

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
  for (std::int32_t i = 1; i < OperandCount(); ++i) (result.*apply)(Operand(i).Evaluate());
  return result;
}

}  // namespace vsx
