/*
 * Keeps a root-to-entry position in a fixed array and turns it into comparable values. Push and
 * Pop move the level count and the current level together, while LevelUp and LevelDown move only
 * the latter, so a climb keeps the records below it. Records are not erased; the level count tells
 * which are valid. A position number is a numeral in base fanOut + 1 with one digit per level, the
 * entry number plus one, so a first entry still counts as a digit.
 */
#include "engine/storage/btree/key_path.h"

#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/btree_errors.h"

namespace vsx {
namespace {

[[noreturn]] void RaiseOutOfRange() {
  throw EVSXException(20302, "Index error: position number out of range");
}

// a * b + c for non-negative values, raising when it leaves the 64-bit range.
std::int64_t MultiplyAdd(std::int64_t a, std::int64_t b, std::int64_t c) {
  std::int64_t product = 0;
  std::int64_t sum = 0;
  // The builtins report overflow instead of running into undefined signed arithmetic; the sum is
  // not tried once the product has overflowed.
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) RaiseOutOfRange();
  return sum;
}

}  // namespace

void TVSXKeyPath::Push(std::int32_t pageNo, std::int32_t entryNo, std::int32_t entryCount) {
  // Both counters are tested because LevelUp and LevelDown move the current level, the index
  // written below, without any bounds.
  if (m_currentLevel < 0 || m_currentLevel >= kMaxLevels || m_levelCount >= kMaxLevels) RaiseIndexTooDeep();
  m_levels[static_cast<std::size_t>(m_currentLevel)] = {pageNo, entryNo, entryCount};
  ++m_currentLevel;
  ++m_levelCount;
}

void TVSXKeyPath::Pop() noexcept {
  if (m_levelCount > 0) --m_levelCount;
  if (m_currentLevel > 0) --m_currentLevel;
}

std::int32_t TVSXKeyPath::CurrentPageNo() const {
  // Push leaves the current level one past its record, so LevelUp must come first to get the page
  // just pushed.
  return Level(m_currentLevel).PageNo;
}

bool TVSXKeyPath::ContainsPage(std::int32_t pageNo) const noexcept {
  for (std::int32_t i = 0; i < m_levelCount; ++i)
    if (m_levels[static_cast<std::size_t>(i)].PageNo == pageNo) return true;
  return false;
}

TVSXKeyPathLevel& TVSXKeyPath::Level(std::int32_t level) {
  // Bounded by the array, not by the levels in use, so an unused record can be returned.
  if (level < 0 || level >= kMaxLevels) throw std::out_of_range("TVSXKeyPath: level out of range");
  return m_levels[static_cast<std::size_t>(level)];
}

const TVSXKeyPathLevel& TVSXKeyPath::Level(std::int32_t level) const {
  if (level < 0 || level >= kMaxLevels) throw std::out_of_range("TVSXKeyPath: level out of range");
  return m_levels[static_cast<std::size_t>(level)];
}

int TVSXKeyPath::ComparePath(const TVSXKeyPath& other) const {
  if (m_levelCount != other.m_levelCount) throw EVSXException(20051, "Invalid index key path");
  for (std::int32_t i = 0; i < m_levelCount; ++i) {
    const TVSXKeyPathLevel& a = m_levels[static_cast<std::size_t>(i)];
    const TVSXKeyPathLevel& b = other.m_levels[static_cast<std::size_t>(i)];
    if (a.PageNo != b.PageNo) throw EVSXException(20052, "Invalid index key path");
    // Returns before the deeper levels are looked at, as below different entries the pages rightly
    // differ.
    if (a.EntryNo != b.EntryNo) return a.EntryNo < b.EntryNo ? -1 : 1;
  }
  return 0;
}

double TVSXKeyPath::GetApproxPosition() const noexcept {
  // Doubles hold the integer sums exactly up to 2^53, far beyond real trees.
  double weight = 1;
  // Weight is the number of deepest entries below one entry of the level. Entry 1 of 2 above entry
  // 3 of 5 gives 3 + 1 * 5 = 8 out of 10, so 0.8.
  double position = 0;
  for (std::int32_t i = m_levelCount - 1; i >= 0; --i) {
    const TVSXKeyPathLevel& level = m_levels[static_cast<std::size_t>(i)];
    position += static_cast<double>(level.EntryNo) * weight;
    weight *= static_cast<double>(level.EntryCount);
  }
  // An entry count of zero, as SetPositionNumber records, makes the weight zero and yields 0
  // instead of a division by it.
  return weight > 0 ? position / weight : 0;
}

std::int64_t TVSXKeyPath::GetPositionNumber(std::int32_t fanOut) const {
  // Horner's rule gives the same sum as the powers, in exact integers.
  const std::int64_t base = std::int64_t{fanOut} + 1;
  // With fanOut 9, entries 1 and 3 become digits 2 and 4, so the number is 24.
  std::int64_t number = 0;
  for (std::int32_t i = 0; i < m_levelCount; ++i)
    number = MultiplyAdd(number, base, std::int64_t{m_levels[static_cast<std::size_t>(i)].EntryNo} + 1);
  return number;
}

void TVSXKeyPath::SetPositionNumber(std::int64_t number, std::int32_t fanOut) {
  // A fanOut of 0 would make the base 1, and the digit count below would never end.
  if (fanOut < 1 || number < 0) RaiseOutOfRange();
  Clear();
  const std::int64_t base = std::int64_t{fanOut} + 1;
  std::int32_t digits = 0;
  for (std::int64_t rest = number; rest > 0; rest /= base) ++digits;
  if (digits > kMaxLevels) RaiseIndexTooDeep();
  m_levelCount = digits;
  std::int64_t rest = number;
  for (std::int32_t i = digits - 1; i >= 0; --i) {
    // 24 in base 10 gives 4 - 1 = 3 for the deepest level, then 2 - 1 = 1 above it; number 0 has
    // no digits and leaves the path empty.
    m_levels[static_cast<std::size_t>(i)] = {-1, static_cast<std::int32_t>(rest % base) - 1, 0};
    rest /= base;
  }
}

}  // namespace vsx
