/*
 * Parses an UPDATE statement and carries it out row by row. Parse reads the table name and the
 * assignments, then rebuilds table and condition as a SELECT kept in m_selection, so it must run
 * before Execute. Execute runs that SELECT, opens a target cursor and calls UpdateRows, once
 * inside a user transaction and otherwise in a retry loop. UpdateRows collects the positions, then
 * reads, edits, computes, writes and posts each row. Through m_failureMayPass it tells the loop
 * whether a failure is worth another attempt.
 */
#include "engine/sql/exec/dml_update.h"

#include <cstring>

#include "engine/sql/exec/dml_locks.h"
#include "engine/sql/exec/dml_rows.h"
#include "engine/sql/exec/dml_selection.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

constexpr std::string_view kTableExpected = "Table name expected, but '%s' found at line %d, column %d";

// The equals sign has no token kind of its own here, so kind and text are both compared; a quoted
// '=' has another kind and does not match.
bool IsEqualsSign(const TToken& token) noexcept {
  return token.Kind == tktString && token.Text == "=";
}

}  // namespace

TVSXSQLUpdate::TVSXSQLUpdate(TVSXLexer& lexer, TVSXStatementContext* query) : TVSXSQLCommand(lexer, query) {}

TVSXSQLUpdate::~TVSXSQLUpdate() = default;

std::unique_ptr<TVSXSQLCommand> MakeUpdateStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLUpdate>(lexer, query);
}

void TVSXSQLUpdate::Parse() {
  if (!ReadToken()) throw EVSXException(30216, "Blank SQL command");
  NextToken();
  if (!kTableNameKinds.Contains(m_token.Kind)) RaiseAtToken(30217, kTableExpected);
  ParseTableName(DatabaseName, TableName, Alias, Password, InMemory);
  if (!IsKeyword(KeywordId("SET"))) RaiseExpected(30220, "SET");
  NextToken();
  // The parenthesis after SET decides the form: SET (A, B) = (SELECT ...) is the row form, SET A =
  // 1 the list form.
  if (IsKind(tktLeftParenthesis)) {
    ParseRowForm();
  } else {
    ParseListForm();
  }
  std::int32_t wherePosition = -1;
  if (IsKeyword(KeywordId("WHERE"))) {
    // Keeps the position of the word WHERE itself; -1 stands for no condition. The condition is
    // parsed later, as part of the internal SELECT.
    wherePosition = m_lexer.GetPosition();
  } else if (!AtEnd()) {
    throw EVSXException::CreateFmt(20260, "End of SQL command expected, but '%s' found at line %d, column %d",
                                   {m_token.Text, m_token.Line, m_token.Column});
  }
  BuildInternalSelect(wherePosition);
}

std::string TVSXSQLUpdate::ParseColumn() {
  std::string name = m_token.Text;
  TToken next;
  // The dot decides, since a column may have the table's name: in UPDATE A SET A = 1 the second A
  // is the column, in SET A.B = 1 it is the qualifier.
  if ((SameDefinitionName(name, TableName) || (!Alias.empty() && SameDefinitionName(name, Alias))) &&
      m_lexer.PeekNextToken(next) && next.Kind == tktDot) {
    NextToken();
    NextToken();
    name = m_token.Text;
  }
  NextToken();
  return name;
}

void TVSXSQLUpdate::ParseRowForm() {
  RowForm = true;
  for (;;) {
    // Steps over the opening parenthesis the first time and over a comma after that.
    NextToken();
    Columns.push_back(ParseColumn());
    if (IsKind(tktRightParenthesis)) break;
    if (!IsKind(tktComma)) RaiseExpected(30494, ")");
  }
  NextToken();
  if (!IsEqualsSign(m_token)) RaiseExpected(30495, "=");
  NextToken();
  RowExpression = std::make_unique<TVSXExpression>();
  RowExpression->ParseSubquery(m_query, m_lexer);
  // The expression has moved the lexer on by itself, so m_token must be loaded again before Parse
  // looks at it.
  ReadToken();
}

