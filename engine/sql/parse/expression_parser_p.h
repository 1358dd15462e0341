// engine/sql/parse/expression_parser_p.h
// Private to the two halves of the expression parser
// (expression_parser.cpp: conditions and predicates;
// expression_parser_values.cpp: value expressions and primaries).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/parse/boolean_node.h"
#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/expression_parser.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/parameter_bindings.h"

namespace vsx {

// The rules whose failures the parser remembers per position.
enum class TVSXExpressionParser::Rule : std::uint8_t {
  ConditionPrimary,
  Predicate,
  Comparand,
  ValueExpression,
  NumericExpression,
  DateArithmetic,
  StringExpression,
  Primary,
};

template <class Parse>
TVSXExprNodePtr TVSXExpressionParser::Memoized(Rule rule, Parse&& parse) {
  const std::int32_t start = Position();
  const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(rule)} << 32) | static_cast<std::uint32_t>(start);
  if (m_failed.contains(key)) return nullptr;
  TVSXExprNodePtr node = parse();
  if (!node) {
    Restore(start);
    m_failed.insert(key);
  }
  return node;
}

template <class Accepts>
TVSXExprNodePtr TVSXExpressionParser::ParameterConstant(Accepts&& accepts) {
  if (!IsKind(tktParameter) || !m_token.Value || !accepts(*m_token.Value)) return nullptr;
  TVSXExprNodePtr node = MakeParameterConstant(m_lexer, *m_token.Value);
  Skip();
  return node;
}

// Counts the nesting of rules that recurse (per thread, so that subqueries
// parsed by other parsers meanwhile count too) and refuses one level too many.
class TVSXNestingGuard {
 public:
  explicit TVSXNestingGuard(const TVSXExpressionParser& parser);
  ~TVSXNestingGuard();
  TVSXNestingGuard(const TVSXNestingGuard&) = delete;
  TVSXNestingGuard& operator=(const TVSXNestingGuard&) = delete;
};

inline std::unique_ptr<TVSXExprNodeBoolean> MakeBooleanNode(const TVSXExpression& expression, std::uint8_t kind) {
  return std::make_unique<TVSXExprNodeBoolean>(kind, expression.CaseInsensitive, false);
}

inline TVSXExprNodeConst* AsConst(TVSXExprNode* node) noexcept {
  return dynamic_cast<TVSXExprNodeConst*>(node);
}

}  // namespace vsx
