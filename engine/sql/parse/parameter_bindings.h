// engine/sql/parse/parameter_bindings.h
// What a parse made of a lexer's parameter values, so that a statement kept
// between runs (a prepared query run again) can take new values without
// being parsed again.
//
// A parse copies parameter values into its tree: most as constants, some
// into decisions (a NULL parameter becomes a typed NULL, a LIKE pattern is
// cut to its prefix, a name or an ESCAPE character is read as text). Only
// the first kind can take a new value in place. So:
//  * While a lexer records (TVSXLexer::RecordParameterConstants), each
//    constant the parser makes of a parameter value is a
//    TVSXExprNodeParameterConst, listed here for its value's index while it
//    lives (a constant the parser makes and drops while backtracking is
//    gone from the list with it).
//  * Seal(values), right after the parse: a value is *free* when exactly one
//    listed constant holds it, still equal to it; any other use (none, two,
//    a changed copy, a decision) leaves it *fixed*.
//  * Accepts(index, value): the kept parse is right for the new value: the
//    same data type and nullness as at the parse (the parse's type rules
//    stay true), and for a fixed value the very same bytes.
//  * Give(index, value): every listed constant of a free value's index takes
//    the new value (a fixed one keeps what the parse made of it).
// Ownership: shared by the lexer and the constants, so either may go first.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sql/parse/const_node.h"

namespace vsx {

class TVSXLexer;
class TVSXVariant;

class TVSXParameterBindings {
 public:
  TVSXParameterBindings();
  ~TVSXParameterBindings();
  TVSXParameterBindings(const TVSXParameterBindings&) = delete;
  TVSXParameterBindings& operator=(const TVSXParameterBindings&) = delete;

  void Add(std::int32_t index, TVSXExprNodeConst* node);
  void Remove(const TVSXExprNodeConst* node) noexcept;

  // The first count values are the parameters'.
  void Seal(const std::vector<std::unique_ptr<TVSXVariant>>& values, std::size_t count);
  // Forgets the seal (the statement is parsed again).
  void Unseal() noexcept;
  bool Sealed() const noexcept { return m_sealed; }
  bool Accepts(std::int32_t index, const TVSXVariant& value) const;
  void Give(std::int32_t index, const TVSXVariant& value);

 private:
  struct Snapshot;
  std::vector<std::pair<std::int32_t, TVSXExprNodeConst*>> m_constants;
  std::vector<Snapshot> m_values;
  bool m_sealed = false;
};

// A constant made of a parameter value, listed in its bindings while it lives.
class TVSXExprNodeParameterConst final : public TVSXExprNodeConst {
 public:
  TVSXExprNodeParameterConst(std::shared_ptr<TVSXParameterBindings> bindings, std::int32_t index,
                             const TVSXVariant& value);
  ~TVSXExprNodeParameterConst() override;

 private:
  std::shared_ptr<TVSXParameterBindings> m_bindings;
};

// A constant of a parameter token's value: listed when the lexer records
// (a TVSXExprNodeParameterConst), else a plain copy.
std::unique_ptr<TVSXExprNodeConst> MakeParameterConstant(const TVSXLexer& lexer, const TVSXVariant& value);

// The same bytes, type and nullness.
bool SameValue(const TVSXVariant& a, const TVSXVariant& b) noexcept;

}  // namespace vsx
