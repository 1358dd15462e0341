// engine/sql/exec/select_query.h
// TVSXSQLUnion: the statement object of every query: a lone SELECT, a
// parenthesised query, a derived table and a subquery. It holds a tree of
// query blocks joined by set operators (TVSXQueryExprNode):
//   query expression := term { (UNION | EXCEPT | MINUS) [ALL]
//                              [CORRESPONDING [BY (column, ...)]] term }
//   term             := primary { INTERSECT [ALL] [CORRESPONDING ...] primary }
//   primary          := query block | ( query expression )
// then the query's own ORDER BY. A set operation whose last block parsed a
// trailing ORDER BY sorts the whole result by it. Errors: 30194 "Token
// 'SELECT' expected, but '%s' found at line %d, column %d"; 30193 (a '('
// after CORRESPONDING BY); 20272 "UNION subselect cannot contain INTO
// caluse. Use SELECT * INTO table FROM (select ... union select ...)
// instead". Parsing stops at the first token that continues no query (a
// closing parenthesis of a subquery or derived table is left there).
//
// Building: a block gives its own tree; a set node builds both operands
// with RequestLive set and joins them with the set-operation operator
// (set_operation.h); then the query's ORDER BY is applied.
// IsSimple: every block is simple (after building).
// Its plan may be kept between runs (select_cursor_command.h) when it is
// one block without a subquery.
// Ownership: the query owns its nodes and blocks; the tree it executed
// (the cursor command's Root) goes first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/select_cursor_command.h"

namespace vsx {

class TVSXSQLSelect;

enum TVSXQueryExprKind : std::uint8_t { qekBlock = 0, qekUnion = 1, qekExcept = 2, qekIntersect = 3 };

struct TVSXQueryExprNode {
  TVSXQueryExprNode();
  ~TVSXQueryExprNode();
  TVSXQueryExprNode(const TVSXQueryExprNode&) = delete;
  TVSXQueryExprNode& operator=(const TVSXQueryExprNode&) = delete;

  // The node's present content moves into a new Left.
  void MakeSetOperation(std::uint8_t kind, std::unique_ptr<TVSXQueryExprNode> right, bool all, bool corresponding,
                        std::vector<std::string> columns);

  std::uint8_t Kind = qekBlock;
  std::unique_ptr<TVSXQueryExprNode> Left;
  std::unique_ptr<TVSXQueryExprNode> Right;
  bool All = false;
  bool Corresponding = false;
  std::vector<std::string> CorrespondingColumns;
  std::unique_ptr<TVSXSQLSelect> Select;
};

class TVSXSQLUnion : public TVSXSQLCursorCommand {
 public:
  TVSXSQLUnion(TVSXLexer& lexer, TVSXStatementContext* query);
  ~TVSXSQLUnion() override;

  void Parse() override;
  bool IsSimple() override;
  std::unique_ptr<TVSXAOBase> BuildOperatorTree(TVSXStatementContext* query, bool requestLive,
                                                TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                bool allowUnplaced) override;
  const TVSXQueryExprNode* RootNode() const noexcept { return m_rootNode.get(); }

 protected:
  bool ParseRunsAgain() const override { return m_parseRunsAgain; }

 private:
  std::unique_ptr<TVSXQueryExprNode> ParseExpression();
  std::unique_ptr<TVSXQueryExprNode> ParseTerm();
  std::unique_ptr<TVSXQueryExprNode> ParsePrimary();
  // [ALL] [CORRESPONDING [BY (columns)]] after a set operator's word.
  void ParseSetOptions(bool& all, bool& corresponding, std::vector<std::string>& columns);
  std::unique_ptr<TVSXAOBase> BuildNode(TVSXQueryExprNode& node, TVSXStatementContext* query, bool requestLive,
                                        TVSXAO* outerOperator, TVSXCursor* outerCursor, bool allowUnplaced);

  std::unique_ptr<TVSXQueryExprNode> m_rootNode;
  // One block without a subquery: a subquery's statement is built anew at
  // each evaluation from the parse.
  bool m_parseRunsAgain = false;
};

}  // namespace vsx
