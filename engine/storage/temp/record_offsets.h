// engine/storage/temp/record_offsets.h
// TVSXRecordOffsets: a temporary table's 32-bit offset of each record, in
// fixed blocks of kBlockEntries: the list grows a block at a time, never
// copying what it holds (a vector doubling its buffer would hold both copies
// at once, half again the list's size at its peak).
// Contract: Reserve before each Append, so that Append cannot fail; PopBack
// and Clear keep no more than the blocks in use (ClearKeepingFirstBlock one).
// Threads: under its table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vsx {

class TVSXRecordOffsets {
 public:
  static constexpr std::size_t kBlockEntries = 4096;

  std::size_t Size() const noexcept { return m_size; }
  std::uint32_t operator[](std::size_t index) const noexcept {
    return m_blocks[index / kBlockEntries][index % kBlockEntries];
  }
  // Room for one more offset.
  void Reserve() {
    if (m_size < m_blocks.size() * kBlockEntries) return;
    m_blocks.reserve(m_blocks.size() + 1);
    m_blocks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kBlockEntries));
  }
  void Append(std::uint32_t offset) noexcept {
    m_blocks[m_size / kBlockEntries][m_size % kBlockEntries] = offset;
    ++m_size;
  }
  void PopBack() noexcept {
    --m_size;
    if (m_size + kBlockEntries <= m_blocks.size() * kBlockEntries) m_blocks.pop_back();
  }
  void Clear() noexcept {
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_size = 0;
  }
  // Empty, keeping the first block (when there is one) for the next appends.
  void ClearKeepingFirstBlock() noexcept {
    if (m_blocks.size() > 1) m_blocks.resize(1);
    m_size = 0;
  }

 private:
  std::vector<std::unique_ptr<std::uint32_t[]>> m_blocks;
  std::size_t m_size = 0;
};

}  // namespace vsx
