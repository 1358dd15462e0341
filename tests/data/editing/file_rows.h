// tests/data/editing/file_rows.h
// Every row of the organiser's tables as text, read by query through a
// private query on the data module's database: what a test compares to see
// that a data file is as it was, row for row and column for column.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane::test {

using TFileRows = std::map<std::string, std::vector<std::string>>;

inline std::vector<std::string> TableRows(const std::string& table, const std::string& databaseName = "db") {
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(databaseName);
  query.SetSQLText("SELECT * FROM " + table);
  query.Open();
  std::vector<std::string> rows;
  for (; !query.Eof(); query.Next()) {
    std::string row;
    for (platform::TField* field : query.Fields()) {
      if (field->FieldKind() != platform::fkData) continue;
      row += field->FieldName() + "=" + (field->IsNull() ? std::string("NULL") : field->GetAsString()) + "|";
    }
    rows.push_back(row);
  }
  // Restored rows may come back in another physical order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline TFileRows FileRows(const std::string& databaseName = "db") {
  TFileRows rows;
  for (const char* table : {"TTask", "TCategory", "TContact", "TTaskCategory", "TTaskContact", "TAttachment"}) {
    rows[table] = TableRows(table, databaseName);
  }
  return rows;
}

}  // namespace zelvane::test
