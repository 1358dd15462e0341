// engine/storage/base/compressed_blob_stream.h
// TVSXCompressedBLOBStream: the uncompressed view of a BLOB value whose
// stored bytes lie in an underlying stream.
//
// Stored bytes
//  * Algorithm 0: the value's bytes as they are, from StartPosition.
//  * Otherwise a chain of blocks from StartPosition, each a 20-byte header
//    (layout in compressed_stream_block_headers.h) and its bytes as made by
//    CompressBuffer. Every block but the last holds BlockSize uncompressed
//    bytes, the last 1..BlockSize. Block k+1 starts at block k's header
//    position + its distance field; bytes no header reaches are not part of
//    the value.
//
// Contract
//  * Reads decompress each block they touch (no cache) and check its size and
//    CRC-32: a damaged block fails with 10087, 10088 or 10089, the others stay
//    readable. Headers are checked before use: sizes out of range or past the
//    end of the stored bytes fail as damage, never as a read out of bounds.
//  * Compressed data only grows at its end: Write at Position < Size writes
//    nothing and returns 0; at Position > Size the gap is filled with zeros
//    first. A partial last block is read, completed and written again in place.
//  * SetSize extends with zeros or truncates (the last kept block is
//    recompressed and the stored bytes cut behind it when partial).
//  * Seek stores any position >= 0 unclamped (negative results become 0).
//  * The descriptor (BlockCount, UncompressedSize) is kept current for the
//    table layer, which stores it with the stored bytes.
// Ownership: the underlying stream is borrowed and must outlive this stream;
//  the block table is owned.
// Errors (EVSXException): opening 10103 (start position), 10079-10083 (start,
//  stored bytes too short, broken chain); block damage 10087 (compressed size
//  or bytes), 10088 (uncompressed size), 10089 (CRC-32); writing 10085
//  (compression refused, e.g. BZIP or PPM at level 0), 10091-10102 (positions
//  and short writes of the underlying stream); reading 10086, 10090.
// Threads: none taken; see TVSXStream.
#pragma once

#include <cstdint>

#include "engine/storage/base/compressed_stream_block_headers.h"
#include "engine/storage/base/compression.h"
#include "engine/storage/base/stream.h"

namespace vsx {

struct TVSXBLOBDescriptor {
  std::int32_t blockSize = 0;         // uncompressed bytes per block
  std::int64_t blockCount = 0;        // number of stored blocks
  std::int64_t uncompressedSize = 0;  // the value's length
  std::int64_t startPosition = 0;     // where the stored bytes begin
  std::uint8_t algorithm = kCompressionNone;
  std::uint8_t mode = 0;  // compression level 0-9
};

// The block size a new compressed value gets when it arrives with 0:
// level 0 102400; 1-3 524288; 4-6 1048576; 7-9 1572864.
std::int32_t DefaultBLOBBlockSize(std::uint8_t level) noexcept;

class TVSXCompressedBLOBStream : public TVSXStream {
 public:
  TVSXCompressedBLOBStream(platform::TStream& underlying, bool isNew, const TVSXBLOBDescriptor& descriptor);

  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return m_size; }

  const TVSXBLOBDescriptor& Descriptor() const noexcept { return m_descriptor; }
  std::int64_t CompressedSize() const noexcept { return m_compressedSize; }
  double CompressionRate() const noexcept { return m_compressionRate; }
  const TVSXCompressedStreamBlockHeadersArray& Blocks() const noexcept { return m_blocks; }

 private:
  bool Compressed() const noexcept { return m_descriptor.algorithm != kCompressionNone; }
  void LoadBlockTable();
  HeapBuffer ReadBlock(std::int64_t index);
  TVSXCompressedStreamBlockHeader CompressBlock(const std::byte* data, std::int32_t size,
                                                HeapBuffer& compressed) const;
  TVSXCompressedStreamBlockHeader WriteBlock(std::int64_t position, const std::byte* data, std::int32_t size);
  std::int32_t AppendCompressed(const std::byte* data, std::int32_t count);
  void Extend(std::int64_t newSize);
  void Truncate(std::int64_t newSize);
  void UpdateStatistics();

  platform::TStream& m_underlying;
  TVSXBLOBDescriptor m_descriptor;
  TVSXCompressedStreamBlockHeadersArray m_blocks;
  std::int64_t m_size = 0;
  std::int64_t m_position = 0;
  std::int64_t m_currentBlock = 0;
  std::int64_t m_compressedSize = 0;
  double m_compressionRate = 0;
};

}  // namespace vsx
