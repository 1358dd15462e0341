/*
 * Parses an INSERT statement and runs it against one target table. Parsing leaves either Rows, the
 * value expressions row by row, or Select, a query block, and the run branches on which of them is
 * set. Both branches get their target field numbers from TargetFields and store through InsertRow,
 * so a new record starts and fails in the same way in either. The query runs before the target is
 * opened, and what it produced is then copied row by row. m_target and m_targetFields outlive a
 * run, so each is tested against the current table before it is used again.
 */
#include "engine/sql/exec/dml_insert.h"

#include "engine/sql/exec/command_target_table.h"
#include "engine/sql/exec/dml_locks.h"
#include "engine/sql/exec/dml_rows.h"
#include "engine/sql/exec/result_table.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

constexpr std::string_view kEndFound = "Unexpected end of SQL command found at line %d, column %d";
constexpr std::string_view kTableExpected = "Table name expected, but '%s' found at line %d, column %d";
constexpr std::string_view kCloseOrComma = "')' or ',' symbol expected, but '%s' found at line %d, column %d";
constexpr std::string_view kOpenExpected = "'(' symbol expected, but '%s' found at line %d, column %d";

// A reserved word is accepted as a column name without quotes; a parameter is not. After the dot
// of a database name it is the other way round.
constexpr TVSXTokenKinds kColumnKinds{tktString, tktQuotedString, tktBracketedString, tktReservedWord};
constexpr TVSXTokenKinds kDatabaseTableKinds{tktString, tktQuotedString, tktBracketedString, tktParameter};

void OpenCursor(TVSXCursor& cursor) {
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
}

// One new row: the table's defaults, then fill; posted, or cancelled when
// anything fails.
template <class Fill>
void InsertRow(TVSXCursor& target, Fill&& fill) {
  // The buffer is declared outside the try block, so it is still alive when the handler cancels
  // the record.
  TVSXRowBuffer row(target);
  target.InitRecord(row.Data(), true);
  try {
    fill();
    target.Post(true);
    // Checked inside the try block, so a Post that reports its failure in the cursor's result is
    // cancelled like one that throws.
    CheckRowResult(target);
  } catch (...) {
    CancelQuietly(target, true);
    throw;
  }
}

}  // namespace

TVSXSQLInsert::TVSXSQLInsert(TVSXLexer& lexer, TVSXStatementContext* query) : TVSXSQLCommand(lexer, query) {}

TVSXSQLInsert::~TVSXSQLInsert() = default;

std::unique_ptr<TVSXSQLCommand> MakeInsertStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLInsert>(lexer, query);
}

void TVSXSQLInsert::RaiseEndAt(int code, const TToken& at) const {
  throw EVSXException::CreateFmt(code, kEndFound, {at.Line, at.Column});
}

// The expected count comes first: a list of two columns with one value reads "2 <> 1".
void TVSXSQLInsert::RaiseCountMismatch(std::size_t names, std::size_t values, const TToken& at) const {
  throw EVSXException::CreateFmt(
      20259, "Number of field names does not equal the number of field values: %d <> %d. Found at line %d, column %d",
      {static_cast<std::int64_t>(names), static_cast<std::int64_t>(values), at.Line, at.Column});
}

void TVSXSQLInsert::Parse() {
  if (!ReadToken()) throw EVSXException(30204, "Blank SQL command");
  m_start = m_token;
  if (!NextToken()) RaiseEndAt(30205, m_start);
  if (!IsKeyword(KeywordId("INTO"))) RaiseExpected(30206, "INTO");
  ParseTarget();
  // A parenthesis here opens either a column list or a query. The next token is only peeked at, so
  // both parsers start with m_token on the parenthesis.
  if (IsKind(tktLeftParenthesis)) {
    TToken next;
    m_lexer.PeekNextToken(next);
    if (TokenIsKeyword(next, KeywordId("SELECT"))) {
      ParseQuery();
    } else {
      ParseColumnList();
    }
  }
  // Select is still null after a column list, or when no parenthesis followed the table; the
  // source of the rows is then read here.
  if (!Select) {
    if (IsKeyword(KeywordId("VALUES"))) {
      ParseValues();
    } else {
      ParseQuery();
    }
  }
  if (!AtEnd())
    throw EVSXException::CreateFmt(20260, "End of SQL command expected, but '%s' found at line %d, column %d",
                                   {m_token.Text, m_token.Line, m_token.Column});
  // A subquery's statement is built anew at each evaluation: the statement
  // is kept only without one.
  m_canRunAgain = !Select;
  // Select covers only a query that supplies the rows. A subquery within a value, as in VALUES
  // ((SELECT ...)), shows up only among the tokens, so the whole command is searched.
  for (const TToken& token : m_lexer.Command(m_lexer.CurrentCommand()).Tokens)
    m_canRunAgain = m_canRunAgain && !TokenIsKeyword(token, KeywordId("SELECT"));
}

