// engine/sql/exec/field_link.h
// The column records of the relational operators.
//
//  * TVSXFieldLink: one output column (link) of an operator: its name, the
//    name it is shown under (DisplayName, empty until set), its type, and
//    where its value comes from: a child operator's link (SourceOperator,
//    SourceFieldNo), a table's field by table field number (SourceTable,
//    SourceFieldNo), or an expression the link owns (OwnsExpression; bound to
//    the operator itself). A hidden link exists but is not part of the output.
//  * TVSXSelectListItem: one entry of a select list or of a join's field
//    list: an optional qualifying table name or alias, a star or a field name,
//    or an expression (owned until an operator takes it over), and an alias.
// Threads: plain values of one statement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parse/expression.h"

namespace vsx {

class TVSXAOBase;
class TVSXResultTable;

struct TVSXFieldLink {
  std::string Name;
  std::string DisplayName;
  std::uint8_t DataType = 0;  // advanced type
  std::int32_t Attribute = 0;
  std::int32_t Size = 0;
  std::uint8_t BLOBCompressionAlgorithm = 0;
  std::uint8_t BLOBCompressionMode = 0;
  std::int32_t BLOBBlockSize = 0;
  TVSXAOBase* SourceOperator = nullptr;
  TVSXResultTable* SourceTable = nullptr;
  bool Hidden = false;
  std::int32_t SourceFieldNo = -1;
  bool OwnsExpression = false;
  bool HasAggregate = false;
  std::unique_ptr<TVSXExpression> Expression;
};

struct TVSXSelectListItem {
  std::string TableName;
  bool IsStar = false;
  std::string FieldName;
  bool IsExpression = false;
  bool Duplicate = false;
  std::unique_ptr<TVSXExpression> Expression;
  std::string Alias;
};

// A field list: join key lists, GROUP BY and corresponding-column lists.
using TVSXFields = std::vector<TVSXSelectListItem>;

}  // namespace vsx
