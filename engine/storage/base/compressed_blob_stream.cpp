#include "engine/storage/base/compressed_blob_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/storage/base/crc32.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/stream_exact.h"

namespace vsx {
namespace {

constexpr std::int64_t kHeaderSize = TVSXCompressedStreamBlockHeader::kSize;
constexpr std::string_view kTooSmall = "Stream size = %d too small. Should be at least = %d";
constexpr std::string_view kCompressFailed =
    "Compress buffer failed. CompAlg = %d, CompMode = %d, InSize = %d, OutSize = %d";
constexpr std::string_view kDecompressFailed =
    "Decompress buffer failed. CompAlg = %d, InSize = %d, OutSize = %d";
constexpr std::string_view kSizeMismatch =
    "Decompress buffer failed. UncompSize = %d, Header.UncompSize = %d";
constexpr std::string_view kCrcMismatch = "Decompress buffer failed. CheckSum = %d, Header.Crc32 = %d";
constexpr std::string_view kInvalidSize = "Invalid stream size = %d. Should be = %d";

}  // namespace

std::int32_t DefaultBLOBBlockSize(std::uint8_t level) noexcept {
  if (level == 0) return 102400;
  if (level <= 3) return 524288;
  if (level <= 6) return 1048576;
  return 1572864;
}

TVSXCompressedBLOBStream::TVSXCompressedBLOBStream(platform::TStream& underlying, bool isNew,
                                                   const TVSXBLOBDescriptor& descriptor)
    : m_underlying(underlying), m_descriptor(descriptor) {
  SeekStreamExact(m_underlying, 10103, m_descriptor.startPosition);
  if (Compressed()) {
    if (isNew) m_descriptor.blockCount = 0;
    if (m_descriptor.blockSize <= 0) {
      // A stored value needs its block size to find its bytes; without one
      // the blocks cannot be decoded. An empty value can take the default.
      if (!isNew && m_descriptor.blockCount > 0) {
        throw EVSXException::CreateFmt(10088, kSizeMismatch,
                                       {m_descriptor.blockSize, m_descriptor.blockSize});
      }
      m_descriptor.blockSize = DefaultBLOBBlockSize(m_descriptor.mode);
    }
    SetBlockSize(m_descriptor.blockSize);
    LoadBlockTable();
    UpdateStatistics(m_size);
    return;
  }
  if (m_underlying.Position() != m_descriptor.startPosition) {
    throw EVSXException::CreateFmt(
        10079, kStreamSeekError, {m_descriptor.startPosition, m_underlying.Position(), m_underlying.Size()});
  }
  if (isNew) return;
  m_size = m_descriptor.uncompressedSize;
  const std::int64_t available = m_underlying.Size() - m_descriptor.startPosition;
  if (m_size < 0 || available < m_size) {
    throw EVSXException::CreateFmt(10081, kTooSmall,
                                   {m_underlying.Size(), m_descriptor.startPosition + m_size});
  }
}

TVSXCompressedBLOBStream::~TVSXCompressedBLOBStream() {
  // Last resort for an owner that did not flush; a failure cannot be
  // reported from here, which is why owners call Flush themselves.
  try {
    Flush();
  } catch (...) {
  }
}

void TVSXCompressedBLOBStream::LoadBlockTable() {
  const std::int64_t start = m_descriptor.startPosition;
  if (m_underlying.Position() != start) {
    throw EVSXException::CreateFmt(10080, kStreamSeekError,
                                   {start, m_underlying.Position(), m_underlying.Size()});
  }
  const std::int64_t underlyingSize = m_underlying.Size();
  std::array<std::byte, kHeaderSize> raw{};
  for (std::int64_t k = 0; k < m_descriptor.blockCount; ++k) {
    const std::int64_t p = m_underlying.Position();
    if (underlyingSize - p < kHeaderSize)
      throw EVSXException::CreateFmt(10082, kTooSmall, {underlyingSize, p + 20});
    ReadStreamExact(raw.data(), kHeaderSize, m_underlying, 10082);
    const auto header = TVSXCompressedStreamBlockHeader::Decode(raw);
    // The chain must move forward past this block's own bytes, or the next
    // header would overlap this one (or later appends would overwrite it).
    const std::int64_t minimumDistance = kHeaderSize + std::max(header.compressedSize, 0);
    if (header.nextBlockDistance < minimumDistance || header.nextBlockDistance > underlyingSize - p) {
      const std::int64_t target =
          header.nextBlockDistance > underlyingSize - p ? underlyingSize + 1 : p + header.nextBlockDistance;
      throw EVSXException::CreateFmt(10083, kStreamSeekError, {target, p, underlyingSize});
    }
    // Sizes out of range are reported when the block is read; the totals
    // only take what a valid block could hold, so positions stay in range.
    m_size += std::clamp<std::int64_t>(header.uncompressedSize, 0, m_descriptor.blockSize);
    m_compressedSize += std::max(header.compressedSize, 0);
    m_blocks.Append(header, p);
    SeekStreamExact(m_underlying, 10083, p + header.nextBlockDistance);
  }
}

HeapBuffer TVSXCompressedBLOBStream::ReadBlock(std::int64_t index) {
  const TVSXCompressedStreamBlockHeader header = m_blocks.Header(index);
  const std::int64_t position = m_blocks.Position(index);
  const std::int32_t blockSize = m_descriptor.blockSize;
  const bool isLast = index == m_blocks.Count() - 1;
  if (header.uncompressedSize < 1 || header.uncompressedSize > blockSize ||
      (!isLast && header.uncompressedSize != blockSize)) {
    throw EVSXException::CreateFmt(10088, kSizeMismatch, {blockSize, header.uncompressedSize});
  }
  if (header.compressedSize < 1 || header.compressedSize > m_underlying.Size() - position - kHeaderSize) {
    throw EVSXException::CreateFmt(
        10087, kDecompressFailed,
        {static_cast<int>(m_descriptor.algorithm), header.compressedSize, header.uncompressedSize});
  }
  SeekStreamExact(m_underlying, 10086, position + kHeaderSize);
  EngineBuffer compressed(header.compressedSize);
  ReadStreamExact(compressed.data(), header.compressedSize, m_underlying, 10086);
  HeapBuffer data;
  std::int32_t produced = header.uncompressedSize;
  if (!DecompressBuffer(m_descriptor.algorithm, compressed.data(), header.compressedSize, produced, data)) {
    throw EVSXException::CreateFmt(
        10087, kDecompressFailed,
        {static_cast<int>(m_descriptor.algorithm), header.compressedSize, produced});
  }
  if (produced != header.uncompressedSize) {
    throw EVSXException::CreateFmt(10088, kSizeMismatch, {produced, header.uncompressedSize});
  }
  const std::uint32_t crc = CalcCRC32(0, data.get(), produced);
  if (crc != header.crc32) throw EVSXException::CreateFmt(10089, kCrcMismatch, {crc, header.crc32});
  return data;
}

TVSXCompressedStreamBlockHeader TVSXCompressedBLOBStream::CompressBlock(const std::byte* data,
                                                                        std::int32_t size,
                                                                        HeapBuffer& compressed) const {
  std::int32_t compressedSize = 0;
  if (!CompressBuffer(m_descriptor.algorithm, m_descriptor.mode, data, size, compressed, compressedSize)) {
    throw EVSXException::CreateFmt(10085, kCompressFailed,
                                   {static_cast<int>(m_descriptor.algorithm),
                                    static_cast<int>(m_descriptor.mode), size, compressedSize});
  }
  TVSXCompressedStreamBlockHeader header;
  header.compressedSize = compressedSize;
  header.uncompressedSize = size;
  header.crc32 = CalcCRC32(0, data, size);
  header.nextBlockDistance = kHeaderSize + compressedSize;
  return header;
}

TVSXCompressedStreamBlockHeader TVSXCompressedBLOBStream::WriteBlock(std::int64_t position,
                                                                     const std::byte* data,
                                                                     std::int32_t size) {
  HeapBuffer compressed;
  const TVSXCompressedStreamBlockHeader header = CompressBlock(data, size, compressed);
  std::array<std::byte, kHeaderSize> raw{};
  header.Encode(raw);
  SeekStreamExact(m_underlying, 10099, position);
  WriteStreamExact(raw.data(), kHeaderSize, m_underlying, 10100);
  WriteStreamExact(compressed.get(), header.compressedSize, m_underlying, 10101);
  return header;
}

void TVSXCompressedBLOBStream::StoreBlock(const std::byte* data, std::int32_t size, bool replacesLast) {
  const std::int64_t last = m_blocks.Count() - 1;
  const std::int64_t position =
      replacesLast ? m_blocks.Position(last) : m_blocks.EndOfChain(m_descriptor.startPosition);
  if (replacesLast) {
    m_currentBlock = last;
    // A stored copy is rewritten in place: it is the chain's last block, so
    // its new bytes may be longer or shorter without reaching another block.
    m_blocks.Header(last) = WriteBlock(position, data, size);
  } else {
    SeekStreamExact(m_underlying, 10102, position);
    m_blocks.Append(WriteBlock(position, data, size), position);
    m_currentBlock = m_blocks.Count() - 1;
  }
  StoredChanged();
}

std::int32_t TVSXCompressedBLOBStream::AppendCompressed(const std::byte* data, std::int32_t count) {
  const std::int32_t blockSize = m_descriptor.blockSize;
  if (m_heldSize == 0 && m_blocks.Count() > 0 &&
      m_blocks.Header(m_blocks.Count() - 1).uncompressedSize != blockSize) {
    HoldLastStoredBlock();
  }
  std::int32_t done = 0;
  while (done < count) {
    if (m_heldSize == 0 && count - done >= blockSize) {
      // A whole block of the caller's bytes needs no copy.
      StoreBlock(data + done, blockSize, false);
      done += blockSize;
      m_size += blockSize;
      continue;
    }
    const std::int32_t take = std::min(count - done, blockSize - m_heldSize);
    Hold(data + done, take);
    m_size += take;
    if (m_heldSize == blockSize) {
      try {
        StoreBlock(m_held.data(), blockSize, m_heldIsStored);
      } catch (...) {
        // The value keeps what it held before this block's share; the block
        // stays changed, so Flush writes a stored copy that a failed rewrite
        // may have damaged.
        m_heldSize -= take;
        m_size -= take;
        if (m_heldSize == 0) DropHeld();
        throw;
      }
      DropHeld();
    }
    done += take;
  }
  CheckHeldBlockInDebug();
  return done;
}

void TVSXCompressedBLOBStream::Hold(const std::byte* data, std::int32_t size) {
  const std::int32_t needed = m_heldSize + size;
  if (needed > m_heldCapacity) {
    // Doubling up to the block size: a short value in a stream with large
    // blocks holds only what it needs.
    m_heldCapacity = static_cast<std::int32_t>(std::min<std::int64_t>(
        m_descriptor.blockSize, std::max<std::int64_t>(needed, 2 * std::int64_t{m_heldCapacity})));
    m_held.Resize(m_heldCapacity);
  }
  std::memcpy(m_held.data() + m_heldSize, data, static_cast<std::size_t>(size));
  m_heldSize += size;
  m_heldChanged = true;
}

void TVSXCompressedBLOBStream::HoldLastStoredBlock() {
  const std::int64_t last = m_blocks.Count() - 1;
  m_currentBlock = last;
  HeapBuffer block = ReadBlock(last);
  DropHeld();
  Hold(block.get(), m_blocks.Header(last).uncompressedSize);
  m_heldIsStored = true;
  m_heldChanged = false;
}

void TVSXCompressedBLOBStream::DropHeld() noexcept {
  m_heldSize = 0;
  m_heldIsStored = false;
  m_heldChanged = false;
}

void TVSXCompressedBLOBStream::CheckInvariants() const {
  const auto broken = [](int number, const char* what) { BrokenInvariant("compressed BLOB stream", number, what); };
  const bool none = !m_heldIsStored && !m_heldChanged;
  if (m_heldSize < 0 || (m_heldSize > 0 && m_heldSize >= m_descriptor.blockSize))
    broken(1, "held size outside 0..BlockSize-1");
  if ((m_heldSize == 0) != none) broken(1, "held bytes and held state disagree");
  if (!Compressed() && m_heldSize != 0) broken(1, "an uncompressed value holds bytes");
  if (HeldStart() < 0) broken(2, "the held bytes start before the value");
  if (m_heldIsStored && m_blocks.Count() == 0) broken(3, "a stored held block with no block in the table");
}

// Only debug builds pay for the check after every change.
void TVSXCompressedBLOBStream::CheckHeldBlockInDebug() const {
  if constexpr (kCheckInvariants) CheckInvariants();
}

void TVSXCompressedBLOBStream::Flush() {
  if (!Compressed() || !m_heldChanged) return;
  StoreBlock(m_held.data(), m_heldSize, m_heldIsStored);
  m_heldIsStored = true;
  m_heldChanged = false;
}

std::int32_t TVSXCompressedBLOBStream::Read(void* buffer, std::int32_t count) {
  if (!Compressed()) {
    const std::int32_t n = m_underlying.Read(buffer, count);
    m_position = m_underlying.Position() - m_descriptor.startPosition;
    return n;
  }
  if (count <= 0 || m_position >= m_size) return 0;
  const std::int32_t blockSize = m_descriptor.blockSize;
  const std::int64_t heldStart = HeldStart();
  auto* out = static_cast<std::byte*>(buffer);
  std::int32_t delivered = 0;
  while (m_position < m_size && delivered < count) {
    std::int64_t n = 0;
    if (m_position >= heldStart) {
      // The held block: its newest bytes are only here.
      const std::int64_t offset = m_position - heldStart;
      n = std::min<std::int64_t>(m_heldSize - offset, count - delivered);
      std::memcpy(out + delivered, m_held.data() + offset, static_cast<std::size_t>(n));
    } else {
      m_currentBlock = m_position / blockSize;
      HeapBuffer block = ReadBlock(m_currentBlock);
      const std::int64_t offset = m_position % blockSize;
      n = std::min<std::int64_t>({blockSize - offset, count - delivered, heldStart - m_position});
      if (n <= 0) throw EVSXException::CreateFmt(10090, "Cannot read from stream. ReadSize = %d", {n});
      const std::int32_t held = m_blocks.Header(m_currentBlock).uncompressedSize;
      if (offset + n > held) throw EVSXException::CreateFmt(10088, kSizeMismatch, {offset + n, held});
      std::memcpy(out + delivered, block.get() + offset, static_cast<std::size_t>(n));
    }
    m_position += n;
    delivered += static_cast<std::int32_t>(n);
  }
  return delivered;
}

std::int32_t TVSXCompressedBLOBStream::Write(const void* buffer, std::int32_t count) {
  if (!Compressed()) {
    const std::int32_t n = m_underlying.Write(buffer, count);
    m_position = m_underlying.Position() - m_descriptor.startPosition;
    m_size = m_underlying.Size() - m_descriptor.startPosition;
    // The table layer stores the value's length from the descriptor.
    m_descriptor.uncompressedSize = m_size;
    return n;
  }
  if (count <= 0 || m_position < m_size) return 0;
  if (m_position > m_size) {
    const std::int64_t remembered = m_position;
    SetSize(remembered);
    m_position = remembered;
    if (m_position != remembered) {
      throw EVSXException::CreateFmt(10091, kStreamSeekError, {remembered, m_position, m_size});
    }
    if (m_size != remembered) throw EVSXException::CreateFmt(10092, kInvalidSize, {m_size, remembered});
  }
  try {
    const std::int32_t done = AppendCompressed(static_cast<const std::byte*>(buffer), count);
    m_position = m_size;
    return done;
  } catch (...) {
    // Whatever was written before the failure is part of the value.
    m_position = m_size;
    throw;
  }
}

void TVSXCompressedBLOBStream::Extend(std::int64_t newSize) {
  m_position = m_size;
  const std::int64_t extension = newSize - m_size;
  if (extension <= 0) {
    throw EVSXException::CreateFmt(
        10098, "Invalid extension size. NewSize = %d, UncompressedSize = %d, ExtensionSize = %d",
        {newSize, m_size, extension});
  }
  const std::int32_t chunk =
      static_cast<std::int32_t>(std::min<std::int64_t>(m_descriptor.blockSize, extension));
  EngineBuffer zeros(chunk, true);
  while (m_size < newSize) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(chunk, newSize - m_size));
    const std::int64_t position = m_position;
    const std::int32_t written = Write(zeros.data(), n);
    if (written < n) throw EVSXException::CreateFmt(10097, kStreamWriteError, {position, m_size, n, written});
  }
}

