/*
 * Lets an expression run a nested query once per evaluation. ParseStatement parses the subquery on
 * the caller's lexer to find its end and copies its tokens into a separate lexer; each execution
 * then parses that copy into a new TVSXSQLUnion. The statement object serves as its own result, so
 * Execute must come before rows are read. Column type and size come from a separate tree that is
 * built but not run.
 */
#include "engine/sql/exec/select_subquery.h"

#include <vector>

#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/select_query.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/lexer.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

// "Field '%s' not found".
constexpr int kFieldNotFound = 30197;

// Execute hands out this same object as the result, so another Execute replaces the rows behind a
// reference obtained earlier.
class TVSXSelectSubquery final : public TVSXSubqueryStatement, private TVSXSubqueryResult {
 public:
  TVSXSelectSubquery(TVSXStatementContext& query, std::unique_ptr<TVSXLexer> tokens)
      : m_query(query), m_tokens(std::move(tokens)) {}
  ~TVSXSelectSubquery() override {
    // The statement reads through the token copy.
    m_statement.reset();
  }

  TVSXSubqueryResult& Execute(TVSXAO* outerOp, TVSXCursor* outerCursor) override {
    // Cleared first, so a parse or run that fails leaves no columns from the previous execution.
    m_columns.clear();
    m_statement = Parsed();
    bool readOnly = true;
    m_statement->Execute(&m_query, true, true, readOnly, outerOp, outerCursor);
    // Maps result field numbers to the tree's column numbers: with output columns 2 and 5,
    // GetFieldValue for field 1 reads column 5.
    m_columns = m_statement->Root()->OutputColumns();
    return *this;
  }

  std::uint8_t FirstColumnDataType(TVSXAO* outerOp) override {
    Describe(outerOp);
    return m_firstType;
  }
  std::int32_t FirstColumnSize(TVSXAO* outerOp) override {
    Describe(outerOp);
    return m_firstSize;
  }

  bool IsSimpleWith(TVSXAO* outerOp) override {
    std::unique_ptr<TVSXSQLUnion> statement = Parsed();
    try {
      // A trial build without an outer cursor, never run. IsSimple is asked while the tree exists,
      // and root, declared after the statement, is destroyed before it.
      std::unique_ptr<TVSXAOBase> root = statement->BuildOperatorTree(&m_query, true, outerOp, nullptr, true);
      return statement->IsSimple();
    } catch (const EVSXException& error) {
      // A select list naming a column these sources lack reads an outer
      // row (or names nothing: the run reports that).
      if (error.NativeError() == kFieldNotFound) return false;
      throw;
    }
  }

 private:
  std::unique_ptr<TVSXSQLUnion> Parsed() {
    TToken token;
    // An earlier parse left the copy at its end, so each parse must rewind it.
    m_tokens->GoToPosition(0, token);
    auto statement = std::make_unique<TVSXSQLUnion>(*m_tokens, &m_query);
    statement->Parse();
    return statement;
  }

  // Described once: the type does not change from one outer row to the next.
  void Describe(TVSXAO* outerOp) {
    if (m_described) return;
    std::unique_ptr<TVSXSQLUnion> statement = Parsed();
    std::unique_ptr<TVSXAOBase> root = statement->BuildOperatorTree(&m_query, true, outerOp, nullptr, true);
    const std::vector<std::int32_t> columns = root->OutputColumns();
    if (!columns.empty()) {
      m_firstType = root->Link(columns.front()).DataType;
      m_firstSize = root->Link(columns.front()).Size;
    }
    // Set last, so a build that throws is tried again at the next call. A tree without output
    // columns leaves type and size at 0.
    m_described = true;
  }

  // The result.
  TVSXAOBase& Root() const { return *m_statement->Root(); }
  std::int32_t FieldCount() override { return static_cast<std::int32_t>(m_columns.size()); }
  bool First() override {
    Root().First();
    return !Root().Eof();
  }
  bool Next() override {
    Root().Next();
    return !Root().Eof();
  }
  void GetFieldValue(std::int32_t fieldNo, TVSXVariant& value) override {
    Root().GetFieldValue(value, m_columns.at(static_cast<std::size_t>(fieldNo)), true);
  }

  TVSXStatementContext& m_query;
  std::unique_ptr<TVSXLexer> m_tokens;
  std::unique_ptr<TVSXSQLUnion> m_statement;
  std::vector<std::int32_t> m_columns;
  bool m_described = false;
  std::uint8_t m_firstType = 0;
  std::int32_t m_firstSize = 0;
};

}  // namespace

std::unique_ptr<TVSXSubqueryStatement> TVSXSelectSubqueryFactory::ParseStatement(TVSXExpressionQuery* query,
                                                                                 TVSXLexer& lexer) {
  auto* context = dynamic_cast<TVSXStatementContext*>(query);
  if (!context) RaiseNilPointer(30533);
  const std::int32_t start = lexer.GetPosition();
  {
    // Parsed once here to find where it ends (and to report its errors).
    TVSXSQLUnion statement(lexer, context);
    // Also moves the caller's lexer past the subquery, where the enclosing expression goes on.
    statement.Parse();
  }
  const std::int32_t end = lexer.GetPosition();
  auto tokens = std::make_unique<TVSXLexer>("", nullptr);
  tokens->AddCommand();
  const TSQLCommand& command = lexer.Command(lexer.CurrentCommand());
  // The end position is exclusive: start 7 and end 12 copy tokens 7 to 11. The count check covers
  // a subquery that runs to the end of the command.
  for (std::int32_t i = start; i < end && i < command.Count(); ++i)
    tokens->AddToken(command.Tokens[static_cast<std::size_t>(i)]);
  return std::make_unique<TVSXSelectSubquery>(*context, std::move(tokens));
}

TVSXSelectSubqueryFactory& SelectSubqueryFactory() noexcept {
  static TVSXSelectSubqueryFactory factory;
  return factory;
}

}  // namespace vsx
