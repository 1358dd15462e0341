// A query block read from the lexer: the clauses from SELECT to ORDER BY.
// The FROM clause's references and joins: select_from_parse.cpp.
#include <utility>

#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// Reads a block clause by clause, with m_token as the one current token: a clause method starts on
// its own first token and leaves m_token on the first one it does not use. Conditions and values
// are read by TVSXExpression from the same lexer, after which ReadToken brings m_token back in
// step. Select items go into Items in written order, and each new one is checked against those
// before it. Aliases are resolved last, when the select list and the conditions that may use them
// have all been read.
bool SameName(std::string_view a, std::string_view b) {
  return platform::AnsiUpperCase(std::string(a)) == platform::AnsiUpperCase(std::string(b));
}

bool IsStarToken(const TToken& token) noexcept {
  return token.Kind == tktString && token.Text == "*";
}

}  // namespace

// The tree goes first, while the items, conditions and table references are still alive. The base
// destructor calls FreeRoot too, but only after these members are destroyed; by then the root is
// already null.
TVSXSQLSelect::~TVSXSQLSelect() {
  FreeRoot();
}

// Each optional clause is tested once, in a fixed order, so a clause out of place is not consumed.
// It stays in m_token for the caller, as does whatever follows the last clause.
void TVSXSQLSelect::Parse() {
  if (!ReadToken()) throw EVSXException(30155, "Blank SQL command");
  if (!IsKeyword(KeywordId("SELECT"))) RaiseAtToken(30156, "SQL token expected, but '%s' found at line %d, column %d");
  NextToken();
  if (IsKeyword(KeywordId("ALL")) || IsKeyword(KeywordId("DISTINCT"))) {
    Distinct = IsKeyword(KeywordId("DISTINCT"));
    NextToken();
  }
  if (IsKeyword(KeywordId("TOP"))) ParseTop();
  ParseSelectList();
  if (IsKeyword(KeywordId("INTO"))) ParseInto();
  if (!IsKeyword(KeywordId("FROM"))) RaiseExpected(30184, "FROM");
  ParseFrom();
  if (IsKeyword(KeywordId("WHERE"))) {
    NextToken();
    Where = ParseConditionHere();
  }
  if (IsKeyword(KeywordId("GROUP"))) {
    ExpectNextToken({}, 30185, "");
    if (!IsKeyword(KeywordId("BY"))) RaiseExpected(30185, "BY");
    NextToken();
    ParseFieldList(GroupFields);
  }
  if (IsKeyword(KeywordId("HAVING"))) {
    NextToken();
    Having = ParseConditionHere();
  }
  if (IsKeyword(KeywordId("ORDER"))) ParseOrderBy();
  if (!SelectAll) ResolveSelectListAliases();
}

std::unique_ptr<TVSXExpression> TVSXSQLSelect::ParseConditionHere() {
  auto condition = std::make_unique<TVSXExpression>();
  // Set before parsing, so that it is in place while the condition is read. Without a query it is
  // false.
  condition->InMemory = m_query && m_query->InMemory();
  condition->ParseCondition(m_query, m_lexer);
  ReadToken();
  return condition;
}

void TVSXSQLSelect::ParseTop() {
  constexpr std::string_view kInteger = "Integer expected, but '%s' found at line %d, column %d";
  // Accepts an integer literal or a parameter with a value that is not null; anything else raises
  // the caller's code at the current token.
  auto integerHere = [&](int code) -> std::int32_t {
    if (IsKind(tktInt)) return static_cast<std::int32_t>(std::stoll(m_token.Text));
    if (IsKind(tktParameter) && m_token.Value && !m_token.Value->IsNull())
      return static_cast<std::int32_t>(m_token.Value->GetAsInteger());
    RaiseAtToken(code, kInteger);
  };
  NextToken();
  // std::stoll throws out_of_range for a literal such as 99999999999999999999; it is reported as
  // the same parse error as a token that is no integer.
  try {
    RowCount = integerHere(30158);
  } catch (const std::out_of_range&) {
    RaiseAtToken(30158, kInteger);
  }
  NextToken();
  // TOP 10, 5 gives RowCount 10 and FirstRow 5.
  if (IsKind(tktComma)) {
    NextToken();
    try {
      FirstRow = integerHere(30159);
    } catch (const std::out_of_range&) {
      RaiseAtToken(30159, kInteger);
    }
    NextToken();
  }
}

void TVSXSQLSelect::ParseSelectList() {
  if (IsStarToken(m_token)) {
    TToken next;
    m_lexer.PeekNextToken(next);
    // A lone * sets SelectAll and leaves Items empty. In SELECT *, A the comma makes it an
    // ordinary star item, read by ParseSelectItem.
    if (next.Kind != tktComma) {
      SelectAll = true;
      NextToken();
      return;
    }
  }
  for (;;) {
    ParseSelectItem();
    if (!IsKind(tktComma)) return;
    NextToken();
  }
}

