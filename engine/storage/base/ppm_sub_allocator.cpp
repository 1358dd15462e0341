#include "engine/storage/base/ppm_sub_allocator.h"

#include <cstdlib>

namespace vsx::ppm {
namespace {

// Free-block node, laid over the first unit of a free block while gluing:
// +0 stamp (0 marks a free block), +2 units, +4 next, +8 previous.
// Outside gluing a free block holds only its list link at +0.
constexpr std::uint32_t kStamp = 0;
constexpr std::uint32_t kUnits = 2;
constexpr std::uint32_t kNext = 4;
constexpr std::uint32_t kPrev = 8;

}  // namespace

SubAllocator::SubAllocator() {
  // Size classes: 1, 2, 3, 4, then steps of 2, 3 and 4 units up to 128.
  unsigned k = 0;
  for (unsigned i = 0; i < kNumIndexes; ++i) {
    unsigned step = i >= 12 ? 4 : (i >> 2) + 1;
    do {
      m_units2Indx[k++] = static_cast<std::uint8_t>(i);
    } while (--step != 0);
    m_indx2Units[i] = static_cast<std::uint8_t>(k);
  }
}

SubAllocator::~SubAllocator() {
  std::free(m_base);
}

bool SubAllocator::Create(std::uint32_t size) noexcept {
  std::free(m_base);
  m_base = nullptr;
  m_size = 0;
  // The arena, the spare unit after it and the alignment gap before it.
  m_base = static_cast<std::byte*>(std::calloc(static_cast<std::size_t>(size) + kAlignOffset + kUnitSize, 1));
  if (m_base == nullptr) return false;
  m_size = size;
  return true;
}

void SubAllocator::Reset() noexcept {
  m_freeList.fill(0);
  m_text = kAlignOffset;
  m_hiUnit = m_text + m_size;
  m_loUnit = m_unitsStart = m_hiUnit - m_size / 8 / kUnitSize * 7 * kUnitSize;
  m_glueCount = 0;
}

std::uint32_t SubAllocator::TakeLowUnits(unsigned nu) noexcept {
  const std::uint32_t at = m_loUnit;
  m_loUnit += nu * kUnitSize;
  return at;
}

void SubAllocator::InsertNode(std::uint32_t node, unsigned indx) noexcept {
  Put32(node, m_freeList[indx]);
  m_freeList[indx] = node;
}

std::uint32_t SubAllocator::RemoveNode(unsigned indx) noexcept {
  const std::uint32_t node = m_freeList[indx];
  m_freeList[indx] = Get32(node);
  return node;
}

void SubAllocator::SplitBlock(std::uint32_t ptr, unsigned oldIndx, unsigned newIndx) noexcept {
  const unsigned nu = I2U(oldIndx) - I2U(newIndx);
  ptr += I2U(newIndx) * kUnitSize;
  unsigned i = U2I(nu);
  if (I2U(i) != nu) {
    const unsigned k = I2U(--i);
    InsertNode(ptr + k * kUnitSize, nu - k - 1);
  }
  InsertNode(ptr, i);
}

void SubAllocator::GlueFreeBlocks() noexcept {
  // The spare unit after the arena is the head of a doubly-linked ring of
  // every free block; its stamp 1 also stops gluing at the arena's end.
  const std::uint32_t head = kAlignOffset + m_size;
  std::uint32_t n = head;
  m_glueCount = 255;

  for (unsigned i = 0; i < kNumIndexes; ++i) {
    const auto nu = static_cast<std::uint16_t>(I2U(i));
    std::uint32_t next = m_freeList[i];
    m_freeList[i] = 0;
    while (next != 0) {
      const std::uint32_t node = next;
      Put32(node + kNext, n);
      Put32(n + kPrev, node);
      n = node;
      next = Get32(node);
      Put16(node + kStamp, 0);
      Put16(node + kUnits, nu);
    }
  }
  Put16(head + kStamp, 1);
  Put32(head + kNext, n);
  Put32(n + kPrev, head);
  // The unused gap is not free for gluing: a block below it must not grow
  // into it.
  if (m_loUnit != m_hiUnit) Put16(m_loUnit + kStamp, 1);

  // Allocated units never start with 0: a context's symbol count and a
  // symbol's frequency are at least 1.
  while (n != head) {
    const std::uint32_t node = n;
    std::uint32_t nu = Get16(node + kUnits);
    for (;;) {
      const std::uint32_t node2 = node + nu * kUnitSize;
      nu += Get16(node2 + kUnits);
      if (Get16(node2 + kStamp) != 0 || nu >= 0x10000) break;
      Put32(Get32(node2 + kPrev) + kNext, Get32(node2 + kNext));
      Put32(Get32(node2 + kNext) + kPrev, Get32(node2 + kPrev));
      Put16(node + kUnits, static_cast<std::uint16_t>(nu));
    }
    n = Get32(node + kNext);
  }

  for (n = Get32(head + kNext); n != head;) {
    std::uint32_t node = n;
    const std::uint32_t next = Get32(node + kNext);
    unsigned nu = Get16(node + kUnits);
    for (; nu > 128; nu -= 128, node += 128 * kUnitSize) InsertNode(node, kNumIndexes - 1);
    unsigned i = U2I(nu);
    if (I2U(i) != nu) {
      const unsigned k = I2U(--i);
      InsertNode(node + k * kUnitSize, nu - k - 1);
    }
    InsertNode(node, i);
    n = next;
  }
}

std::uint32_t SubAllocator::AllocUnitsRare(unsigned indx) noexcept {
  if (m_glueCount == 0) {
    GlueFreeBlocks();
    if (m_freeList[indx] != 0) return RemoveNode(indx);
  }
  unsigned i = indx;
  do {
    if (++i == kNumIndexes) {
      const std::uint32_t numBytes = I2U(indx) * kUnitSize;
      --m_glueCount;
      if (m_unitsStart - m_text > numBytes) {
        m_unitsStart -= numBytes;
        return m_unitsStart;
      }
      return 0;
    }
  } while (m_freeList[i] == 0);
  const std::uint32_t block = RemoveNode(i);
  SplitBlock(block, i, indx);
  return block;
}

std::uint32_t SubAllocator::AllocUnits(unsigned indx) noexcept {
  if (m_freeList[indx] != 0) return RemoveNode(indx);
  const std::uint32_t numBytes = I2U(indx) * kUnitSize;
  if (numBytes <= m_hiUnit - m_loUnit) {
    const std::uint32_t block = m_loUnit;
    m_loUnit += numBytes;
    return block;
  }
  return AllocUnitsRare(indx);
}

std::uint32_t SubAllocator::AllocContext() noexcept {
  if (m_hiUnit != m_loUnit) return m_hiUnit -= kUnitSize;
  if (m_freeList[0] != 0) return RemoveNode(0);
  return AllocUnitsRare(0);
}

std::uint32_t SubAllocator::ShrinkUnits(std::uint32_t oldPtr, unsigned oldNU, unsigned newNU) noexcept {
  const unsigned i0 = U2I(oldNU);
  const unsigned i1 = U2I(newNU);
  if (i0 == i1) return oldPtr;
  if (m_freeList[i1] != 0) {
    const std::uint32_t block = RemoveNode(i1);
    CopyUnits(block, oldPtr, newNU);
    InsertNode(oldPtr, i0);
    return block;
  }
  SplitBlock(oldPtr, i0, i1);
  return oldPtr;
}

}  // namespace vsx::ppm