// Reads up to the first token after the target and leaves it in m_token. MEMORY directly after
// INTO is taken as the modifier, so a table name must still follow it.
void TVSXSQLInsert::ParseTarget() {
  NextToken();
  if (!kTableNameKinds.Contains(m_token.Kind)) RaiseAtToken(30207, kTableExpected);
  if (IsKeyword(KeywordId("MEMORY"))) {
    InMemory = true;
    NextToken();
    if (!kTableNameKinds.Contains(m_token.Kind)) RaiseAtToken(30208, kTableExpected);
  }
  TableName = TextOrParameterValue();
  // NextToken replaces m_token, so the name's token is copied first to give the error a position.
  TToken before = m_token;
  if (!NextToken()) RaiseEndAt(30209, before);
  if (IsKind(tktDot)) {
    // The first name counts as the table until a dot follows. For D.T, TableName holds D, which
    // moves to DatabaseName, and TableName is then filled with T.
    DatabaseName = std::move(TableName);
    NextToken();
    if (!kDatabaseTableKinds.Contains(m_token.Kind)) RaiseAtToken(30493, kTableExpected);
    TableName = TextOrParameterValue();
    before = m_token;
    if (!NextToken()) RaiseEndAt(30209, before);
  }
  if (IsKeyword(KeywordId("PASSWORD"))) {
    before = m_token;
    ParsePassword(Password, 30210);
    if (AtEnd()) RaiseEndAt(30211, before);
  }
}

// Starts on the opening parenthesis and ends on the token after the closing one. An empty pair is
// refused, because a name must come first; an empty Columns therefore means that no list was
// written, which is how TargetFields reads it.
void TVSXSQLInsert::ParseColumnList() {
  for (;;) {
    NextToken();
    if (!kColumnKinds.Contains(m_token.Kind))
      RaiseAtToken(2156, "Field name expected, but '%s' found at line %d, column %d");
    Columns.push_back(m_token.Text);
    NextToken();
    if (IsKind(tktRightParenthesis)) break;
    if (!IsKind(tktComma)) RaiseAtToken(30212, kCloseOrComma);
  }
  const TToken close = m_token;
  if (!NextToken()) RaiseEndAt(30213, close);
}

void TVSXSQLInsert::ParseValues() {
  NextToken();
  if (!IsKind(tktLeftParenthesis)) RaiseAtToken(30214, kOpenExpected);
  // The condition holds on each return to the top, since a comma must be followed by another
  // parenthesis; the loop is left through the break after a row without a comma. A trailing comma
  // thus raises 30214.
  while (IsKind(tktLeftParenthesis)) {
    const TToken rowStart = m_token;
    std::vector<std::unique_ptr<TVSXExpression>>& row = Rows.emplace_back();
    for (;;) {
      const TToken before = m_token;
      if (!NextToken()) RaiseEndAt(30203, before);
      auto value = std::make_unique<TVSXExpression>();
      value->ParseValue(m_query, m_lexer);
      if (value->IsEmpty()) RaiseAtToken(30357, "Error parsing parameter '%s' at line %d, column %d");
      row.push_back(std::move(value));
      // ParseValue reads from the lexer itself, so m_token is refreshed before the separator is
      // tested.
      ReadToken();
      if (IsKind(tktRightParenthesis)) break;
      if (!IsKind(tktComma)) RaiseAtToken(30212, kCloseOrComma);
    }
    // Every row, not only the first, must match the column list.
    if (!Columns.empty() && Columns.size() != row.size()) RaiseCountMismatch(Columns.size(), row.size(), rowStart);
    NextToken();
    if (!IsKind(tktComma)) break;
    NextToken();
    if (!IsKind(tktLeftParenthesis)) RaiseAtToken(30214, kOpenExpected);
  }
}

