// The SQL processor: a script run statement by statement, and the dispatch
// on each statement's first word.
#include "engine/sql/exec/sql_processor.h"

#include <utility>

#include "engine/sql/exec/ddl_statements.h"
#include "engine/sql/exec/dml_delete.h"
#include "engine/sql/exec/dml_insert.h"
#include "engine/sql/exec/dml_update.h"
#include "engine/sql/exec/select_query.h"
#include "engine/sql/exec/transaction_statements.h"
#include "engine/sql/parse/parameter_bindings.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_session.h"

namespace vsx {
namespace {

constexpr std::string_view kEndExpected = "Unexpected end of SQL command found at line %d, column %d";
constexpr std::string_view kObjectExpected = "Object type keyword expected, but '%s' found at line %d, column %d";

// The pattern must take the token's text, line and column in that order.
[[noreturn]] void RaiseAt(int code, std::string_view pattern, const TToken& token) {
  throw EVSXException::CreateFmt(code, pattern, {token.Text, token.Line, token.Column});
}
// Used where a token is missing, so the position reported is that of the last token the caller
// had.
[[noreturn]] void RaiseEndAt(int code, const TToken& token) {
  throw EVSXException::CreateFmt(code, kEndExpected, {token.Line, token.Column});
}

}  // namespace

TVSXSQLProcessor::TVSXSQLProcessor(TVSXBaseSession& database) : m_database(database) {}

TVSXSQLProcessor::~TVSXSQLProcessor() {
  // Moves the statement's result table into m_keptResult first, so the table does not go down with
  // the statement.
  ClearCommands();
}

std::string TVSXSQLProcessor::DatabaseName() const {
  return m_database.DatabaseName;
}

std::string TVSXSQLProcessor::SessionName() const {
  return m_database.SessionName;
}

bool TVSXSQLProcessor::MultiUser() const {
  return m_database.MultiUser;
}

TVSXBaseSession& TVSXSQLProcessor::BuiltInSession(std::unique_ptr<TVSXLocalSession>& slot, const char* name) {
  // A processor already bound to the database of that name serves its own session instead of
  // opening a second one.
  if (m_database.DatabaseName == name) return m_database;
  if (!slot) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = name;
    session->SetConnected(true);
    // The slot is filled only after the session has connected, so a failed connection leaves it
    // empty and the next call tries again.
    slot = std::move(session);
  }
  return *slot;
}

TVSXBaseSession& TVSXSQLProcessor::MemorySession() {
  return BuiltInSession(m_memory, "MEMORY");
}

TVSXBaseSession& TVSXSQLProcessor::TempSession() {
  return BuiltInSession(m_temp, "TEMP");
}

void TVSXSQLProcessor::ClearCommands() noexcept {
  m_keepCommand = false;
  // The table has to leave the statement before the reset destroys it. With no statement in the
  // slot, a table kept earlier stays where it is.
  if (m_command) KeepResult(m_command->ReleaseResultTable());
  m_command.reset();
}

TVSXCursor* TVSXSQLProcessor::ExecuteScript() {
  RowsAffected = 0;
  // A statement run again (a prepared query with new parameter values) keeps
  // its tokens: only the values are taken again; a lone statement that can
  // run again keeps its parse too, when the new values suit it.
  bool reuse = false;
  if (m_lexer && m_lexer->Text() == m_sqlText) {
    try {
      // RebindParsed stands first in the condition so that the tokens get the new values even when
      // no statement is kept; RunParsed then parses with them.
      reuse = m_lexer->RebindParsed(&m_params) && m_command && m_keepCommand;
    } catch (...) {
      // A failed rebind discards the lexer too, so the next run starts again from the text.
      ClearCommands();
      m_lexer.reset();
      throw;
    }
  } else {
    ClearCommands();
    m_lexer.reset();
    m_lexer = std::make_unique<TVSXLexer>(m_sqlText, &m_params);
    m_lexer->RecordParameterConstants();
  }
  if (reuse) {
    try {
      // A false answer is no error: the run falls through to RunParsed below.
      reuse = m_command->ReadyToRunAgain();
    } catch (...) {
      ClearCommands();
      throw;
    }
  }
  if (reuse) {
    // ParseStatement makes this call on a parsed run; a reused statement bypasses it, so the lexer
    // is moved onto the command here.
    m_lexer->NextCommand();
    try {
      m_command->Execute(this, true, RequestLive, ResultReadOnly, nullptr, nullptr);
    } catch (...) {
      ClearCommands();
      throw;
    }
    RowsAffected += m_command->RowsAffected;
  } else {
    RunParsed();
  }
  TVSXCursor* cursor = m_command ? m_command->GetResultCursor() : nullptr;
  if (cursor) cursor->First();
  return cursor;
}

