/*
 * Turns base64 text into a string value that carries raw bytes, decoding anew at each evaluation.
 */
#include "engine/sql/parse/blob_node.h"

#include <string>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/string_format_mime64.h"

namespace vsx {

TVSXExprNodeBlob::TVSXExprNodeBlob(TVSXExprNodePtr text) : TVSXExprNode(ekMimeToBin) {
  AddOperand(std::move(text));
}

TVSXVariant& TVSXExprNodeBlob::Evaluate() {
  TVSXVariant& result = Result();
  std::string bytes = TStringFormat_MIME64().Decode(Operand(0).Evaluate().GetAsString());
  if (bytes.empty()) {
    // Returns before the terminator is added; with it, an empty decode would become a one-byte
    // string instead of NULL.
    result.Clear(btString);
    return result;
  }
  // The terminator is counted in the size, as every string value's is.
  bytes.push_back('\0');
  // The size is passed explicitly, so zero bytes inside the data do not cut it short.
  result.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), btString, true);
  return result;
}

std::uint8_t TVSXExprNodeBlob::GetDataType() {
  return atString;
}

}  // namespace vsx
