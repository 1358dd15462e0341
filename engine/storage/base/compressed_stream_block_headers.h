// engine/storage/base/compressed_stream_block_headers.h
// The block header of a compressed BLOB value and the growable table of
// headers a compressed BLOB stream keeps, one entry per block.
//
// Block header, 20 bytes, little-endian:
//   offset  size  field
//   0       4     compressed size in bytes (signed)
//   4       4     uncompressed size in bytes (signed)
//   8       4     CalcCRC32 from 0 of the block's uncompressed bytes
//   12      8     distance from this header to the next block's header
//                 (signed): 20 + compressed size
//   20      ...   the compressed bytes
//
// TVSXCompressedStreamBlockHeadersArray: Headers and Positions both have the
// length Capacity; Count entries are in use. Positions (where each header
// starts in the stored stream) ascend, as blocks are appended in stream order.
// SetSize grows Capacity by a step that starts at 10 and doubles up to 10000,
// and shrinks it only when more than the (likewise doubling) shrink step would
// lie unused. Threads: not thread-safe; owned by one stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vsx {

struct TVSXCompressedStreamBlockHeader {
  static constexpr std::int32_t kSize = 20;

  std::int32_t compressedSize = 0;
  std::int32_t uncompressedSize = 0;
  std::uint32_t crc32 = 0;
  std::int64_t nextBlockDistance = 0;

  // The stored form; the span's size is the header's, so neither direction
  // can run past it. Decode takes the fields as stored: the stream checks
  // them against the stored bytes before use.
  void Encode(std::span<std::byte, kSize> form) const noexcept;
  static TVSXCompressedStreamBlockHeader Decode(std::span<const std::byte, kSize> form) noexcept;
};

class TVSXCompressedStreamBlockHeadersArray {
 public:
  static constexpr std::int64_t kInitialStep = 10;
  static constexpr std::int64_t kMaxStep = 10000;

  TVSXCompressedStreamBlockHeadersArray() { SetSize(0); }

  void SetSize(std::int64_t count);
  void Append(const TVSXCompressedStreamBlockHeader& header, std::int64_t position);
  // The index of the last block whose position is not greater than Position;
  // 0 when the array is empty or Position lies before the first block.
  std::int64_t FindBlockAtPosition(std::int64_t position) const noexcept;
  // Where a block appended now goes: the last block's position + its distance
  // field, or StartPosition when there is no block.
  std::int64_t EndOfChain(std::int64_t startPosition) const noexcept;

  std::int64_t Count() const noexcept { return m_count; }
  std::int64_t Capacity() const noexcept { return m_capacity; }
  TVSXCompressedStreamBlockHeader& Header(std::int64_t index) {
    return m_headers[static_cast<std::size_t>(index)];
  }
  const TVSXCompressedStreamBlockHeader& Header(std::int64_t index) const {
    return m_headers[static_cast<std::size_t>(index)];
  }
  std::int64_t Position(std::int64_t index) const { return m_positions[static_cast<std::size_t>(index)]; }
  void SetPosition(std::int64_t index, std::int64_t position) {
    m_positions[static_cast<std::size_t>(index)] = position;
  }

 private:
  void Reshape(std::int64_t capacity);

  std::vector<TVSXCompressedStreamBlockHeader> m_headers;
  std::vector<std::int64_t> m_positions;
  std::int64_t m_count = 0;
  std::int64_t m_capacity = 0;
  std::int64_t m_growStep = kInitialStep;
  std::int64_t m_shrinkStep = kInitialStep;
};

}  // namespace vsx
