// engine/storage/base/ppm_sub_allocator.h
// The PPM model's memory: one zero-filled arena of the C heap, carved into
// 12-byte units for contexts and symbol tables, with the raw text of recent
// input growing from the bottom.
//
// Layout of the arena (offsets are 32-bit; 0 is never a valid offset, the
// text starts at kAlignOffset):
//   [kAlignOffset, UnitsStart)   text area, grows upwards from Text
//   [UnitsStart, LoUnit)         units handed out from below (symbol tables)
//   [LoUnit, HiUnit)             not yet used
//   [HiUnit, kAlignOffset+Size)  units handed out from above (contexts)
//   one spare unit after the end, used as the list head while gluing
// Free blocks of 1..128 units sit on 38 lists by size class. When a request
// cannot be met, free neighbours are glued together (at most once every 256
// failed requests) and the text area may give up room at its top.
//
// Contract: an allocation returns 0 when the arena is exhausted; the model
// then restarts. Nothing here throws; Create reports a refused arena as false.
// All accessors take offsets the model obtained from this allocator.
// Threads: one allocator per coding call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vsx::ppm {

inline constexpr std::uint32_t kUnitSize = 12;
inline constexpr unsigned kNumIndexes = 38;
inline constexpr std::uint32_t kAlignOffset = 4;

class SubAllocator {
 public:
  SubAllocator();
  ~SubAllocator();
  SubAllocator(const SubAllocator&) = delete;
  SubAllocator& operator=(const SubAllocator&) = delete;

  // Obtains a zero-filled arena of `size` bytes; false when refused.
  bool Create(std::uint32_t size) noexcept;
  // Forgets every block: empty lists, empty text, all units unused.
  void Reset() noexcept;

  std::uint32_t AllocUnits(unsigned indx) noexcept;
  std::uint32_t AllocUnitsRare(unsigned indx) noexcept;
  // One unit for a new context, preferably from the top.
  std::uint32_t AllocContext() noexcept;
  std::uint32_t ShrinkUnits(std::uint32_t oldPtr, unsigned oldNU, unsigned newNU) noexcept;
  void InsertNode(std::uint32_t node, unsigned indx) noexcept;

  unsigned U2I(unsigned nu) const noexcept { return m_units2Indx[nu - 1]; }
  unsigned I2U(unsigned indx) const noexcept { return m_indx2Units[indx]; }

  std::uint8_t Get8(std::uint32_t at) const noexcept { return static_cast<std::uint8_t>(m_base[at]); }
  void Put8(std::uint32_t at, std::uint8_t v) noexcept { m_base[at] = static_cast<std::byte>(v); }
  std::uint16_t Get16(std::uint32_t at) const noexcept {
    std::uint16_t v;
    std::memcpy(&v, m_base + at, 2);
    return v;
  }
  void Put16(std::uint32_t at, std::uint16_t v) noexcept { std::memcpy(m_base + at, &v, 2); }
  std::uint32_t Get32(std::uint32_t at) const noexcept {
    std::uint32_t v;
    std::memcpy(&v, m_base + at, 4);
    return v;
  }
  void Put32(std::uint32_t at, std::uint32_t v) noexcept { std::memcpy(m_base + at, &v, 4); }
  void CopyUnits(std::uint32_t dest, std::uint32_t src, unsigned nu) noexcept {
    std::memcpy(m_base + dest, m_base + src, static_cast<std::size_t>(nu) * kUnitSize);
  }

  std::uint32_t Size() const noexcept { return m_size; }
  std::uint32_t Text() const noexcept { return m_text; }
  void SetText(std::uint32_t text) noexcept { m_text = text; }
  std::uint32_t UnitsStart() const noexcept { return m_unitsStart; }
  // Takes the 256-state table of the root context from the bottom.
  std::uint32_t TakeLowUnits(unsigned nu) noexcept;

 private:
  std::uint32_t RemoveNode(unsigned indx) noexcept;
  void SplitBlock(std::uint32_t ptr, unsigned oldIndx, unsigned newIndx) noexcept;
  void GlueFreeBlocks() noexcept;

  std::byte* m_base = nullptr;
  std::uint32_t m_size = 0;
  std::uint32_t m_text = 0;
  std::uint32_t m_unitsStart = 0;
  std::uint32_t m_loUnit = 0;
  std::uint32_t m_hiUnit = 0;
  unsigned m_glueCount = 0;
  std::array<std::uint32_t, kNumIndexes> m_freeList{};
  std::array<std::uint8_t, kNumIndexes> m_indx2Units{};
  std::array<std::uint8_t, 128> m_units2Indx{};
};

}  // namespace vsx::ppm
