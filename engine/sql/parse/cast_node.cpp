/*
 * Converts a value to the target type of a CAST and cuts text to the wanted length. The evaluation
 * works on its own copy: it settles NULL first, then the base type, then the length, with separate
 * paths for wide and 8-bit text. On both paths the stored size serves as a cheap bound, so that
 * short texts are not read out at all.
 */
#include "engine/sql/parse/cast_node.h"

#include <algorithm>
#include <string>

#include "engine/sql/parse/text_width.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// The longest 8-bit text a CAST without a length keeps.
constexpr std::int32_t kDefaultCastLength = 4096;

// Memo targets hold their text as expressions hold memo values.
std::uint8_t TargetBaseType(std::uint8_t targetType) noexcept {
  switch (targetType) {
    case atMemo:
    case atFormattedMemo:
      return btString;
    case atWideMemo:
      return btWideString;
    default:
      return AdvancedTypeToBaseType(targetType);
  }
}

bool IsHighSurrogate(char16_t unit) noexcept {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

TVSXExprNodeCast::TVSXExprNodeCast(std::uint8_t targetType, TVSXExprNodePtr argument, TVSXExprNodePtr length)
    : TVSXExprNode(ekCast), m_targetType(targetType) {
  AddOperand(std::move(argument));
  if (length) AddOperand(std::move(length));
}

std::int32_t TVSXExprNodeCast::LengthValue() {
  return std::max(0, Operand(1).Evaluate().GetAsInteger());
}

TVSXVariant& TVSXExprNodeCast::Evaluate() {
  TVSXVariant& result = Result();
  // The value is copied, not lent, because the conversion and the cut below change it and must not
  // reach the operand's own value.
  result.Assign(Operand(0).Evaluate(), true);
  const std::uint8_t baseType = TargetBaseType(m_targetType);
  if (result.IsNull()) {
    result.Clear(baseType);
    return result;
  }
  if (result.DataType() != baseType) result.ConvertTo(baseType);
  // Other targets end here, and a length given with them is not evaluated.
  if (!IsStringAdvancedType(m_targetType)) return result;
  const bool hasLength = OperandCount() > 1;
  if (IsWideStringBaseType(baseType)) {
    if (!hasLength) return result;
    const std::int32_t limit = LengthValue();
    // The size bounds the units: only a text that may be longer is read.
    if (result.Size() / 2 - 1 <= limit) return result;
    std::u16string text = result.GetAsWideString();
    if (text.size() <= static_cast<std::size_t>(limit)) return result;
    std::size_t keep = static_cast<std::size_t>(limit);
    // With limit 3 and a pair at units 2 and 3, the cut would keep only the pair's first half, so
    // 2 units remain.
    if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    result.SetAsWideString(text);
    return result;
  }
  const std::int32_t limit = hasLength ? LengthValue() : kDefaultCastLength;
  if (result.Size() - 1 <= limit) return result;
  std::string text = result.GetAsString();
  if (text.size() <= static_cast<std::size_t>(limit)) return result;
  text.resize(static_cast<std::size_t>(limit));
  result.SetAsString(text);
  return result;
}

std::int32_t TVSXExprNodeCast::GetSize() {
  // A given length answers at once, so the argument's type and size are not asked for and cannot
  // raise an error.
  if (OperandCount() > 1) return LengthValue();
  if (!IsStringAdvancedType(m_targetType)) return 0;
  TVSXExprNode& argument = Operand(0);
  return TextWidthOfType(argument.GetDataType(), argument.GetSize());
}

}  // namespace vsx
