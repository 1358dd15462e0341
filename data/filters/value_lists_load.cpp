// Reading the category and assignee lists of the rule rows from the data
// file, through private queries so that the shared datasets do not move.
#include <QStringList>

#include "data/dm/query_lines.h"
#include "data/filters/value_lists.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {

TFilterValueList ReadEntries(const QStringList& lines, const char* textField) {
  TFilterValueList entries;
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("db");
  SetSQLLines(query, lines);
  query.Open();
  for (; !query.Eof(); query.Next()) {
    entries.push_back({QString::fromStdU16String(query.FieldByName(textField)->GetAsWideString()),
                       static_cast<int>(query.FieldByName("ID")->GetAsInteger())});
  }
  return entries;
}

}  // namespace

TFilterValueLists LoadFilterValueLists() {
  TFilterValueLists lists;
  lists.Categories = ReadEntries({"SELECT ID, Name FROM TCategory", "ORDER BY Name"}, "Name");
  lists.Assignees = ReadEntries(
      {"SELECT ID, DisplayAs FROM TContact", "WHERE Assignee AND NOT Deleted", "ORDER BY DisplayAs"}, "DisplayAs");
  return lists;
}

}  // namespace zelvane
