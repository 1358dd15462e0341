/*
 * Builds the nodes behind CASE and COALESCE and computes their value, type and size. The factories
 * set the flags that say how the flat operand list is to be read, and the adding methods append in
 * exactly the order the index arithmetic of the evaluation expects. Type and size share one walk
 * over the operands that can give the value. Asking for the size may also replace operands by
 * casts, which changes what later evaluations return.
 */
#include "engine/sql/parse/case_node.h"

#include <algorithm>
#include <cassert>

#include "engine/sql/parse/cast_node.h"
#include "engine/sql/values/common_type.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

std::unique_ptr<TVSXExprNodeCase> TVSXExprNodeCase::Coalesce() {
  std::unique_ptr<TVSXExprNodeCase> node(new TVSXExprNodeCase());
  node->m_coalesce = true;
  return node;
}

std::unique_ptr<TVSXExprNodeCase> TVSXExprNodeCase::SimpleCase(TVSXExprNodePtr input) {
  std::unique_ptr<TVSXExprNodeCase> node(new TVSXExprNodeCase());
  node->m_hasInput = true;
  node->AddOperand(std::move(input));
  return node;
}

std::unique_ptr<TVSXExprNodeCase> TVSXExprNodeCase::SearchedCase() {
  return std::unique_ptr<TVSXExprNodeCase>(new TVSXExprNodeCase());
}

void TVSXExprNodeCase::AddArgument(TVSXExprNodePtr argument) {
  assert(m_coalesce);
  AddOperand(std::move(argument));
}

// The asserts hold the layout together: the ELSE result is found as the last operand, so a pair
// added behind it would be taken for ELSE.
void TVSXExprNodeCase::AddWhen(TVSXExprNodePtr when, TVSXExprNodePtr then) {
  assert(!m_coalesce && !m_hasElse);
  AddOperand(std::move(when));
  AddOperand(std::move(then));
  ++m_whenCount;
}

void TVSXExprNodeCase::SetElse(TVSXExprNodePtr result) {
  assert(!m_coalesce && !m_hasElse);
  AddOperand(std::move(result));
  m_hasElse = true;
}

template <class Visit>
void TVSXExprNodeCase::ForEachResult(Visit&& visit) {
  TVSXExprNodeArray& operands = Operands();
  if (m_coalesce) {
    for (TVSXExprNodePtr& argument : operands) visit(argument);
    return;
  }
  // The THEN of pair k is at first + 2k + 1: for the second pair (k = 1) that is operand 4 with an
  // input and operand 3 without one.
  const std::size_t first = m_hasInput ? 1 : 0;
  for (std::int32_t k = 0; k < m_whenCount; ++k) visit(operands[first + 2 * static_cast<std::size_t>(k) + 1]);
  if (m_hasElse) visit(operands.back());
}

TVSXVariant& TVSXExprNodeCase::Take(const TVSXVariant& value) {
  Result().Assign(value, false);
  return Result();
}

TVSXVariant& TVSXExprNodeCase::Evaluate() {
  if (m_coalesce) {
    // Without arguments the loop does not run and this NULL is the answer.
    Result().SetNull();
    for (std::int32_t i = 0; i < OperandCount(); ++i)
      if (!Take(Operand(i).Evaluate()).IsNull()) break;
    return Result();
  }
  const std::int32_t first = m_hasInput ? 1 : 0;
  // A null pointer here marks the searched form, so the loop below reads the WHEN operand as a
  // condition instead of comparing it.
  const TVSXVariant* input = m_hasInput ? &Operand(0).Evaluate() : nullptr;
  for (std::int32_t k = 0; k < m_whenCount; ++k) {
    const std::int32_t at = first + 2 * k;
    const TVSXVariant& when = Operand(at).Evaluate();
    const bool chosen = input ? input->Compare(when, false, true, false) == 0 : when.GetAsBoolean();
    // Only the chosen THEN is evaluated, and no later WHEN, so an error in a branch that is not
    // taken does not arise.
    if (chosen) return Take(Operand(at + 1).Evaluate());
  }
  if (m_hasElse) return Take(Operand(OperandCount() - 1).Evaluate());
  Result().SetNull();
  return Result();
}

std::uint8_t TVSXExprNodeCase::GetDataType() {
  std::uint8_t type = 0;
  bool first = true;
  ForEachResult([&](TVSXExprNodePtr& operand) {
    const std::uint8_t next = operand->GetDataType();
    // The first type starts the fold as it is; merging it with the initial 0 would bring in a type
    // no operand has.
    type = first ? next : CommonAdvancedType(type, next, false);
    first = false;
  });
  if (type == 0) throw EVSXException(30283, "Cannot determine expression type");
  return type;
}

std::int32_t TVSXExprNodeCase::GetSize() {
  const std::uint8_t type = GetDataType();
  std::int32_t size = 0;
  ForEachResult([&](TVSXExprNodePtr& operand) {
    // The visitor gets the owning pointer by reference, which lets it swap the operand in place. A
    // second call finds the types equal and wraps nothing again.
    if (operand->GetDataType() != type && !dynamic_cast<TVSXExprNodeCast*>(operand.get()))
      operand = std::make_unique<TVSXExprNodeCast>(type, std::move(operand));
    size = std::max(size, operand->GetSize());
  });
  return size;
}

}  // namespace vsx
