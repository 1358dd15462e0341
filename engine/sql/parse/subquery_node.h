// engine/sql/parse/subquery_node.h
// TVSXExprNodeSubquery (kind 0): a parenthesised SELECT inside an expression,
// run through the statement layer's seam (subquery_statement.h).
//
// The parser creates it with the lexer on the word SELECT, at a comparand
// (SingleColumn and SingleRow: a scalar), a primary, an IN list or a
// quantified comparison (SingleColumn only), EXISTS and ParseSubquery
// (neither). The node parses its statement once. It is correlated when the
// statement, built with no outer source, is not simple (it refers to the
// outer row).
//
// Running: a correlated subquery runs at every evaluation, with the outer
// row seen through the bound outer operator (BindToOperators) or outer
// cursor (BindToCursor, whose CurrentRecord points at the bound record
// buffer while the statement runs and is restored afterwards, also when an
// error passes). A binding that itself has outer sources (a subquery inside
// a subquery) gives the statement all of them at once, nearest first, as
// one TVSXOuterScope (outer_scope.h): a reference may name a column of any
// enclosing query. An uncorrelated one runs at its first evaluation after a
// binding and keeps its checked result for every later evaluation. After a
// run the result's shape is checked:
//  * SingleColumn and a field count other than 1: 20246 "Subquery must have
//    only one result field, but subquery's FieldCount=%d";
//  * SingleRow and no row: 20249 "Subquery must have one row, but it contains
//    0 rows"; a second row: 20247 "Subquery must have only one row".
// A failed check is raised again at the next evaluation (nothing is kept).
//
// Evaluations, none of the tests ever NULL:
//  * Evaluate: the first row's first value (a copy), NULL for no row.
//  * EvaluateRow / GetRowValue(Index): the first row's values (NULLs for no
//    row); GetRowValue is null beyond the row.
//  * EvaluateExists: the result has a row.
//  * EvaluateIn(Value): some first-column value equals Value.
//  * EvaluateQuantified(Kind, Quantifier, Value): false for no row; else
//    Value Kind (1-6) every (ALL) or some (ANY, SOME) first-column value.
// Equality and order in IN and the quantified tests are the engine's:
// TVSXVariant::Compare case-sensitive, with NULL the least value and equal
// to NULL (so NULL IN a column holding NULL is true, and NULL < ALL of a
// column without NULL is true). An uncorrelated subquery answers them from a
// sorted set of its column built at the first test (sorted_value_set.h); a
// correlated one compares row by row.
//
// Description without running: GetDataType and GetSize are the statement's
// first visible column's; CanEvaluateIn(Op, OuterOp, Cursor) asks whether
// the statement is simple with Op (and, further out, OuterOp and Cursor) as
// its outer sources.
// Ownership: the node owns its statement; the outer operator and cursor are
// borrowed and must stay alive while the node is bound to them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sql/parse/expr_node.h"
#include "engine/sql/parse/outer_scope.h"
#include "engine/sql/parse/sorted_value_set.h"
#include "engine/sql/parse/subquery_statement.h"

namespace vsx {

enum TVSXQuantifier : std::uint8_t { kQuantifierNone = 0, kQuantifierAll = 1, kQuantifierAny = 2 };

class TVSXExprNodeSubquery : public TVSXExprNode {
 public:
  // Parses the SELECT at the lexer's current token through factory; the
  // lexer is left on the first token after it.
  TVSXExprNodeSubquery(TVSXSubqueryFactory& factory, bool singleColumn, bool singleRow, TVSXExpressionQuery* query,
                       TVSXLexer& lexer);
  ~TVSXExprNodeSubquery() override;

  bool SingleColumn() const noexcept { return m_singleColumn; }
  bool SingleRow() const noexcept { return m_singleRow; }
  bool Correlated() const noexcept { return m_correlated; }

  TVSXVariant& Evaluate() override;
  // Its statement may read any field of the outer row.
  bool ReadsOnlyFields(std::span<const std::string>) override { return false; }
  void EvaluateRow() override;
  TVSXVariant* GetRowValue(std::int32_t index) override;
  bool EvaluateExists();
  bool EvaluateIn(const TVSXVariant& value);
  bool EvaluateQuantified(std::uint8_t comparisonKind, std::uint8_t quantifier, const TVSXVariant& value);

  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;
  bool CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly) override;
  void BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) override;
  void BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) override;
  void BindRecordBuffer(std::byte* buffer, bool outerSide) override;

 private:
  // The checked result of a run, running the statement when it must.
  TVSXSubqueryResult& Run();
  void CheckShape(TVSXSubqueryResult& result) const;
  // The first column of an uncorrelated result, gathered once.
  const TVSXSortedValueSet& FirstColumn(TVSXSubqueryResult& result);
  void ForgetResult() noexcept;

  std::unique_ptr<TVSXSubqueryStatement> m_statement;
  // An uncorrelated run's result (owned by the statement), once checked.
  TVSXSubqueryResult* m_keptResult = nullptr;
  std::unique_ptr<TVSXSortedValueSet> m_firstColumn;
  std::vector<std::unique_ptr<TVSXVariant>> m_rowValues;
  TVSXAO* m_outerOp = nullptr;
  TVSXCursor* m_outerCursor = nullptr;
  // Every outer source of the last binding when it had more than one level.
  std::unique_ptr<TVSXOuterScope> m_scope;
  // The operator of the last CanEvaluateIn that held: the one the condition
  // went to, whose table a later cursor binding reads (names only).
  TVSXAO* m_placedOn = nullptr;
  std::byte* m_outerRecord = nullptr;
  bool m_singleColumn;
  bool m_singleRow;
  bool m_correlated = false;
};

}  // namespace vsx
