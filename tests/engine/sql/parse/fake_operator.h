// tests/engine/sql/parse/fake_operator.h
// A relational operator as expressions see it (relational_operator.h), for
// the tests: named INTEGER columns of one table with one current row, hidden
// columns, children, an outer-join and a grouping flag, and the filters
// handed to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx::testing {

// Answers column lookups and reads from an in-memory list, so expressions can be bound and
// evaluated without a real operator tree. The index of a column in Columns is its field number:
// FindFields hands it out and the getters take it back, so reordering or removing columns after a
// lookup makes stored numbers point elsewhere. Values are read at call time, so a test can change
// them between evaluations.
class FakeOperator : public TVSXAO {
 public:
  struct Column {
    std::string name;
    std::int32_t value;
    bool hidden = false;
  };
  FakeOperator(std::string table, std::vector<Column> columns) : Table(std::move(table)), Columns(std::move(columns)) {}

  // Returns the number of matches, so a repeated name gives 2 or more. An empty tableName matches
  // this table; a null found only counts, and otherwise indexes are appended to what it holds.
  // With columns A and hidden B, looking up B gives 0 when skipHidden is set, else 1 with index 1
  // appended.
  std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool, TVSXIntegerArray* found, bool,
                          bool skipHidden) override {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      if (!SameDefinitionName(Columns[i].name, fieldName)) continue;
      if (!tableName.empty() && !SameDefinitionName(tableName, Table)) continue;
      if (skipHidden && Columns[i].hidden) continue;
      ++count;
      if (found) found->Append(static_cast<std::int32_t>(i));
    }
    return count;
  }
  // An index outside Columns throws std::out_of_range.
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool) override {
    value.SetAsInteger(Columns.at(static_cast<std::size_t>(fieldNo)).value);
  }
  std::string GetFieldName(std::int32_t fieldNo) override { return Columns.at(static_cast<std::size_t>(fieldNo)).name; }
  std::uint8_t GetFieldDataType(std::int32_t) override { return atInteger; }
  std::int32_t GetFieldSize(std::int32_t) override { return 0; }
  std::int32_t GetFieldAttribute(std::int32_t) override { return 0; }
  TVSXAO* LeftOperator() const override { return Left; }
  TVSXAO* RightOperator() const override { return Right; }
  bool IsOuterJoin() const override { return Outer; }
  bool IsGroupOperator() const override { return Grouping; }
  void AddFilter(std::unique_ptr<TVSXExpression> expression) override {
    if (Filter) {
      // The passed expression is destroyed on return; Filter stays the same object.
      Filter->AndWith(*expression);
    } else {
      Filter = std::move(expression);
    }
  }

  std::string Table;
  std::vector<Column> Columns;
  // Not owned: the test keeps both children alive.
  TVSXAO* Left = nullptr;
  TVSXAO* Right = nullptr;
  bool Outer = false;
  bool Grouping = false;
  std::unique_ptr<TVSXExpression> Filter;
};

}  // namespace vsx::testing
