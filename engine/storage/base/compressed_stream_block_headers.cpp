/*
 * Converts block headers to and from their 20 stored bytes and keeps the in-memory table of
 * blocks. Headers and positions are parallel vectors, so both are resized together and one index
 * serves both. Append grows the table through SetSize, and the two lookups read only the entries
 * in use.
 */
#include "engine/storage/base/compressed_stream_block_headers.h"

#include <algorithm>

#include "engine/storage/base/byte_codec.h"

namespace vsx {

// Fields are stored one by one because the 8-byte distance sits at offset 12, where a struct in
// memory would normally have padding.
void TVSXCompressedStreamBlockHeader::Encode(std::span<std::byte, kSize> form) const noexcept {
  codec::StoreAt<0>(form, compressedSize);
  codec::StoreAt<4>(form, uncompressedSize);
  codec::StoreAt<8>(form, crc32);
  codec::StoreAt<12>(form, nextBlockDistance);
}

TVSXCompressedStreamBlockHeader TVSXCompressedStreamBlockHeader::Decode(
    std::span<const std::byte, kSize> form) noexcept {
  TVSXCompressedStreamBlockHeader header;
  header.compressedSize = codec::LoadAt<std::int32_t, 0>(form);
  header.uncompressedSize = codec::LoadAt<std::int32_t, 4>(form);
  header.crc32 = codec::LoadAt<std::uint32_t, 8>(form);
  header.nextBlockDistance = codec::LoadAt<std::int64_t, 12>(form);
  return header;
}

void TVSXCompressedStreamBlockHeadersArray::Reshape(std::int64_t capacity) {
  m_headers.resize(static_cast<std::size_t>(capacity));
  m_positions.resize(static_cast<std::size_t>(capacity));
  m_headers.shrink_to_fit();
  m_positions.shrink_to_fit();
  m_capacity = capacity;
}

void TVSXCompressedStreamBlockHeadersArray::SetSize(std::int64_t count) {
  if (count <= 0) {
    m_count = 0;
    Reshape(0);
    return;
  }
  // The step doubles before use: the first append gives capacity 20, the 21st gives 60. A count
  // beyond that is taken exactly.
  if (count > m_capacity) {
    m_growStep = std::min(m_growStep * 2, kMaxStep);
    Reshape(m_capacity + m_growStep > count ? m_capacity + m_growStep : count);
  } else if (count < m_count && m_capacity - count > m_shrinkStep) {
    m_shrinkStep = std::min(m_shrinkStep * 2, kMaxStep);
    Reshape(count);
  }
  // Set last, so a failed allocation while growing leaves the old count.
  m_count = count;
}

void TVSXCompressedStreamBlockHeadersArray::Append(const TVSXCompressedStreamBlockHeader& header,
                                                   std::int64_t position) {
  // Raises m_count, so the new entry is at m_count - 1.
  SetSize(m_count + 1);
  m_headers[static_cast<std::size_t>(m_count - 1)] = header;
  m_positions[static_cast<std::size_t>(m_count - 1)] = position;
}

std::int64_t TVSXCompressedStreamBlockHeadersArray::FindBlockAtPosition(
    std::int64_t position) const noexcept {
  if (m_count == 0 || position < m_positions[0]) return 0;
  // Slots past m_count are spare and would break the ascending order the search needs. With
  // positions 0, 120, 300, looking up 120 stops at index 2 and returns 1.
  const auto begin = m_positions.begin();
  const auto end = begin + m_count;
  return (std::upper_bound(begin, end, position) - begin) - 1;
}

std::int64_t TVSXCompressedStreamBlockHeadersArray::EndOfChain(std::int64_t startPosition) const noexcept {
  if (m_count == 0) return startPosition;
  const auto last = static_cast<std::size_t>(m_count - 1);
  return m_positions[last] + m_headers[last].nextBlockDistance;
}

}  // namespace vsx
