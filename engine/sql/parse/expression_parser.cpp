// Search conditions and predicates; value expressions are in
// expression_parser_values.cpp. See expression_parser.h.
#include "engine/sql/parse/expression_parser.h"

#include <string>
#include <utility>

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/expression_parser_p.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// Counted per thread and not per parser, so a parser created while another is still running on the
// same thread adds to the same depth, just as both use the same stack.
thread_local int t_nesting = 0;

constexpr std::uint16_t kAnd = KeywordId("AND");
constexpr std::uint16_t kOr = KeywordId("OR");
constexpr std::uint16_t kNot = KeywordId("NOT");
constexpr std::uint16_t kIs = KeywordId("IS");
constexpr std::uint16_t kNull = KeywordId("NULL");

bool IsTextOrDateType(std::uint8_t type) noexcept {
  return IsStringBaseType(type) || IsDateTimeBaseType(type);
}

}  // namespace

// The test comes before the increment. When it raises, the guard was never constructed and its
// destructor does not run, so the count stays balanced.
TVSXNestingGuard::TVSXNestingGuard(const TVSXExpressionParser& parser) {
  if (t_nesting >= TVSXExpressionParser::kMaxNesting)
    parser.RaiseAt(30508, "Expression is nested too deeply at line %d, column %d");
  ++t_nesting;
}

TVSXNestingGuard::~TVSXNestingGuard() {
  --t_nesting;
}

// The parser starts on the lexer's current token without advancing, so it can take over in the
// middle of a statement.
TVSXExpressionParser::TVSXExpressionParser(TVSXExpression& expression, TVSXLexer& lexer)
    : m_expression(expression), m_lexer(lexer) {
  Reload();
}

// Brings m_token back in line with the lexer. It is needed whenever the lexer was moved by
// something other than Skip, such as Restore or a subquery node. Past the end only line and column
// are filled in, so that error messages still point somewhere.
void TVSXExpressionParser::Reload() {
  if (m_lexer.GetCurrentToken(m_token)) return;
  // Past the end the token keeps pointing at the statement's last token.
  const std::int32_t command = m_lexer.CurrentCommand();
  if (command < 0 || command >= m_lexer.CommandCount()) return;
  const TSQLCommand& statement = m_lexer.Command(command);
  if (statement.Count() == 0) return;
  m_token.Line = statement.Tokens.back().Line;
  m_token.Column = statement.Tokens.back().Column;
}

void TVSXExpressionParser::Skip() {
  if (!m_lexer.NextToken(m_token)) Reload();
}

std::int32_t TVSXExpressionParser::Position() const noexcept {
  return m_lexer.GetPosition();
}

// Undoes a failed attempt. The position must come from Position() on the same lexer, and nodes
// built since then are the caller's to drop.
void TVSXExpressionParser::Restore(std::int32_t position) {
  m_lexer.SetPosition(position);
  Reload();
}

void TVSXExpressionParser::RaiseExpected(int code, std::string_view expected) const {
  throw EVSXException::CreateFmt(code, "Token '%s' expected, but '%s' found at line %d, column %d",
                                 {expected, m_token.Text, m_token.Line, m_token.Column});
}

void TVSXExpressionParser::RaiseFound(int code, std::string_view pattern) const {
  throw EVSXException::CreateFmt(code, pattern, {m_token.Text, m_token.Line, m_token.Column});
}

void TVSXExpressionParser::RaiseWith(int code, std::string_view pattern, std::string_view arg) const {
  throw EVSXException::CreateFmt(code, pattern, {arg, m_token.Line, m_token.Column});
}

void TVSXExpressionParser::RaiseAt(int code, std::string_view pattern) const {
  throw EVSXException::CreateFmt(code, pattern, {m_token.Line, m_token.Column});
}

void TVSXExpressionParser::ExpectAndSkip(TTokenType kind, int code, std::string_view expected) {
  if (m_token.Kind != kind) RaiseExpected(code, expected);
  Skip();
}

