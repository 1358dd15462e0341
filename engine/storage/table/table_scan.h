// engine/storage/table/table_scan.h
// ScanTableRows: every row of a table in physical order, in one cursor's
// session, for the work that must see all rows at once (filling a new index).
// The rows are read as any cursor reads them: a local cursor of its own on
// the same session and table, with its own record buffer (read locks and
// fresh counters in multi-user files).
//  * The visitor gets each row in memory form and its TVSXRecordID; the row
//    buffer is valid for that call only.
//  * Errors of the reads and of the visitor pass through; the scan's cursor
//    and buffer are freed on every path.
// Threads: runs under the table's database lock.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXCursor;
class TVSXTableData;

using TVSXTableRowVisitor = std::function<void(const std::byte* record, const TVSXRecordID& recordID)>;

void ScanTableRows(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit);

}  // namespace vsx
