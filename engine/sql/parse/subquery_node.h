// engine/sql/parse/subquery_node.h
// Subqueries in expressions: the node the parser puts where a parenthesised
// SELECT stands, and the factory the statement layer installs to make it.
//
// The parser meets "( SELECT" in a comparand, a primary, an IN list, a
// quantified comparison, EXISTS and ParseSubquery; it calls the installed
// TVSXSubqueryFactory with the lexer on the word SELECT. The factory parses
// the SELECT from the lexer, leaves the lexer on the first token after it
// (before the closing parentheses, which the parser skips) and returns a node
// that runs it when evaluated. SingleColumn asks for exactly one result
// column, SingleRow for exactly one row (a scalar comparand).
//
// The node, beyond the base operations (Evaluate gives the scalar value,
// EvaluateRow / GetRowValue the row), answers the three tests of the Boolean
// and comparison nodes, none of which is ever null:
//  * EvaluateExists: the result has a row.
//  * EvaluateIn(Value): Value occurs in the result's first column.
//  * EvaluateQuantified(Kind, Quantifier, Value): Value Kind (1-6) ALL (1) or
//    ANY (2) of the first column's values; false for an empty result.
//
// Without an installed factory a subquery raises 30510 "Subqueries are not
// available at line %d, column %d".
// Ownership: the factory is installed at engine start-up and outlives every
// parse; the node borrows the lexer and the query, which outlive it.
// Threads: installed before any parse; read without a lock.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExpressionQuery;
class TVSXLexer;

class TVSXExprNodeSubquery : public TVSXExprNode {
 public:
  TVSXExprNodeSubquery() noexcept : TVSXExprNode(ekPlain) {}
  virtual bool EvaluateExists() = 0;
  virtual bool EvaluateIn(const TVSXVariant& value) = 0;
  virtual bool EvaluateQuantified(std::uint8_t comparisonKind, std::uint8_t quantifier, const TVSXVariant& value) = 0;
};

enum TVSXQuantifier : std::uint8_t { kQuantifierNone = 0, kQuantifierAll = 1, kQuantifierAny = 2 };

class TVSXSubqueryFactory {
 public:
  virtual std::unique_ptr<TVSXExprNodeSubquery> CreateSubquery(bool singleColumn, bool singleRow,
                                                              TVSXExpressionQuery* query, TVSXLexer& lexer) = 0;

 protected:
  ~TVSXSubqueryFactory() = default;
};

// Null removes it.
void InstallSubqueryFactory(TVSXSubqueryFactory* factory) noexcept;
TVSXSubqueryFactory* InstalledSubqueryFactory() noexcept;

}  // namespace vsx
