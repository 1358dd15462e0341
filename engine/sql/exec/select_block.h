// engine/sql/exec/select_block.h
// TVSXSQLSelect: one query block, SELECT ... FROM ... [WHERE] [GROUP BY]
// [HAVING] [ORDER BY], parsed (select_block_parse.cpp, select_from_parse.cpp)
// and turned into an operator tree (select_block_build.cpp).
//
// Parse errors (at the token met): 30155 "Blank SQL command"; 30156 "SQL
// token expected, but '%s' found at line %d, column %d" (no SELECT); 30158
// / 30159 "Integer expected, but '%s' found at line %d, column %d" (TOP);
// 30160 "Expression expected, but '%s' found at line %d, column %d"; 30162
// "Field pseudonym expected"; 30165 / 30166 "Table name expected" (INTO);
// 30184 "Token 'FROM' expected"; 30180-30183 "Table name expected" (FROM
// list); 30185 "Token 'BY' expected" (GROUP); the join grammar's 30167-30179.
// A repeated plain column (SELECT ID, ID) becomes an expression column named
// ID_1 (the smallest free N).
//
// Building (BuildOperatorTree(Query, RequestLive, OuterOp, OuterCursor,
// AllowUnplaced)): the source is the table leaf of a lone table, else the
// FROM list joined left-deep in the order join_order.h chooses (equality
// terms of WHERE between the two sides become key pairs, else CROSS; the
// columns keep the written order); computed columns get a projection below the
// grouping or above the leaf; WHERE is pushed down as far as it goes;
// grouping, the select list, HAVING, ORDER BY and TOP follow. A WHERE term
// that fits nowhere raises 30144 "Search condition is not applicable", a
// HAVING term 20244 "'Having' condition is not applicable", an ON term of
// an inner join 20270 "ON condition for JOIN is not applicable" (unless
// AllowUnplaced, which subqueries use when asking whether they are simple).
// Building consumes the parsed items and conditions: a block builds once.
// Ownership: the block owns its items, references and conditions until the
// operators take them over.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/field_link.h"
#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/exec/select_table_reference.h"

namespace vsx {

class TVSXSQLSelect : public TVSXSQLCursorCommand {
 public:
  using TVSXSQLCursorCommand::TVSXSQLCursorCommand;
  ~TVSXSQLSelect() override;

  void Parse() override;
  bool IsSimple() override;
  std::unique_ptr<TVSXAOBase> BuildOperatorTree(TVSXStatementContext* query, bool requestLive,
                                                TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                bool allowUnplaced) override;

  bool Distinct = false;
  std::int32_t RowCount = -1;
  std::int32_t FirstRow = -1;
  bool SelectAll = false;
  std::vector<TVSXSelectListItem> Items;
  std::vector<std::unique_ptr<TVSXTableReference>> TableReferences;
  std::unique_ptr<TVSXExpression> Where;
  std::unique_ptr<TVSXExpression> Having;
  TVSXFields GroupFields;
  bool ComplexSource = false;

 private:
  // Parsing.
  void ParseTop();
  void ParseSelectList();
  void ParseSelectItem();
  void ParseInto();
  void ParseFrom();
  std::unique_ptr<TVSXTableReference> ParseTableReference();
  std::unique_ptr<TVSXTableReference> ParsePrimaryReference();
  void ParseJoins(TVSXTableReference& reference);
  std::unique_ptr<TVSXExpression> ParseConditionHere();
  void NameDuplicate(TVSXSelectListItem& item) const;
  void ResolveSelectListAliases();

  // Building.
  std::unique_ptr<TVSXAOBase> BuildReference(TVSXTableReference& reference, TVSXAO* outerOperator,
                                             TVSXCursor* outerCursor, bool allowUnplaced);
  std::unique_ptr<TVSXAOBase> BuildLeaf(TVSXTableReference& reference);
  std::unique_ptr<TVSXAOBase> BuildJoin(TVSXTableReference& reference, TVSXAO* outerOperator,
                                        TVSXCursor* outerCursor, bool allowUnplaced);
  std::unique_ptr<TVSXAOBase> BuildFromList(TVSXAO* outerOperator, TVSXCursor* outerCursor, bool allowUnplaced);
  bool HasComputedItem(bool grouped) const;

  TVSXStatementContext* m_buildQuery = nullptr;
};

}  // namespace vsx
