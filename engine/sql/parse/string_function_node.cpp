#include "engine/sql/parse/string_function_node.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/sql/parse/text_width.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/text_match.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// Character codes as unsigned values: Windows-1252 letters above 127 are
// no control characters.
std::uint32_t CodeOf(char c) noexcept {
  return static_cast<unsigned char>(c);
}
std::uint32_t CodeOf(char16_t c) noexcept {
  return c;
}

// Removes characters up to code 32 at the start and / or the end.
template <class Text>
Text Trimmed(const Text& text, bool atStart, bool atEnd) {
  std::size_t first = 0;
  std::size_t last = text.size();
  if (atStart)
    while (first < last && CodeOf(text[first]) <= 32) ++first;
  if (atEnd)
    while (last > first && CodeOf(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

}  // namespace

bool TVSXExprNodeStringFunction::PrepareFirstOperand() {
  TVSXVariant& result = Result();
  result.Assign(Operand(0).Evaluate(), true);
  if (!IsStringBaseType(result.DataType())) result.ConvertTo(btString);
  return !result.IsNull();
}

TVSXVariant& TVSXExprNodeStringFunction::Evaluate() {
  TVSXVariant& result = Result();
  if (Kind() < ekConcat || Kind() > ekRTrim)
    throw EVSXException::CreateFmt(30131, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  const bool present = PrepareFirstOperand();
  if (Kind() == ekConcat) {
    for (std::int32_t i = 1; i < OperandCount(); ++i) result.Add(Operand(i).Evaluate());
    return result;
  }
  if (!present) return result;
  const bool wide = IsWideStringBaseType(result.DataType());
  const bool atStart = Kind() != ekRTrim;
  const bool atEnd = Kind() != ekLTrim;
  if (wide) {
    const std::u16string text = result.GetAsWideString();
    if (Kind() == ekUpper) {
      result.SetAsWideString(UnicodeUpperCase(text));
    } else if (Kind() == ekLower) {
      result.SetAsWideString(UnicodeLowerCase(text));
    } else {
      result.SetAsWideString(Trimmed(text, atStart, atEnd));
    }
  } else {
    const std::string text = result.GetAsString();
    if (Kind() == ekUpper) {
      result.SetAsString(platform::AnsiUpperCase(text));
    } else if (Kind() == ekLower) {
      result.SetAsString(platform::AnsiLowerCase(text));
    } else {
      result.SetAsString(Trimmed(text, atStart, atEnd));
    }
  }
  return result;
}

std::uint8_t TVSXExprNodeStringFunction::GetDataType() {
  if (Kind() == ekConcat) return TVSXExprNode::GetDataType();
  const std::uint8_t argument = Operand(0).GetDataType();
  if (argument == atMemo) return atString;
  if (argument == atWideMemo) return atWideString;
  return argument;
}

std::int32_t TVSXExprNodeStringFunction::GetSize() {
  if (Kind() != ekConcat) return Operand(0).GetSize();
  const std::uint8_t type = GetDataType();
  if (!IsStringAdvancedType(type)) return 0;
  std::int64_t size = 0;
  for (std::int32_t i = 0; i < OperandCount(); ++i) {
    TVSXExprNode& operand = Operand(i);
    const std::uint8_t operandType = operand.GetDataType();
    size += operandType == type ? operand.GetSize() : TextWidthOfType(operandType, operand.GetSize());
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

}  // namespace vsx
