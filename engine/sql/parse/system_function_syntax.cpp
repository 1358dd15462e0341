// The syntax of the system values LASTAUTOINC and ROWNUM and of MIMETOBIN.
// See function_syntax.h, system_node.h and blob_node.h.
#include <string>

#include "engine/sql/parse/blob_node.h"
#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/last_autoinc_source.h"
#include "engine/sql/parse/system_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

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

// MIMETOBIN ( 'base64 text' ).
TVSXExprNodePtr ParseMimeToBin(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30479, "(");
  if (!parser.IsKind(tktQuotedString)) RaiseStringArgumentExpected(parser, 30480, "MimeToBin()");
  auto text = std::make_unique<TVSXExprNodeConst>();
  text->Result().Clear(btString);
  text->Result().SetAsString(parser.Token().Text);
  parser.Skip();
  parser.ExpectAndSkip(tktRightParenthesis, 30481, ")");
  return std::make_unique<TVSXExprNodeBlob>(std::move(text));
}

constexpr TVSXFunctionSyntax kSystemFunctions[] = {
    {KeywordId("ROWNUM"), fpNumericFunction, &ParseRowNum},
    {KeywordId("LASTAUTOINC"), fpNumericFunction, &ParseLastAutoinc},
    {KeywordId("MIMETOBIN"), fpValueExpression, &ParseMimeToBin},
};

}  // namespace

std::span<const TVSXFunctionSyntax> SystemFunctionSyntax() noexcept {
  return kSystemFunctions;
}

}  // namespace vsx
