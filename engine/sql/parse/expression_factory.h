// engine/sql/parse/expression_factory.h
// The SQL layer's side of the storage seam (engine/storage/table/sql_seam.h):
// the factory storage uses to make filter, locate and field-value conditions
// and computed default values, all as TVSXExpression objects.
//
// InstallExpressionLayer puts the factory in place; the engine's start-up
// (engine/sql/components/engine_startup.h) calls it once, before any
// database is opened, so that field definitions recognise computed defaults
// (NOW) from the first table on. RemoveExpressionLayer takes it out again.
// CreateDefaultExpression gives an expression only for a default that
// IsDefaultValueExpression recognises; otherwise the default stays a
// constant.
// Threads: install before any session exists; the factory keeps no state.
#pragma once

#include "engine/storage/table/sql_seam.h"

namespace vsx {

class TVSXSqlExpressionFactory : public TVSXExpressionFactory {
 public:
  std::unique_ptr<TVSXAbstractExpression> ParseFilter(TVSXCursor& cursor, std::string_view text,
                                                      bool caseInsensitive, bool partialCompare) override;
  std::unique_ptr<TVSXAbstractExpression> BuildLocateCondition(TVSXCursor& cursor, std::string_view fieldNames,
                                                               const TPlatformVariant& keyValues,
                                                               bool caseInsensitive, bool partialKey) override;
  std::unique_ptr<TVSXAbstractExpression> BuildFieldValueCondition(TVSXCursor& cursor, std::string_view fieldName,
                                                                   int operatorKind,
                                                                   const TVSXVariant& value) override;
  std::unique_ptr<TVSXAbstractExpression> CreateDefaultExpression(const TVSXVariant& defaultValue) override;
};

void InstallExpressionLayer() noexcept;
void RemoveExpressionLayer() noexcept;

}  // namespace vsx