void TVSXSQLProcessor::RunParsed() {
  ClearCommands();
  // The previous run may have sealed the bindings, so they are opened before the statements are
  // parsed again.
  if (TVSXParameterBindings* bindings = m_lexer->ParameterBindings()) bindings->Unseal();
  while (ParseStatement(*m_lexer)) {
    // The slot holds one statement at a time, so a script of two or more is never kept for another
    // run.
    const bool lone = m_lexer->CommandCount() == 1;
    // A statement that can already answer is sealed before it executes, and the flag prevents a
    // second seal afterwards. If Execute throws, m_keepCommand is still false from ClearCommands,
    // so the failed statement is not reused.
    const bool sealed = lone && m_command->CanRunAgain();
    if (sealed) m_lexer->SealParameterConstants();
    m_command->Execute(this, true, RequestLive, ResultReadOnly, nullptr, nullptr);
    RowsAffected += m_command->RowsAffected;
    // A query knows after its first run whether its plan can run again;
    // its seal then sees the constants as the plan holds them.
    m_keepCommand = lone && m_command->CanRunAgain();
    if (m_keepCommand && !sealed) m_lexer->SealParameterConstants();
  }
}

bool TVSXSQLProcessor::ParseStatement(TVSXLexer& lexer) {
  if (lexer.CommandCount() == 0) throw EVSXException(30145, "Blank SQL command");
  // Returning before ClearCommands leaves the last statement in the slot, where ExecuteScript
  // looks for the result cursor.
  if (!lexer.NextCommand()) return false;
  ClearCommands();
  // A copy, because Parse moves the lexer and the first word is needed again after it.
  TToken first;
  if (!lexer.GetCurrentToken(first)) throw EVSXException(30146, "Blank SQL command");
  m_command = MakeStatement(lexer, first);
  m_command->Parse();
  // A query's parse stops at the token after it, as a subquery needs, so leftover text shows only
  // here: a stray ')' behind a complete query raises 20260 at its own position.
  if (TokenIsKeyword(first, KeywordId("SELECT")) || first.Kind == tktLeftParenthesis) {
    TToken left;
    if (lexer.GetCurrentToken(left))
      RaiseAt(20260, "End of SQL command expected, but '%s' found at line %d, column %d", left);
  }
  return true;
}

std::unique_ptr<TVSXSQLCommand> TVSXSQLProcessor::MakeStatement(TVSXLexer& lexer, const TToken& first) {
  // Must come before the reserved word test, which a left parenthesis would fail.
  if (TokenIsKeyword(first, KeywordId("SELECT")) || first.Kind == tktLeftParenthesis)
    return std::make_unique<TVSXSQLUnion>(lexer, this);
  if (first.Kind != tktReservedWord)
    RaiseAt(30154, "SQL token expected, but '%s' found at line %d, column %d", first);
  // The second word of CREATE, DROP, ALTER and RENAME is where their
  // statement objects start.
  TToken second;
  // A missing second word is reported at the first word's position, with the code of the statement
  // concerned.
  auto moveToSecond = [&](int endCode) {
    if (!lexer.NextToken(second)) RaiseEndAt(endCode, first);
  };
  switch (first.KeywordId) {
    case KeywordId("INSERT"): return MakeInsertStatement(lexer, this);
    case KeywordId("UPDATE"): return MakeUpdateStatement(lexer, this);
    case KeywordId("DELETE"): return MakeDeleteStatement(lexer, this);
    case KeywordId("TRUNCATE"): return MakeTruncateTableStatement(lexer, this);
    case KeywordId("START"): return MakeStartTransactionStatement(lexer, this);
    case KeywordId("COMMIT"): return MakeCommitStatement(lexer, this);
    case KeywordId("ROLLBACK"): return MakeRollbackStatement(lexer, this);
    case KeywordId("CREATE"):
      moveToSecond(30148);
      if (TokenIsKeyword(second, KeywordId("TABLE"))) return MakeCreateTableStatement(lexer, this);
      // The lexer stays on whichever word was found, so the statement's maker can still see
      // whether UNIQUE was written.
      if (TokenIsKeyword(second, KeywordId("UNIQUE")) || TokenIsKeyword(second, KeywordId("INDEX")))
        return MakeCreateIndexStatement(lexer, this);
      // RaiseAt does not return, so control cannot fall into the next case; the same holds for
      // DROP and ALTER.
      RaiseAt(30147, kObjectExpected, second);
    case KeywordId("DROP"):
      moveToSecond(30150);
      if (TokenIsKeyword(second, KeywordId("TABLE"))) return MakeDropTableStatement(lexer, this);
      if (TokenIsKeyword(second, KeywordId("INDEX"))) return MakeDropIndexStatement(lexer, this);
      RaiseAt(30149, kObjectExpected, second);
    case KeywordId("ALTER"):
      moveToSecond(30152);
      if (TokenIsKeyword(second, KeywordId("TABLE"))) return MakeAlterTableStatement(lexer, this);
      RaiseAt(30151, kObjectExpected, second);
    case KeywordId("RENAME"):
      moveToSecond(30353);
      // TABLE is optional and stepped over, so RENAME TABLE a and RENAME a both reach the maker
      // with the lexer on a. Another second word is therefore not rejected here.
      if (TokenIsKeyword(second, KeywordId("TABLE")) && !lexer.NextToken(second)) RaiseEndAt(30353, first);
      return MakeRenameTableStatement(lexer, this);
    default: break;
  }
  // Reached by a reserved word that starts no statement, such as FROM; a first token that is not a
  // reserved word was turned away above with 30154.
  RaiseAt(30153, "SQL token expected, but '%s' found at line %d, column %d", first);
}

TVSXLocalSQLProcessor::TVSXLocalSQLProcessor(TVSXLocalSession& session) : TVSXSQLProcessor(session) {}

}  // namespace vsx
