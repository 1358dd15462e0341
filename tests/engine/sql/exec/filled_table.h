// tests/engine/sql/exec/filled_table.h
// A table made and filled through a local cursor, for tests that need user
// tables before INSERT and CREATE TABLE statements exist: cells are texts
// converted by the field's type, none for NULL.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/local_cursor.h"

namespace vsx::exectest {

using FilledRow = std::vector<std::optional<std::string>>;

// False when a row was refused. Indexes, when given, are made with the table.
inline bool MakeFilledTable(TVSXBaseSession& session, const std::string& name, TVSXFieldDefs& fields,
                            const std::vector<FilledRow>& rows, TVSXIndexDefs* givenIndexes = nullptr) {
  TVSXLocalCursor cursor;
  cursor.Session = &session;
  cursor.TableName = name;
  TVSXIndexDefs noIndexes;
  TVSXIndexDefs& indexes = givenIndexes ? *givenIndexes : noIndexes;
  TVSXConstraintDefs constraints;
  cursor.CreateTable(fields, indexes, constraints);
  cursor.OpenTable(fields, indexes, constraints);
  cursor.InitFieldDefs();
  std::byte* record = cursor.AllocRecordBuffer();
  cursor.CurrentRecord = record;
  bool allTaken = true;
  for (const FilledRow& row : rows) {
    cursor.InitRecord(record, false);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i]) continue;
      TVSXVariant value;
      value.SetAsString(*row[i]);
      cursor.SetFieldValue(value, static_cast<std::int32_t>(i), true, record);
    }
    cursor.Post(true);
    allTaken = allTaken && cursor.LastResult == kCursorResultOK;
  }
  cursor.CurrentRecord = nullptr;
  cursor.FreeRecordBuffer(record);
  cursor.CloseTable();
  return allTaken;
}

}  // namespace vsx::exectest