// Advances in every case, even when it returns false, so a caller that wants the old token back
// must save the position first. With raise set, running out of tokens and meeting a wrong token
// give different errors.
bool TVSXExpressionParser::SkipExpecting(std::initializer_list<TTokenType> kinds, bool raise) {
  Skip();
  for (TTokenType kind : kinds)
    if (m_token.Kind == kind) return true;
  if (!raise) return false;
  if (AtEnd()) RaiseAt(30063, "Unexpected end of SQL command found at line %d, column %d");
  RaiseFound(30064, "Unexpected token '%s' found at line %d, column %d");
}

// Rule 1: AND terms joined by OR. One n-ary node takes the whole chain: it
// evaluates as the left-to-right binary nodes would, and a list of thousands
// of terms (the deleted-items window writes one per row) stays one level.
TVSXExprNodePtr TVSXExpressionParser::ParseSearchCondition() {
  // Each parenthesised condition comes back through here, so this guard limits how deep
  // parentheses can recurse.
  TVSXNestingGuard guard(*this);
  return ParseBooleanChain(ekOr, kOr, &TVSXExpressionParser::ParseAndTerm, 30070);
}

// Rule 2: NOT factors joined by AND into one n-ary node.
TVSXExprNodePtr TVSXExpressionParser::ParseAndTerm() {
  return ParseBooleanChain(ekAnd, kAnd, &TVSXExpressionParser::ParseNotFactor, 30069);
}

// For A OR B OR C the first operand is A, the keyword makes the node, and the loop adds B and C:
// one node with three operands. Because the operands of OR are AND terms, A OR B AND C becomes
// OR(A, AND(B, C)).
TVSXExprNodePtr TVSXExpressionParser::ParseBooleanChain(std::uint8_t kind, std::uint16_t keyword,
                                                        TVSXExprNodePtr (TVSXExpressionParser::*parseOperand)(),
                                                        int missingCode) {
  TVSXExprNodePtr first = (this->*parseOperand)();
  // A lone operand is returned without a wrapper, and a missing first operand is passed on as null
  // so that the caller can try something else. After a keyword an operand is required, and its
  // absence raises.
  if (!first || !IsKeyword(keyword)) return first;
  auto node = MakeBooleanNode(m_expression, kind);
  node->AddOperand(std::move(first));
  while (IsKeyword(keyword)) {
    Skip();
    TVSXExprNodePtr next = (this->*parseOperand)();
    if (!next) RaiseFound(missingCode, "Boolean expression expected, but '%s' found at line %d, column %d");
    node->AddOperand(std::move(next));
  }
  return node;
}

// Rule 3: one optional NOT.
TVSXExprNodePtr TVSXExpressionParser::ParseNotFactor() {
  // Saved before the NOT, so a failure gives the keyword back too. The NOT covers the whole truth
  // test after it: NOT A = B negates the comparison, not A.
  const std::int32_t start = Position();
  const bool negated = IsKeyword(kNot);
  if (negated) Skip();
  TVSXExprNodePtr test = ParseTruthTest();
  if (!test) {
    Restore(start);
    return nullptr;
  }
  if (!negated) return test;
  auto node = MakeBooleanNode(m_expression, ekNot);
  node->AddOperand(std::move(test));
  return node;
}

// Rule 4: a condition primary, optionally IS [NOT] TRUE / FALSE / UNKNOWN.
TVSXExprNodePtr TVSXExpressionParser::ParseTruthTest() {
  TVSXExprNodePtr primary = ParseConditionPrimary();
  if (!primary || !IsKeyword(kIs)) return primary;
  Skip();
  const bool negated = IsKeyword(kNot);
  if (negated) Skip();
  // Zero means that the primary is returned unwrapped, as for IS TRUE and IS NOT FALSE. IS FALSE
  // and IS NOT TRUE wrap it in a NOT, and UNKNOWN turns into a null test.
  std::uint8_t wrap = 0;
  if (IsKeyword(KeywordId("TRUE"))) {
    wrap = negated ? ekNot : 0;
  } else if (IsKeyword(KeywordId("FALSE"))) {
    wrap = negated ? 0 : ekNot;
  } else if (IsKeyword(KeywordId("UNKNOWN"))) {
    wrap = negated ? ekIsNotNull : ekIsNull;
  } else {
    RaiseExpected(30067, "TRUE, FALSE or UNKNOWN");
  }
  Skip();
  if (wrap == 0) return primary;
  auto node = MakeBooleanNode(m_expression, wrap);
  node->AddOperand(std::move(primary));
  return node;
}

