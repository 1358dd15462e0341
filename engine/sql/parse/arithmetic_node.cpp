#include "engine/sql/parse/arithmetic_node.h"

#include <string>

#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXVariant& TVSXExprNodeArithmetic::Evaluate() {
  TVSXVariant& result = Result();
  switch (Kind()) {
    case ekSum:
      result.Assign(Operand(0).Evaluate(), true);
      for (std::int32_t i = 1; i < OperandCount(); ++i) result.Add(Operand(i).Evaluate());
      break;
    case ekNegate:
      result.Assign(Operand(0).Evaluate(), true);
      result.Negate();
      break;
    case ekMultiply:
      result.Assign(Operand(0).Evaluate(), true);
      for (std::int32_t i = 1; i < OperandCount(); ++i) result.Multiply(Operand(i).Evaluate());
      break;
    case ekDivide:
      result.Assign(Operand(0).Evaluate(), true);
      result.Divide(Operand(1).Evaluate());
      break;
    default:
      throw EVSXException::CreateFmt(30121, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
  return result;
}

}  // namespace vsx
