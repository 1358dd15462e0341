// engine/storage/btree/sparse_bit_set.h
// TVSXSparseBitSet: a set of 64-bit bit numbers whose memory follows the
// number of bits set, not the highest one: the store of a cursor's record
// bitmap, whose bits are row positions of a table or position numbers of
// index entries (key_path.h), which run far beyond the entries there are.
//
// Layout: the bits are cut into chunks of 65536 (the number's high part is
// the chunk's key); only chunks with a set bit exist, in key order. A chunk
// holds its set bits as a sorted array of 16-bit low parts while it has at
// most 4096 of them (2 bytes a bit), else as a 8 KB bitmap; it turns back
// into an array below 2048. A chunk costs its bits plus a few dozen bytes.
//
// Invariants (CheckInvariants(), engine/storage/base/invariants.h)
//  1. Chunks are in strictly increasing key order; none is empty.
//  2. A chunk's count is the number of its bits; an array is sorted without
//     repeats and holds at most 4096; a bitmap holds more than 2047.
//  3. Count() is the sum of the chunks' counts.
// Rank and select use the chunks' running counts, rebuilt after a change at
// the first query that needs them: a query after n changes costs one pass
// over the chunks, further queries a binary search and a chunk.
//
// Contract: bit numbers are 0 .. kMaxBit; the callers check them (a bit
// outside reads as clear and cannot be set: std::out_of_range).
// Threads: not thread-safe; one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsx {

class TVSXSparseBitSet {
 public:
  static constexpr std::int64_t kMaxBit = (std::int64_t{1} << 62) - 1;

  void Clear() noexcept;
  bool Get(std::int64_t bit) const noexcept;
  void Set(std::int64_t bit, bool value);
  // Sets every bit of first..last (inclusive).
  void SetRange(std::int64_t first, std::int64_t last);
  // Clears every bit from bit on.
  void ClearFrom(std::int64_t bit);

  std::int64_t Count() const noexcept { return m_count; }
  // The number of set bits below bit.
  std::int64_t Rank(std::int64_t bit) const;
  // The set bit with 0-based ordinal n; -1 when there are not that many.
  std::int64_t Select(std::int64_t ordinal) const;
  // The nearest set bit after (forward) or before from; from may lie outside
  // 0..kMaxBit (-1 finds the first, kMaxBit + 1 the last).
  bool Next(std::int64_t from, bool forward, std::int64_t& bit) const;

  // Bytes held by the chunks (for the tests of the memory bound).
  std::size_t MemoryUse() const noexcept;
  void CheckInvariants() const;

 private:
  struct Chunk {
    std::int64_t key = 0;
    std::int32_t count = 0;
    std::vector<std::uint16_t> values;  // array form, sorted
    std::vector<std::uint64_t> words;   // bitmap form when not empty
  };

  // The chunk with key, or the index where it would go.
  std::size_t Find(std::int64_t key, bool& found) const noexcept;
  void RefreshRunningCounts() const;
  static bool ChunkGet(const Chunk& chunk, std::uint32_t low) noexcept;
  static bool ChunkSet(Chunk& chunk, std::uint32_t low, bool value);
  static std::int32_t ChunkRank(const Chunk& chunk, std::uint32_t low) noexcept;
  static std::uint32_t ChunkSelect(const Chunk& chunk, std::int32_t ordinal) noexcept;
  // The nearest set bit of a chunk after (before) low; low may be -1 or
  // 65536 to search the whole chunk.
  static bool ChunkNext(const Chunk& chunk, std::int64_t low, bool forward, std::uint32_t& found) noexcept;
  static void ToBitmap(Chunk& chunk);
  static void ToArray(Chunk& chunk);

  std::vector<Chunk> m_chunks;
  std::int64_t m_count = 0;
  mutable std::vector<std::int64_t> m_before;  // set bits before chunk i
  mutable bool m_beforeValid = true;
};

}  // namespace vsx
