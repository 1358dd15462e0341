// engine/storage/btree/bits_array.h
// TVSXBitsArray: a bit array with a count of its set bits and popcount-based
// rank and select, the store of a cursor's record bitmap; and the single-bit
// routines of null bitmaps.
//
// Layout: bit N is bit N mod 8 (least significant first) of byte N div 8 of
// a buffer of (BitCount + 7) div 8 bytes of engine memory, none when BitCount
// is 0.
// Invariants
//  1. SetBitCount equals the number of 1 bits among bits 0..BitCount-1.
//  2. The bits of the last byte beyond BitCount are 0, so counts over whole
//     bytes never include them (SetSize clears them when it shrinks,
//     SetAllBits never sets them).
// CheckInvariants() recounts both (engine/storage/base/invariants.h).
//
// Stream form (little-endian):
//   size 4  BitCount        write 10398 / read 10401
//   size 4  SetBitCount     write 10427 / read 10426
//   (BitCount + 7) div 8 buffer bytes, only when BitCount > 0
//                           write 10400 / read 10402
// A BitCount that is negative or larger than the bytes left hold raises
// 10401; a SetBitCount that disagrees with the loaded bits raises 10426
// (unused bits of the last byte are cleared first, so a form whose last byte
// has them all set still loads).
//
// Errors: GetBit / SetBit of a bit outside 0..BitCount-1 raise 10394 / 10395
// "Invalid bit no = %d, number of bits = %d"; NthSetBitIndex(N) outside
// 0..SetBitCount-1 raises 10428 (N, SetBitCount); OrdinalAmongSetBits(N)
// outside 0..BitCount-1 raises 10429 (N, BitCount). A negative size throws
// std::invalid_argument (caller misuse).
// Threads: not thread-safe; one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/storage/base/memory_manager.h"

namespace platform {
class TStream;
}

namespace vsx {

// Bit bitNo of a buffer (bit bitNo mod 8 of byte bitNo div 8). Records keep
// their null bitmap so; a set bit is NULL.
inline bool IsBitSet(std::int64_t bitNo, const std::byte* buffer) noexcept {
  return (std::to_integer<unsigned>(buffer[bitNo / 8]) >> (bitNo % 8) & 1u) != 0;
}

inline void SetBitValue(bool value, std::int64_t bitNo, std::byte* buffer) noexcept {
  const std::byte mask{static_cast<unsigned char>(1u << (bitNo % 8))};
  buffer[bitNo / 8] = value ? (buffer[bitNo / 8] | mask) : (buffer[bitNo / 8] & ~mask);
}

class TVSXBitsArray {
 public:
  TVSXBitsArray() = default;
  TVSXBitsArray(const TVSXBitsArray&) = delete;
  TVSXBitsArray& operator=(const TVSXBitsArray&) = delete;
  // A moved-from array is empty.
  TVSXBitsArray(TVSXBitsArray&& other) noexcept
      : m_buffer(std::move(other.m_buffer)),
        m_bitCount(std::exchange(other.m_bitCount, 0)),
        m_setBitCount(std::exchange(other.m_setBitCount, 0)) {}
  TVSXBitsArray& operator=(TVSXBitsArray&& other) noexcept {
    m_buffer = std::move(other.m_buffer);
    m_bitCount = std::exchange(other.m_bitCount, 0);
    m_setBitCount = std::exchange(other.m_setBitCount, 0);
    return *this;
  }

  // New bits are 0; shrinking recounts the bits kept.
  void SetSize(std::int32_t bitCount);
  std::int32_t BitCount() const noexcept { return m_bitCount; }
  std::int32_t SetBitCount() const noexcept { return m_setBitCount; }
  const std::byte* Buffer() const noexcept { return m_buffer.data(); }

  // Counts the set bits anew (0 for an empty array).
  std::int32_t CountSetBits() const noexcept;
  bool GetBit(std::int32_t n) const;
  void SetBit(std::int32_t n, bool value);
  void SetAllBits() noexcept;

  // The lowest bit equal to value.
  bool FindFirstBit(bool value, std::int32_t& index) const noexcept;
  // The nearest set bit forward or backward: from bit 0 or the last bit when
  // first, else from the bit after (before) from.
  bool FindNextSetBit(bool first, bool forward, std::int32_t& index, std::int32_t from) const noexcept;
  // The position of the set bit with 0-based ordinal n.
  std::int32_t NthSetBitIndex(std::int32_t n) const;
  // The number of set bits at positions 0..n, minus 1.
  std::int32_t OrdinalAmongSetBits(std::int32_t n) const;

  void LoadFromStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream) const;

  void CheckInvariants() const;

 private:
  std::int32_t ByteCount() const noexcept { return static_cast<std::int32_t>((std::int64_t{m_bitCount} + 7) / 8); }
  void ClearUnusedBits() noexcept;

  EngineBuffer m_buffer;
  std::int32_t m_bitCount = 0;
  std::int32_t m_setBitCount = 0;
};

}  // namespace vsx
