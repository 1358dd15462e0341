// CREATE [UNIQUE] INDEX and DROP INDEX.
#include "engine/sql/exec/ddl_statements.h"
#include "engine/sql/exec/ddl_table_statement.h"
#include "engine/sql/exec/table_definition.h"
#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

namespace {

// Takes the position of the last token read, because at the end of the text there is no current
// token to point at.
constexpr std::string_view kUnexpectedEnd = "Unexpected end of SQL command found at line %d, column %d";
// Accepted for index names as well as column names. Reserved words are included, so a name that is
// also an SQL word needs no quotes.
constexpr TVSXTokenKinds kColumnKinds{tktString, tktQuotedString, tktBracketedString, tktReservedWord};

// An index is added under the table's exclusive lock, waited for this long.
constexpr std::int32_t kIndexLockAttempts = 50;
constexpr std::int32_t kIndexLockDelay = 100;

// Closes the statement's cursor however the statement ends.
class TTableOpen {
 public:
  // If opening throws, the object was never constructed and its destructor does not run, so
  // CloseTable is called only after a successful open.
  explicit TTableOpen(TVSXCursor& cursor) : m_cursor(cursor) { OpenWithFieldLists(cursor); }
  // Destructors are noexcept by default: an exception leaving this one would end the program, even
  // during the unwinding of another error.
  ~TTableOpen() {
    try {
      m_cursor.CloseTable();
    } catch (...) {
      // Closing after a failure: the failure is the one to report.
    }
  }
  // A copy would close the same cursor a second time.
  TTableOpen(const TTableOpen&) = delete;
  TTableOpen& operator=(const TTableOpen&) = delete;

 private:
  TVSXCursor& m_cursor;
};

// CREATE [UNIQUE] INDEX name ON table ( column [ASC|DESC|CASE|NOCASE]... ,
// ... [PASSWORD 'text'] ).
class TVSXDDLCreateIndex final : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;

  bool Unique = false;
  std::string IndexName;
  std::vector<TVSXIndexField> Columns;

  // Starts on UNIQUE or INDEX and steps from the first to the second when needed. The keyword
  // checks come in pairs with separate codes: after UNIQUE, a token that is no reserved word gives
  // 30267, and a reserved word other than INDEX gives 30268.
  void Parse() override {
    ReadToken();  // UNIQUE or INDEX
    if (IsKeyword(KeywordId("UNIQUE"))) {
      Unique = true;
      if (!NextToken()) throw EVSXException(30266, "Blank SQL command");
      if (!IsKind(tktReservedWord))
        RaiseAtToken(30267, "'INDEX' keyword expected, but '%s' found at line %d, column %d");
      if (!IsKeyword(KeywordId("INDEX")))
        RaiseAtToken(30268, "'INDEX' keyword expected, but '%s' found at line %d, column %d");
    }
    ExpectNextToken(kColumnKinds, 30269, "index name expected, but '%s' found at line %d, column %d");
    IndexName = m_token.Text;
    ExpectNextToken({}, 0, "");
    if (!IsKind(tktReservedWord))
      RaiseAtToken(30270, "'ON' keyword expected, but '%s' found at line %d, column %d");
    if (!IsKeyword(KeywordId("ON")))
      RaiseAtToken(30271, "'ON' keyword expected, but '%s' found at line %d, column %d");
    ExpectNextToken({}, 0, "");
    ParseTargetName();
    if (!IsKind(tktLeftParenthesis))
      RaiseAtToken(30273, "'(' symbol expected, but '%s' found at line %d, column %d");
    ParseColumns();
    ExpectStatementEnd(true);
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    if (IndexName.empty()) throw EVSXException::CreateFmt(20046, "Invalid index name '%s'", {IndexName});
    // The grammar lets this happen: "ON t (PASSWORD 'x')" parses without error but adds no column.
    if (Columns.empty())
      throw EVSXException::CreateFmt(20047, "Cannot find index field '%s'", {std::string()});
    TVSXTargetTable target = OpenTarget();
    TVSXCursor& cursor = *target.Cursor;
    // Declared after target, so it is destroyed first and closes the cursor while target still
    // exists. This also covers the refusal and every error below.
    TTableOpen open(cursor);
    RefuseInTransaction(*cursor.Session, 20175, "AddIndex");
    TVSXIndexDef index;
    index.SetName(IndexName);
    index.SetUnique(Unique);
    index.SetColumnCount(static_cast<std::int32_t>(Columns.size()));
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      // Column names are checked before the lock is requested, so an unknown one raises 20050
      // without the table ever being locked.
      if (!cursor.TableFieldDefs->FindByName(Columns[i].Name))
        throw EVSXException::CreateFmt(20050, "Cannot find index field '%s'", {Columns[i].Name});
      TVSXIndexColumn& column = index.GetColumn(static_cast<std::int32_t>(i));
      column.FieldName = Columns[i].Name;
      column.Descending = Columns[i].Descending;
      column.CaseInsensitive = Columns[i].CaseInsensitive;
      column.MaxIndexedSize = TVSXIndexColumn::kDefaultMaxIndexedSize;
    }
    // On false no lock is held, so this path throws without calling UnlockTable.
    if (!cursor.LockTable(kTableLockExclusive, kIndexLockAttempts, kIndexLockDelay, false))
      throw EVSXException::CreateFmt(
          20228, "Cannot access table '%s' in exclusive mode. Table is open by another user", {TableName});
    // The lock is released on both paths, and in both cases before the TTableOpen destructor
    // closes the table. Any early exit added between LockTable and the last UnlockTable must
    // release it too.
    try {
      cursor.AddIndex(index);
    } catch (...) {
      cursor.UnlockTable(kTableLockExclusive, true);
      throw;
    }
    cursor.UnlockTable(kTableLockExclusive, true);
  }

 private:
  // Entered on '(' and left on ')'. The outer loop takes one entry per pass, the inner loop that
  // column's options: "(a DESC, b NOCASE)" gives a descending and b case-insensitive. A list that
  // opens with ')' raises 30274.
  void ParseColumns() {
    for (;;) {
      ExpectNextToken(kColumnKinds, 30274, "Field name expected, but '%s' found at line %d, column %d");
      // Tested before the token is taken as a column name, so the plain word PASSWORD always
      // starts the password entry.
      if (IsKeyword(KeywordId("PASSWORD"))) {
        if (!NextToken() || (!IsKind(tktQuotedString) && !IsKind(tktParameter))) {
          // RaiseAtToken puts the token's text into the message, so it is replaced first: a
          // password typed without quotes must not show up in the error. At the end of the text
          // there is nothing to hide.
          if (!AtEnd()) m_token.Text = kHiddenPasswordText;
          RaiseAtToken(30275,
                       "Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found at line %d, "
                       "column %d");
        }
        // Written to the same field that ParseTargetName fills, so a password in the list replaces
        // one given with the table name. OpenTarget reads it later.
        Password = TextOrParameterValue();
        ExpectNextToken({tktComma, tktRightParenthesis}, 30276,
                        "')' or ',' symbol expected, but '%s' found at line %d, column %d");
        if (IsKind(tktRightParenthesis)) return;
        continue;
      }
      // The reference is valid only until the next emplace_back may move the vector's elements;
      // each pass therefore takes a new one.
      TVSXIndexField& column = Columns.emplace_back();
      column.Name = m_token.Text;
      for (;;) {
        // Copied because NextToken changes m_token, and 30277 needs the position of the token
        // before the end.
        const TToken last = m_token;
        if (!NextToken()) throw EVSXException::CreateFmt(30277, kUnexpectedEnd, {last.Line, last.Column});
        if (IsKind(tktComma)) break;
        if (IsKind(tktRightParenthesis)) return;
        ApplyIndexColumnOption(m_token, column);  // other words are passed over
      }
    }
  }
};

