// tests/engine/sql/exec/cursor_rows.h
// The rows of a result cursor from its first on, each row's shown cells as
// text joined by '|' (NULL for NULL); the cursor's own record is kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/navigation_info.h"

namespace vsx::exectest {

// cellText(field definition, value) gives a non-NULL cell's text.
template <typename CellText>
std::vector<std::string> CursorRows(TVSXCursor& cursor, CellText cellText) {
  std::vector<std::string> rows;
  const TVSXFieldDefs& shown = cursor.FieldDefs ? *cursor.FieldDefs : *cursor.TableFieldDefs;
  std::byte* saved = cursor.CurrentRecord;
  std::byte* record = cursor.AllocRecordBuffer();
  TVSXVariant value;
  cursor.First();
  for (;;) {
    cursor.CurrentRecord = record;
    if (cursor.GetRecord(grmNext) != grrRecordRead) break;
    std::string row;
    for (std::int32_t i = 0; i < shown.GetCount(); ++i) {
      cursor.GetFieldValue(value, i, false);
      row += (i ? "|" : "") + (value.IsNull() ? std::string("NULL") : cellText(shown.GetFieldDef(i), value));
    }
    rows.push_back(std::move(row));
  }
  cursor.CurrentRecord = saved;
  cursor.FreeRecordBuffer(record);
  return rows;
}

inline std::vector<std::string> CursorRows(TVSXCursor& cursor) {
  return CursorRows(cursor, [](const auto&, TVSXVariant& value) { return value.GetAsString(); });
}

}  // namespace vsx::exectest