// Rule 5: a predicate; else a parenthesised search condition (its closing
// parenthesis is skipped unchecked); else a comparand taken as a Boolean.
TVSXExprNodePtr TVSXExpressionParser::ParseConditionPrimary() {
  return Memoized(Rule::ConditionPrimary, [this]() -> TVSXExprNodePtr {
    // The predicate has to be tried before the parenthesis. In (A + B) > 3 the other order would
    // take (A + B) as a complete condition and leave > 3 unread. A failed predicate must leave the
    // lexer where it began, as the alternatives below read from there.
    if (TVSXExprNodePtr predicate = ParsePredicate()) return predicate;
    if (IsKind(tktLeftParenthesis)) {
      const std::int32_t start = Position();
      Skip();
      if (TVSXExprNodePtr inner = ParseSearchCondition()) {
        Skip();
        return inner;
      }
      Restore(start);
      return ParsePredicate();
    }
    return ParseComparand();
  });
}

// Rule 6. Every predicate but the truth literal and EXISTS starts with a
// comparand, and the token after it tells which one it can be, so the
// comparand is parsed once.
TVSXExprNodePtr TVSXExpressionParser::ParsePredicate() {
  return Memoized(Rule::Predicate, [this]() -> TVSXExprNodePtr {
    if (TVSXExprNodePtr literal = ParseTruthLiteral()) return literal;
    if (IsKeyword(KeywordId("EXISTS"))) return ParseExists();
    TVSXExprNodePtr comparand = ParseComparand();
    // A comparand with no predicate after it also ends in null, from ParsePredicateAfter;
    // ParseConditionPrimary then accepts it as a Boolean, as with a bare Flag.
    if (!comparand) return nullptr;
    return ParsePredicateAfter(std::move(comparand));
  });
}

TVSXExprNodePtr TVSXExpressionParser::ParsePredicateAfter(TVSXExprNodePtr comparand) {
  // ComparisonOperator gives 0 when the token is no operator, so the kind doubles as the test.
  if (const std::uint8_t kind = ComparisonOperator()) {
    Skip();
    return ParseComparisonRest(std::move(comparand), kind);
  }
  const bool negated = IsKeyword(kNot);
  if (negated) Skip();
  if (IsKeyword(KeywordId("LIKE"))) return ParseLikeRest(std::move(comparand), negated);
  if (IsKeyword(KeywordId("BETWEEN"))) return ParseBetweenRest(std::move(comparand), negated);
  if (IsKeyword(KeywordId("IN"))) return ParseInRest(std::move(comparand), negated);
  // NOT is accepted here only before LIKE, BETWEEN and IN; with IS it belongs after the keyword,
  // as in IS NOT NULL.
  if (negated || !IsKeyword(kIs)) return nullptr;
  Skip();
  const bool notNull = IsKeyword(kNot);
  if (notNull) Skip();
  // Flag IS TRUE also gets this far. Returning null lets ParseConditionPrimary take Flag alone,
  // after which ParseTruthTest handles the IS.
  if (!IsKeyword(kNull)) return nullptr;
  Skip();
  auto node = MakeBooleanNode(m_expression, notNull ? ekIsNotNull : ekIsNull);
  node->AddOperand(std::move(comparand));
  return node;
}

std::uint8_t TVSXExpressionParser::ComparisonOperator() const noexcept {
  // Operators arrive as tktString tokens and are told apart by their text alone.
  if (m_token.Kind != tktString) return 0;
  const std::string& text = m_token.Text;
  if (text == "=") return ekEqual;
  if (text == "<>") return ekNotEqual;
  if (text == ">") return ekGreater;
  if (text == "<") return ekLess;
  if (text == ">=") return ekGreaterOrEqual;
  if (text == "<=") return ekLessOrEqual;
  return 0;
}

