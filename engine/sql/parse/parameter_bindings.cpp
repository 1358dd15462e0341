// The constants a parse made of parameter values, and whether a kept parse
// can take new values.
#include "engine/sql/parse/parameter_bindings.h"

#include <algorithm>
#include <cstring>

#include "engine/sql/parse/lexer.h"
#include "engine/sql/values/variant.h"

namespace vsx {

// One parameter's value as it was at the parse, with the verdict of Seal on whether it may change.
struct TVSXParameterBindings::Snapshot {
  std::unique_ptr<TVSXVariant> Value;
  bool Fixed = true;
};

TVSXParameterBindings::TVSXParameterBindings() = default;
TVSXParameterBindings::~TVSXParameterBindings() = default;

void TVSXParameterBindings::Add(std::int32_t index, TVSXExprNodeConst* node) {
  m_constants.emplace_back(index, node);
}

void TVSXParameterBindings::Remove(const TVSXExprNodeConst* node) noexcept {
  std::erase_if(m_constants, [node](const auto& entry) { return entry.second == node; });
}

// Counts the listed constants for each value. For example, a parameter used once as a plain
// constant has one holder and is free; used twice it has two and is fixed; used only for a parser
// decision it has none and is fixed too. It must run before a constant's result is altered for
// other reasons, or the value would look changed.
void TVSXParameterBindings::Seal(const std::vector<std::unique_ptr<TVSXVariant>>& values, std::size_t count) {
  m_values.clear();
  m_values.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Snapshot& snapshot = m_values[i];
    snapshot.Value = std::make_unique<TVSXVariant>();
    snapshot.Value->Assign(*values[i], true);
    int holders = 0;
    bool unchanged = true;
    for (const auto& [index, node] : m_constants) {
      if (index != static_cast<std::int32_t>(i)) continue;
      ++holders;
      unchanged = unchanged && SameValue(node->Result(), *values[i]);
    }
    snapshot.Fixed = holders != 1 || !unchanged;
  }
  m_sealed = true;
}

// The list of constants stays; each constant removes itself when it is destroyed.
void TVSXParameterBindings::Unseal() noexcept {
  m_values.clear();
  m_sealed = false;
}

// Without a seal the answer is no, so the caller has to parse again.
bool TVSXParameterBindings::Accepts(std::int32_t index, const TVSXVariant& value) const {
  if (!m_sealed || index < 0 || static_cast<std::size_t>(index) >= m_values.size()) return false;
  const Snapshot& snapshot = m_values[static_cast<std::size_t>(index)];
  if (snapshot.Fixed) return SameValue(*snapshot.Value, value);
  // Only type and nullness matter for a free value, so the snapshot stays usable after Give
  // although it still holds the older value: a 5 at the parse accepts a later 7 of the same type.
  return snapshot.Value->DataType() == value.DataType() && snapshot.Value->IsNull() == value.IsNull();
}

// Does not compare types itself, so Accepts should have agreed to the value first. After Unseal
// there are no snapshots and the call changes nothing.
void TVSXParameterBindings::Give(std::int32_t index, const TVSXVariant& value) {
  // A fixed value is the same as before, and its constants may hold what
  // the parse made of it (a pattern cut to its prefix).
  if (index < 0 || static_cast<std::size_t>(index) >= m_values.size() ||
      m_values[static_cast<std::size_t>(index)].Fixed)
    return;
  for (const auto& [at, node] : m_constants)
    if (at == index) node->Result().Assign(value, true);
}

TVSXExprNodeParameterConst::TVSXExprNodeParameterConst(std::shared_ptr<TVSXParameterBindings> bindings,
                                                       std::int32_t index, const TVSXVariant& value)
    : m_bindings(std::move(bindings)) {
  Result().Assign(value, true);
  m_bindings->Add(index, this);
}

// The shared pointer keeps the bindings alive until this has run, so the list never holds a
// pointer to a destroyed constant.
TVSXExprNodeParameterConst::~TVSXExprNodeParameterConst() {
  m_bindings->Remove(this);
}

std::unique_ptr<TVSXExprNodeConst> MakeParameterConstant(const TVSXLexer& lexer, const TVSXVariant& value) {
  // The index is looked up by the address of the value, so callers must pass the lexer's own
  // variant and not a copy.
  const std::int32_t index = lexer.ParameterIndex(&value);
  if (!lexer.ParameterBindings() || index < 0) return TVSXExprNodeConst::CopyOf(value);
  return std::make_unique<TVSXExprNodeParameterConst>(lexer.SharedParameterBindings(), index, value);
}

bool SameValue(const TVSXVariant& a, const TVSXVariant& b) noexcept {
  if (a.DataType() != b.DataType() || a.IsNull() != b.IsNull()) return false;
  // Two NULLs of one type are equal; their data is not compared.
  if (a.IsNull()) return true;
  return a.Size() == b.Size() && std::memcmp(a.Data(), b.Data(), static_cast<std::size_t>(a.Size())) == 0;
}

}  // namespace vsx
