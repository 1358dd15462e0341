#include "engine/storage/file/write_conflicts.h"

#include <array>
#include <set>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/file/page_header.h"

namespace vsx {

std::int32_t FindOverwrittenPage(TVSXDiskPageManager& pageManager, std::int32_t sessionID) {
  TVSXPageSessionEntry* session = pageManager.Session(sessionID);
  if (!session) return -1;
  std::set<std::int32_t> added;
  for (std::int32_t i = 0; i < session->AddedPages.Count(); ++i) added.insert(session->AddedPages[i]);
  std::array<std::byte, 4> stored{};
  for (std::int32_t i = 0; i < session->ChangedPages.Count(); ++i) {
    const TVSXPage& page = session->ChangedPages[i];
    if (added.count(page.PageNo()) != 0) continue;
    pageManager.ReadPageRegion(stored, page.PageNo(), static_cast<std::int32_t>(stored.size()),
                               static_cast<std::int32_t>(page_header::kChangeCounter));
    if (codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(stored)) != page.ChangeCounter())
      return page.PageNo();
  }
  return -1;
}

}  // namespace vsx