// Comparison or quantified comparison, after the operator.
TVSXExprNodePtr TVSXExpressionParser::ParseComparisonRest(TVSXExprNodePtr left, std::uint8_t kind) {
  std::uint8_t quantifier = kQuantifierNone;
  if (IsKeyword(KeywordId("ALL"))) quantifier = kQuantifierAll;
  // SOME is a synonym of ANY and shares its quantifier.
  if (IsKeyword(KeywordId("ANY")) || IsKeyword(KeywordId("SOME"))) quantifier = kQuantifierAny;
  if (quantifier != kQuantifierNone) {
    Skip();
    // The subquery must give one column but may give many rows, unlike the scalar subquery of
    // ParseComparand.
    TVSXExprNodePtr subquery = ParseSubqueryNode(true, false);
    if (!subquery) return nullptr;
    // Built directly and not through MakeComparison: there is no constant to strip a star from,
    // and the null handling comes from the expression's StrictNulls.
    auto node = std::make_unique<TVSXExprNodeComparison>(kind, std::move(left), std::move(subquery),
                                                         m_expression.StrictNulls, m_expression.CaseInsensitive,
                                                         m_expression.PartialCompare);
    node->SetQuantifier(quantifier);
    return node;
  }
  TVSXExprNodePtr right = ParseComparand();
  if (!right) return nullptr;
  return MakeComparison(kind, std::move(left), std::move(right));
}

TVSXExprNodePtr TVSXExpressionParser::MakeComparison(std::uint8_t kind, TVSXExprNodePtr left, TVSXExprNodePtr right) {
  // Plain pointers for looking at both sides. The nodes stay owned by left and right until one of
  // the returns moves them.
  TVSXExprNode* operands[2] = {left.get(), right.get()};
  // Becomes true only when a star is really found: with PartialCompare set, 'Jo*' is cut to 'Jo'
  // and compared as a prefix, while 'Jo' still has to match in full.
  bool partial = false;
  if (m_expression.PartialCompare) {
    // A filter's 'Jo*' compares only the text before the star.
    for (TVSXExprNode* operand : operands) {
      TVSXExprNodeConst* constant = AsConst(operand);
      if (!constant || constant->Result().IsNull() || !constant->Result().IsString()) continue;
      TVSXVariant& value = constant->Result();
      // Wide and narrow strings are handled apart so that the constant keeps its string type.
      if (value.IsWideString()) {
        std::u16string text = value.GetAsWideString();
        if (text.empty() || text.back() != u'*') continue;
        text.pop_back();
        value.SetAsWideString(text);
      } else {
        std::string text = value.GetAsString();
        if (text.empty() || text.back() != '*') continue;
        text.pop_back();
        value.SetAsString(text);
      }
      partial = true;
    }
  }
  bool strict = true;
  // Both directions are tried, with i as the field's side, so 'x' = Name is treated like Name =
  // 'x'.
  for (int i = 0; i < 2; ++i) {
    auto* field = dynamic_cast<TVSXExprNodeField*>(operands[i]);
    TVSXExprNodeConst* constant = AsConst(operands[1 - i]);
    if (field && constant) {
      const TVSXVariant& value = constant->Result();
      // A NULL text or date parameter compared by = or <> asks for a null test.
      if (value.IsNull() && IsTextOrDateType(value.DataType()) && (kind == ekEqual || kind == ekNotEqual)) {
        auto node = MakeBooleanNode(m_expression, kind == ekEqual ? ekIsNull : ekIsNotNull);
        node->AddOperand(i == 0 ? std::move(left) : std::move(right));
        return node;
      }
      if (value.IsNull() || IsTextOrDateType(value.DataType())) strict = false;
    }
    // While parsing only constants have values: a string constant against
    // anything but a non-null constant compares without the null codes.
    if (IsStringBaseType(operands[i]->Result().DataType()) && operands[1 - i]->Result().IsNull()) strict = false;
  }
  return std::make_unique<TVSXExprNodeComparison>(kind, std::move(left), std::move(right), strict,
                                                  m_expression.CaseInsensitive, partial);
}

