// Value expressions and primaries; conditions are in expression_parser.cpp.
// See expression_parser.h.
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "engine/sql/parse/arithmetic_node.h"
#include "engine/sql/parse/date_function_node.h"
#include "engine/sql/parse/expression_parser_p.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/function_syntax.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/string_function_node.h"
#include "engine/storage/base/digit_date_parsing.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/exception.h"

namespace vsx {
namespace {

// The lexer makes operator characters words of their own; none of them
// names a field.
bool IsOperatorText(std::string_view text) noexcept {
  return text == "+" || text == "-" || text == "*" || text == "/" || text == "=" || text == "<>" || text == "<" ||
         text == ">" || text == "<=" || text == ">=" || text == "||" || text == "|";
}

bool IsNameToken(const TToken& token) noexcept {
  return token.Kind == tktBracketedString || token.Kind == tktReservedWord ||
         (token.Kind == tktString && !IsOperatorText(token.Text));
}

std::unique_ptr<TVSXExprNodeArithmetic> Negation(TVSXExprNodePtr operand) {
  auto node = std::make_unique<TVSXExprNodeArithmetic>(ekNegate);
  node->AddOperand(std::move(operand));
  return node;
}

}  // namespace

// Rule 8, in order: numeric expression, date arithmetic, date value, string
// expression, truth literal, NULL literal, MIMETOBIN.
TVSXExprNodePtr TVSXExpressionParser::ParseValueExpression() {
  TVSXNestingGuard guard(*this);
  return Memoized(Rule::ValueExpression, [this]() -> TVSXExprNodePtr {
    if (TVSXExprNodePtr node = ParseNumericExpression()) return node;
    if (TVSXExprNodePtr node = ParseDateArithmetic()) return node;
    if (TVSXExprNodePtr node = ParseDateValue()) return node;
    if (TVSXExprNodePtr node = ParseStringExpression()) return node;
    if (TVSXExprNodePtr node = ParseTruthLiteral()) return node;
    if (TVSXExprNodePtr node = ParseNullLiteral()) return node;
    return ParseFunctionAt(fpValueExpression);
  });
}

// Rule 9: terms joined by + and - into one sum node; the factor rule reads
// the sign, so a term after "-" is a negation. A "||" after a term leaves the
// text to the string rule.
TVSXExprNodePtr TVSXExpressionParser::ParseNumericExpression() {
  return Memoized(Rule::NumericExpression, [this]() -> TVSXExprNodePtr {
    TVSXExprNodePtr first = ParseTerm();
    if (!first || IsSymbol("||")) return nullptr;
    if (!IsSymbol("+") && !IsSymbol("-")) return first;
    auto sum = std::make_unique<TVSXExprNodeArithmetic>(ekSum);
    sum->AddOperand(std::move(first));
    while (IsSymbol("+") || IsSymbol("-")) {
      TVSXExprNodePtr next = ParseTerm();
      if (!next || IsSymbol("||")) return nullptr;
      sum->AddOperand(std::move(next));
    }
    return sum;
  });
}

// Rule 10: factors joined by * and /, left to right. A run of * extends one
// product (which multiplies by every further operand in turn); / stays
// binary, so the chain's depth is checked.
TVSXExprNodePtr TVSXExpressionParser::ParseTerm() {
  TVSXExprNodePtr left = ParseFactor();
  if (!left) return nullptr;
  while (IsSymbol("*") || IsSymbol("/")) {
    const std::uint8_t kind = IsSymbol("*") ? ekMultiply : ekDivide;
    Skip();
    TVSXExprNodePtr right = ParseFactor();
    if (!right) return nullptr;
    if (kind == ekMultiply && left->Kind() == ekMultiply) {
      left->AddOperand(std::move(right));
      continue;
    }
    auto node = std::make_unique<TVSXExprNodeArithmetic>(kind);
    node->AddOperand(std::move(left));
    node->AddOperand(std::move(right));
    if (node->Depth() > kMaxTreeDepth) RaiseAt(30508, "Expression is nested too deeply at line %d, column %d");
    left = std::move(node);
  }
  return left;
}

// Rule 11: one optional sign.
TVSXExprNodePtr TVSXExpressionParser::ParseFactor() {
  const std::int32_t start = Position();
  const bool negate = IsSymbol("-");
  if (negate || IsSymbol("+")) Skip();
  TVSXExprNodePtr primary = ParseNumericPrimary();
  if (!primary) {
    Restore(start);
    return nullptr;
  }
  if (negate) return Negation(std::move(primary));
  return primary;
}

// Rule 12: a primary that is no non-numeric constant, else a function call.
TVSXExprNodePtr TVSXExpressionParser::ParseNumericPrimary() {
  const std::int32_t start = Position();
  if (TVSXExprNodePtr primary = ParsePrimary()) {
    TVSXExprNodeConst* constant = AsConst(primary.get());
    if (!constant || constant->Result().IsNumeric()) return primary;
    Restore(start);
    return nullptr;
  }
  return ParseFunctionAt(fpNumericFunction);
}

// Rule 13, in order: numeric literal, other literal, field reference,
// aggregate, subquery, COALESCE / CASE, ( value ), CAST. The function words
// cannot start any other alternative, so one look-up serves them all.
TVSXExprNodePtr TVSXExpressionParser::ParsePrimary() {
  return Memoized(Rule::Primary, [this]() -> TVSXExprNodePtr {
    if (TVSXExprNodePtr node = ParseNumericLiteral()) return node;
    if (TVSXExprNodePtr node = ParseOtherLiteral()) return node;
    if (TVSXExprNodePtr node = ParseFieldReference()) return node;
    if (TVSXExprNodePtr node = ParseFunctionAt(fpPrimary)) return node;
    if (TVSXExprNodePtr node = ParseSubqueryNode(true, false)) return node;
    return ParseParenthesizedValue();
  });
}

// An integer literal is LARGEINT, narrowed to INTEGER below 2147483647; a
// float literal DOUBLE; a numeric parameter a copy of its value.
TVSXExprNodePtr TVSXExpressionParser::ParseNumericLiteral() {
  if (!IsKind(tktInt) && !IsKind(tktFloat))
    return ParameterConstant([](const TVSXVariant& value) { return value.IsNumeric(); });
  const std::string& text = m_token.Text;
  auto node = std::make_unique<TVSXExprNodeConst>();
  if (IsKind(tktInt)) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
      RaiseFound(30512, "Invalid numeric constant '%s' at line %d, column %d");
    if (value < 2147483647) {
      node->Result().SetAsInteger(static_cast<std::int32_t>(value));
    } else {
      node->Result().SetAsLargeint(value);
    }
  } else {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
      RaiseFound(30513, "Invalid numeric constant '%s' at line %d, column %d");
    node->Result().SetAsDouble(value);
  }
  Skip();
  return node;
}