void TVSXSQLInsert::ParseQuery() {
  if (!AtEnd() && !IsKind(tktLeftParenthesis) && !IsKind(tktRightParenthesis) && !IsKeyword(KeywordId("SELECT")))
    RaiseEndAt(30213, m_token);
  const bool parenthesised = IsKind(tktLeftParenthesis);
  if (parenthesised) NextToken();
  if (!IsKeyword(KeywordId("SELECT"))) RaiseEndAt(30213, m_token);
  Select = std::make_unique<TVSXSQLSelect>(m_lexer, m_query);
  Select->Parse();
  ReadToken();
  if (parenthesised) {
    if (!IsKind(tktRightParenthesis))
      throw EVSXException::CreateFmt(20256, "Missing symbol ')' at line %d, column %d", {m_token.Line, m_token.Column});
    NextToken();
  } else if (IsKind(tktRightParenthesis)) {
    NextToken();
  }
}

// On the first run no fields are kept, so the sizes differ and the answer is false. For columns
// (B, A) kept as {1, 0}, field 1 must still be named B and field 0 still A. The count is tested
// first because the table may have fewer fields than before.
bool TVSXSQLInsert::KeptFieldsStillMatch(const TVSXCursor& target) const {
  if (m_targetFields.size() != Columns.size() || !target.TableFieldDefs) return false;
  const TVSXFieldDefs& defs = *target.TableFieldDefs;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const std::int32_t fieldNo = m_targetFields[i];
    if (fieldNo >= defs.GetCount() || !SameDefinitionName(defs.GetFieldDef(fieldNo).Name(), Columns[i])) return false;
  }
  return true;
}

// The reference returned is to m_targetFields, so the next call may change what it shows.
const std::vector<std::int32_t>& TVSXSQLInsert::TargetFields(const TVSXCursor& target, std::size_t count) {
  if (!Columns.empty()) {
    // Parse has already compared VALUES rows with the list; for a query the column count is known
    // only now.
    if (Columns.size() != count) RaiseCountMismatch(Columns.size(), count, m_start);
    // Names are unique in a table: a kept field that still has its
    // column's name is the one a look-up would find.
    if (KeptFieldsStillMatch(target)) return m_targetFields;
    m_targetFields.clear();
    for (const std::string& name : Columns) m_targetFields.push_back(TableFieldNo(target, name));
    return m_targetFields;
  }
  const auto fieldCount = static_cast<std::size_t>(target.TableFieldDefs->GetCount());
  // Fewer values than fields are allowed, and the remaining fields keep the defaults from
  // InitRecord. With three fields, two values give {0, 1}, while four raise "3 <> 4".
  if (count > fieldCount) RaiseCountMismatch(fieldCount, count, m_start);
  m_targetFields.resize(count);
  for (std::size_t i = 0; i < count; ++i) m_targetFields[i] = static_cast<std::int32_t>(i);
  return m_targetFields;
}

void TVSXSQLInsert::Execute(TVSXStatementContext* query, bool isRoot, bool /*requestLive*/,
                            bool& /*resultReadOnly*/, TVSXAO* /*outerOperator*/, TVSXCursor* /*outerCursor*/) {
  RowsAffected = 0;
  if (!query) RaiseNilPointer(30542);
  if (Select) {
    // Without RequestLive the query's rows are a TEMP table of their own:
    // they stay as they are while the target grows, even when the target is
    // the query's own table.
    bool readOnly = true;
    Select->Execute(query, isRoot, false, readOnly, nullptr, nullptr);
  }
  // Taken outside the try block: if no target can be had, there is no cursor to close.
  TVSXCursor& target = TargetOfRun(*query);
  try {
    OpenCursor(target);
    InsertInto(target);
    target.CloseTable();
  } catch (...) {
    // Closed as on every path out: nothing stays held until the next run.
    try {
      target.CloseTable();
    } catch (...) {
    }
    // After a failure the cursor is not reused; the next run opens a new target.
    m_target = TVSXTargetTable();
    throw;
  }
  // Reached after the close, so dropping the target here releases a closed cursor. A target with a
  // Database set is dropped even when the statement can run again.
  if (!m_canRunAgain || m_target.Database) m_target = TVSXTargetTable();
}

