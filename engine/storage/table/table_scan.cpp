#include "engine/storage/table/table_scan.h"

#include <algorithm>
#include <atomic>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

std::atomic<TVSXTableScanHook> g_scanHook{nullptr};

void ScanThroughRecordManager(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit) {
  TVSXBaseRecordManager* records = table.RecordManager();
  if (records == nullptr) return;
  EngineBuffer row(std::max(records->RecordBufferSize(), 1), /*zeroed=*/true);
  TVSXNavigationInfo navigation;
  navigation.GetRecordMode = grmNext;
  navigation.RecordBuffer = row.data();
  navigation.Bof = true;
  for (;;) {
    records->GetRecord(cursor.SessionID(), navigation);
    if (navigation.Result != grrRecordRead) return;
    visit(row.data(), navigation.RecordID);
  }
}

}  // namespace

void InstallTableScanHook(TVSXTableScanHook hook) noexcept {
  g_scanHook.store(hook);
}

TVSXTableScanHook InstalledTableScanHook() noexcept {
  return g_scanHook.load();
}

void ScanTableRows(TVSXCursor& cursor, TVSXTableData& table, const TVSXTableRowVisitor& visit) {
  if (TVSXTableScanHook hook = g_scanHook.load()) {
    hook(cursor, table, visit);
    return;
  }
  ScanThroughRecordManager(cursor, table, visit);
}

}  // namespace vsx
