#include "engine/sql/parse/string_function_node.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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

// SUBSTRING's cut: from start (1-based, below 1 counts from 1) for length
// characters, stopping at the end.
template <class Text>
Text Cut(const Text& text, std::int32_t start, std::optional<std::int32_t> length) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return Text();
  const std::size_t count = !length ? text.size() : (*length < 0 ? 0 : static_cast<std::size_t>(*length));
  return text.substr(from, count);
}

template <class Text>
std::int32_t PositionIn(const Text& needle, const Text& text) {
  if (needle.empty()) return 0;
  const std::size_t at = text.find(needle);
  return at == Text::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// The string size SUBSTRING reports without a length argument.
constexpr std::int32_t kDefaultSubstringSize = 4096;

}  // namespace

bool TVSXExprNodeStringFunction::PrepareFirstOperand() {
  TVSXVariant& result = Result();
  result.Assign(Operand(0).Evaluate(), true);
  if (!IsStringBaseType(result.DataType())) result.ConvertTo(btString);
  return !result.IsNull();
}

TVSXVariant& TVSXExprNodeStringFunction::EvaluateLength() {
  const TVSXVariant& argument = Operand(0).Evaluate();
  std::size_t length = 0;
  if (!argument.IsNull())
    length = argument.IsWideString() ? argument.GetAsWideString().size() : argument.GetAsString().size();
  Result().SetAsInteger(static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX)));
  return Result();
}

TVSXVariant& TVSXExprNodeStringFunction::EvaluatePos() {
  // The needle is copied: evaluating the text may reuse what it lent.
  TVSXVariant needle;
  needle.Assign(Operand(0).Evaluate(), true);
  const TVSXVariant& text = Operand(1).Evaluate();
  const std::int32_t position = needle.IsWideString() || text.IsWideString()
                                    ? PositionIn(needle.GetAsWideString(), text.GetAsWideString())
                                    : PositionIn(needle.GetAsString(), text.GetAsString());
  Result().SetAsInteger(position);
  return Result();
}

TVSXVariant& TVSXExprNodeStringFunction::EvaluateSubstring() {
  const std::int32_t start = Operand(1).Evaluate().GetAsInteger();
  std::optional<std::int32_t> length;
  if (OperandCount() > 2) length = Operand(2).Evaluate().GetAsInteger();
  TVSXVariant& result = Result();
  if (!PrepareFirstOperand()) return result;
  if (result.IsWideString()) {
    result.SetAsWideString(Cut(result.GetAsWideString(), start, length));
  } else {
    result.SetAsString(Cut(result.GetAsString(), start, length));
  }
  return result;
}

TVSXVariant& TVSXExprNodeStringFunction::Evaluate() {
  TVSXVariant& result = Result();
  switch (Kind()) {
    case ekLength:
      return EvaluateLength();
    case ekPos:
      return EvaluatePos();
    case ekSubstring:
      return EvaluateSubstring();
    default:
      if (Kind() < ekConcat || Kind() > ekRTrim)
        throw EVSXException::CreateFmt(30131, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
  const bool present = PrepareFirstOperand();
  if (Kind() == ekConcat) {
    // A NULL first operand makes the whole text NULL; a later NULL adds
    // nothing.
    if (!present) return result;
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
  if (Kind() == ekLength || Kind() == ekPos) return atInteger;
  const std::uint8_t argument = Operand(0).GetDataType();
  if (argument == atMemo) return atString;
  if (argument == atWideMemo) return atWideString;
  return argument;
}

std::int32_t TVSXExprNodeStringFunction::GetSize() {
  if (Kind() == ekLength || Kind() == ekPos) return 0;
  if (Kind() == ekSubstring) {
    const std::int32_t size = Operand(0).GetSize();
    if (size != 0 || !IsStringAdvancedType(GetDataType())) return size;
    if (OperandCount() < 3) return kDefaultSubstringSize;
    return std::max(0, Operand(2).Evaluate().GetAsInteger());
  }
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