// LIKE pattern [ESCAPE c]; 'Jo%' becomes the partial comparison = 'Jo'.
TVSXExprNodePtr TVSXExpressionParser::ParseLikeRest(TVSXExprNodePtr value, bool negated) {
  Skip();
  TVSXExprNodePtr pattern = ParseComparand();
  if (!pattern) return nullptr;
  std::string escape;
  const bool hasEscape = IsKeyword(KeywordId("ESCAPE"));
  if (hasEscape) {
    Skip();
    // A parameter without a value gives an empty string, which then fails the length check.
    escape = IsKind(tktParameter) ? (m_token.Value ? m_token.Value->GetAsString() : std::string()) : m_token.Text;
    if (escape.size() != 1)
      RaiseAt(20294, "Invalid escape character length (should be a single character) at line %d, column %d");
    Skip();
  }
  const bool ci = m_expression.CaseInsensitive;
  TVSXExprNodeConst* constant = AsConst(pattern.get());
  // With an ESCAPE clause the shortcut is not used, since a percent sign in the pattern might then
  // be an ordinary character.
  if (!hasEscape && constant && !constant->Result().IsNull() && constant->Result().IsString()) {
    TVSXVariant& text = constant->Result();
    bool prefixOnly = false;
    if (text.IsWideString()) {
      std::u16string s = text.GetAsWideString();
      // The first '%' must also be the last character, and no '_' may occur. 'Jo%' has size 3 and
      // its '%' at 2, so 'Jo' remains; 'J%n%' finds one at 1 instead of 3 and stays a LIKE. A lone
      // '%' is too short and stays one too, so the prefix is never empty.
      prefixOnly = s.size() >= 2 && s.find(u'%') == s.size() - 1 && s.find(u'_') == std::u16string::npos;
      if (prefixOnly) text.SetAsWideString(s.substr(0, s.size() - 1));
    } else {
      std::string s = text.GetAsString();
      prefixOnly = s.size() >= 2 && s.find('%') == s.size() - 1 && s.find('_') == std::string::npos;
      if (prefixOnly) text.SetAsString(s.substr(0, s.size() - 1));
    }
    if (prefixOnly)
      return std::make_unique<TVSXExprNodeComparison>(negated ? ekNotEqual : ekEqual, std::move(value),
                                                      std::move(pattern), false, ci, true);
  }
  auto node = std::make_unique<TVSXExprNodeBoolean>(negated ? ekNotLike : ekLike, ci, false, escape);
  node->AddOperand(std::move(value));
  node->AddOperand(std::move(pattern));
  return node;
}

TVSXExprNodePtr TVSXExpressionParser::ParseBetweenRest(TVSXExprNodePtr value, bool negated) {
  Skip();
  TVSXExprNodePtr low = ParseComparand();
  // This AND separates the bounds and must be consumed here. In A BETWEEN 1 AND 5 AND B = 2 the
  // first AND is taken by this method, and the second is left for ParseAndTerm.
  if (!low || !IsKeyword(kAnd)) return nullptr;
  Skip();
  TVSXExprNodePtr high = ParseComparand();
  if (!high) return nullptr;
  auto node = MakeBooleanNode(m_expression, negated ? ekNotBetween : ekBetween);
  // The operands go in as value, low, high.
  node->AddOperand(std::move(value));
  node->AddOperand(std::move(low));
  node->AddOperand(std::move(high));
  return node;
}

// IN ( SELECT ... ) or IN ( value [,] value ... ).
TVSXExprNodePtr TVSXExpressionParser::ParseInRest(TVSXExprNodePtr value, bool negated) {
  Skip();
  if (!IsKind(tktLeftParenthesis)) return nullptr;
  Skip();
  auto node = MakeBooleanNode(m_expression, negated ? ekNotIn : ekIn);
  // The tested value is operand 0, and the list items or the subquery follow it.
  node->AddOperand(std::move(value));
  if (IsKeyword(KeywordId("SELECT"))) {
    // The opening parenthesis is already behind, so ParseSubqueryNode counts none of its own and
    // the Skip below passes the closing one.
    TVSXExprNodePtr subquery = ParseSubqueryNode(true, false);
    if (!subquery) return nullptr;
    node->AddOperand(std::move(subquery));
    Skip();
    return node;
  }
  // The comma is optional, so IN (1 2, 3) gives three items. An item that yields no value ends the
  // loop with null.
  while (!IsKind(tktRightParenthesis)) {
    TVSXExprNodePtr item = ParseValueExpression();
    if (!item) return nullptr;
    node->AddOperand(std::move(item));
    if (IsKind(tktComma)) Skip();
  }
  Skip();
  return node;
}

