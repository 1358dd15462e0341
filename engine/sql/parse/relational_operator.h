// engine/sql/parse/relational_operator.h
// TVSXAO: a relational operator as expressions see it. Storage names the
// class in its seam (sql_seam.h); the relational operators of the statement
// layer (table leaves, joins, grouping, set operations) derive from it and
// fill in these operations. Expressions bind their field references to an
// operator's output columns (links), read the current row's values through
// it, and the planner pushes conditions down into it.
//
// Contract of each operation, as the expression code relies on it:
//  * FindFields(FieldName, TableName, MarkVisible, Found, KeepHidden,
//    SkipHidden): the number of output columns whose name matches FieldName
//    (and TableName when given); their link numbers are appended to Found
//    when it is given, in link order. SkipHidden leaves hidden columns out;
//    MarkVisible makes a found hidden column visible unless KeepHidden.
//  * GetFieldValue(Value, FieldNo, AllowHidden): the current row's value of
//    link FieldNo (copied or lent: valid until the operator moves on).
//  * GetFieldName, GetFieldDataType (advanced type), GetFieldSize,
//    GetFieldAttribute: the link's description.
//  * LeftOperator, RightOperator: the children (null where absent);
//    IsOuterJoin: an outer join, whose children keep their conditions;
//    IsGroupOperator: a grouping operator (the only place aggregates run).
//  * AddFilter(Expression): takes over a condition to evaluate on its rows
//    (AND-ed with the conditions it already has).
// Ownership: expressions only borrow operators; the statement that builds
// the operator tree keeps it alive while its expressions are bound to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vsx {

class TVSXExpression;
class TVSXIntegerArray;
class TVSXVariant;

class TVSXAO {
 public:
  virtual ~TVSXAO() = default;

  virtual std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                                  TVSXIntegerArray* found, bool keepHidden, bool skipHidden) = 0;
  virtual void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) = 0;
  virtual std::string GetFieldName(std::int32_t fieldNo) = 0;
  virtual std::uint8_t GetFieldDataType(std::int32_t fieldNo) = 0;
  virtual std::int32_t GetFieldSize(std::int32_t fieldNo) = 0;
  virtual std::int32_t GetFieldAttribute(std::int32_t fieldNo) = 0;

  virtual TVSXAO* LeftOperator() const = 0;
  virtual TVSXAO* RightOperator() const = 0;
  virtual bool IsOuterJoin() const = 0;
  virtual bool IsGroupOperator() const = 0;

  virtual void AddFilter(std::unique_ptr<TVSXExpression> expression) = 0;
};

}  // namespace vsx
