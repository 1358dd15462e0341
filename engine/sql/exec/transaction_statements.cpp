// The transaction statements: parse and run on the query's database session.
#include "engine/sql/exec/transaction_statements.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/base_session.h"
#include "platform/data_access/database_error.h"

namespace vsx {
namespace {

// A statement's first word, checked with its own codes: none at all, and
// another word.
class TVSXSQLTransactionCommand : public TVSXSQLCommand {
 public:
  using TVSXSQLCommand::TVSXSQLCommand;

 protected:
  // Tells an empty statement (blankCode) from one that opens with another word (expectedCode). On
  // return the keyword is still the current token, so a Parse that expects more goes on with
  // NextToken.
  void ParseFirstWord(int blankCode, int expectedCode, std::uint16_t keywordId, std::string_view word) {
    if (!ReadToken()) throw EVSXException(blankCode, "Blank SQL command");
    if (!IsKeyword(keywordId)) RaiseExpected(expectedCode, word);
  }
  static TVSXBaseSession& Session(TVSXStatementContext* query) {
    // Tested before the dereference, so a statement built without a context can still be parsed
    // and fails only when it is run.
    if (!query) RaiseNilPointer(30540);
    return query->DatabaseSession();
  }
};

class TVSXSQLStartTransaction final : public TVSXSQLTransactionCommand {
 public:
  using TVSXSQLTransactionCommand::TVSXSQLTransactionCommand;
  void Parse() override {
    ParseFirstWord(30457, 30458, KeywordId("START"), "START");
    // Copied before NextToken moves on: when START stands alone, the error gives the position of
    // START itself.
    const TToken start = m_token;
    if (!NextToken())
      throw EVSXException::CreateFmt(30459, "Unexpected end of SQL command found at line %d, column %d",
                                     {start.Line, start.Column});
    if (!IsKeyword(KeywordId("TRANSACTION"))) RaiseExpected(30460, "TRANSACTION");
  }
  void Execute(TVSXStatementContext* query, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    RowsAffected = 0;
    TVSXBaseSession& session = Session(query);
    // Raised before the session is touched, so the transaction already open stays as it was.
    if (session.InTransaction) platform::DatabaseError("Database is already within a transaction");
    session.StartTransaction();
  }
};

class TVSXSQLCommit final : public TVSXSQLTransactionCommand {
 public:
  using TVSXSQLTransactionCommand::TVSXSQLTransactionCommand;
  void Parse() override {
    ParseFirstWord(30461, 30462, KeywordId("COMMIT"), "COMMIT");
    // Reads to the end of the statement, so FLUSH counts wherever it stands: COMMIT WORK FLUSH
    // sets the flag just as COMMIT FLUSH does.
    while (NextToken())
      if (IsKeyword(KeywordId("FLUSH"))) Flush = true;
  }
  void Execute(TVSXStatementContext* query, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    RowsAffected = 0;
    // No test of InTransaction here, unlike START TRANSACTION: the error for a missing transaction
    // comes out of the session's own Commit.
    Session(query).Commit(Flush);
  }
  // Set by Parse and read by Execute; a plain COMMIT leaves it false.
  bool Flush = false;
};

class TVSXSQLRollback final : public TVSXSQLTransactionCommand {
 public:
  using TVSXSQLTransactionCommand::TVSXSQLTransactionCommand;
  // Stops at the first word: unlike COMMIT, it reads no further tokens.
  void Parse() override { ParseFirstWord(30463, 30464, KeywordId("ROLLBACK"), "ROLLBACK"); }
  void Execute(TVSXStatementContext* query, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    RowsAffected = 0;
    Session(query).Rollback();
  }
};

}  // namespace

std::unique_ptr<TVSXSQLCommand> MakeStartTransactionStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLStartTransaction>(lexer, query);
}

// The caller must run Parse before Execute, or a FLUSH in the text goes unnoticed.
std::unique_ptr<TVSXSQLCommand> MakeCommitStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLCommit>(lexer, query);
}

std::unique_ptr<TVSXSQLCommand> MakeRollbackStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLRollback>(lexer, query);
}

}  // namespace vsx
