// A query expression: blocks joined by UNION, EXCEPT and INTERSECT.
#include "engine/sql/exec/select_query.h"

#include <utility>

#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/set_operation.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXQueryExprNode::TVSXQueryExprNode() = default;
TVSXQueryExprNode::~TVSXQueryExprNode() = default;

// Works in place: the present content becomes the left operand, so a chain of operators nests to
// the left. Select moves along with it, leaving this node's Select null; the walks in Parse and
// IsSimple rely on that to tell blocks from set nodes.
void TVSXQueryExprNode::MakeSetOperation(std::uint8_t kind, std::unique_ptr<TVSXQueryExprNode> right, bool all,
                                         bool corresponding, std::vector<std::string> columns) {
  auto left = std::make_unique<TVSXQueryExprNode>();
  left->Kind = Kind;
  left->Left = std::move(Left);
  left->Right = std::move(Right);
  left->All = All;
  left->Corresponding = Corresponding;
  left->CorrespondingColumns = std::move(CorrespondingColumns);
  left->Select = std::move(Select);
  Kind = kind;
  Left = std::move(left);
  Right = std::move(right);
  All = all;
  Corresponding = corresponding;
  CorrespondingColumns = std::move(columns);
}

TVSXSQLUnion::TVSXSQLUnion(TVSXLexer& lexer, TVSXStatementContext* query) : TVSXSQLCursorCommand(lexer, query) {}

TVSXSQLUnion::~TVSXSQLUnion() {
  // The executed tree is held by the base class, which is destroyed after this class's members.
  // Without this call the blocks under m_rootNode would go before the tree that reads through
  // them.
  FreeRoot();
}

void TVSXSQLUnion::Parse() {
  ReadToken();
  m_rootNode = ParseExpression();
  if (IsKeyword(KeywordId("ORDER"))) ParseOrderBy();
  TVSXQueryExprNode& root = *m_rootNode;
  m_parseRunsAgain = root.Kind == qekBlock;
  // Counts SELECT words over the whole command instead of searching the parsed expressions. One
  // with WHERE id IN (SELECT ...) counts 2, and so does a derived table, so neither plan is kept.
  if (m_parseRunsAgain) {
    std::int32_t selects = 0;
    for (const TToken& token : m_lexer.Command(m_lexer.CurrentCommand()).Tokens)
      if (TokenIsKeyword(token, KeywordId("SELECT"))) ++selects;
    m_parseRunsAgain = selects == 1;
  }
  // A single query in parentheses also arrives here, because ParsePrimary returns the inner node
  // and adds none for the parentheses.
  if (root.Kind == qekBlock) {
    TVSXSQLSelect& block = *root.Select;
    IntoTableName = block.IntoTableName;
    IntoDatabaseName = block.IntoDatabaseName;
    IntoInMemory = block.IntoInMemory;
    IntoImmediate = block.IntoImmediate;
    // The block's own INTO is the query's now: the copy runs once.
    block.IntoTableName.clear();
    return;
  }
  // The last block's own parse has already taken a trailing ORDER BY, as in SELECT a FROM t UNION
  // SELECT a FROM u ORDER BY 1. The swap moves it up to the whole result and leaves the block
  // unsorted. Specifications that the query parsed itself are not replaced.
  if (SortSpecifications.empty() && root.Right && root.Right->Kind == qekBlock)
    std::swap(SortSpecifications, root.Right->Select->SortSpecifications);
  // The lambda receives itself as an argument because it cannot name itself to recurse. It visits
  // the blocks at every depth of the set tree; a derived table inside a block is a separate query
  // and is not visited.
  auto anyInto = [](auto& self, const TVSXQueryExprNode* node) -> bool {
    if (!node) return false;
    if (node->Select && !node->Select->IntoTableName.empty()) return true;
    return self(self, node->Left.get()) || self(self, node->Right.get());
  };
  if (anyInto(anyInto, &root))
    throw EVSXException(20272,
                        "UNION subselect cannot contain INTO caluse. Use SELECT * INTO table FROM (select ... union "
                        "select ...) instead");
}

// Reads whole terms as operands, so INTERSECT binds tighter: A UNION B INTERSECT C becomes A UNION
// (B INTERSECT C). Operators of this level group from the left: A EXCEPT B UNION C becomes (A
// EXCEPT B) UNION C.
std::unique_ptr<TVSXQueryExprNode> TVSXSQLUnion::ParseExpression() {
  std::unique_ptr<TVSXQueryExprNode> node = ParseTerm();
  for (;;) {
    std::uint8_t kind = 0;
    if (IsKeyword(KeywordId("UNION"))) {
      kind = qekUnion;
    } else if (IsKeyword(KeywordId("EXCEPT")) || IsKeyword(KeywordId("MINUS"))) {
      kind = qekExcept;
    } else {
      // The token that ends the expression stays in m_token for the caller, which may look for a
      // closing parenthesis or ORDER.
      return node;
    }
    NextToken();
    bool all = false;
    bool corresponding = false;
    std::vector<std::string> columns;
    ParseSetOptions(all, corresponding, columns);
    node->MakeSetOperation(kind, ParseTerm(), all, corresponding, std::move(columns));
  }
}

