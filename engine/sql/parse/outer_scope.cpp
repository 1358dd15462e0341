/*
 * Presents the enclosing queries of a subquery as one operator with a single numbering of columns.
 * FindFields walks the levels from the nearest outwards and packs the level and its column into
 * one link number; the value and description methods unpack that number through LevelOf and ask
 * the operator or the cursor's table definition. Link numbers depend on a level's position, so
 * levels may be added at the end after binding, but not inserted or reordered.
 */
#include "engine/sql/parse/outer_scope.h"

#include "engine/sql/parse/expression.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/record_field_value.h"

namespace vsx {

// A scope's levels are copied, not referenced, so levels added to that scope later do not appear
// here.
void TVSXOuterScope::Append(TVSXAO* op) {
  if (!op) return;
  if (auto* scope = dynamic_cast<TVSXOuterScope*>(op)) {
    m_levels.insert(m_levels.end(), scope->m_levels.begin(), scope->m_levels.end());
    return;
  }
  m_levels.push_back({op, nullptr});
}

void TVSXOuterScope::Append(TVSXCursor* cursor, TVSXAO* namedBy) {
  if (cursor) m_levels.push_back({nullptr, cursor, cursor->CurrentRecord, namedBy});
}

void TVSXOuterScope::SetNearestRecord(std::byte* record) noexcept {
  // Only the front level can be redirected, and only if it is a cursor; with an operator in front
  // the call does nothing.
  if (!m_levels.empty() && m_levels.front().cursor) m_levels.front().record = record;
}

std::int32_t TVSXOuterScope::FindCursorField(const Level& level, std::string_view fieldName,
                                             std::string_view tableName, bool byNameOnly) {
  const TVSXCursor& cursor = *level.cursor;
  if (!cursor.TableFieldDefs || fieldName.empty() || fieldName == "*") return -1;
  if (level.namedBy) {
    // Used purely as a yes or no question: no list is passed for the links, and the flags leave
    // hidden columns as they are. The number returned to the caller still comes from the table's
    // own definitions below.
    if (byNameOnly || level.namedBy->FindFields(fieldName, tableName, false, nullptr, true, false) < 1) return -1;
  } else if (!byNameOnly && !tableName.empty() && !SameDefinitionName(tableName, cursor.TableName)) {
    return -1;
  }
  return cursor.TableFieldDefs->IndexOfName(fieldName);
}

bool TVSXOuterScope::HidesUngroupedColumns(TVSXAO& op) {
  if (dynamic_cast<TVSXOuterScope*>(&op)) return false;
  if (op.IsGroupOperator()) return true;
  TVSXAO* const left = op.LeftOperator();
  TVSXAO* const right = op.RightOperator();
  return (left && HidesUngroupedColumns(*left)) || (right && HidesUngroupedColumns(*right));
}

std::int32_t TVSXOuterScope::Found(std::size_t level, std::int32_t n, TVSXIntegerArray* found) const {
  // With a stride of 1048576, column 5 of level 2 becomes 2 * 1048576 + 5 = 2097157.
  if (found) found->Append(static_cast<std::int32_t>(level) * kLevelStride + n);
  return 1;
}

std::int32_t TVSXOuterScope::FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                                        TVSXIntegerArray* found, bool keepHidden, bool) {
  for (std::size_t level = 0; level < m_levels.size(); ++level) {
    const Level& at = m_levels[level];
    if (at.cursor) {
      const std::int32_t n = FindCursorField(at, fieldName, tableName, false);
      if (n >= 0) return Found(level, n, found);
      continue;
    }
    // Every level is outside the asker: a column the level's select list
    // leaves out still counts, a grouping's hidden source column does not.
    TVSXIntegerArray mine(0, 4, 64);
    // The level reports its own column numbers into a local list, which lets them be shifted by
    // the level's offset before they reach the caller's list.
    const std::int32_t count =
        at.op->FindFields(fieldName, tableName, markVisible, &mine, keepHidden, HidesUngroupedColumns(*at.op));
    if (count < 1) continue;
    for (std::int32_t i = 0; found && i < mine.Count(); ++i)
      found->Append(static_cast<std::int32_t>(level) * kLevelStride + mine[i]);
    // Stops at the first level with a match, so outer columns of the same name stay hidden. The
    // count can exceed 1 when the name is ambiguous within that level.
    return count;
  }
  // The qualifier may be an alias that a cursor level without its
  // statement's names does not know.
  if (tableName.empty()) return 0;
  // Runs only after every level has failed with the qualifier, so a true match further out wins
  // over a guess by field name nearer in.
  for (std::size_t level = 0; level < m_levels.size(); ++level) {
    const Level& at = m_levels[level];
    if (!at.cursor || at.namedBy) continue;
    const std::int32_t n = FindCursorField(at, fieldName, tableName, true);
    if (n >= 0) return Found(level, n, found);
  }
  return 0;
}

