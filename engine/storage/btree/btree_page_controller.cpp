// Page-level primitives shared by leaf and node controllers: capacity, entry
// insertion and removal, comparison, binary search and leaf positioning.
#include "engine/storage/btree/btree_page_controller.h"

#include <cstring>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/scan_search_condition.h"

namespace vsx {

bool TVSXBTreePageController::HasRoomForEntry() const {
  return std::int64_t{m_page.EntryCount() + 1} * m_page.EntrySize() + m_page.HeaderSize() <= m_page.PageDataSize();
}

bool TVSXBTreePageController::IsOverfilled() const {
  return m_page.PageDataSize() < std::int64_t{m_page.EntryCount()} * m_page.EntrySize() + m_page.HeaderSize();
}

bool TVSXBTreePageController::IsUnderfilled() const {
  return std::int64_t{m_page.EntryCount()} * m_page.EntrySize() < (m_page.PageDataSize() - m_page.HeaderSize()) / 2;
}

bool TVSXBTreePageController::CanMergeWith(const TVSXBTreePage& other) const {
  // An empty page must always be able to leave its level (invariant 4), even
  // beside a page filled to the last byte.
  if (m_page.EntryCount() == 0) return true;
  return std::int64_t{m_page.EntryCount() + other.EntryCount()} * m_page.EntrySize() + m_page.HeaderSize() <
         m_page.PageDataSize();
}

void TVSXBTreePageController::ReserveEntry() {
  m_page.Resize(std::int64_t{m_page.GetPageSize()} + m_page.EntrySize());
}

void TVSXBTreePageController::InsertEntry(const std::byte* key, const std::byte* ref, std::int32_t position) {
  if (!HasRoomForEntry()) {
    // A split needs two entries on each page it makes.
    if (m_page.EntryCount() < 2) RaiseKeyTooLarge();
    ReserveEntry();
  }
  const std::int32_t size = m_page.EntrySize();
  const std::int32_t count = m_page.EntryCount();
  std::byte* at = m_page.EntryKey(position);
  std::memmove(at + size, at, static_cast<std::size_t>(count - position) * static_cast<std::size_t>(size));
  std::memset(at, 0, static_cast<std::size_t>(size));
  if (key != nullptr) std::memcpy(at, key, static_cast<std::size_t>(m_page.KeySize()));
  std::memcpy(m_page.EntryRef(position), ref, static_cast<std::size_t>(m_page.RefSize()));
  m_page.SetEntryCount(count + 1);
}

void TVSXBTreePageController::DeleteEntry(std::int32_t position) {
  const std::int32_t count = m_page.EntryCount();
  if (count < 1) throw EVSXException(20025, "Index error: page is empty");
  const std::int32_t size = m_page.EntrySize();
  std::byte* at = m_page.EntryKey(position);
  std::memmove(at, at + size, static_cast<std::size_t>(count - position - 1) * static_cast<std::size_t>(size));
  m_page.SetEntryCount(count - 1);
}

void TVSXBTreePageController::CopyEntry(std::int32_t entryNo, std::byte* key, std::byte* ref) const {
  if (key != nullptr) std::memcpy(key, m_page.EntryKey(entryNo), static_cast<std::size_t>(m_page.KeySize()));
  if (ref != nullptr) std::memcpy(ref, m_page.EntryRef(entryNo), static_cast<std::size_t>(m_page.RefSize()));
}

int TVSXBTreePageController::CompareKeyWithEntry(bool leafMode, std::int32_t sessionID, std::int32_t entryNo,
                                                 const std::byte* key) {
  return m_page.KeyRef().CompareSearchKey(key, m_page.EntryKey(entryNo), m_page.EntryRef(entryNo), nullptr, sessionID,
                                          leafMode);
}

int TVSXBTreePageController::CompareRefWithEntry(const std::byte* ref, std::int32_t entryNo) const {
  return CompareRefs(ref, m_page.EntryRef(entryNo), m_page.KeyRef().RefSize());
}

std::int32_t TVSXBTreePageController::BinarySearch(bool leafMode, std::int32_t sessionID, std::uint8_t kind,
                                                   std::uint8_t& code, std::int32_t low, const std::byte* ref,
                                                   const std::byte* key) {
  const std::int32_t count = m_page.EntryCount();
  if (count == 0) {
    code = kSearchEmptyPage;
    return 0;
  }
  std::int32_t lo = low;
  std::int32_t hi = count - 1;
  while (lo <= hi) {
    const std::int32_t mid = (lo + hi) / 2;
    int c = CompareKeyWithEntry(leafMode, sessionID, mid, key);
    if (c == 0 && ref != nullptr) c = CompareWithEntry(leafMode, sessionID, mid, ref, key);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      code = kSearchFound;
      if (kind == kSearchAnyEqual) return mid;
      const std::int32_t step = kind == kSearchFirstEqual ? -1 : 1;
      std::int32_t position = mid;
      while (position + step >= low && position + step <= count - 1 &&
             CompareKeyWithEntry(leafMode, sessionID, position + step, key) == 0)
        position += step;
      return position;
    }
  }
  code = kSearchNotFound;
  return lo;
}