// DROP INDEX [database .] table . index [PASSWORD 'text'].
class TVSXDDLDropIndex final : public TVSXDDLTableManipulation {
 public:
  using TVSXDDLTableManipulation::TVSXDDLTableManipulation;

  std::string IndexName;

  // ParseTableName reads at most two dotted names. For "t.i" they are the table and the index; for
  // "d.t.i" they are the database and the table, and the dot left as current token announces the
  // index.
  void Parse() override {
    ReadToken();  // INDEX
    const TToken index = m_token;
    if (!NextToken()) throw EVSXException::CreateFmt(30278, kUnexpectedEnd, {index.Line, index.Column});
    const TToken first = m_token;
    std::string firstName;
    std::string secondName;
    ParseTableName(firstName, secondName, Alias, Password, InMemory);
    if (IsKind(tktDot)) {
      const TToken dot = m_token;
      if (!NextToken()) throw EVSXException::CreateFmt(30281, kUnexpectedEnd, {dot.Line, dot.Column});
      DatabaseName = std::move(firstName);
      TableName = std::move(secondName);
      IndexName = TextOrParameterValue();
      NextToken();
    } else {
      TableName = std::move(firstName);
      IndexName = std::move(secondName);
    }
    // A lone name, as in "DROP INDEX i", comes back as the second name and so lands in IndexName.
    // That is why the message shows IndexName, at the position saved in first.
    if (TableName.empty())
      throw EVSXException::CreateFmt(30498, "Table name expected, but '%s' found at line %d, column %d",
                                     {IndexName, first.Line, first.Column});
    ParsePassword(Password, 30282);
    ExpectStatementEnd(false);
  }

  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {
    TVSXTargetTable target = OpenTarget();
    TVSXCursor& cursor = *target.Cursor;
    TTableOpen open(cursor);
    RefuseInTransaction(*cursor.Session, 20177, "DeleteIndex");
    // IndexName is not looked up beforehand; a name the table does not have is left to
    // DeleteIndex.
    cursor.DeleteIndex(IndexName);
  }
};

}  // namespace

std::unique_ptr<TVSXSQLCommand> MakeCreateIndexStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLCreateIndex>(lexer, query);
}

std::unique_ptr<TVSXSQLCommand> MakeDropIndexStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXDDLDropIndex>(lexer, query);
}

}  // namespace vsx