// EXISTS, any number of '(', a subquery, as many ')'.
TVSXExprNodePtr TVSXExpressionParser::ParseExists() {
  const std::int32_t start = Position();
  Skip();
  int parentheses = 0;
  // Counted here and not in ParseSubqueryNode, so that each closing parenthesis can be checked and
  // a missing one reported.
  while (IsKind(tktLeftParenthesis)) {
    Skip();
    ++parentheses;
  }
  // Neither the number of columns nor the number of rows is restricted, as EXISTS only asks
  // whether there is a row.
  TVSXExprNodePtr subquery = ParseSubqueryNode(false, false);
  if (!subquery) {
    Restore(start);
    return nullptr;
  }
  for (int i = 0; i < parentheses; ++i) {
    if (!IsKind(tktRightParenthesis)) RaiseAt(30492, "Missing symbol ')' at line %d, column %d");
    Skip();
  }
  auto node = MakeBooleanNode(m_expression, ekExists);
  node->AddOperand(std::move(subquery));
  return node;
}

TVSXExprNodePtr TVSXExpressionParser::MakeSubquery(bool singleColumn, bool singleRow) {
  TVSXSubqueryFactory* factory = InstalledSubqueryFactory();
  if (!factory) RaiseAt(30510, "Subqueries are not available at line %d, column %d");
  // The guard lives until the node has been constructed, so subqueries nested inside this one's
  // SELECT count towards the same limit.
  TVSXNestingGuard guard(*this);
  // The node works on the same lexer, which leaves m_token out of date; callers must Reload before
  // looking at the next token.
  return std::make_unique<TVSXExprNodeSubquery>(*factory, singleColumn, singleRow, m_expression.Query(), m_lexer);
}

// TRUE, FALSE, or a Boolean parameter.
TVSXExprNodePtr TVSXExpressionParser::ParseTruthLiteral() {
  const bool isTrue = IsKeyword(KeywordId("TRUE"));
  if (isTrue || IsKeyword(KeywordId("FALSE"))) {
    auto node = std::make_unique<TVSXExprNodeConst>();
    node->Result().SetAsBoolean(isTrue);
    Skip();
    return node;
  }
  return ParameterConstant([](const TVSXVariant& value) { return value.DataType() == btLogical; });
}

// Rule 7: a scalar subquery, the NULL literal, or a value expression.
TVSXExprNodePtr TVSXExpressionParser::ParseComparand() {
  return Memoized(Rule::Comparand, [this]() -> TVSXExprNodePtr {
    // The subquery goes first because it gives the parentheses back when no SELECT follows them,
    // so (A + B) still reaches ParseValueExpression whole.
    if (TVSXExprNodePtr subquery = ParseSubqueryNode(true, true)) return subquery;
    if (TVSXExprNodePtr null = ParseNullLiteral()) return null;
    return ParseValueExpression();
  });
}

// NULL, or a parameter whose value is null (typed as the parameter is;
// INTEGER when it has no type).
TVSXExprNodePtr TVSXExpressionParser::ParseNullLiteral() {
  std::uint8_t type = 0;
  if (IsKeyword(kNull)) {
    type = btInteger;
  } else if (IsKind(tktParameter) && m_token.Value && m_token.Value->IsNull()) {
    // Keeping the parameter's own type matters to MakeComparison, which turns = and <> into null
    // tests only for text and date types.
    type = m_token.Value->DataType() != 0 ? m_token.Value->DataType() : static_cast<std::uint8_t>(btInteger);
  } else {
    return nullptr;
  }
  Skip();
  return TVSXExprNodeConst::NullOf(type);
}

// '(' ... '(' SELECT: the subquery node parses the SELECT; the parentheses
// counted before it are skipped after it.
TVSXExprNodePtr TVSXExpressionParser::ParseSubqueryNode(bool singleColumn, bool singleRow) {
  const std::int32_t start = Position();
  int parentheses = 0;
  while (IsKind(tktLeftParenthesis)) {
    Skip();
    ++parentheses;
  }
  if (!IsKeyword(KeywordId("SELECT"))) {
    // Without a SELECT the counted parentheses belong to something else and are returned to the
    // lexer.
    Restore(start);
    return nullptr;
  }
  TVSXExprNodePtr node = MakeSubquery(singleColumn, singleRow);
  Reload();
  for (int i = 0; i < parentheses; ++i) Skip();
  return node;
}

}  // namespace vsx