void TVSXSQLSelect::ParseSelectItem() {
  TVSXSelectListItem item;
  // T.* and a * among other items name columns, not values.
  TToken dot;
  TToken star;
  // Remembered because telling T.* from T.ID means stepping past the table name.
  const std::int32_t start = m_lexer.GetPosition();
  if (IsStarToken(m_token)) {
    item.IsStar = true;
    item.FieldName = "*";
    NextToken();
  } else if ((IsPlainName(m_token) || IsKind(tktBracketedString) || IsKind(tktQuotedString) ||
              IsKind(tktReservedWord)) &&
             m_lexer.PeekNextToken(dot) && dot.Kind == tktDot) {
    const std::string table = m_token.Text;
    NextToken();
    if (m_lexer.PeekNextToken(star) && IsStarToken(star)) {
      item.IsStar = true;
      item.TableName = table;
      item.FieldName = "*";
      // m_token is on the dot here: the first step reaches the star, the second goes past it.
      NextToken();
      NextToken();
    } else {
      // Not a star after all: for T.ID the lexer returns to T, so the expression parser sees the
      // whole name.
      m_lexer.GoToPosition(start, m_token);
    }
  }
  if (!item.IsStar) {
    // Kept for the error message, since m_token has moved on by the time the expression proves
    // empty.
    const TToken first = m_token;
    auto expression = std::make_unique<TVSXExpression>();
    expression->InMemory = m_query && m_query->InMemory();
    expression->ParseValue(m_query, m_lexer);
    ReadToken();
    if (expression->IsEmpty())
      throw EVSXException::CreateFmt(30160, "Expression expected, but '%s' found at line %d, column %d",
                                     {first.Text, first.Line, first.Column});
    if (IsKeyword(KeywordId("AS"))) {
      ExpectNextToken(kNameKinds, 30162, "Field pseudonym expected, but '%s' found at line %d, column %d");
      item.Alias = m_token.Text;
      NextToken();
    } else if (IsPlainName(m_token) || IsKind(tktQuotedString) || IsKind(tktBracketedString)) {
      item.Alias = m_token.Text;
      NextToken();
    }
    // A plain column keeps only its names and the parsed expression is dropped. A repeated one
    // keeps the expression and counts as computed.
    if (expression->IsFieldReference()) {
      expression->GetFieldReference(item.TableName, item.FieldName);
      item.IsStar = item.FieldName == "*";
      // Names are compared as written, ignoring case: ID and T.ID are not a repeat. Aliases play
      // no part, so in SELECT ID AS A, ID AS B the second item becomes an expression but keeps the
      // name B.
      const bool repeated = std::any_of(Items.begin(), Items.end(), [&](const TVSXSelectListItem& earlier) {
        return !earlier.IsExpression && !earlier.IsStar && SameName(earlier.TableName, item.TableName) &&
               SameName(earlier.FieldName, item.FieldName);
      });
      if (repeated) {
        item.IsExpression = true;
        item.Duplicate = true;
        item.Expression = std::move(expression);
        if (item.Alias.empty()) NameDuplicate(item);
      }
    } else {
      item.IsExpression = true;
      item.Expression = std::move(expression);
    }
  }
  Items.push_back(std::move(item));
}

// FieldName_N with the smallest N that no item of the table uses.
void TVSXSQLSelect::NameDuplicate(TVSXSelectListItem& item) const {
  // With SELECT ID, ID, ID the second item becomes ID_1; for the third, ID_1 is found among the
  // aliases, so it becomes ID_2. The item itself is not yet in Items and cannot clash with itself.
  // The loop ends because a finite list can block only finitely many numbers.
  for (int n = 1;; ++n) {
    std::string candidate = item.FieldName + "_" + std::to_string(n);
    const bool used = std::any_of(Items.begin(), Items.end(), [&](const TVSXSelectListItem& other) {
      return SameName(other.TableName, item.TableName) &&
             (SameName(other.FieldName, candidate) || SameName(other.Alias, candidate));
    });
    if (!used) {
      item.Alias = std::move(candidate);
      return;
    }
  }
}

void TVSXSQLSelect::ParseInto() {
  constexpr std::string_view kExpected = "Table name expected, but '%s' found at line %d, column %d";
  ExpectNextToken(kTableNameKinds, 30165, kExpected);
  if (IsKeyword(KeywordId("MEMORY"))) {
    IntoInMemory = true;
    ExpectNextToken(kTableNameKinds, 30165, kExpected);
    if (IsKeyword(KeywordId("IMMEDIATE"))) {
      IntoImmediate = true;
      ExpectNextToken(kTableNameKinds, 30165, kExpected);
    }
  }
  // Whether this is a table or a database shows only at the next token: in INTO D.T the first name
  // is moved to IntoDatabaseName once the dot is seen.
  IntoTableName = TextOrParameterValue();
  NextToken();
  if (IsKind(tktDot)) {
    IntoDatabaseName = std::move(IntoTableName);
    ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktParameter}, 30166, kExpected);
    IntoTableName = TextOrParameterValue();
    NextToken();
  }
}

// GROUP BY and ORDER BY are not touched here: HasComputedItem compares group names with the
// aliases itself, and ApplyOrderBy looks its names up in the finished tree.
void TVSXSQLSelect::ResolveSelectListAliases() {
  std::vector<TVSXSelectListAlias> aliases;
  for (const TVSXSelectListItem& item : Items) {
    TVSXSelectListAlias alias;
    alias.Alias = item.Alias;
    alias.IsExpression = item.IsExpression;
    alias.TableName = item.TableName;
    alias.FieldName = item.FieldName;
    aliases.push_back(std::move(alias));
  }
  auto resolve = [&](TVSXExpression* expression) {
    if (expression) expression->ResolveAliases(aliases);
  };
  resolve(Where.get());
  resolve(Having.get());
  // The lambda receives itself as an argument in order to recurse. It walks both sides of nested
  // joins and stops at null; a subquery in the FROM list is not entered, so this block's aliases
  // do not reach its conditions.
  auto resolveOn = [&](auto& self, TVSXTableReference* reference) -> void {
    if (!reference) return;
    resolve(reference->OnCondition.get());
    self(self, reference->Left.get());
    self(self, reference->Right.get());
  };
  for (auto& reference : TableReferences) resolveOn(resolveOn, reference.get());
}

}  // namespace vsx