// Columns and Values grow together, so one index pairs a column with its value; UpdateRows relies
// on this.
void TVSXSQLUpdate::ParseListForm() {
  for (;;) {
    Columns.push_back(ParseColumn());
    if (!IsEqualsSign(m_token)) RaiseExpected(30221, "=");
    NextToken();
    auto value = std::make_unique<TVSXExpression>();
    value->ParseValue(m_query, m_lexer);
    Values.push_back(std::move(value));
    ReadToken();
    if (AtEnd() || IsKeyword(KeywordId("WHERE"))) return;
    if (!IsKind(tktComma)) RaiseExpected(30222, ",");
    // Copied because NextToken may replace m_token, and the error has to point at the comma.
    const TToken comma = m_token;
    if (!NextToken())
      throw EVSXException::CreateFmt(30223, "Unexpected end of SQL command found at line %d, column %d",
                                     {comma.Line, comma.Column});
  }
}

// SELECT * FROM [MEMORY] ['database' .] [table] [[alias]] [PASSWORD 'text']
// [WHERE ...as written].
void TVSXSQLUpdate::BuildInternalSelect(std::int32_t wherePosition) {
  const std::vector<TToken>& written = m_lexer.Command(m_lexer.CurrentCommand()).Tokens;
  // Each token made here takes the place of the statement's first token, while the copied
  // condition keeps its own lines and columns.
  const TToken& at = written.front();
  std::vector<TToken> tokens;
  tokens.push_back(KeywordToken(KeywordId("SELECT"), "SELECT", at));
  tokens.push_back(TextToken(tktString, "*", at));
  tokens.push_back(KeywordToken(KeywordId("FROM"), "FROM", at));
  if (InMemory) tokens.push_back(KeywordToken(KeywordId("MEMORY"), "MEMORY", at));
  if (!DatabaseName.empty()) {
    tokens.push_back(TextToken(tktQuotedString, DatabaseName, at));
    tokens.push_back(TextToken(tktDot, ".", at));
  }
  // Goes in as a bracketed token, so that a table named like a keyword is still read as a name.
  tokens.push_back(TextToken(tktBracketedString, TableName, at));
  if (!Alias.empty()) tokens.push_back(TextToken(tktBracketedString, Alias, at));
  if (!Password.empty()) {
    tokens.push_back(KeywordToken(KeywordId("PASSWORD"), "PASSWORD", at));
    tokens.push_back(TextToken(tktQuotedString, Password, at));
  }
  // UPDATE T SET A = 1 WHERE B = 2 has WHERE at position 6; the tokens from there on are appended,
  // giving SELECT * FROM [T] WHERE B = 2.
  if (wherePosition >= 0)
    tokens.insert(tokens.end(), written.begin() + wherePosition, written.end());
  m_selection.Parse(tokens, m_query);
}

void TVSXSQLUpdate::Execute(TVSXStatementContext* query, bool /*isRoot*/, bool /*requestLive*/,
                            bool& /*resultReadOnly*/, TVSXAO* /*outerOperator*/, TVSXCursor* /*outerCursor*/) {
  RowsAffected = 0;
  if (!m_selection.Block()) RaiseNilPointer(30543);
  TVSXLiveSelection selection(*m_selection.Block(), query);
  std::unique_ptr<TVSXLocalCursor> target = selection.OpenTarget();
  // Declared after the selection and the target, so it is released before either cursor goes away.
  TVSXDatabaseDataHold hold(selection.Cursor());
  // One attempt only, and without the statement frame, since the transaction belongs to the user.
  if (InUserTransaction(*target)) {
    UpdateRows(selection, *target);
    return;
  }
  const TVSXDataChangeWaits waits = DataChangeWaits();
  // Started once, before the loop, so the time of all attempts and pauses counts together.
  const TVSXStatementClock clock;
  for (std::int32_t attempt = 1;; ++attempt) {
    // Reset for each attempt: a failure that UpdateRows did not classify, such as a table lock not
    // had, is passed on at once.
    m_failureMayPass = false;
    try {
      RunDataChange({target.get()}, &selection.Cursor(), 20223, clock, [&] { UpdateRows(selection, *target); });
      return;
    } catch (...) {
      // With UpdateAttempts at 3, failures of attempts 1 and 2 may be followed by another, the
      // third is rethrown. Too little time left for the pause also ends the loop.
      if (!m_failureMayPass || attempt >= waits.UpdateAttempts || !clock.MaySleep(waits.AttemptPause)) throw;
    }
    // Waits after the handler has ended, so the failed attempt's frame is already closed.
    clock.Sleep(waits.AttemptPause, &selection.Cursor());
  }
}