void TVSXCompressedBLOBStream::Truncate(std::int64_t newSize) {
  if (m_heldSize > 0 && newSize >= HeldStart()) {
    const auto rest = static_cast<std::int32_t>(newSize - HeldStart());
    if (rest > 0) {
      m_heldSize = rest;
      m_heldChanged = true;
    } else {
      // The cut falls on the held block's start. A stored copy leaves the
      // chain; its bytes stay behind it, as with any dropped block.
      if (m_heldIsStored) m_blocks.SetSize(m_blocks.Count() - 1);
      DropHeld();
    }
    m_size = newSize;
    StoredChanged();
    return;
  }
  const std::int32_t blockSize = m_descriptor.blockSize;
  const std::int64_t keep = newSize / blockSize;
  const auto rest = static_cast<std::int32_t>(newSize % blockSize);
  if (rest == 0) {
    // The dropped blocks' bytes stay behind the chain; no header reaches them.
    DropHeld();
    m_blocks.SetSize(keep);
    m_size = newSize;
    StoredChanged();
    return;
  }
  // What can fail before the stored bytes change comes first, so a damaged
  // block leaves the value as it was.
  HeapBuffer block = ReadBlock(keep);
  HeapBuffer compressed;
  const TVSXCompressedStreamBlockHeader header = CompressBlock(block.get(), rest, compressed);
  // Block keep and everything behind it leave the stored bytes now: drop them
  // from the value first, so a failure below leaves a consistent (shorter)
  // value.
  const std::int64_t position = m_blocks.Position(keep);
  DropHeld();
  m_blocks.SetSize(keep);
  m_size = keep * blockSize;
  StoredChanged();
  m_underlying.SetSize(position);
  if (m_underlying.Size() != position) {
    throw EVSXException::CreateFmt(10093, kInvalidSize, {m_underlying.Size(), position});
  }
  SeekStreamExact(m_underlying, 10094, position);
  std::array<std::byte, kHeaderSize> raw{};
  header.Encode(raw);
  if (m_underlying.Write(raw.data(), kHeaderSize) < kHeaderSize) {
    throw EVSXException(10095, "Error writing to stream");
  }
  if (m_underlying.Write(compressed.get(), header.compressedSize) != header.compressedSize) {
    throw EVSXException(10096, "Error writing to stream");
  }
  m_blocks.Append(header, position);
  m_size = newSize;
  // The new last block is partial: holding it spares appends after the cut
  // a decompression.
  Hold(block.get(), rest);
  m_heldIsStored = true;
  m_heldChanged = false;
  StoredChanged();
}

