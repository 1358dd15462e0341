// The syntax of the aggregates: COUNT ( * ), and COUNT, AVG, MAX, MIN or SUM
// with an optional DISTINCT before the '(' or, as most SQL is written, right
// after it. See function_syntax.h and aggregate_node.h.
#include "engine/sql/parse/aggregate_node.h"
#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"

namespace vsx {
namespace {

constexpr std::uint16_t kDistinct = KeywordId("DISTINCT");

template <std::uint8_t Kind>
TVSXExprNodePtr ParseAggregate(TVSXExpressionParser& parser) {
  const std::string_view name = OperatorText(Kind);
  parser.Skip();
  if constexpr (Kind == ekAggCount) {
    // COUNT ( * ): the star alone, no DISTINCT.
    const std::int32_t start = parser.Position();
    if (parser.IsKind(tktLeftParenthesis)) {
      parser.Skip();
      if (parser.IsSymbol("*")) {
        parser.Skip();
        parser.ExpectAndSkip(tktRightParenthesis, 30073, ")");
        return std::make_unique<TVSXExprNodeAggregated>(ekAggCountStar, nullptr, false);
      }
      parser.Restore(start);
    }
  }
  bool distinct = parser.IsKeyword(kDistinct);
  if (distinct) parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30074, "(");
  if (!distinct && parser.IsKeyword(kDistinct)) {
    distinct = true;
    parser.Skip();
  }
  TVSXExprNodePtr argument = parser.ParseValueExpression();
  if (!argument) RaiseArgumentExpected(parser, 30102, name);
  parser.ExpectAndSkip(tktRightParenthesis, 30075, ")");
  return std::make_unique<TVSXExprNodeAggregated>(Kind, std::move(argument), distinct);
}

constexpr TVSXFunctionSyntax kAggregates[] = {
    {KeywordId("COUNT"), fpPrimary, &ParseAggregate<ekAggCount>},
    {KeywordId("AVG"), fpPrimary, &ParseAggregate<ekAggAvg>},
    {KeywordId("MAX"), fpPrimary, &ParseAggregate<ekAggMax>},
    {KeywordId("MIN"), fpPrimary, &ParseAggregate<ekAggMin>},
    {KeywordId("SUM"), fpPrimary, &ParseAggregate<ekAggSum>},
};

}  // namespace

std::span<const TVSXFunctionSyntax> AggregateFunctionSyntax() noexcept {
  return kAggregates;
}

}  // namespace vsx
