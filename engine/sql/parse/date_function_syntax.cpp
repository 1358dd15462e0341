// The syntax of TODATE, TOSTRING and EXTRACT. See function_syntax.h and
// date_function_node.h.
#include <string>

#include "engine/sql/parse/date_function_node.h"
#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"

namespace vsx {
namespace {

constexpr std::string_view kExtractParts = "YEAR or MONTH or DAY or HOUR or MINUTE or SECOND";

// The quoted format text; code when the token is none.
std::string ParseFormat(TVSXExpressionParser& parser, int code) {
  if (!parser.IsKind(tktQuotedString))
    parser.RaiseFound(code, "Const DateFormat string expected, but '%s' found at line %d, column %d");
  std::string format = parser.Token().Text;
  parser.Skip();
  return format;
}

// TOSTRING ( value , or FROM 'format' ).
TVSXExprNodePtr ParseToString(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30093, "(");
  TVSXExprNodePtr value = parser.ParseValueExpression();
  if (!value) RaiseArgumentExpected(parser, 30094, "TOSTRING");
  if (!parser.IsKind(tktComma) && !parser.IsKeyword(KeywordId("FROM"))) parser.RaiseExpected(30095, ",");
  parser.Skip();
  const std::string format = ParseFormat(parser, 30096);
  parser.ExpectAndSkip(tktRightParenthesis, 30097, ")");
  return TVSXExprNodeDateFunction::Formatted(ekToString, std::move(value), format);
}

// TODATE ( text , 'format' ).
TVSXExprNodePtr ParseToDate(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30105, "(");
  TVSXExprNodePtr text = parser.ParseStringExpression();
  if (!text) RaiseArgumentExpected(parser, 30107, "ToDate");
  parser.ExpectAndSkip(tktComma, 30108, ",");
  const std::string format = ParseFormat(parser, 30109);
  parser.ExpectAndSkip(tktRightParenthesis, 30106, ")");
  return TVSXExprNodeDateFunction::Formatted(ekToDate, std::move(text), format);
}

bool ExtractPartOf(std::uint16_t keywordId, TVSXExtractPart& part) noexcept {
  switch (keywordId) {
    case KeywordId("YEAR"): part = epYear; return true;
    case KeywordId("MONTH"): part = epMonth; return true;
    case KeywordId("DAY"): part = epDay; return true;
    case KeywordId("HOUR"): part = epHour; return true;
    case KeywordId("MINUTE"): part = epMinute; return true;
    case KeywordId("SECOND"): part = epSecond; return true;
    default: return false;
  }
}

// EXTRACT ( part FROM primary ). A date value (NOW, CURRENT_DATE, TODATE, a
// date parameter) is taken too where no primary stands: those are no
// primaries, yet the values EXTRACT is most often asked of.
TVSXExprNodePtr ParseExtract(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 20277, "(");
  TVSXExtractPart part = epYear;
  if (!parser.IsKind(tktReservedWord)) parser.RaiseExpected(20278, kExtractParts);
  if (!ExtractPartOf(parser.Token().KeywordId, part)) parser.RaiseExpected(20279, kExtractParts);
  parser.Skip();
  if (!parser.IsKeyword(KeywordId("FROM"))) parser.RaiseExpected(20280, "FROM");
  parser.Skip();
  TVSXExprNodePtr value = parser.ParsePrimary();
  if (!value) value = parser.ParseDateValue();
  if (!value) RaiseArgumentExpected(parser, 20281, "EXTRACT (... FROM ...)");
  parser.ExpectAndSkip(tktRightParenthesis, 20282, ")");
  return TVSXExprNodeDateFunction::Extract(part, std::move(value));
}

constexpr TVSXFunctionSyntax kDateFunctions[] = {
    {KeywordId("TOSTRING"), fpStringFunction, &ParseToString},
    {KeywordId("TODATE"), fpDateValue, &ParseToDate},
    {KeywordId("EXTRACT"), fpNumericFunction, &ParseExtract},
};

}  // namespace

std::span<const TVSXFunctionSyntax> DateFunctionSyntax() noexcept {
  return kDateFunctions;
}

}  // namespace vsx
