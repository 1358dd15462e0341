// engine/sql/parse/expression_parser.h
// TVSXExpressionParser: the grammar of search conditions and value
// expressions over the tokens of one statement of a TVSXLexer. TVSXExpression
// runs it; the parsers of the SQL functions (function_syntax.h) call its
// rules and token helpers for their arguments.
//
// Backtracking recursive descent: a rule returns a node, or null having
// consumed nothing (it restores the lexer position itself); a rule that has
// matched its leading keyword but finds a malformed rest raises at once.
// Alternatives are tried in a fixed order from the same position.
//
// Precedence, loosest first: OR (one n-ary node per chain); AND (one n-ary
// node per AND term); NOT (once); IS [NOT] TRUE / FALSE / UNKNOWN; one predicate
// (comparison, quantified comparison, LIKE, IS [NOT] NULL, BETWEEN, IN,
// EXISTS); the value expression alternatives (numeric, date arithmetic, date
// value, string concatenation, truth literal, NULL); + and - (one n-ary sum);
// * and / (left to right: a run of * is one n-ary product, / is binary);
// unary + and -; primaries and functions.
//
// Bounds, so that outside text can never exhaust the parser:
//  * Nesting (parentheses, nested conditions and function arguments, also
//    across the subqueries parsed meanwhile on the same thread) deeper than
//    kMaxNesting raises 30508 "Expression is nested too deeply at line %d,
//    column %d" instead of overflowing the stack; so does a tree deeper than
//    kMaxTreeDepth (a long chain of divisions), since evaluating and freeing
//    a tree recurse through it. OR, AND, +, * and || build one n-ary node per
//    chain, so long lists of terms (ID = 1 OR ID = 2 OR ...) stay flat.
//  * A rule that failed at a position fails there again at once: the
//    backtracking never retries the same rule at the same token, so the work
//    stays polynomial in the text's length.
// Concatenation: || or + with no value after it raises 30550 "Operand of '%s'
// expected, but '%s' found at line %d, column %d" (1 + FROM is no value).
// Numeric literals: an integer out of the 64-bit range raises 30512, a float
// that is no finite number 30513 ("Invalid numeric constant '%s' at line %d,
// column %d").
//
// Past the end of the statement the current token has kind tktNone and an
// empty text but the line and column of the statement's last token, so that
// errors there point at it.
// Threads: one parse at a time per parser; the depth bound is per thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/sql/parse/expr_node.h"
#include "engine/sql/parse/lexer_token.h"

namespace vsx {

class TVSXExpression;
class TVSXLexer;

class TVSXExpressionParser {
 public:
  static constexpr int kMaxNesting = 96;
  static constexpr int kMaxTreeDepth = 512;

  // The lexer must be on the statement to parse; the parse starts at its
  // current token.
  TVSXExpressionParser(TVSXExpression& expression, TVSXLexer& lexer);
  TVSXExpressionParser(const TVSXExpressionParser&) = delete;
  TVSXExpressionParser& operator=(const TVSXExpressionParser&) = delete;

  TVSXExpression& Expression() const noexcept { return m_expression; }
  TVSXLexer& Lexer() const noexcept { return m_lexer; }

  // Tokens.
  const TToken& Token() const noexcept { return m_token; }
  void Skip();
  std::int32_t Position() const noexcept;
  void Restore(std::int32_t position);
  // Reads the lexer's current token again (after another parser moved it).
  void Reload();
  bool AtEnd() const noexcept { return m_token.Kind == tktNone; }
  bool IsKeyword(std::uint16_t keywordId) const noexcept { return TokenIsKeyword(m_token, keywordId); }
  // An operator token ("=", "||", "*"...): the lexer makes these words.
  bool IsSymbol(std::string_view text) const noexcept { return m_token.Kind == tktString && m_token.Text == text; }
  bool IsKind(TTokenType kind) const noexcept { return m_token.Kind == kind; }

