// The syntax of the string functions: UPPER, LOWER, TRIM, LTRIM, RTRIM,
// LENGTH, POS (also POSITION) and SUBSTRING. See function_syntax.h and
// string_function_node.h.
#include <string>

#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/string_function_node.h"

namespace vsx {
namespace {

std::uint8_t OneArgumentKind(std::uint16_t keywordId) noexcept {
  switch (keywordId) {
    case KeywordId("UPPER"):
      return ekUpper;
    case KeywordId("LOWER"):
      return ekLower;
    case KeywordId("TRIM"):
      return ekTrim;
    case KeywordId("LTRIM"):
      return ekLTrim;
    default:
      return ekRTrim;
  }
}

TVSXExprNodePtr StringFunction(std::uint8_t kind, TVSXExprNodePtr a, TVSXExprNodePtr b = nullptr,
                               TVSXExprNodePtr c = nullptr) {
  auto node = std::make_unique<TVSXExprNodeStringFunction>(kind);
  node->AddOperand(std::move(a));
  if (b) node->AddOperand(std::move(b));
  if (c) node->AddOperand(std::move(c));
  return node;
}

// F ( string expression ): the closing parenthesis is checked before the
// argument, so UPPER(NULL) reports the missing ')' (the word NULL is no
// string expression) and UPPER() names the token after it.
TVSXExprNodePtr ParseOneArgumentStringFunction(TVSXExpressionParser& parser) {
  const std::uint16_t word = parser.Token().KeywordId;
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30090, "(");
  TVSXExprNodePtr argument = parser.ParseStringExpression();
  if (!parser.IsKind(tktRightParenthesis)) parser.RaiseExpected(30091, ")");
  parser.Skip();
  if (!argument) RaiseStringArgumentExpected(parser, 30092, SQLKeywords[word]);
  return StringFunction(OneArgumentKind(word), std::move(argument));
}

// LENGTH ( string expression ).
TVSXExprNodePtr ParseLength(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30083, "(");
  TVSXExprNodePtr argument = parser.ParseStringExpression();
  if (!argument) RaiseArgumentExpected(parser, 30085, "LENGTH");
  parser.ExpectAndSkip(tktRightParenthesis, 30084, ")");
  return StringFunction(ekLength, std::move(argument));
}

// POS ( needle , or IN text ); POSITION is the same function.
TVSXExprNodePtr ParsePos(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30078, "(");
  TVSXExprNodePtr needle = parser.ParseStringExpression();
  if (!needle) RaiseArgumentExpected(parser, 30079, "POS");
  if (!parser.IsKind(tktComma) && !parser.IsKeyword(KeywordId("IN"))) parser.RaiseExpected(30080, ",' or 'IN");
  parser.Skip();
  TVSXExprNodePtr text = parser.ParseStringExpression();
  if (!text) RaiseArgumentExpected(parser, 30081, "POS");
  parser.ExpectAndSkip(tktRightParenthesis, 30082, ")");
  return StringFunction(ekPos, std::move(needle), std::move(text));
}

// SUBSTRING ( text , or FROM start [ , or FOR length ] ).
TVSXExprNodePtr ParseSubstring(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30098, "(");
  TVSXExprNodePtr text = parser.ParseStringExpression();
  if (!text) RaiseArgumentExpected(parser, 30099, "SUBSTRING");
  if (!parser.IsKind(tktComma) && !parser.IsKeyword(KeywordId("FROM"))) parser.RaiseExpected(30100, ",' or 'from");
  parser.Skip();
  TVSXExprNodePtr start = parser.ParseNumericExpression();
  if (!start) RaiseArgumentExpected(parser, 30101, "SUBSTRING");
  TVSXExprNodePtr length;
  if (parser.IsKind(tktComma) || parser.IsKeyword(KeywordId("FOR"))) {
    parser.Skip();
    length = parser.ParseNumericExpression();
    if (!length) RaiseArgumentExpected(parser, 30527, "SUBSTRING");
  } else if (!parser.IsKind(tktRightParenthesis)) {
    parser.RaiseExpected(30103, ")' or ',' or 'FOR");
  }
  parser.ExpectAndSkip(tktRightParenthesis, 30104, ")");
  return StringFunction(ekSubstring, std::move(text), std::move(start), std::move(length));
}

constexpr TVSXFunctionSyntax kStringFunctions[] = {
    {KeywordId("UPPER"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("LOWER"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("TRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("LTRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("RTRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("SUBSTRING"), fpStringFunction, &ParseSubstring},
    {KeywordId("LENGTH"), fpNumericFunction, &ParseLength},
    {KeywordId("POS"), fpNumericFunction, &ParsePos},
    {KeywordId("POSITION"), fpNumericFunction, &ParsePos},
};

}  // namespace

std::span<const TVSXFunctionSyntax> StringFunctionSyntax() noexcept {
  return kStringFunctions;
}

}  // namespace vsx