void TVSXCompressedBLOBStream::SetSize(std::int64_t newSize) {
  newSize = std::max<std::int64_t>(newSize, 0);
  if (!Compressed()) {
    m_underlying.SetSize(m_descriptor.startPosition + newSize);
    m_size = newSize;
    m_descriptor.uncompressedSize = newSize;
    m_position = m_underlying.Position() - m_descriptor.startPosition;
    return;
  }
  if (newSize > m_size) {
    Extend(newSize);
  } else if (newSize < m_size) {
    Truncate(newSize);
  }
  CheckHeldBlockInDebug();
  if (m_position > m_size) m_position = m_size;
}

std::int64_t TVSXCompressedBLOBStream::Seek(std::int64_t offset, int origin) {
  std::int64_t position = m_position;
  switch (origin) {
    case kFromBeginning:
      position = offset;
      break;
    case kFromCurrent:
      position = m_position + offset;
      break;
    case kFromEnd:
      position = m_size + offset;
      break;
    default:
      break;
  }
  m_position = std::max<std::int64_t>(position, 0);
  if (!Compressed()) m_underlying.Seek(m_descriptor.startPosition + m_position, kFromBeginning);
  return m_position;
}

void TVSXCompressedBLOBStream::StoredChanged() {
  // Taken from the block table, so the descriptor always matches the stored
  // bytes, whatever is held.
  std::int64_t storedSize = 0;
  m_compressedSize = 0;
  for (std::int64_t k = 0; k < m_blocks.Count(); ++k) {
    const auto& header = m_blocks.Header(k);
    storedSize += std::clamp<std::int64_t>(header.uncompressedSize, 0, m_descriptor.blockSize);
    m_compressedSize += std::max(header.compressedSize, 0);
  }
  m_descriptor.blockCount = m_blocks.Count();
  m_descriptor.uncompressedSize = storedSize;
  UpdateStatistics(storedSize);
}

void TVSXCompressedBLOBStream::UpdateStatistics(std::int64_t storedSize) {
  m_compressionRate =
      (Compressed() && storedSize > 0)
          ? (1.0 - static_cast<double>(m_compressedSize) / static_cast<double>(storedSize)) * 100.0
          : 0.0;
}

}  // namespace vsx
