/*
 * Fills string lists with category and assignee names from the data file. Both routines empty the
 * list, then pass their SQL and a row handler to one loop that opens a query and walks it to the
 * end. An error on the way leaves the list empty or partly filled.
 */
#include "data/dm/name_lists.h"

#include <QString>

#include "data/dm/query_lines.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {

// Runs lines in a read-only query of the data module's database and hands
// each row to take.
template <class Take>
void ForEachRow(const QStringList& lines, Take take) {
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("db");
  SetSQLLines(query, lines);
  query.Open();
  // The handler gets the query standing on the row and must not move it, as the loop itself
  // advances.
  for (; !query.Eof(); query.Next()) take(query);
}

QString WideText(const vsx::TVSXQuery& query, const char* field) {
  return QString::fromStdU16String(query.FieldByName(field)->GetAsWideString());
}

}  // namespace

void FillCategoryNames(QStringList& strings) {
  strings.clear();
  ForEachRow({"SELECT Name FROM TCategory", "ORDER BY Name"}, [&](const vsx::TVSXQuery& query) {
    const QString name = WideText(query, "Name");
    if (!name.isEmpty()) strings << name;
  });
}

void FillAssigneeNames(QStringList& strings) {
  strings.clear();
  ForEachRow({"SELECT Initials, DisplayAs FROM TContact", "WHERE Assignee AND NOT Deleted",
              "ORDER BY Initials, DisplayAs"},
             [&](const vsx::TVSXQuery& query) {
               const QString initials = WideText(query, "Initials");
               const QString displayAs = WideText(query, "DisplayAs");
               // Trimming serves the test only; the initials are added as stored. Initials "A"
               // fall back to the display name, which still takes its place by the initials, so
               // the list as shown need not be alphabetical. Equal entries are all kept.
               if (initials.trimmed().size() >= 2) strings << initials;
               else if (!displayAs.isEmpty()) strings << displayAs;
             });
}

}  // namespace zelvane
