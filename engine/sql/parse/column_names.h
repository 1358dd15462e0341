// engine/sql/parse/column_names.h
// Column names that expressions exchange with the statement layer.
//  * TVSXSelectListAlias: one select-list item as ResolveAliases needs it: its
//    alias, whether it is an expression, and the table and field it names.
//  * TVSXQualifiedFieldName: a table name (empty when none) and a field name,
//    as ExtractJoinFieldPairs hands out the two sides of a join's pairs.
#pragma once

#include <string>

namespace vsx {

struct TVSXSelectListAlias {
  std::string Alias;
  bool IsExpression = false;
  std::string TableName;
  std::string FieldName;
};

struct TVSXQualifiedFieldName {
  std::string TableName;
  std::string FieldName;
  friend bool operator==(const TVSXQualifiedFieldName&, const TVSXQualifiedFieldName&) = default;
};

}  // namespace vsx