const TVSXOuterScope::Level& TVSXOuterScope::LevelOf(std::int32_t fieldNo, std::int32_t& n) const {
  const std::int32_t level = fieldNo / kLevelStride;
  // The sign needs its own test: -1 / kLevelStride truncates to 0 and would otherwise pass as
  // level 0. The column part is not checked here.
  if (fieldNo < 0 || static_cast<std::size_t>(level) >= m_levels.size())
    throw EVSXException::CreateFmt(10307, "Invalid field number - FieldNo = %d, FieldCount = %d",
                                   {fieldNo, static_cast<std::int32_t>(m_levels.size()) * kLevelStride});
  n = fieldNo % kLevelStride;
  return m_levels[static_cast<std::size_t>(level)];
}

void TVSXOuterScope::GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) {
  std::int32_t n = 0;
  const Level& at = LevelOf(fieldNo, n);
  if (at.op) {
    at.op->GetFieldValue(value, n, allowHidden);
    return;
  }
  // A cursor level added while its cursor had no current record has nothing to read until
  // SetNearestRecord supplies a buffer.
  if (!at.record) RaiseNilPointer(20251);
  const TVSXFieldDef& field = at.cursor->TableFieldDefs->GetFieldDef(n);
  ReadFieldValue(field, n, at.record, value);
  if (value.IsNull()) return;
  const std::uint8_t type = field.BaseType();
  if (!IsBLOBBaseType(type)) return;
  // For a BLOB type the value read from the record is followed by a second read through the
  // cursor, using the same saved record. NULLs have already returned, so no BLOB is read for them.
  at.cursor->ReadBLOBAsValue(n, at.record, type, value);
}

std::string TVSXOuterScope::GetFieldName(std::int32_t fieldNo) {
  std::int32_t n = 0;
  const Level& at = LevelOf(fieldNo, n);
  return at.op ? at.op->GetFieldName(n) : at.cursor->TableFieldDefs->GetFieldDef(n).Name();
}

std::uint8_t TVSXOuterScope::GetFieldDataType(std::int32_t fieldNo) {
  std::int32_t n = 0;
  const Level& at = LevelOf(fieldNo, n);
  return at.op ? at.op->GetFieldDataType(n) : at.cursor->TableFieldDefs->GetFieldDef(n).AdvancedType();
}

std::int32_t TVSXOuterScope::GetFieldSize(std::int32_t fieldNo) {
  std::int32_t n = 0;
  const Level& at = LevelOf(fieldNo, n);
  return at.op ? at.op->GetFieldSize(n) : at.cursor->TableFieldDefs->GetFieldDef(n).Size();
}

std::int32_t TVSXOuterScope::GetFieldAttribute(std::int32_t fieldNo) {
  std::int32_t n = 0;
  const Level& at = LevelOf(fieldNo, n);
  // Cursor levels have no attribute to report and answer 0.
  return at.op ? at.op->GetFieldAttribute(n) : 0;
}

void TVSXOuterScope::AddFilter(std::unique_ptr<TVSXExpression>) { RaiseNilPointer(30533); }

}  // namespace vsx
