// engine/storage/table/table_scan.h
// ScanTableRows: every row of a table in physical order, in one cursor's
// session, for the work that must see all rows at once (filling a new index).
//
// The local cursor installs the way it reads a whole table (a cursor of its
// own on the same session and table, with its own record buffer). Until one
// is installed the rows come straight from the table's record manager,
// which is what such a cursor does for an unrestricted scan in physical
// order.
//  * The visitor gets each row in memory form and its TVSXRecordID; the row
//    buffer is valid for that call only.
//  * Errors of the reads and of the visitor pass through; the scan's own
//    buffers are freed on every path.
//  * Without a record manager there are no rows to visit.
// Threads: the hook is installed at start-up, before any session exists
//  (like the expression factory, sql_seam.h), and read without a lock;
//  scans run under the table's database lock.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXCursor;
class TVSXTableData;

using TVSXTableRowVisitor = std::function<void(const std::byte* record, const TVSXRecordID& recordID)>;
using TVSXTableScanHook = void (*)(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit);

// Null goes back to reading through the record manager.
void InstallTableScanHook(TVSXTableScanHook hook) noexcept;
TVSXTableScanHook InstalledTableScanHook() noexcept;

void ScanTableRows(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit);

}  // namespace vsx
