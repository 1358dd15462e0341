// data/dm/query_lines.h
// SetSQLLines: gives a query its SQL as lines joined with line breaks, the
// way the query runs them (a statement may span lines). The text is the
// engine's 8-bit text (Windows-1252).
// Threads: as the query.
#pragma once

#include <QStringList>

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

void SetSQLLines(vsx::TVSXQuery& query, const QStringList& lines);

}  // namespace zelvane
