// The functions whose syntax this folder parses itself: the one-argument
// string functions (so that UPPER(Name) = 'SMITH' can use an index on Name)
// and the system values LASTAUTOINC and ROWNUM. See function_syntax.h.
#include <string>

#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/expression_parser.h"
#include "engine/sql/parse/function_syntax.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/last_autoinc_source.h"
#include "engine/sql/parse/string_function_node.h"
#include "engine/sql/parse/system_node.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

std::uint8_t StringFunctionKind(std::uint16_t keywordId) noexcept {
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

// F ( string expression ): the closing parenthesis is checked before the
// argument, so UPPER(NULL) reports the missing ')' (the word NULL is no
// string expression) and UPPER() names the token after it.
TVSXExprNodePtr ParseOneArgumentStringFunction(TVSXExpressionParser& parser) {
  const std::uint16_t word = parser.Token().KeywordId;
  const std::string name(SQLKeywords[word]);
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30090, "(");
  TVSXExprNodePtr argument = parser.ParseStringExpression();
  if (!parser.IsKind(tktRightParenthesis)) parser.RaiseExpected(30091, ")");
  parser.Skip();
  if (!argument)
    throw EVSXException::CreateFmt(30092,
                                   "String argument expected for function '%s', but '%s' found at line %d, column %d",
                                   {name, parser.Token().Text, parser.Token().Line, parser.Token().Column});
  auto node = std::make_unique<TVSXExprNodeStringFunction>(StringFunctionKind(word));
  node->AddOperand(std::move(argument));
  return node;
}

TVSXExprNodePtr ParseRowNum(TVSXExpressionParser& parser) {
  parser.Skip();
  return TVSXExprNodeSystem::RowNum();
}

// LASTAUTOINC ( table [MEMORY] , field ): both names are the plain texts of
// their tokens.
TVSXExprNodePtr ParseLastAutoinc(TVSXExpressionParser& parser) {
  TVSXLastAutoincSource* source = InstalledLastAutoincSource();
  if (!source) parser.RaiseAt(30511, "LASTAUTOINC is not available at line %d, column %d");
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30086, "(");
  std::string tableName = parser.Token().Text;
  parser.Skip();
  bool inMemory = parser.Expression().InMemory;
  if (parser.IsKeyword(KeywordId("MEMORY"))) {
    inMemory = true;
    parser.Skip();
  }
  parser.ExpectAndSkip(tktComma, 30334, ",");
  std::string fieldName = parser.Token().Text;
  parser.Skip();
  parser.ExpectAndSkip(tktRightParenthesis, 30089, ")");
  const TVSXExpression& expression = parser.Expression();
  return TVSXExprNodeSystem::LastAutoinc(*source, expression.SessionName, expression.DatabaseName,
                                         std::move(tableName), inMemory, std::move(fieldName));
}

constexpr TVSXFunctionSyntax kBuiltins[] = {
    {KeywordId("UPPER"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("LOWER"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("TRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("LTRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("RTRIM"), fpStringFunction, &ParseOneArgumentStringFunction},
    {KeywordId("ROWNUM"), fpNumericFunction, &ParseRowNum},
    {KeywordId("LASTAUTOINC"), fpNumericFunction, &ParseLastAutoinc},
};

}  // namespace

std::span<const TVSXFunctionSyntax> BuiltinFunctionSyntax() noexcept {
  return kBuiltins;
}

}  // namespace vsx
