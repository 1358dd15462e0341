/*
 * Makes a fresh TVSXExpression for each request from storage, lets it build itself, and returns it
 * through the abstract interface. If building throws, the unique_ptr frees the half-built object
 * and the exception reaches the caller. One global factory object serves all calls and is
 * registered and removed by the two functions at the end.
 */
#include "engine/sql/parse/expression_factory.h"

#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

std::unique_ptr<TVSXAbstractExpression> TVSXSqlExpressionFactory::ParseFilter(TVSXCursor& cursor,
                                                                             std::string_view text,
                                                                             bool caseInsensitive,
                                                                             bool partialCompare) {
  auto expression = std::make_unique<TVSXExpression>();
  expression->ParseFilter(cursor, text, caseInsensitive, partialCompare);
  return expression;
}

std::unique_ptr<TVSXAbstractExpression> TVSXSqlExpressionFactory::BuildLocateCondition(
    TVSXCursor& cursor, std::string_view fieldNames, const TPlatformVariant& keyValues, bool caseInsensitive,
    bool partialKey) {
  auto expression = std::make_unique<TVSXExpression>();
  expression->BuildLocateCondition(cursor, fieldNames, keyValues, caseInsensitive, partialKey);
  return expression;
}

std::unique_ptr<TVSXAbstractExpression> TVSXSqlExpressionFactory::BuildFieldValueCondition(
    TVSXCursor& cursor, std::string_view fieldName, int operatorKind, const TVSXVariant& value) {
  // This range check relies on the six comparison kinds being numbered consecutively from ekEqual
  // to ekLessOrEqual. It also comes before the cast to eight bits, which could turn a large number
  // into a valid kind.
  if (operatorKind < ekEqual || operatorKind > ekLessOrEqual)
    throw EVSXException::CreateFmt(30117, "Unknown operator: '%s'", {std::to_string(operatorKind)});
  auto expression = std::make_unique<TVSXExpression>();
  expression->BuildFieldValueCondition(cursor, fieldName, static_cast<std::uint8_t>(operatorKind), value);
  return expression;
}

std::unique_ptr<TVSXAbstractExpression> TVSXSqlExpressionFactory::CreateDefaultExpression(
    const TVSXVariant& defaultValue) {
  // Null tells the caller to keep the default as a constant.
  if (!IsDefaultValueExpression(defaultValue)) return nullptr;
  auto expression = std::make_unique<TVSXExpression>();
  if (!expression->TryParseExpression(defaultValue.GetAsString())) return nullptr;
  return expression;
}

namespace {
TVSXSqlExpressionFactory g_factory;
}

void InstallExpressionLayer() noexcept {
  InstallExpressionFactory(&g_factory);
}

void RemoveExpressionLayer() noexcept {
  // Another factory installed in the meantime is left in place.
  if (InstalledExpressionFactory() == &g_factory) InstallExpressionFactory(nullptr);
}

}  // namespace vsx
