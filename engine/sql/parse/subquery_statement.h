// engine/sql/parse/subquery_statement.h
// What a subquery node (subquery_node.h) needs of the statement layer, which
// lives above the expression code: a parsed SELECT it can run, describe and
// ask about its outer references. The statement layer installs a
// TVSXSubqueryFactory at engine start-up.
//
//  * TVSXSubqueryFactory::ParseStatement(Query, Lexer): parses the SELECT at
//    the lexer's current token (the word SELECT) on behalf of Query (may be
//    null) and leaves the lexer on the first token after it, before the
//    closing parentheses, which the expression parser skips. Parse errors
//    pass through. The statement may keep the lexer and the query: both
//    outlive the expression (expression.h).
//  * TVSXSubqueryStatement::Execute(OuterOp, OuterCursor): runs the SELECT
//    (again), with the outer row seen through OuterOp or OuterCursor (either
//    may be null; the outer cursor's CurrentRecord is the outer row). A
//    statement runs any number of times: a correlated subquery runs once per
//    outer row without being parsed again. The result stays valid until the
//    next Execute or the statement's end. Errors of the nested statement
//    pass through.
//  * FirstColumnDataType / FirstColumnSize(OuterOp): advanced type and
//    size of the first visible output column, from the operator tree built
//    with OuterOp as the outer source (may be null) without running it.
//  * IsSimpleWith(OuterOp): built with OuterOp as the outer source, every
//    condition term can be placed inside the statement's own operators. With
//    no outer source, a statement that is not simple refers to the outer row
//    (it is correlated); so does one whose select list names a column only
//    an outer query has.
//  * TVSXSubqueryResult: the rows of one run. FieldCount; First and Next
//    position on the first or next row (false when there is none); GetField
//    Value copies or lends column FieldNo of the current row into Value
//    (lent bytes stay valid until the result moves).
// Without an installed factory a subquery raises 30510 "Subqueries are not
// available at line %d, column %d" where the parser meets it.
// Threads: installed before any parse; read without a lock. A statement and
// its result belong to the thread that runs the outer statement.
#pragma once

#include <cstdint>
#include <memory>

namespace vsx {

class TVSXAO;
class TVSXCursor;
class TVSXExpressionQuery;
class TVSXLexer;
class TVSXVariant;

class TVSXSubqueryResult {
 public:
  virtual std::int32_t FieldCount() = 0;
  virtual bool First() = 0;
  virtual bool Next() = 0;
  virtual void GetFieldValue(std::int32_t fieldNo, TVSXVariant& value) = 0;

 protected:
  ~TVSXSubqueryResult() = default;
};

class TVSXSubqueryStatement {
 public:
  virtual ~TVSXSubqueryStatement() = default;
  virtual TVSXSubqueryResult& Execute(TVSXAO* outerOp, TVSXCursor* outerCursor) = 0;
  virtual std::uint8_t FirstColumnDataType(TVSXAO* outerOp) = 0;
  virtual std::int32_t FirstColumnSize(TVSXAO* outerOp) = 0;
  virtual bool IsSimpleWith(TVSXAO* outerOp) = 0;
};

class TVSXSubqueryFactory {
 public:
  virtual std::unique_ptr<TVSXSubqueryStatement> ParseStatement(TVSXExpressionQuery* query, TVSXLexer& lexer) = 0;

 protected:
  ~TVSXSubqueryFactory() = default;
};

// Null removes it.
void InstallSubqueryFactory(TVSXSubqueryFactory* factory) noexcept;
TVSXSubqueryFactory* InstalledSubqueryFactory() noexcept;

}  // namespace vsx
