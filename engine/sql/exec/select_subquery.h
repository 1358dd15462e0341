// engine/sql/exec/select_subquery.h
// The statement layer behind subqueries in expressions
// (engine/sql/parse/subquery_statement.h): a SELECT parsed as a
// TVSXSQLUnion.
//
//  * TVSXSelectSubqueryFactory::ParseStatement(Query, Lexer): parses the
//    SELECT at the lexer (errors pass through), leaving the lexer on the
//    token after it, and keeps a copy of its tokens. Query must be a
//    statement context (30533 "Nil pointer occured" otherwise).
//  * Every run, and every description (FirstColumnDataType/Size,
//    IsSimpleWith), parses a fresh statement from the copy, because
//    building an operator tree consumes the parsed items and conditions.
//  * Execute runs it with IsRoot and RequestLive set; the result reads the
//    root operator's output columns.
// Ownership: a statement owns its token copy, its parsed statement and the
// result; the query is borrowed.
#pragma once

#include "engine/sql/parse/subquery_statement.h"

namespace vsx {

class TVSXSelectSubqueryFactory : public TVSXSubqueryFactory {
 public:
  std::unique_ptr<TVSXSubqueryStatement> ParseStatement(TVSXExpressionQuery* query, TVSXLexer& lexer) override;
};

// The one the engine installs.
TVSXSelectSubqueryFactory& SelectSubqueryFactory() noexcept;

}  // namespace vsx
