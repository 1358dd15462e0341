/*
 * Converts the BLOB header and the large-value locator to and from their packed bytes, and
 * computes how a large value spreads over its pages. Store and Load must use the same offsets,
 * since these are the stored format. For works out the page count and list position once, and
 * BytesOnPage derives each page's share from the lengths it recorded.
 */
#include "engine/storage/disk/blob_format.h"

#include <algorithm>

#include "engine/storage/base/byte_codec.h"

namespace vsx {

void TVSXStoredBlobHeader::Store(std::span<std::byte, kSize> form) const noexcept {
  codec::StoreAt<0>(form, BlobID);
  codec::StoreAt<2>(form, BlockCount);
  codec::StoreAt<6>(form, StoredLength);
  codec::StoreAt<14>(form, LogicalSize);
}

TVSXStoredBlobHeader TVSXStoredBlobHeader::Load(std::span<const std::byte, kSize> form) noexcept {
  TVSXStoredBlobHeader header;
  header.BlobID = codec::LoadAt<std::int16_t, 0>(form);
  header.BlockCount = codec::LoadAt<std::int32_t, 2>(form);
  header.StoredLength = codec::LoadAt<std::int64_t, 6>(form);
  header.LogicalSize = codec::LoadAt<std::int64_t, 14>(form);
  return header;
}

void TVSXLargeBlobLocator::Store(std::span<std::byte, kSize> form) const noexcept {
  codec::StoreAt<0>(form, FirstListPage);
  codec::StoreAt<4>(form, ListOffset);
  codec::StoreAt<6>(form, DataPageCount);
}

TVSXLargeBlobLocator TVSXLargeBlobLocator::Load(std::span<const std::byte, kSize> form) noexcept {
  TVSXLargeBlobLocator locator;
  locator.FirstListPage = codec::LoadAt<std::int32_t, 0>(form);
  locator.ListOffset = codec::LoadAt<std::uint16_t, 4>(form);
  locator.DataPageCount = codec::LoadAt<std::int32_t, 6>(form);
  return locator;
}

TVSXLargeBlobGeometry TVSXLargeBlobGeometry::For(std::int64_t storedLength, std::int32_t pageDataSize) noexcept {
  TVSXLargeBlobGeometry g;
  g.StoredLength = std::max<std::int64_t>(storedLength, 0);
  g.PageDataSize = pageDataSize;
  // With 4096 data bytes a page, the first holds 4064. A value of 5000 bytes leaves 936, so there
  // are 2 data pages and the list starts at offset 936. A value of 8160 bytes ends at 4096 on page
  // 2, so its list gets its own page.
  const std::int64_t onFirst = pageDataSize - kLargeBlobDataOffset;
  std::int64_t end = 0;  // where the value ends in its last data page
  if (g.StoredLength <= onFirst) {
    // An empty value still takes one data page, for its header and locator.
    g.DataPageCount = 1;
    end = kLargeBlobDataOffset + g.StoredLength;
  } else {
    const std::int64_t rest = g.StoredLength - onFirst;
    g.DataPageCount = 1 + (rest + pageDataSize - 1) / pageDataSize;
    end = rest - (g.DataPageCount - 2) * pageDataSize;
  }
  g.ListOnOwnPage = end >= pageDataSize;
  g.ListOffset = g.ListOnOwnPage ? 0 : static_cast<std::int32_t>(end);
  return g;
}

std::int64_t TVSXLargeBlobGeometry::BytesOnPage(std::int64_t i) const noexcept {
  const std::int64_t onFirst = PageDataSize - kLargeBlobDataOffset;
  if (i == 0) return std::min(StoredLength, onFirst);
  // The clamp gives full pages in the middle, the remainder on the last page and 0 past it: in the
  // 5000-byte example page 1 has 936 bytes and page 2 none.
  return std::clamp<std::int64_t>(StoredLength - onFirst - (i - 1) * PageDataSize, 0, PageDataSize);
}

}  // namespace vsx
