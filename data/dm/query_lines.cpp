/*
 * Gives a query its lines as one text, the line feeds keeping words of neighbouring lines apart.
 */
#include "data/dm/query_lines.h"

#include "engine/sql/components/query.h"
#include "platform/code_page.h"

namespace zelvane {

void SetSQLLines(vsx::TVSXQuery& query, const QStringList& lines) {
  query.SetSQLText(platform::Utf16ToCp1252(lines.join(u'\n').toStdU16String()));
}

}  // namespace zelvane
