// engine/sql/parse/const_node.h
// TVSXExprNodeConst: a constant; its result holds the value (a literal, a
// parameter's copy, a key value of a locate condition).
//  * Evaluate: the stored value.
//  * GetDataType: the advanced type of the value's base type (30283 when the
//    value has no type); GetSize: a non-null string's length in characters.
//  * CanEvaluateIn: always.
#pragma once

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeConst : public TVSXExprNode {
 public:
  TVSXExprNodeConst() noexcept : TVSXExprNode(ekPlain) {}

  // A constant holding a copy of value.
  static std::unique_ptr<TVSXExprNodeConst> CopyOf(const TVSXVariant& value);
  // A null constant of baseType.
  static std::unique_ptr<TVSXExprNodeConst> NullOf(std::uint8_t baseType);

  TVSXVariant& Evaluate() override { return Result(); }
  TVSXExprNodeConst* AsConst() noexcept override { return this; }
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;
  bool CanEvaluateIn(TVSXAO*, TVSXAO*, TVSXCursor*, bool) override { return true; }
};

}  // namespace vsx