// A quoted text, a text or BLOB parameter, or a DATE / TIME / TIMESTAMP
// literal.
TVSXExprNodePtr TVSXExpressionParser::ParseOtherLiteral() {
  if (IsKind(tktQuotedString)) {
    auto node = std::make_unique<TVSXExprNodeConst>();
    node->Result().Clear(btString);
    node->Result().SetAsString(m_token.Text);
    Skip();
    return node;
  }
  if (TVSXExprNodePtr node =
          ParameterConstant([](const TVSXVariant& value) { return value.IsString() || value.IsBLOB(); }))
    return node;
  if (IsKeyword(KeywordId("DATE")) || IsKeyword(KeywordId("TIME")) || IsKeyword(KeywordId("TIMESTAMP")))
    return ParseDateLiteral();
  return nullptr;
}

TVSXExprNodePtr TVSXExpressionParser::ParseDateLiteral() {
  const bool isDate = IsKeyword(KeywordId("DATE"));
  const bool isTime = IsKeyword(KeywordId("TIME"));
  Skip();
  if (!IsKind(tktQuotedString)) {
    if (isDate) RaiseFound(20283, "Date string expected \"YYYY-MM-DD\", but found \"%s\" at line %d, column %d");
    RaiseFound(isTime ? 20285 : 20287, "Time string expected \"HH:MM:SS\", but found \"%s\" at line %d, column %d");
  }
  const int badTextCode = isDate ? 20284 : (isTime ? 20286 : 20288);
  const char* expected = isTime ? "HH:MM:SS" : "YYYY-MM-DD";
  platform::TDateTime value = 0;
  bool parsed = false;
  try {
    parsed = isDate   ? TryParseDateDigits(m_token.Text, value)
             : isTime ? TryParseTimeDigits(m_token.Text, value)
                      : TryParseDateTimeDigits(m_token.Text, value);
  } catch (const platform::Exception&) {
    parsed = false;  // digit groups that name no real date or time
  }
  if (!parsed) RaiseExpected(badTextCode, expected);
  auto node = std::make_unique<TVSXExprNodeConst>();
  if (isDate) {
    node->Result().SetAsDate(value);
  } else if (isTime) {
    node->Result().SetAsTime(value);
  } else {
    node->Result().SetAsDateTime(value);
  }
  Skip();
  return node;
}

