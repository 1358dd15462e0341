/*
 * Keeps a set of bit numbers as a sorted vector of chunks, each a sorted array or a bitmap of the
 * low 16 bits. Public calls split a bit number into chunk key and low part, locate the chunk with
 * Find, and leave the work inside it to the Chunk helpers, which tell the two forms apart by
 * whether words is empty. ChunkSet changes the form as a chunk fills or drains. Every change to
 * the set clears m_beforeValid, and Rank and Select rebuild the running counts before they use
 * them. Next relies on no chunk being empty, so emptied chunks are erased at once.
 */
#include "engine/storage/btree/sparse_bit_set.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "engine/storage/base/invariants.h"

namespace vsx {
namespace {

constexpr int kChunkShift = 16;
constexpr std::uint32_t kChunkBits = 1u << kChunkShift;
constexpr std::uint32_t kLowMask = kChunkBits - 1;
constexpr std::size_t kWords = kChunkBits / 64;
// At 4096 values an array takes 8192 bytes, the same as the 1024 words of a bitmap. The gap down
// to 2048 keeps a chunk from converting back and forth: one that became a bitmap at 4097 bits must
// fall to 2047 before it is an array again.
constexpr std::int32_t kArrayLimit = 4096;     // more: a bitmap
constexpr std::int32_t kBitmapLimit = 2048;    // fewer: an array again

// Bit 70000 has key 1 and low part 4464, and BitOf(1, 4464) gives 70000 back.
std::int64_t KeyOf(std::int64_t bit) noexcept {
  return bit >> kChunkShift;
}
std::uint32_t LowOf(std::int64_t bit) noexcept {
  return static_cast<std::uint32_t>(bit) & kLowMask;
}
std::int64_t BitOf(std::int64_t key, std::uint32_t low) noexcept {
  return (key << kChunkShift) | low;
}

void CheckBit(std::int64_t bit) {
  if (bit < 0 || bit > TVSXSparseBitSet::kMaxBit) throw std::out_of_range("TVSXSparseBitSet: bit number out of range");
}

}  // namespace

void TVSXSparseBitSet::Clear() noexcept {
  m_chunks.clear();
  m_count = 0;
  m_beforeValid = false;
}

// When found is false, the result is the index of the first chunk with a greater key, or the size
// when there is none, so it serves as the insertion point.
std::size_t TVSXSparseBitSet::Find(std::int64_t key, bool& found) const noexcept {
  // Bits mostly arrive in increasing order: the last chunk first.
  if (!m_chunks.empty() && m_chunks.back().key <= key) {
    // The last key is at most key here, so it either matches or the new chunk belongs at the end.
    found = m_chunks.back().key == key;
    return found ? m_chunks.size() - 1 : m_chunks.size();
  }
  const auto it =
      std::lower_bound(m_chunks.begin(), m_chunks.end(), key, [](const Chunk& c, std::int64_t k) { return c.key < k; });
  found = it != m_chunks.end() && it->key == key;
  return static_cast<std::size_t>(it - m_chunks.begin());
}

bool TVSXSparseBitSet::ChunkGet(const Chunk& chunk, std::uint32_t low) noexcept {
  if (!chunk.words.empty()) return (chunk.words[low / 64] >> (low % 64) & 1u) != 0;
  return std::binary_search(chunk.values.begin(), chunk.values.end(), static_cast<std::uint16_t>(low));
}

void TVSXSparseBitSet::ToBitmap(Chunk& chunk) {
  std::vector<std::uint64_t> words(kWords, 0);
  for (std::uint16_t low : chunk.values) words[low / 64] |= std::uint64_t{1} << (low % 64);
  chunk.words = std::move(words);
  // Swapping with an empty temporary gives the array's memory back; clear() would keep the
  // capacity.
  std::vector<std::uint16_t>().swap(chunk.values);
}

void TVSXSparseBitSet::ToArray(Chunk& chunk) {
  std::vector<std::uint16_t> values;
  values.reserve(static_cast<std::size_t>(chunk.count));
  // word &= word - 1 drops the lowest set bit, so bits come out in ascending order and the array
  // needs no sort. Bit 3 of word 1 becomes value 67.
  for (std::size_t w = 0; w < kWords; ++w)
    for (std::uint64_t word = chunk.words[w]; word != 0; word &= word - 1)
      values.push_back(static_cast<std::uint16_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word))));
  chunk.values = std::move(values);
  std::vector<std::uint64_t>().swap(chunk.words);
}

