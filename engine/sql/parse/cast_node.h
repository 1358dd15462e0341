// engine/sql/parse/cast_node.h
// TVSXExprNodeCast (kind 46): CAST(value AS type [(length)]). Operands: the
// value, then the optional length expression.
//
// Evaluation copies the value and converts it to the target's base type (a
// NULL only takes the type); conversion errors are the typed values'
// (TVSXVariant), passed unchanged.
//  * An 8-bit string target (CHAR, VARCHAR, GUID) keeps the first length
//    characters, 4096 without a length.
//  * A wide target (WIDECHAR, WIDESTRING) is converted straight to wide
//    text and keeps every character, or the first length 16-bit units (a
//    pair of surrogates is never split): the organiser casts whole note texts
//    this way.
//  * MEMO and FORMATTEDMEMO give an 8-bit text, WIDEMEMO a wide text, whole:
//    inside expressions memo values are texts (the field node reads them
//    whole), so these are the values a memo column takes.
// The length expression is read as an integer at each evaluation (NULL
// raises 30016 "Value is Null"); below 0 counts as 0.
// GetDataType: the target. GetSize: the length when given; otherwise, for a
// string target, the width the argument's type needs as text
// (TextWidthOfType; 30466 for a type without one); else 0.
#pragma once

#include <cstdint>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeCast : public TVSXExprNode {
 public:
  // The target is an advanced type a CAST may produce
  // (IsConvertibleAdvancedType); length may be null.
  TVSXExprNodeCast(std::uint8_t targetType, TVSXExprNodePtr argument, TVSXExprNodePtr length = nullptr);

  std::uint8_t TargetType() const noexcept { return m_targetType; }

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override { return m_targetType; }
  std::int32_t GetSize() override;

 private:
  // The length operand's value, at least 0.
  std::int32_t LengthValue();

  std::uint8_t m_targetType;
};

}  // namespace vsx