TVSXCursor& TVSXSQLInsert::TargetOfRun(TVSXStatementContext& query) {
  if (!m_canRunAgain || !KeptTargetFits(m_target, query, DatabaseName, TableName, InMemory)) {
    m_target = OpenTargetTable(query, DatabaseName, TableName, Password, InMemory);
    // The caps are stored in the cursor's own settings, so a kept cursor still has them and only a
    // new one needs the call.
    BoundRowWaits(*m_target.Cursor);
  }
  return *m_target.Cursor;
}

void TVSXSQLInsert::InsertInto(TVSXCursor& target) {
  // The clock starts after the query has produced its rows, so the query's running time does not
  // use up the time for lock waits.
  const TVSXStatementClock clock;
  if (Select) {
    RunDataChange({&target}, nullptr, 20224, clock, [&] { InsertQueryRows(target); });
  } else if (Rows.size() > 1) {
    RunDataChange({&target}, nullptr, 20224, clock, [&] { InsertValues(target); });
  } else {
    // A single row needs no frame to be all or nothing, as InsertRow either posts or cancels it.
    InsertValues(target);
  }
}

void TVSXSQLInsert::InsertValues(TVSXCursor& target) {
  for (auto& row : Rows) {
    // Asked for again with each row, because without a column list the rows may differ in length,
    // as in VALUES (1), (1, 2).
    const std::vector<std::int32_t>& fields = TargetFields(target, row.size());
    InsertRow(target, [&] {
      for (std::size_t j = 0; j < row.size(); ++j) {
        const TVSXVariant* value = row[j]->GetResultValue(true);
        if (!value) {
          const TVSXFieldDef& field = target.TableFieldDefs->GetFieldDef(fields[j]);
          // Thrown inside InsertRow's fill, so the partly filled record is cancelled before the
          // error passes on.
          throw EVSXException::CreateFmt(30356, "Parameter Value undefined (FieldName='%s', Type='%s')",
                                         {field.Name(), AdvancedTypeName(field.AdvancedType())});
        }
        WriteFieldValue(target, value, fields[j], true);
      }
    });
    ++RowsAffected;
  }
}

void TVSXSQLInsert::InsertQueryRows(TVSXCursor& target) {
  TVSXResultTable* rows = Select->GetResultDataSet();
  if (!rows) RaiseNilPointer(30545);
  TVSXCursor& source = rows->Cursor();
  const TVSXFieldDefs& shown = source.FieldDefs ? *source.FieldDefs : *source.TableFieldDefs;
  // One look-up serves the whole loop, as the rows of a query share their columns. If the target
  // has A as field 0 and B as field 1, the list (B, A) gives {1, 0}, and the query's first column
  // goes to field 1.
  const std::vector<std::int32_t>& fields = TargetFields(target, static_cast<std::size_t>(shown.GetCount()));
  TVSXVariant value;
  // Declared outside the loop so that the bytes given to SetData outlast the write of the field.
  std::string blob;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    InsertRow(target, [&] {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        source.GetFieldValue(value, static_cast<std::int32_t>(i), false);
        const TVSXFieldDef& field = shown.GetFieldDef(static_cast<std::int32_t>(i));
        // A NULL BLOB has nothing to fetch and is written as NULL like other types.
        if (!value.IsNull() && IsBLOBBaseType(field.BaseType())) {
          // The row holds a reference; the value is read through the source.
          source.ReadBLOBValue(field.FieldNo(), source.CurrentRecord, blob);
          value.SetData(blob.data(), static_cast<std::int32_t>(blob.size()), btBlob, false);
        }
        WriteFieldValue(target, &value, fields[i], true);
      }
    });
    ++RowsAffected;
  }
}

}  // namespace vsx