// Returns whether the bit changed, so that callers adjust m_count only for real changes. It
// updates chunk.count but leaves m_count, m_beforeValid and the removal of an emptied chunk to the
// caller.
bool TVSXSparseBitSet::ChunkSet(Chunk& chunk, std::uint32_t low, bool value) {
  if (!chunk.words.empty()) {
    std::uint64_t& word = chunk.words[low / 64];
    const std::uint64_t mask = std::uint64_t{1} << (low % 64);
    if (((word & mask) != 0) == value) return false;
    // The bit is known to differ from value, so flipping it is enough both for setting and for
    // clearing.
    word ^= mask;
    chunk.count += value ? 1 : -1;
    // ToArray frees the words that the reference word points into, so word must not be used after
    // this.
    if (chunk.count < kBitmapLimit) ToArray(chunk);
    return true;
  }
  auto& values = chunk.values;
  const auto low16 = static_cast<std::uint16_t>(low);
  // Appending keeps the order without a search or a shift, the cheap case when bits arrive in
  // increasing order.
  if (value && (values.empty() || values.back() < low16)) {
    values.push_back(low16);
  } else {
    const auto it = std::lower_bound(values.begin(), values.end(), low16);
    const bool present = it != values.end() && *it == low16;
    if (present == value) return false;
    if (value) {
      values.insert(it, low16);
    } else {
      values.erase(it);
    }
  }
  chunk.count += value ? 1 : -1;
  // The count is updated first, so the array converts when it receives its 4097th value.
  if (chunk.count > kArrayLimit) ToBitmap(chunk);
  return true;
}

bool TVSXSparseBitSet::Get(std::int64_t bit) const noexcept {
  if (bit < 0 || bit > kMaxBit) return false;
  bool found = false;
  const std::size_t at = Find(KeyOf(bit), found);
  return found && ChunkGet(m_chunks[at], LowOf(bit));
}

void TVSXSparseBitSet::Set(std::int64_t bit, bool value) {
  CheckBit(bit);
  bool found = false;
  const std::size_t at = Find(KeyOf(bit), found);
  if (!found) {
    // Clearing a bit in a chunk that does not exist changes nothing, and must not create an empty
    // chunk.
    if (!value) return;
    Chunk chunk;
    chunk.key = KeyOf(bit);
    // The new chunk starts as an empty array; the ChunkSet below gives it its first bit.
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
  }
  Chunk& chunk = m_chunks[at];
  if (!ChunkSet(chunk, LowOf(bit), value)) return;
  m_count += value ? 1 : -1;
  m_beforeValid = false;
  // Erasing comes last because it invalidates the chunk reference.
  if (chunk.count == 0) m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(at));
}

