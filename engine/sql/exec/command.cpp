// The statement base: token reading and the grammar all statements share.
#include "engine/sql/exec/command.h"

#include "engine/sql/exec/statement_context.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

// The cast to unsigned matters: where char is signed, bytes from 0x80 up would be negative and
// names starting with a non-ASCII letter would be refused. Only the first byte is tested, so "_a1"
// passes and "<=" does not.
bool IsPlainName(const TToken& token) noexcept {
  if (token.Kind != tktString || token.Text.empty()) return false;
  const auto first = static_cast<unsigned char>(token.Text[0]);
  return first == '_' || first >= 0x80 || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

// No token is read here, so ReadToken or NextToken has to run before the grammar methods look at
// the current token.
TVSXSQLCommand::TVSXSQLCommand(TVSXLexer& lexer, TVSXStatementContext* query) : m_lexer(lexer), m_query(query) {}

TVSXSQLCommand::~TVSXSQLCommand() = default;

bool TVSXSQLCommand::ReadToken() {
  return m_lexer.GetCurrentToken(m_token);
}

bool TVSXSQLCommand::NextToken() {
  return m_lexer.NextToken(m_token);
}

// The arguments are fixed as text, line, column, so a pattern must take them in that order.
void TVSXSQLCommand::RaiseAtToken(int code, std::string_view pattern) const {
  throw EVSXException::CreateFmt(code, pattern, {m_token.Text, m_token.Line, m_token.Column});
}

void TVSXSQLCommand::RaiseExpected(int code, std::string_view expected) const {
  throw EVSXException::CreateFmt(code, "Token '%s' expected, but '%s' found at line %d, column %d",
                                 {std::string(expected), m_token.Text, m_token.Line, m_token.Column});
}

void TVSXSQLCommand::ExpectNextToken(TVSXTokenKinds allowedKinds, int errorCode, std::string_view message) {
  // Kept because NextToken overwrites the current token, and at the end of the statement the error
  // needs the last real position.
  const TToken before = m_token;
  if (!NextToken())
    throw EVSXException::CreateFmt(30161, "Unexpected end of SQL command found at line %d, column %d",
                                   {before.Line, before.Column});
  if (!allowedKinds.Empty() && !allowedKinds.Contains(m_token.Kind)) RaiseAtToken(errorCode, message);
}

std::string TVSXSQLCommand::TextOrParameterValue() const {
  // A NULL parameter gives empty text, while a parameter without a value object falls through to
  // the token's own text.
  if (m_token.Kind == tktParameter && m_token.Value) return m_token.Value->IsNull() ? "" : m_token.Value->GetAsString();
  return m_token.Text;
}

// Names are added to what the list already holds. The result of NextToken can be ignored, since
// the empty token at the end is no comma and stops the loop.
void TVSXSQLCommand::ParseFieldNameList(std::vector<std::string>& list) {
  if (!kNameKinds.Contains(m_token.Kind))
    RaiseAtToken(10408, "Field name expected, but expression '%s...' found at line %d, column %d");
  list.push_back(m_token.Text);
  NextToken();
  while (IsKind(tktComma)) {
    ExpectNextToken(kNameKinds, 10406, "Unexpected token '%s' found at line %d, column %d");
    list.push_back(m_token.Text);
    NextToken();
  }
}

void TVSXSQLCommand::ParseFieldList(TVSXFields& fields) {
  for (;;) {
    // Parsing the expression moves the lexer on, so its first token is saved for the error
    // message.
    const TToken start = m_token;
    TVSXExpression expression;
    expression.ParseValue(m_query, m_lexer);
    // The expression reads straight from the lexer, which leaves this object's copy behind.
    // Without this the comma test below would look at the expression's first token.
    ReadToken();
    if (!expression.IsFieldReference())
      throw EVSXException::CreateFmt(10409, "Field name expected, but expression '%s...' found at line %d, column %d",
                                     {start.Text, start.Line, start.Column});
    TVSXSelectListItem item;
    expression.GetFieldReference(item.TableName, item.FieldName);
    fields.push_back(std::move(item));
    if (!IsKind(tktComma)) return;
    ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktReservedWord}, 10410,
                    "Unexpected token '%s' found at line %d, column %d");
  }
}

// Only tableName and alias are set on every successful call. The database name, password and
// inMemory keep the caller's values when their part is absent, so they need initial values.
void TVSXSQLCommand::ParseTableName(std::string& databaseName, std::string& tableName, std::string& alias,
                                    std::string& password, bool& inMemory) {
  constexpr std::string_view kExpected = "Table name expected, but '%s' found at line %d, column %d";
  if (!kTableNameKinds.Contains(m_token.Kind)) RaiseAtToken(30230, kExpected);
  if (IsKeyword(KeywordId("MEMORY"))) {
    inMemory = true;
    ExpectNextToken(kTableNameKinds, 30231, kExpected);
  }
  tableName = TextOrParameterValue();
  NextToken();
  if (IsKind(tktDot)) {
    // The first name is taken for the table until a dot shows it was the database: "a.b" ends with
    // database a and table b.
    databaseName = std::move(tableName);
    NextToken();
    tableName = TextOrParameterValue();
    NextToken();
  }
  if (!ParseAlias(alias)) alias.clear();
  ParsePassword(password, 30238);
}

void TVSXSQLCommand::ParsePassword(std::string& password, int errorCode) {
  if (!IsKeyword(KeywordId("PASSWORD"))) return;
  if (!NextToken() || (!IsKind(tktQuotedString) && !IsKind(tktParameter))) {
    // Whatever stands here may be the password itself.
    if (!AtEnd()) m_token.Text = kHiddenPasswordText;
    // The message is built from the current token, which is why its text was replaced first. The
    // lexer's own token is not altered.
    RaiseAtToken(errorCode,
                 "Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found at line %d, column %d");
  }
  password = TextOrParameterValue();
  NextToken();
}

bool TVSXSQLCommand::ParseAlias(std::string& alias) {
  if (IsKeyword(KeywordId("AS"))) {
    ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktParameter}, 30177,
                    "Field pseudonym expected, but '%s' found at line %d, column %d");
    alias = TextOrParameterValue();
    NextToken();
    return true;
  }
  // A quoted string counts as an alias only after AS. An operator such as "=" shares the kind of a
  // plain name, so IsPlainName leaves it for the caller.
  if (IsPlainName(m_token) || IsKind(tktBracketedString) || IsKind(tktParameter)) {
    alias = TextOrParameterValue();
    NextToken();
    return true;
  }
  return false;
}

}  // namespace vsx
