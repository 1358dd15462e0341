// engine/sql/parse/outer_scope.h
// TVSXOuterScope: the rows a subquery sees around it when it is nested more
// than one level deep, as one operator (relational_operator.h) that its
// field references bind to. A reference inside a subquery may name a
// column of any enclosing query, and the nearest one that has the name
// wins, as in standard SQL.
//
// Levels, nearest first, each either
//  * an operator: its columns as the operator gives them; or
//  * a cursor (a table row being filtered): the table's fields, read from
//    the record buffer that was the cursor's CurrentRecord when the level
//    was added (the outer row's buffer: the rows of a subquery may be read
//    after its run, when the cursor points elsewhere), or the one
//    SetNearestRecord gives the nearest level. A qualified name matches a
//    cursor level when the operator that reads the cursor's table (NamedBy,
//    when known) finds it, else when the qualifier is the cursor's table
//    name; a qualified name found on no level at all is then looked up by
//    field name alone in the cursor levels without NamedBy, nearest first
//    (their statement's alias for the table is not known here).
// Every level lies outside the query that asks: FindFields counts a
// column a level's select list leaves out (its skipHidden is not used), but
// not the hidden columns of a level with a grouping (source columns neither
// grouped nor aggregated have no one value per group; HidesUngroupedColumns).
// Link numbers: level L's column n is L * kLevelStride + n.
// A scope built over another scope (a subquery inside a subquery) takes its
// levels after its own: Append(Op) flattens a TVSXOuterScope.
// The scope never filters rows: AddFilter is refused (30533), it has no
// children, is no join and no grouping.
// Ownership: levels are borrowed and must outlive every expression bound to
// the scope; the subquery node owning the scope keeps both alive.
// Threads: one statement's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/parse/relational_operator.h"

namespace vsx {

class TVSXCursor;

class TVSXOuterScope final : public TVSXAO {
 public:
  static constexpr std::int32_t kLevelStride = 1 << 20;

  // Adds the levels of op (all of them when op is a scope); null adds none.
  void Append(TVSXAO* op);
  // NamedBy: the operator over the cursor's table that knows the names the
  // statement gives its columns (only asked for names, never for values).
  void Append(TVSXCursor* cursor, TVSXAO* namedBy = nullptr);
  void SetNearestRecord(std::byte* record) noexcept;
  // Whether a reference from a subquery skips op's hidden columns: true when
  // a grouping is op or lies under it (a scope decides per level itself).
  static bool HidesUngroupedColumns(TVSXAO& op);
  std::size_t LevelCount() const noexcept { return m_levels.size(); }

  std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                          TVSXIntegerArray* found, bool keepHidden, bool skipHidden) override;
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) override;
  std::string GetFieldName(std::int32_t fieldNo) override;
  std::uint8_t GetFieldDataType(std::int32_t fieldNo) override;
  std::int32_t GetFieldSize(std::int32_t fieldNo) override;
  std::int32_t GetFieldAttribute(std::int32_t fieldNo) override;
  TVSXAO* LeftOperator() const override { return nullptr; }
  TVSXAO* RightOperator() const override { return nullptr; }
  bool IsOuterJoin() const override { return false; }
  bool IsGroupOperator() const override { return false; }
  void AddFilter(std::unique_ptr<TVSXExpression> expression) override;

 private:
  struct Level {
    TVSXAO* op = nullptr;
    TVSXCursor* cursor = nullptr;
    std::byte* record = nullptr;
    TVSXAO* namedBy = nullptr;
  };
  const Level& LevelOf(std::int32_t fieldNo, std::int32_t& n) const;
  // Field n of a cursor level: its table field number, or -1.
  static std::int32_t FindCursorField(const Level& level, std::string_view fieldName, std::string_view tableName,
                                      bool byNameOnly);
  std::int32_t Found(std::size_t level, std::int32_t n, TVSXIntegerArray* found) const;

  std::vector<Level> m_levels;
};

}  // namespace vsx