void TVSXSparseBitSet::SetRange(std::int64_t first, std::int64_t last) {
  // A reversed range is an empty one and returns before the bounds are checked, so it does not
  // throw whatever its ends are.
  if (first > last) return;
  // Both ends are checked before the first bit is set, so a range that is out of bounds changes
  // nothing.
  CheckBit(first);
  CheckBit(last);
  for (std::int64_t key = KeyOf(first); key <= KeyOf(last); ++key) {
    bool found = false;
    const std::size_t at = Find(key, found);
    if (!found) {
      Chunk chunk;
      chunk.key = key;
      m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
    }
    Chunk& chunk = m_chunks[at];
    // Only the first and last chunks are filled in part. For 65530..65540, chunk 0 gets
    // 65530..65535 and chunk 1 gets 0..4.
    const std::uint32_t from = key == KeyOf(first) ? LowOf(first) : 0;
    const std::uint32_t to = key == KeyOf(last) ? LowOf(last) : kLowMask;
    if (to - from + 1 > static_cast<std::uint32_t>(kArrayLimit) && chunk.words.empty()) ToBitmap(chunk);
    // Bits that were already set are not counted again. low is 32 bits wide, so it can pass 65535
    // and end the loop; a 16-bit counter would wrap.
    for (std::uint32_t low = from; low <= to; ++low)
      if (ChunkSet(chunk, low, true)) ++m_count;
  }
  m_beforeValid = false;
}

void TVSXSparseBitSet::ClearFrom(std::int64_t bit) {
  if (bit <= 0) {
    Clear();
    return;
  }
  if (bit > kMaxBit) return;
  bool found = false;
  std::size_t at = Find(KeyOf(bit), found);
  if (found) {
    Chunk& chunk = m_chunks[at];
    std::uint32_t low = 0;
    // Starting one below the bit makes the search include the bit itself. Each found bit is
    // cleared, so the same start finds the next one, even if ChunkSet has changed the chunk's form
    // meanwhile.
    while (chunk.count > 0 && ChunkNext(chunk, std::int64_t{LowOf(bit)} - 1, true, low)) {
      ChunkSet(chunk, low, false);
      --m_count;
    }
    // A chunk that keeps lower bits is stepped over. An emptied one stays at index at and is
    // erased with the tail; its count of 0 takes nothing more from m_count.
    if (chunk.count > 0) ++at;
  }
  for (std::size_t i = at; i < m_chunks.size(); ++i) m_count -= m_chunks[i].count;
  m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(at), m_chunks.end());
  m_beforeValid = false;
}

// Being const does not make this read-only: it writes the mutable cache, and so do Rank and Select
// through it. Chunk counts of 3, 5 and 2 give running counts 0, 3 and 8.
void TVSXSparseBitSet::RefreshRunningCounts() const {
  if (m_beforeValid && m_before.size() == m_chunks.size()) return;
  m_before.resize(m_chunks.size());
  std::int64_t running = 0;
  for (std::size_t i = 0; i < m_chunks.size(); ++i) {
    m_before[i] = running;
    running += m_chunks[i].count;
  }
  m_beforeValid = true;
}

// Counts the chunk's bits strictly below low. In a bitmap, low 130 takes words 0 and 1 whole and
// the lowest two bits of word 2.
std::int32_t TVSXSparseBitSet::ChunkRank(const Chunk& chunk, std::uint32_t low) noexcept {
  if (chunk.words.empty()) {
    return static_cast<std::int32_t>(std::lower_bound(chunk.values.begin(), chunk.values.end(),
                                                      static_cast<std::uint16_t>(low)) -
                                     chunk.values.begin());
  }
  std::int32_t rank = 0;
  for (std::size_t w = 0; w < low / 64; ++w) rank += std::popcount(chunk.words[w]);
  if (low % 64 != 0) rank += std::popcount(chunk.words[low / 64] & ((std::uint64_t{1} << (low % 64)) - 1));
  return rank;
}

// ordinal must be 0 .. count - 1; the array form indexes with it unchecked.
std::uint32_t TVSXSparseBitSet::ChunkSelect(const Chunk& chunk, std::int32_t ordinal) noexcept {
  if (chunk.words.empty()) return chunk.values[static_cast<std::size_t>(ordinal)];
  for (std::size_t w = 0; w < kWords; ++w) {
    const int ones = std::popcount(chunk.words[w]);
    if (ordinal < ones) {
      std::uint64_t word = chunk.words[w];
      // Dropping the ordinal lowest ones leaves the wanted bit lowest. For the word 10110 in
      // binary and ordinal 2, 10000 is left, which is bit 4.
      for (std::int32_t i = 0; i < ordinal; ++i) word &= word - 1;
      return static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    }
    ordinal -= ones;
  }
  return kLowMask;  // not reached while the count is right
}

