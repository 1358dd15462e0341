// The syntax of CAST, CASE and COALESCE, primaries of the grammar. See
// function_syntax.h, cast_node.h and case_node.h.
#include <string>

#include "engine/sql/parse/case_node.h"
#include "engine/sql/parse/cast_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

constexpr std::uint16_t kWhen = KeywordId("WHEN");
constexpr std::uint16_t kThen = KeywordId("THEN");
constexpr std::uint16_t kElse = KeywordId("ELSE");
constexpr std::uint16_t kEnd = KeywordId("END");

// CAST ( NULL or value [ , or AS ] type [ ( length ) ] ). Without '(' or a
// value it is no CAST: the rule fails and the grammar goes on.
TVSXExprNodePtr ParseCast(TVSXExpressionParser& parser) {
  parser.Skip();
  if (!parser.IsKind(tktLeftParenthesis)) return nullptr;
  parser.Skip();
  TVSXExprNodePtr value = parser.ParseValueExpression();
  if (!value) return nullptr;
  if (parser.IsKind(tktComma) || parser.IsKeyword(KeywordId("AS"))) parser.Skip();
  const std::uint8_t type = AdvancedTypeByName(parser.Token().Text);
  if (!IsConvertibleAdvancedType(type))
    throw EVSXException::CreateFmt(30077, "Cannot convert an expression to specified type: '%s'",
                                   {AdvancedTypeName(type)});
  parser.Skip();
  TVSXExprNodePtr length;
  if (parser.IsKind(tktLeftParenthesis)) {
    parser.Skip();
    length = parser.ParseNumericExpression();
    if (!length) RaiseArgumentExpected(parser, 30528, "CAST");
    parser.ExpectAndSkip(tktRightParenthesis, 30465, ")");
  }
  parser.ExpectAndSkip(tktRightParenthesis, 30076, ")");
  return std::make_unique<TVSXExprNodeCast>(type, std::move(value), std::move(length));
}

// COALESCE ( value { [ , ] value } ).
TVSXExprNodePtr ParseCoalesce(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 20275, "(");
  if (parser.IsKind(tktRightParenthesis))
    parser.RaiseAt(20276, "COALESCE arguments are missing at line %d, column %d");
  auto node = TVSXExprNodeCase::Coalesce();
  while (!parser.IsKind(tktRightParenthesis)) {
    TVSXExprNodePtr argument = parser.ParseValueExpression();
    if (!argument) RaiseArgumentExpected(parser, 30521, "COALESCE");
    node->AddArgument(std::move(argument));
    if (parser.IsKind(tktComma)) parser.Skip();
  }
  parser.Skip();
  return node;
}

// A value after a keyword of CASE, or code with pattern naming what was
// found instead.
TVSXExprNodePtr CaseValue(TVSXExpressionParser& parser, int code, std::string_view pattern) {
  TVSXExprNodePtr value = parser.ParseValueExpression();
  if (!value) parser.RaiseFound(code, pattern);
  return value;
}

constexpr std::string_view kWhenExpression =
    "When Expression for CASE function expected, but '%s' found at line %d, column %d";
constexpr std::string_view kElseExpression =
    "'Else Result Expression' for CASE function expected, but '%s' found at line %d, column %d";

// [ ELSE value ] END, after the WHEN ... THEN pairs.
TVSXExprNodePtr FinishCase(TVSXExpressionParser& parser, std::unique_ptr<TVSXExprNodeCase> node, int missingElse,
                           int missingEnd) {
  if (parser.IsKeyword(kElse)) {
    parser.Skip();
    node->SetElse(CaseValue(parser, missingElse, kElseExpression));
  }
  if (!parser.IsKeyword(kEnd)) parser.RaiseExpected(missingEnd, "END");
  parser.Skip();
  return node;
}

// CASE WHEN condition THEN value { WHEN ... } [ ELSE value ] END.
TVSXExprNodePtr ParseSearchedCase(TVSXExpressionParser& parser) {
  auto node = TVSXExprNodeCase::SearchedCase();
  while (parser.IsKeyword(kWhen)) {
    parser.Skip();
    TVSXExprNodePtr condition = parser.ParseSearchCondition();
    if (!condition)
      parser.RaiseFound(30474, "Search Condition for CASE function expected, but '%s' found at line %d, column %d");
    if (!parser.IsKeyword(kThen)) parser.RaiseExpected(30475, "THEN");
    parser.Skip();
    node->AddWhen(std::move(condition), CaseValue(parser, 30476, kWhenExpression));
  }
  return FinishCase(parser, std::move(node), 30477, 30478);
}

// CASE input WHEN value THEN value { WHEN ... } [ ELSE value ] END, or the
// searched form when WHEN follows CASE at once.
TVSXExprNodePtr ParseCase(TVSXExpressionParser& parser) {
  parser.Skip();
  if (parser.IsKeyword(kWhen)) return ParseSearchedCase(parser);
  TVSXExprNodePtr input = parser.ParseValueExpression();
  if (!input)
    parser.RaiseFound(30467, "Input expression for CASE function expected, but '%s' found at line %d, column %d");
  auto node = TVSXExprNodeCase::SimpleCase(std::move(input));
  if (!parser.IsKeyword(kWhen)) parser.RaiseExpected(30468, "WHEN");
  while (parser.IsKeyword(kWhen)) {
    parser.Skip();
    TVSXExprNodePtr when = CaseValue(parser, 30469, kWhenExpression);
    if (!parser.IsKeyword(kThen)) parser.RaiseExpected(30470, "THEN");
    parser.Skip();
    node->AddWhen(std::move(when), CaseValue(parser, 30469, kWhenExpression));
  }
  return FinishCase(parser, std::move(node), 30471, 30472);
}

constexpr TVSXFunctionSyntax kCastAndCase[] = {
    {KeywordId("CAST"), fpPrimary, &ParseCast},
    {KeywordId("COALESCE"), fpPrimary, &ParseCoalesce},
    {KeywordId("CASE"), fpPrimary, &ParseCase},
};

}  // namespace

std::span<const TVSXFunctionSyntax> CastAndCaseSyntax() noexcept {
  return kCastAndCase;
}

}  // namespace vsx