// name, [name], table.name or table.[reserved word]; not a reserved word on
// its own, and not before '(' (a function call).
TVSXExprNodePtr TVSXExpressionParser::ParseFieldReference() {
  if (!IsNameToken(m_token) || (IsKind(tktReservedWord) && m_token.KeywordId != kNoKeyword)) return nullptr;
  const std::int32_t start = Position();
  std::string tableName;
  std::string fieldName = m_token.Text;
  Skip();
  if (IsKind(tktDot)) {
    Skip();
    if (!IsNameToken(m_token)) {
      Restore(start);
      return nullptr;
    }
    tableName = std::move(fieldName);
    fieldName = m_token.Text;
    Skip();
  }
  if (IsKind(tktLeftParenthesis)) {
    Restore(start);
    return nullptr;
  }
  return std::make_unique<TVSXExprNodeField>(m_expression.Cursor(), std::move(fieldName), std::move(tableName));
}

TVSXExprNodePtr TVSXExpressionParser::ParseParenthesizedValue() {
  if (!IsKind(tktLeftParenthesis)) return nullptr;
  const std::int32_t start = Position();
  Skip();
  TVSXExprNodePtr inner = ParseValueExpression();
  if (!inner || !IsKind(tktRightParenthesis)) {
    Restore(start);
    return nullptr;
  }
  Skip();
  return inner;
}

// Rule 14: date value +/- value, or text - date value; else, past one token,
// '(' date arithmetic, one more token and ')'.
TVSXExprNodePtr TVSXExpressionParser::ParseDateArithmetic() {
  TVSXNestingGuard guard(*this);
  return Memoized(Rule::DateArithmetic, [this]() -> TVSXExprNodePtr {
    const std::int32_t start = Position();
    if (TVSXExprNodePtr date = ParseDateValue()) {
      if (IsSymbol("+") || IsSymbol("-")) {
        const bool minus = IsSymbol("-");
        Skip();
        if (TVSXExprNodePtr value = ParseValueExpression()) {
          auto sum = std::make_unique<TVSXExprNodeArithmetic>(ekSum);
          sum->AddOperand(std::move(date));
          sum->AddOperand(minus ? Negation(std::move(value)) : std::move(value));
          return sum;
        }
      }
    }
    Restore(start);
    if (TVSXExprNodePtr text = ParseStringExpression()) {
      if (IsSymbol("-")) {
        Skip();
        if (TVSXExprNodePtr date = ParseDateValue()) {
          auto sum = std::make_unique<TVSXExprNodeArithmetic>(ekSum);
          sum->AddOperand(std::move(text));
          sum->AddOperand(Negation(std::move(date)));
          return sum;
        }
      }
    }
    Restore(start);
    if (AtEnd()) return nullptr;
    Skip();
    if (!IsKind(tktLeftParenthesis)) return nullptr;
    Skip();
    TVSXExprNodePtr inner = ParseDateArithmetic();
    if (!inner) return nullptr;
    Skip();
    if (!IsKind(tktRightParenthesis)) RaiseExpected(30501, ")");
    Skip();
    return inner;
  });
}

