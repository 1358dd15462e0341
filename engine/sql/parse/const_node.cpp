/*
 * Makes constant nodes and answers their type and size from the node's own result, the value that
 * evaluation hands out unchanged.
 */
#include "engine/sql/parse/const_node.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

std::unique_ptr<TVSXExprNodeConst> TVSXExprNodeConst::CopyOf(const TVSXVariant& value) {
  auto node = std::make_unique<TVSXExprNodeConst>();
  node->Result().Assign(value, true);
  return node;
}

std::unique_ptr<TVSXExprNodeConst> TVSXExprNodeConst::NullOf(std::uint8_t baseType) {
  auto node = std::make_unique<TVSXExprNodeConst>();
  node->Result().Clear(baseType);
  return node;
}

std::uint8_t TVSXExprNodeConst::GetDataType() {
  const std::uint8_t type = BaseTypeToAdvancedType(Result().DataType());
  if (type == 0) throw EVSXException(30283, "Cannot determine expression type");
  return type;
}

std::int32_t TVSXExprNodeConst::GetSize() {
  // A negative length becomes 0, so that a constant never lowers the sum of operand sizes in
  // TVSXExprNode::GetSize.
  const std::int32_t length = Result().GetStringLength();
  return length < 0 ? 0 : length;
}

}  // namespace vsx