void TVSXSQLUpdate::UpdateRows(TVSXLiveSelection& selection, TVSXCursor& target) {
  RowsAffected = 0;
  const std::vector<TVSXRecordID> positions = selection.Positions();
  std::vector<std::int32_t> fields;
  // Resolved before the check for an empty selection, so an unknown column raises even when no row
  // matches.
  for (const std::string& column : Columns) fields.push_back(TableFieldNo(target, column));
  TVSXRowBuffer row(target);
  std::vector<std::byte> oldRow(static_cast<std::size_t>(target.RecordBufferSize));
  // The values read the row being changed.
  if (RowExpression) RowExpression->BindFieldSources(&target, nullptr, nullptr);
  for (auto& value : Values) value->BindFieldSources(&target, nullptr, nullptr);
  std::vector<TVSXVariant> newValues(Columns.size());
  std::vector<bool> missing(Columns.size());
  // Sets the retry flag before it throws. Call it only with a failed LastResult, because
  // CheckRowResult returns on an OK one.
  auto failed = [&] {
    m_failureMayPass = MayPassOnRetry(target.LastResult);
    CheckRowResult(target);
  };
  if (positions.empty()) return;
  const TVSXRowsReadOnce readOnce(target, {&target});
  for (const TVSXRecordID& position : positions) {
    if (!ReadRowAt(target, position)) {
      // ReadRowAt only answers false, so the code is set by hand. It counts as one that may pass,
      // and a new attempt collects the positions again.
      target.LastResult = kCursorUpdateDeletedByOther;
      failed();
    }
    target.Edit();
    if (target.LastResult != kCursorResultOK) failed();
    // Taken before any field is written; row.Data() is the target's CurrentRecord, so OldRecord
    // shows the row as it was when Post runs.
    std::memcpy(oldRow.data(), row.Data(), oldRow.size());
    target.OldRecord = oldRow.data();
    try {
      // The row query runs once per row; its values are then fetched by column index.
      if (RowForm) RowExpression->EvaluateRowValues();
      for (std::size_t i = 0; i < Columns.size(); ++i) {
        const TVSXVariant* value = RowForm ? RowExpression->GetRowValue(static_cast<std::int32_t>(i))
                                           : Values[i]->GetResultValue(true);
        missing[i] = value == nullptr;
        if (value) newValues[i].Assign(*value, true);
      }
      // A separate loop, so no expression sees a half-changed row: with A = 1 and B = 2, SET A =
      // B, B = A has 2 and 1 ready here. A missing value goes on as a null pointer, which
      // WriteFieldValue refuses.
      for (std::size_t i = 0; i < Columns.size(); ++i)
        WriteFieldValue(target, missing[i] ? nullptr : &newValues[i], fields[i], false);
      target.Post(false);
      if (target.LastResult != kCursorResultOK) failed();
    } catch (...) {
      // Cleared here and after a good Post alike, because oldRow is local and must not be pointed
      // at once this method ends.
      target.OldRecord = nullptr;
      // A row refused before it was written keeps its edit locks.
      CancelQuietly(target, false);
      throw;
    }
    target.OldRecord = nullptr;
    ++RowsAffected;
  }
}

}  // namespace vsx
