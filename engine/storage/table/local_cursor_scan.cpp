// The whole-table scan (table_scan.h) through a local cursor of the caller's
// session: every row the session sees, in physical order, read the way any
// cursor reads them (read locks and fresh counters in multi-user files).
#include <mutex>

#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/table_scan.h"

namespace vsx {
namespace {

void ScanWithLocalCursor(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit) {
  TVSXLocalCursor scan;
  scan.Session = cursor.Session;
  scan.TableName = table.TableName();
  scan.InMemory = cursor.InMemory;
  scan.Temporary = cursor.Temporary;
  scan.OpenOnTableData(table);
  std::byte* row = scan.AllocRecordBuffer();
  struct TRowFree {
    TVSXLocalCursor& Scan;
    std::byte*& Row;
    ~TRowFree() { Scan.FreeRecordBuffer(Row); }
  } rowFree{scan, row};
  scan.CurrentRecord = row;
  scan.First();
  while (scan.GetRecord(grmNext) == grrRecordRead) visit(row, scan.CurrentPosition);
}

}  // namespace

void InstallLocalTableScan() noexcept {
  static std::once_flag installed;
  std::call_once(installed, [] { InstallTableScanHook(ScanWithLocalCursor); });
}

}  // namespace vsx