std::unique_ptr<TVSXQueryExprNode> TVSXSQLUnion::ParseTerm() {
  std::unique_ptr<TVSXQueryExprNode> node = ParsePrimary();
  while (IsKeyword(KeywordId("INTERSECT"))) {
    NextToken();
    bool all = false;
    bool corresponding = false;
    std::vector<std::string> columns;
    ParseSetOptions(all, corresponding, columns);
    node->MakeSetOperation(qekIntersect, ParsePrimary(), all, corresponding, std::move(columns));
  }
  return node;
}

// The options are accepted in this order only. CORRESPONDING without BY sets the flag but leaves
// the list empty, which BuildNode passes on as a null column list.
void TVSXSQLUnion::ParseSetOptions(bool& all, bool& corresponding, std::vector<std::string>& columns) {
  if (IsKeyword(KeywordId("ALL"))) {
    all = true;
    NextToken();
  }
  if (!IsKeyword(KeywordId("CORRESPONDING"))) return;
  corresponding = true;
  NextToken();
  if (!IsKeyword(KeywordId("BY"))) return;
  NextToken();
  if (!IsKind(tktLeftParenthesis)) RaiseExpected(30193, "(");
  NextToken();
  ParseFieldNameList(columns);
  if (IsKind(tktRightParenthesis)) NextToken();
}

std::unique_ptr<TVSXQueryExprNode> TVSXSQLUnion::ParsePrimary() {
  if (IsKind(tktLeftParenthesis)) {
    NextToken();
    std::unique_ptr<TVSXQueryExprNode> inner = ParseExpression();
    if (IsKind(tktRightParenthesis)) NextToken();
    // Grouping survives in the shape of the tree alone: the inner node becomes an operand as it
    // is.
    return inner;
  }
  if (!IsKeyword(KeywordId("SELECT"))) RaiseExpected(30194, "SELECT");
  auto node = std::make_unique<TVSXQueryExprNode>();
  node->Select = std::make_unique<TVSXSQLSelect>(m_lexer, m_query);
  node->Select->Parse();
  // The block advanced the shared lexer with its own current token; reading again brings this
  // parser's m_token up to date.
  ReadToken();
  return node;
}

bool TVSXSQLUnion::IsSimple() {
  auto simple = [](auto& self, TVSXQueryExprNode* node) -> bool {
    // A missing node counts as simple, so the answer before Parse is true.
    if (!node) return true;
    if (node->Select) return node->Select->IsSimple();
    return self(self, node->Left.get()) && self(self, node->Right.get());
  };
  return simple(simple, m_rootNode.get());
}

// Builds both operands before the operator that takes ownership of them. The requestLive argument
// reaches a block only when that block is the root; operands get true in any case.
std::unique_ptr<TVSXAOBase> TVSXSQLUnion::BuildNode(TVSXQueryExprNode& node, TVSXStatementContext* query,
                                                    bool requestLive, TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                    bool allowUnplaced) {
  if (node.Kind == qekBlock)
    return node.Select->BuildOperatorTree(query, requestLive, outerOperator, outerCursor, allowUnplaced);
  std::unique_ptr<TVSXAOBase> left = BuildNode(*node.Left, query, true, outerOperator, outerCursor, allowUnplaced);
  std::unique_ptr<TVSXAOBase> right = BuildNode(*node.Right, query, true, outerOperator, outerCursor, allowUnplaced);
  // This list is local, so the pointer handed to the operator is good only during the constructor
  // call.
  TVSXFields columns;
  for (const std::string& name : node.CorrespondingColumns) {
    TVSXSelectListItem item;
    item.FieldName = name;
    columns.push_back(std::move(item));
  }
  // Mapped by name, so the numbering of the two enumerations need not agree. Blocks have returned
  // above, which leaves EXCEPT as the last case.
  const std::uint8_t kind = node.Kind == qekUnion ? skUnion : node.Kind == qekIntersect ? skIntersect : skExcept;
  return std::make_unique<TVSXAOUnion>(std::move(left), std::move(right), kind, outerOperator, outerCursor,
                                       node.Corresponding, !node.All,
                                       node.CorrespondingColumns.empty() ? nullptr : &columns);
}

std::unique_ptr<TVSXAOBase> TVSXSQLUnion::BuildOperatorTree(TVSXStatementContext* query, bool requestLive,
                                                            TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                            bool allowUnplaced) {
  if (!m_rootNode) RaiseNilPointer(30194);
  std::unique_ptr<TVSXAOBase> root =
      BuildNode(*m_rootNode, query, requestLive, outerOperator, outerCursor, allowUnplaced);
  // Applied to the finished root, so for a set operation the column names and numbers refer to the
  // combined result and not to one operand.
  ApplyOrderBy(*root, SortSpecifications);
  return root;
}

}  // namespace vsx
