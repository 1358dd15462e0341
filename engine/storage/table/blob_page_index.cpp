/*
 * Tells whether a BLOB page can take more bytes and how many it uses now.
 */
#include "engine/storage/table/blob_page_index.h"

namespace vsx {

bool TVSXBTreeBlobPageIndex::CanAdd(std::uint16_t value, std::int32_t amount) const {
  // Summed in 64 bits, so a large amount cannot overflow.
  return std::int64_t{value} + amount < std::int64_t{PageManager().PageDataSize()} - 2;
}

std::int32_t TVSXBTreeBlobPageIndex::GetUsedSpace(std::int32_t sessionID, std::int32_t pageNo) {
  TVSXKeyPath path;
  if (!FindPage(sessionID, pageNo, path)) return -1;
  return GetPageValue(sessionID, path);
}

}  // namespace vsx