bool TVSXBTreePageController::FindEntryByKeyAndRef(std::int32_t sessionID, const std::byte* key,
                                                   std::int32_t& entryNo, const std::byte* ref) {
  entryNo = -1;
  const std::int32_t count = m_page.EntryCount();
  if (key == nullptr) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (CompareRefWithEntry(ref, i) == 0) {
        entryNo = i;
        return true;
      }
    }
    return false;
  }
  std::uint8_t code = 0;
  std::int32_t position = BinarySearch(/*leafMode=*/true, sessionID, kSearchFirstEqual, code, 0, ref, key);
  if (code != kSearchFound) return false;
  while (CompareRefWithEntry(ref, position) != 0) {
    ++position;
    if (position >= count || CompareKeyWithEntry(/*leafMode=*/false, -1, position, key) != 0) return false;
  }
  entryNo = position;
  return true;
}

bool TVSXBTreePageController::LocateForward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                            std::uint8_t conditionKind) {
  const std::int32_t count = m_page.EntryCount();
  std::uint8_t code = 0;
  std::int32_t position = -1;
  switch (conditionKind) {
    case sckNone:
      position = 0;
      break;
    case sckEqual:
      position = BinarySearch(true, sessionID, kSearchFirstEqual, code, 0, nullptr, key);
      if (code != kSearchFound) return false;
      break;
    case sckLess:
      position = BinarySearch(true, sessionID, kSearchFirstEqual, code, 0, nullptr, key);
      if (code == kSearchFound || code == kSearchNotFound) --position;
      if (position < 0) return false;
      position = 0;
      break;
    case sckGreater:
      position = BinarySearch(true, sessionID, kSearchLastEqual, code, 0, nullptr, key);
      if (code == kSearchFound) ++position;
      if (position >= count) return false;
      break;
    case sckLessOrEqual:
      position = BinarySearch(true, sessionID, kSearchFirstEqual, code, 0, nullptr, key);
      if (code == kSearchNotFound) --position;
      if (position < 0) return false;
      position = 0;
      break;
    case sckGreaterOrEqual:
      position = BinarySearch(true, sessionID, kSearchFirstEqual, code, 0, nullptr, key);
      if (position >= count) return false;
      break;
    default:
      return false;
  }
  path.Push(m_page.GetPageNo(), position, count);
  return true;
}

bool TVSXBTreePageController::LocateBackward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                             std::uint8_t conditionKind) {
  const std::int32_t count = m_page.EntryCount();
  std::uint8_t code = 0;
  std::int32_t position = -1;
  switch (conditionKind) {
    case sckNone:
      position = count - 1;
      if (position < 0) return false;
      break;
    case sckEqual:
      position = BinarySearch(true, sessionID, kSearchLastEqual, code, 0, nullptr, key);
      if (code != kSearchFound) return false;
      break;
    case sckLess:
      position = BinarySearch(true, sessionID, kSearchFirstEqual, code, 0, nullptr, key);
      if (code == kSearchFound || code == kSearchNotFound) --position;
      if (position < 0) return false;
      break;
    case sckGreater:
      position = BinarySearch(true, sessionID, kSearchLastEqual, code, 0, nullptr, key);
      if (code == kSearchFound) ++position;
      if (position >= count) return false;
      position = count - 1;
      break;
    case sckLessOrEqual:
      position = BinarySearch(true, sessionID, kSearchLastEqual, code, 0, nullptr, key);
      if (code == kSearchNotFound) --position;
      if (position < 0) return false;
      break;
    case sckGreaterOrEqual:
      position = BinarySearch(true, sessionID, kSearchAnyEqual, code, 0, nullptr, key);
      if (position >= count) return false;
      position = count - 1;
      break;
    default:
      return false;
  }
  path.Push(m_page.GetPageNo(), position, count);
  return true;
}

}  // namespace vsx