  // Errors at the current token.
  // "Token '%s' expected, but '%s' found at line %d, column %d".
  [[noreturn]] void RaiseExpected(int code, std::string_view expected) const;
  // A pattern with "%s" for the token's text, then "%d" line and "%d" column.
  [[noreturn]] void RaiseFound(int code, std::string_view pattern) const;
  // A pattern with "%s" for arg, then line and column.
  [[noreturn]] void RaiseWith(int code, std::string_view pattern, std::string_view arg) const;
  // A pattern with only the line and column.
  [[noreturn]] void RaiseAt(int code, std::string_view pattern) const;
  // Requires the current token to be of kind (else RaiseExpected with
  // expected) and skips it.
  void ExpectAndSkip(TTokenType kind, int code, std::string_view expected);
  // The generic step: skips, then tells whether the new token is of one of
  // kinds; when it is not and raise is set, 30063 "Unexpected end of SQL
  // command found at line %d, column %d" past the end, else 30064
  // "Unexpected token '%s' found at line %d, column %d".
  bool SkipExpecting(std::initializer_list<TTokenType> kinds, bool raise);

  // The rules the function parsers use.
  TVSXExprNodePtr ParseSearchCondition();
  TVSXExprNodePtr ParseValueExpression();
  TVSXExprNodePtr ParseNumericExpression();
  TVSXExprNodePtr ParseStringExpression();
  TVSXExprNodePtr ParsePrimary();
  TVSXExprNodePtr ParseDateValue();
  // A subquery node over the SELECT at the current token (the lexer is left
  // after it; Reload then reads the token there); without the statement
  // layer 30510 "Subqueries are not available at line %d, column %d".
  TVSXExprNodePtr MakeSubquery(bool singleColumn, bool singleRow);

 private:
  friend class TVSXNestingGuard;
  enum class Rule : std::uint8_t;

  // Runs parse once per position: a failure is remembered.
  template <class Parse>
  TVSXExprNodePtr Memoized(Rule rule, Parse&& parse);

  TVSXExprNodePtr ParseAndTerm();
  // Operands joined by keyword into one n-ary node of kind; a keyword with
  // no operand after it raises missingCode.
  TVSXExprNodePtr ParseBooleanChain(std::uint8_t kind, std::uint16_t keyword,
                                    TVSXExprNodePtr (TVSXExpressionParser::*parseOperand)(), int missingCode);
  // A constant copy of a parameter whose value accepts takes, or null.
  template <class Accepts>
  TVSXExprNodePtr ParameterConstant(Accepts&& accepts);
  TVSXExprNodePtr ParseNotFactor();
  TVSXExprNodePtr ParseTruthTest();
  TVSXExprNodePtr ParseConditionPrimary();
  TVSXExprNodePtr ParsePredicate();
  TVSXExprNodePtr ParsePredicateAfter(TVSXExprNodePtr comparand);
  TVSXExprNodePtr ParseComparisonRest(TVSXExprNodePtr left, std::uint8_t kind);
  TVSXExprNodePtr ParseLikeRest(TVSXExprNodePtr value, bool negated);
  TVSXExprNodePtr ParseBetweenRest(TVSXExprNodePtr value, bool negated);
  TVSXExprNodePtr ParseInRest(TVSXExprNodePtr value, bool negated);
  TVSXExprNodePtr ParseExists();
  TVSXExprNodePtr ParseTruthLiteral();
  TVSXExprNodePtr ParseComparand();
  TVSXExprNodePtr ParseNullLiteral();
  TVSXExprNodePtr ParseSubqueryNode(bool singleColumn, bool singleRow);
  TVSXExprNodePtr ParseTerm();
  TVSXExprNodePtr ParseFactor();
  TVSXExprNodePtr ParseNumericPrimary();
  TVSXExprNodePtr ParseNumericLiteral();
  TVSXExprNodePtr ParseOtherLiteral();
  TVSXExprNodePtr ParseDateLiteral();
  TVSXExprNodePtr ParseFieldReference();
  TVSXExprNodePtr ParseParenthesizedValue();
  TVSXExprNodePtr ParseDateArithmetic();
  TVSXExprNodePtr ParseStringOperand();
  // A function of the dialect at place (function_syntax.h), or null.
  TVSXExprNodePtr ParseFunctionAt(std::uint8_t place);
  // The comparison operator of the current token (1-6), or 0.
  std::uint8_t ComparisonOperator() const noexcept;
  // Makes a comparison of two comparands, or IS [NOT] NULL when one is a
  // field and the other a NULL text or date constant.
  TVSXExprNodePtr MakeComparison(std::uint8_t kind, TVSXExprNodePtr left, TVSXExprNodePtr right);

  TVSXExpression& m_expression;
  TVSXLexer& m_lexer;
  TToken m_token;
  std::unordered_set<std::uint64_t> m_failed;
};

}  // namespace vsx
