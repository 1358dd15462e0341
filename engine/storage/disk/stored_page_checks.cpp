#include "engine/storage/disk/stored_page_checks.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/header_layout.h"

namespace vsx {

void CheckPinnedPageType(const TVSXPage& page, TVSXPageType expected) {
  const std::int16_t found = page.PageType();
  if (found == static_cast<std::int16_t>(expected)) return;
  throw EVSXException::CreateFmt(20153,
                                 "Invalid page type. Possible data corruption. Expecting type %d, but found %d",
                                 {static_cast<int>(expected), static_cast<int>(found)});
}

bool LenientRecordPageChecks(TVSXPageManager& pageManager) {
  auto* disk = dynamic_cast<TVSXDiskPageManager*>(&pageManager);
  if (!disk) return false;
  if (disk->FreeSpace() && disk->FreeSpace()->RepairMode()) return true;
  return disk->GetDatabaseHeader().Version() < kRepairBelowVersion;
}

}  // namespace vsx
