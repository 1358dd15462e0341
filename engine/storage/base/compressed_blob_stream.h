// engine/storage/base/compressed_blob_stream.h
// TVSXCompressedBLOBStream: the uncompressed view of a BLOB value whose
// stored bytes lie in an underlying stream (their format is given above
// TVSXBLOBDescriptor).
//
// The held block: appending in pieces would compress the partial last block
// again at every call, so it is held uncompressed in memory (at most one
// block, up to BlockSize) and compressed once, when it fills up or at Flush.
// Every block is compressed from the same bytes as in a one-piece write, so
// once flushed the stored chain is the same whatever the pieces were.
//  States (the held block is always the last block of the value):
//   none     Size is the stored blocks' total (all but the last are full).
//   new      bytes after the last stored block, which is full; not stored.
//   stored   an unchanged copy of the stored partial last block (the first
//            Write onto it, Flush, SetSize cutting inside a stored block).
//   changed  a stored copy appended to or cut since.
//  Filling up stores the block (new/changed -> none); Flush stores it
//  (new/changed -> stored); SetSize to the block's start drops it (-> none).
// Invariants (CheckInvariants(), engine/storage/base/invariants.h; a debug
// build checks them after every Write and SetSize)
//  1. 0 <= held size < BlockSize; held size 0 exactly in state none (and
//     always for an uncompressed value).
//  2. The held bytes end the value: they are [Size - held size, Size).
//  3. In states stored and changed the held block's stored copy is the last
//     entry of the block table.
// Ownership: the underlying stream is borrowed and must outlive this stream
//  (its destructor may write to it); the block table is owned.
// Errors (EVSXException): opening 10103, 10079-10083; block damage 10087,
//  10088, 10089; storing a block 10085, 10091-10102; reading 10086, 10090
//  (each operation names its own).
// Threads: none taken; see TVSXStream.
#pragma once

#include <cstdint>

#include "engine/storage/base/compressed_stream_block_headers.h"
#include "engine/storage/base/compression.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/stream.h"

namespace vsx {

// The stored bytes from StartPosition: for algorithm 0 the value's bytes as
// they are; otherwise a chain of blocks, each a 20-byte header (layout in
// compressed_stream_block_headers.h) and its bytes as made by CompressBuffer.
// Every block but the last holds BlockSize uncompressed bytes, the last
// 1..BlockSize. Block k+1 starts at block k's header position + its distance
// field; bytes no header reaches are not part of the value. Headers are
// checked before use: sizes out of range or past the end of the stored bytes
// fail as damage, never as a read out of bounds.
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
  // Opening checks the start position (10103) and the chain (10079-10083:
  // start, stored bytes too short, broken chain).
  TVSXCompressedBLOBStream(platform::TStream& underlying, bool isNew, const TVSXBLOBDescriptor& descriptor);
  // Flushes as a last resort and cannot report failure: an owner that needs
  // the stored bytes calls Flush itself.
  ~TVSXCompressedBLOBStream() override;

  // Extends with zeros or truncates: inside the held block it only shortens
  // it; below it, a cut inside a stored block compresses that block's first
  // bytes again and cuts the stored bytes behind it at once, and a cut at a
  // block boundary drops the blocks behind it from the table (their bytes
  // stay behind the chain).
  void SetSize(std::int64_t newSize) override;
  // Sees the held bytes; decompresses each stored block it touches (no
  // cache) and checks its size and CRC-32: a damaged block fails with 10087,
  // 10088 or 10089, the others stay readable. Reading errors 10086, 10090.
  std::int32_t Read(void* buffer, std::int32_t count) override;
  // Compressed data only grows at its end: at Position < Size nothing is
  // written and 0 returned; at Position > Size the gap is filled with zeros
  // first. Full blocks are stored as soon as they are complete, straight
  // from the caller's bytes when a piece covers a whole block. When storing
  // a filled block fails (10085: compression refused, e.g. BZIP or PPM at
  // level 0; 10091-10102: the underlying stream), Write raises and the value
  // keeps what it held before that block's share of the piece. The first
  // Write onto a stored partial block reads it, so a damaged one fails that
  // Write. Uncompressed values (algorithm 0) go straight to the underlying
  // stream.
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // Stores any position >= 0 unclamped (negative results become 0).
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return m_size; }

  // Until Flush, the underlying stream read with Descriptor() is a valid
  // value, but without the held block's newest bytes. Flush stores the held
  // block (in place of its stored copy, or after the last block); then the
  // stored bytes, Descriptor(), Blocks(), CompressedSize() and
  // CompressionRate() describe the value as Read sees it. The owner calls it
  // before it takes the stored bytes and the descriptor, and before another
  // stream opens them. A failure (10085, 10099-10101) keeps the held block,
  // so the value reads back whole and Flush may be called again; a failure
  // in the middle of rewriting a stored copy in place leaves that stored
  // block damaged until a later Flush succeeds. Nothing to do for an
  // uncompressed value.
  void Flush();

  // The stored bytes' descriptor and statistics: current after Flush.
  const TVSXBLOBDescriptor& Descriptor() const noexcept { return m_descriptor; }
  std::int64_t CompressedSize() const noexcept { return m_compressedSize; }
  double CompressionRate() const noexcept { return m_compressionRate; }
  const TVSXCompressedStreamBlockHeadersArray& Blocks() const noexcept { return m_blocks; }
  void CheckInvariants() const;

 private:
  bool Compressed() const noexcept { return m_descriptor.algorithm != kCompressionNone; }
  void LoadBlockTable();
  HeapBuffer ReadBlock(std::int64_t index);
  TVSXCompressedStreamBlockHeader CompressBlock(const std::byte* data, std::int32_t size,
                                                HeapBuffer& compressed) const;
  TVSXCompressedStreamBlockHeader WriteBlock(std::int64_t position, const std::byte* data, std::int32_t size);
  void StoreBlock(const std::byte* data, std::int32_t size, bool replacesLast);
  std::int32_t AppendCompressed(const std::byte* data, std::int32_t count);
  void Extend(std::int64_t newSize);
  void Truncate(std::int64_t newSize);
  void StoredChanged();
  void UpdateStatistics(std::int64_t storedSize);

  // The held block (see the states above).
  std::int64_t HeldStart() const noexcept { return m_size - m_heldSize; }
  void Hold(const std::byte* data, std::int32_t size);
  void HoldLastStoredBlock();
  void DropHeld() noexcept;
  void CheckHeldBlockInDebug() const;

  platform::TStream& m_underlying;
  TVSXBLOBDescriptor m_descriptor;
  TVSXCompressedStreamBlockHeadersArray m_blocks;
  std::int64_t m_size = 0;
  std::int64_t m_position = 0;
  std::int64_t m_currentBlock = 0;
  std::int64_t m_compressedSize = 0;
  double m_compressionRate = 0;

  EngineBuffer m_held;  // grows up to BlockSize bytes
  std::int32_t m_heldCapacity = 0;
  std::int32_t m_heldSize = 0;
  bool m_heldIsStored = false;  // states stored and changed
  bool m_heldChanged = false;   // states new and changed
};

}  // namespace vsx
