// The FROM clause of a query block: table references, derived tables and
// joins.
#include <utility>

#include "engine/sql/exec/join.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/select_query.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_session.h"

namespace vsx {
namespace {

constexpr std::string_view kTableExpected = "Table name expected, but '%s' found at line %d, column %d";
constexpr std::string_view kUnexpected = "Unexpected token '%s' found at line %d, column %d";
constexpr TVSXTokenKinds kReservedOnly{tktReservedWord};
// Passing this set is only a first screen: ParsePrimaryReference still returns null for an
// admitted token that starts no table reference, and its callers then raise their own error code.
constexpr TVSXTokenKinds kReferenceStart{tktString,      tktQuotedString, tktBracketedString,
                                         tktReservedWord, tktParameter,    tktLeftParenthesis};

// ON, USING and the comma are not join words, so ParseJoins stops at them and leaves them to its
// caller.
bool IsJoinWord(const TToken& token) noexcept {
  for (std::uint16_t id : {KeywordId("CROSS"), KeywordId("NATURAL"), KeywordId("INNER"), KeywordId("LEFT"),
                           KeywordId("RIGHT"), KeywordId("FULL"), KeywordId("OUTER"), KeywordId("JOIN")})
    if (TokenIsKeyword(token, id)) return true;
  return false;
}

}  // namespace

TVSXTableReference::TVSXTableReference() = default;
TVSXTableReference::~TVSXTableReference() = default;

// Turns this node into the join in place: the caller's object keeps its address while its old
// content moves into a new Left. Repeated calls therefore nest to the left: a JOIN b ON x JOIN c
// ON y ends as a join whose Left is the join of a and b.
void TVSXTableReference::MakeJoin(std::unique_ptr<TVSXTableReference> right, std::uint8_t joinKind, bool natural,
                                  std::vector<std::string> usingColumns,
                                  std::unique_ptr<TVSXExpression> onCondition) {
  auto left = std::make_unique<TVSXTableReference>();
  // Swapping with a fresh node also resets this one, so the join does not inherit the left table's
  // alias, password or query. A member added to the struct needs a swap here too, or it stays
  // behind on the join.
  std::swap(left->Kind, Kind);
  std::swap(left->DatabaseName, DatabaseName);
  std::swap(left->TableName, TableName);
  std::swap(left->Alias, Alias);
  std::swap(left->Password, Password);
  std::swap(left->InMemory, InMemory);
  std::swap(left->Natural, Natural);
  std::swap(left->JoinKind, JoinKind);
  std::swap(left->Left, Left);
  std::swap(left->Right, Right);
  std::swap(left->UsingColumns, UsingColumns);
  std::swap(left->HasUsing, HasUsing);
  std::swap(left->OnCondition, OnCondition);
  std::swap(left->Query, Query);
  std::swap(left->Database, Database);
  Kind = trkJoin;
  Left = std::move(left);
  Right = std::move(right);
  JoinKind = joinKind;
  Natural = natural;
  HasUsing = !usingColumns.empty();
  UsingColumns = std::move(usingColumns);
  OnCondition = std::move(onCondition);
}

void TVSXSQLSelect::ParseFrom() {
  ExpectNextToken(kReferenceStart, 30180, kTableExpected);
  for (bool first = true;; first = false) {
    // Kept because ParseTableReference may read on before it returns null: after MEMORY with no
    // table name following, the message must point at MEMORY and not at the token after it.
    const TToken start = m_token;
    std::unique_ptr<TVSXTableReference> reference = ParseTableReference();
    if (!reference) {
      m_token = start;
      RaiseAtToken(first ? 30183 : 30182, kTableExpected);
    }
    TableReferences.push_back(std::move(reference));
    if (!IsKind(tktComma)) return;
    ExpectNextToken(kReferenceStart, 30181, kTableExpected);
  }
}

std::unique_ptr<TVSXTableReference> TVSXSQLSelect::ParseTableReference() {
  std::unique_ptr<TVSXTableReference> reference = ParsePrimaryReference();
  if (reference) ParseJoins(*reference);
  return reference;
}

// Returns null, without raising, when the token starts no reference; m_token may have moved by
// then, so callers save it first. On success m_token is the first token after the reference.
std::unique_ptr<TVSXTableReference> TVSXSQLSelect::ParsePrimaryReference() {
  auto reference = std::make_unique<TVSXTableReference>();
  if (IsKeyword(KeywordId("SELECT"))) {
    reference->Kind = trkDerived;
    reference->Query = std::make_unique<TVSXSQLUnion>(m_lexer, m_query);
    reference->Query->Parse();
    // The nested query moved the shared lexer through its own m_token, so this parser's copy is
    // stale until it is read again.
    ReadToken();
    return reference;
  }
  if (IsKind(tktLeftParenthesis)) {
    NextToken();
    const TToken start = m_token;
    std::unique_ptr<TVSXTableReference> inner = ParseTableReference();
    if (!inner) {
      m_token = start;
      RaiseAtToken(30179, "Field name expected, but '%s' found at line %d, column %d");
    }
    if (IsKind(tktRightParenthesis)) NextToken();
    std::string alias;
    // An alias after the parenthesis replaces one given inside, so (t a) b is known as b. This is
    // also how a derived table written (SELECT ...) d gets its name.
    if (ParseAlias(alias)) inner->Alias = std::move(alias);
    return inner;
  }
  if (!kTableNameKinds.Contains(m_token.Kind)) return nullptr;
  if (IsKeyword(KeywordId("MEMORY"))) {
    reference->InMemory = true;
    if (!NextToken() || !kTableNameKinds.Contains(m_token.Kind)) return nullptr;
  } else {
    reference->InMemory = m_query && m_query->InMemory();
  }
  std::string name = TextOrParameterValue();
  // A parameter may carry both names: "file"table.
  if (IsKind(tktParameter) && name.size() > 1 && name[0] == '"') {
    const std::size_t close = name.find('"', 1);
    if (close != std::string::npos) {
      reference->DatabaseName = name.substr(1, close - 1);
      name = name.substr(close + 1);
    }
  }
  reference->TableName = std::move(name);
  NextToken();
  if (IsKind(tktDot)) {
    // Only the dot shows that the name already read was the database; it moves over, replacing a
    // database taken from a parameter.
    reference->DatabaseName = std::move(reference->TableName);
    NextToken();
    reference->TableName = TextOrParameterValue();
    NextToken();
  }
  ParseAlias(reference->Alias);
  ParsePassword(reference->Password, 30178);
  return reference;
}

// Folds each following join into the reference, which becomes the join node itself. The loop ends
// with m_token at the first token that continues no join.
void TVSXSQLSelect::ParseJoins(TVSXTableReference& reference) {
  while (IsJoinWord(m_token)) {
    std::uint8_t kind = jkInner;
    bool natural = false;
    bool joinWordRead = false;
    if (IsKeyword(KeywordId("CROSS"))) {
      kind = jkCross;
      joinWordRead = true;
      ExpectNextToken(kReservedOnly, 30168, kUnexpected);
    } else {
      bool kindWord = false;
      if (IsKeyword(KeywordId("NATURAL"))) {
        natural = true;
        joinWordRead = true;
        ExpectNextToken(kReservedOnly, 30169, kUnexpected);
      }
      struct KindWord {
        std::uint16_t id;
        std::uint8_t kind;
        int code;
      };
      for (const KindWord& word : {KindWord{KeywordId("INNER"), jkInner, 30170}, KindWord{KeywordId("LEFT"), jkLeft, 30171},
                                   KindWord{KeywordId("RIGHT"), jkRight, 30172}, KindWord{KeywordId("FULL"), jkFull, 30173}}) {
        if (!IsKeyword(word.id)) continue;
        kind = word.kind;
        kindWord = true;
        joinWordRead = true;
        ExpectNextToken(kReservedOnly, word.code, kUnexpected);
        // m_token has moved past the kind word; going on through the list would take a second one,
        // as in LEFT RIGHT JOIN, which now raises 30175.
        break;
      }
      // OUTER is taken after LEFT, RIGHT or FULL, or directly after NATURAL; after INNER it stays
      // unread and the JOIN check below raises 30175.
      if (IsKeyword(KeywordId("OUTER")) && ((kindWord && kind != jkInner) || (natural && !kindWord))) {
        joinWordRead = true;
        ExpectNextToken(kReservedOnly, 30174, kUnexpected);
      }
    }
    if (!IsKeyword(KeywordId("JOIN"))) {
      // Reached only by an OUTER with no word before it: nothing was consumed, so it is left for
      // the caller.
      if (!joinWordRead) return;
      RaiseExpected(30175, "JOIN");
    }
    NextToken();
    const TToken start = m_token;
    std::unique_ptr<TVSXTableReference> right = ParsePrimaryReference();
    if (!right) {
      m_token = start;
      RaiseAtToken(30176, kTableExpected);
    }
    // Joins that follow directly bind to the right operand before this join looks for its ON. In a
    // JOIN b JOIN c ON x ON y, x belongs to b and c, and y to the outer join with a.
    ParseJoins(*right);
    std::vector<std::string> usingColumns;
    std::unique_ptr<TVSXExpression> on;
    if (IsKeyword(KeywordId("ON"))) {
      NextToken();
      on = ParseConditionHere();
    } else if (IsKeyword(KeywordId("USING"))) {
      ExpectNextToken({}, 30167, "");
      if (!IsKind(tktLeftParenthesis)) RaiseExpected(30167, "(");
      NextToken();
      ParseFieldNameList(usingColumns);
      if (IsKind(tktRightParenthesis)) NextToken();
    }
    reference.MakeJoin(std::move(right), kind, natural, std::move(usingColumns), std::move(on));
  }
}

}  // namespace vsx
