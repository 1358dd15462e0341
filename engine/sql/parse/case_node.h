// engine/sql/parse/case_node.h
// TVSXExprNodeCase (kind 0): CASE in its two forms, and COALESCE.
//
// Operands, in this order (the base class owns them all):
//   COALESCE       the arguments
//   simple CASE    the input, then WHEN value and THEN result in pairs, then
//                  the ELSE result when there is one
//   searched CASE  WHEN condition and THEN result in pairs, then ELSE
//
// Evaluation lends the chosen value (no copy); it stays valid until this
// node's next evaluation.
//  * COALESCE: the first argument that is not NULL, in order; all NULL give
//    NULL.
//  * Simple CASE: the input is evaluated once and compared with each WHEN
//    value in order, ignoring case, a NULL equal to a NULL; the first equal
//    one gives its THEN result, none the ELSE result or NULL.
//  * Searched CASE: the first WHEN condition that reads as true gives its
//    THEN result; otherwise ELSE or NULL. A NULL condition raises 30016
//    "Value is Null".
// GetDataType: the common type (CommonAdvancedType) of all arguments
// (COALESCE) or of the THEN and ELSE results (CASE); none: 30283.
// GetSize: first wraps every argument or result whose type differs from the
// node's type, and which is no CAST already, in a CAST to that type (in
// place, so that the values then have the column's type), then reports the
// largest of their sizes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeCase : public TVSXExprNode {
 public:
  static std::unique_ptr<TVSXExprNodeCase> Coalesce();
  static std::unique_ptr<TVSXExprNodeCase> SimpleCase(TVSXExprNodePtr input);
  static std::unique_ptr<TVSXExprNodeCase> SearchedCase();

  // COALESCE only.
  void AddArgument(TVSXExprNodePtr argument);
  // CASE only, each before SetElse.
  void AddWhen(TVSXExprNodePtr when, TVSXExprNodePtr then);
  void SetElse(TVSXExprNodePtr result);

  bool IsCoalesce() const noexcept { return m_coalesce; }
  bool IsSimple() const noexcept { return m_hasInput; }
  std::int32_t WhenCount() const noexcept { return m_whenCount; }
  bool HasElse() const noexcept { return m_hasElse; }

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;

 private:
  TVSXExprNodeCase() noexcept : TVSXExprNode(ekPlain) {}

  // The operands that can give the value: every argument of COALESCE, the
  // THEN results and the ELSE result of CASE.
  template <class Visit>
  void ForEachResult(Visit&& visit);
  // Lends value to the result.
  TVSXVariant& Take(const TVSXVariant& value);

  bool m_coalesce = false;
  bool m_hasInput = false;
  bool m_hasElse = false;
  std::int32_t m_whenCount = 0;
};

}  // namespace vsx