// Rule 15: the clock values, TODATE, or a date or time parameter.
TVSXExprNodePtr TVSXExpressionParser::ParseDateValue() {
  std::uint8_t kind = 0;
  if (IsKeyword(KeywordId("SYSDATE")) || IsKeyword(KeywordId("NOW")) || IsKeyword(KeywordId("CURRENT_TIMESTAMP")))
    kind = ekNow;
  else if (IsKeyword(KeywordId("CURRENT_TIME")))
    kind = ekCurrentTime;
  else if (IsKeyword(KeywordId("CURRENT_DATE")))
    kind = ekCurrentDate;
  if (kind != 0) {
    Skip();
    return std::make_unique<TVSXExprNodeDateFunction>(kind);
  }
  if (TVSXExprNodePtr node = ParseFunctionAt(fpDateValue)) return node;
  return ParameterConstant([](const TVSXVariant& value) { return value.IsDateTime(); });
}

// Rule 16: string operands joined by || or + into one concatenation. A
// value that is no string operand (a numeric function) ends it and is left
// to the caller; an operator followed by no value at all is a syntax error,
// not a concatenation of one operand.
TVSXExprNodePtr TVSXExpressionParser::ParseStringExpression() {
  return Memoized(Rule::StringExpression, [this]() -> TVSXExprNodePtr {
    TVSXExprNodePtr first = ParseStringOperand();
    if (!first || (!IsSymbol("||") && !IsSymbol("+"))) return first;
    auto concat = std::make_unique<TVSXExprNodeStringFunction>(ekConcat);
    concat->AddOperand(std::move(first));
    while (IsSymbol("||") || IsSymbol("+")) {
      const std::string symbol = m_token.Text;
      Skip();
      if (TVSXExprNodePtr next = ParseStringOperand()) {
        concat->AddOperand(std::move(next));
        continue;
      }
      const std::int32_t at = Position();
      const bool valueFollows = !AtEnd() && ParseValueExpression() != nullptr;
      Restore(at);
      if (!valueFollows)
        throw EVSXException::CreateFmt(30550, "Operand of '%s' expected, but '%s' found at line %d, column %d",
                                       {symbol, m_token.Text, m_token.Line, m_token.Column});
    }
    return concat;
  });
}

TVSXExprNodePtr TVSXExpressionParser::ParseStringOperand() {
  if (TVSXExprNodePtr primary = ParsePrimary()) return primary;
  if (TVSXExprNodePtr function = ParseFunctionAt(fpStringFunction)) return function;
  return ParseDateValue();
}

TVSXExprNodePtr TVSXExpressionParser::ParseFunctionAt(std::uint8_t place) {
  if (!IsKind(tktReservedWord)) return nullptr;
  const std::uint16_t word = m_token.KeywordId;
  if (TVSXFunctionParse parse = FindFunctionSyntax(word, static_cast<TVSXFunctionPlace>(place))) {
    const std::int32_t start = Position();
    TVSXNestingGuard guard(*this);
    TVSXExprNodePtr node = parse(*this);
    if (!node) Restore(start);
    return node;
  }
  if (IsFunctionKeyword(word) && !HasFunctionSyntax(word))
    RaiseWith(30509, "Function '%s' is not available at line %d, column %d", SQLKeywords[word]);
  return nullptr;
}

}  // namespace vsx