bool TVSXSparseBitSet::ChunkNext(const Chunk& chunk, std::int64_t low, bool forward, std::uint32_t& found) noexcept {
  if (chunk.words.empty()) {
    const auto& values = chunk.values;
    if (forward) {
      // The range is tested before the casts to 16 bits, where -1 would turn into 65535 and 65536
      // into 0.
      if (low >= kLowMask) return false;
      const auto it = low < 0 ? values.begin()
                              : std::upper_bound(values.begin(), values.end(), static_cast<std::uint16_t>(low));
      if (it == values.end()) return false;
      found = *it;
      return true;
    }
    if (low <= 0) return false;
    const auto it = low > kLowMask ? values.end()
                                   : std::lower_bound(values.begin(), values.end(), static_cast<std::uint16_t>(low));
    if (it == values.begin()) return false;
    found = *(it - 1);
    return true;
  }
  if (forward) {
    std::int64_t start = low + 1;
    if (start >= kChunkBits) return false;
    if (start < 0) start = 0;
    std::size_t w = static_cast<std::size_t>(start) / 64;
    // Masks out the bits below start in the first word only; later words are taken whole.
    std::uint64_t word = chunk.words[w] & (~std::uint64_t{0} << (start % 64));
    while (true) {
      if (word != 0) {
        found = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
        return true;
      }
      if (++w == kWords) return false;
      word = chunk.words[w];
    }
  }
  std::int64_t start = low - 1;
  if (start < 0) return false;
  if (start >= kChunkBits) start = kChunkBits - 1;
  std::size_t w = static_cast<std::size_t>(start) / 64;
  // Number of low bits to keep so that start itself is included: low 10 gives start 9 and keeps
  // bits 0..9. The value 64 is handled apart because shifting a 64-bit word by 64 is undefined.
  const int keep = static_cast<int>(start % 64) + 1;
  std::uint64_t word = chunk.words[w] & (keep == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << keep) - 1));
  while (true) {
    if (word != 0) {
      found = static_cast<std::uint32_t>(w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word)));
      return true;
    }
    if (w == 0) return false;
    word = chunk.words[--w];
  }
}

std::int64_t TVSXSparseBitSet::Rank(std::int64_t bit) const {
  if (bit <= 0) return 0;
  if (bit > kMaxBit) return m_count;
  RefreshRunningCounts();
  bool found = false;
  const std::size_t at = Find(KeyOf(bit), found);
  // All chunks lie below the bit, and m_before has no element at this index.
  if (at == m_chunks.size()) return m_count;
  // Without a chunk for the key, at is the first chunk above it, so the running count there is
  // already the whole answer.
  return m_before[at] + (found ? ChunkRank(m_chunks[at], LowOf(bit)) : 0);
}

std::int64_t TVSXSparseBitSet::Select(std::int64_t ordinal) const {
  if (ordinal < 0 || ordinal >= m_count) return -1;
  RefreshRunningCounts();
  // Finds the last chunk whose running count is at most ordinal. With 0, 3 and 8, ordinal 3 stops
  // at index 2, and one back is chunk 1 with ordinal 0 inside it. Chunk 0 has running count 0, so
  // the index cannot become -1.
  const auto it = std::upper_bound(m_before.begin(), m_before.end(), ordinal);
  const std::size_t at = static_cast<std::size_t>(it - m_before.begin()) - 1;
  const Chunk& chunk = m_chunks[at];
  return BitOf(chunk.key, ChunkSelect(chunk, static_cast<std::int32_t>(ordinal - m_before[at])));
}

