/*
 * Opens a private cursor on the table with the caller's session and flags, then steps it forward
 * and hands rows to the visitor until a read gives no row.
 */
#include "engine/storage/table/table_scan.h"

#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/table_data.h"

namespace vsx {

void ScanTableRows(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit) {
  TVSXLocalCursor scan;
  scan.Session = cursor.Session;
  scan.TableName = table.TableName();
  scan.InMemory = cursor.InMemory;
  scan.Temporary = cursor.Temporary;
  scan.OpenOnTableData(table);
  std::byte* row = scan.AllocRecordBuffer();
  // Declared after scan, so it is destroyed first and frees the buffer while the cursor still
  // exists.
  struct TRowFree {
    TVSXLocalCursor& Scan;
    std::byte*& Row;
    ~TRowFree() { Scan.FreeRecordBuffer(Row); }
  } rowFree{scan, row};
  scan.CurrentRecord = row;
  scan.First();
  // One read of the table for the whole scan, not one per row.
  TVSXTableLock lock(table);
  TVSXTableReadScope reads(table, scan, TVSXTableReadSite::GetRecord);
  while (scan.GetRecord(grmNext) == grrRecordRead) visit(row, scan.CurrentPosition);
}

}  // namespace vsx