// bit is written only when the result is true.
bool TVSXSparseBitSet::Next(std::int64_t from, bool forward, std::int64_t& bit) const {
  if (m_chunks.empty()) return false;
  std::uint32_t low = 0;
  if (forward) {
    if (from >= kMaxBit) return false;
    const std::int64_t start = std::max<std::int64_t>(from, -1);
    bool found = false;
    // A start of -1 leaves found false and at 0, which leads straight to the first bit of the
    // first chunk.
    std::size_t at = start < 0 ? 0 : Find(KeyOf(start), found);
    if (found) {
      if (ChunkNext(m_chunks[at], LowOf(start), true, low)) {
        bit = BitOf(m_chunks[at].key, low);
        return true;
      }
      // Only a chunk that was found and searched is skipped; otherwise at already names the next
      // chunk above.
      ++at;
    }
    if (at >= m_chunks.size()) return false;
    // The result can be ignored because a stored chunk has at least one bit.
    ChunkNext(m_chunks[at], -1, true, low);
    bit = BitOf(m_chunks[at].key, low);
    return true;
  }
  if (from <= 0) return false;
  const std::int64_t start = std::min<std::int64_t>(from, kMaxBit + 1);
  bool found = false;
  // A start above kMaxBit stands past the last chunk, so stepping back below reaches the last one.
  std::size_t at = start > kMaxBit ? m_chunks.size() : Find(KeyOf(start), found);
  if (found) {
    if (ChunkNext(m_chunks[at], LowOf(start), false, low)) {
      bit = BitOf(m_chunks[at].key, low);
      return true;
    }
  }
  if (at == 0) return false;
  // Right in both cases: the chunk before the one searched, or before the place where a missing
  // one would go.
  --at;
  ChunkNext(m_chunks[at], kChunkBits, false, low);
  bit = BitOf(m_chunks[at].key, low);
  return true;
}

// Counts capacities, not sizes, so spare room in the vectors is included.
std::size_t TVSXSparseBitSet::MemoryUse() const noexcept {
  std::size_t bytes = m_chunks.capacity() * sizeof(Chunk) + m_before.capacity() * sizeof(std::int64_t);
  for (const Chunk& chunk : m_chunks)
    bytes += chunk.values.capacity() * sizeof(std::uint16_t) + chunk.words.capacity() * sizeof(std::uint64_t);
  return bytes;
}

// The numbers passed to broken are those of the invariants listed in the header.
void TVSXSparseBitSet::CheckInvariants() const {
  const auto broken = [](int number, const std::string& what) { BrokenInvariant("sparse bit set", number, what); };
  std::int64_t total = 0;
  for (std::size_t i = 0; i < m_chunks.size(); ++i) {
    const Chunk& chunk = m_chunks[i];
    const std::string at = "chunk " + std::to_string(chunk.key);
    if (chunk.count <= 0) broken(1, at + " is empty");
    if (i > 0 && m_chunks[i - 1].key >= chunk.key) broken(1, at + " is out of key order");
    std::int64_t bits = 0;
    if (chunk.words.empty()) {
      if (chunk.count > kArrayLimit) broken(2, at + " holds too many bits for an array");
      if (!std::is_sorted(chunk.values.begin(), chunk.values.end()) ||
          std::adjacent_find(chunk.values.begin(), chunk.values.end()) != chunk.values.end())
        broken(2, at + " is unsorted or repeats a bit");
      bits = static_cast<std::int64_t>(chunk.values.size());
    } else {
      if (chunk.count < kBitmapLimit || chunk.words.size() != kWords) broken(2, at + " is a bitmap of too few bits");
      for (std::uint64_t word : chunk.words) bits += std::popcount(word);
    }
    if (bits != chunk.count) broken(2, at + " counts " + std::to_string(chunk.count) + " of its " + std::to_string(bits) + " bits");
    total += bits;
  }
  if (total != m_count) broken(3, "Count() is not the sum of the chunks");
}

}  // namespace vsx
