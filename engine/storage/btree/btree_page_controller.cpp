// Page-level primitives shared by leaf and node controllers: capacity, entry
// insertion and removal, comparison, binary search and leaf positioning.
#include "engine/storage/btree/btree_page_controller.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/btree_page.h"
#include "engine/storage/btree/search_condition_kind.h"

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
  std::byte* at = m_page.ChangeEntryKey(position);
  std::memmove(at + size, at, static_cast<std::size_t>(count - position) * static_cast<std::size_t>(size));
  std::memset(at, 0, static_cast<std::size_t>(size));
  if (key != nullptr) std::memcpy(at, key, static_cast<std::size_t>(m_page.KeySize()));
  std::memcpy(m_page.ChangeEntryRef(position), ref, static_cast<std::size_t>(m_page.RefSize()));
  m_page.SetEntryCount(count + 1);
}

void TVSXBTreePageController::DeleteEntry(std::int32_t position) {
  const std::int32_t count = m_page.EntryCount();
  if (count < 1) throw EVSXException(20025, "Index error: page is empty");
  const std::int32_t size = m_page.EntrySize();
  std::byte* at = m_page.ChangeEntryKey(position);
  std::memmove(at, at + size, static_cast<std::size_t>(count - position - 1) * static_cast<std::size_t>(size));
  m_page.SetEntryCount(count - 1);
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
  // Keys that arrive in order (an autoincrement, a growing page number) land
  // past the last entry: one comparison settles them, and otherwise the last
  // entry is simply out of the range still to search. Only an entry's own
  // place is looked for so (an insert or removal names its reference); a
  // lookup's keys come in any order and would pay the comparison per level.
  if (lo < hi && ref != nullptr) {
    int c = CompareKeyWithEntry(leafMode, sessionID, hi, key);
    if (c == 0 && ref != nullptr) c = CompareWithEntry(leafMode, sessionID, hi, ref, key);
    if (c > 0) {
      code = kSearchNotFound;
      return count;
    }
    if (c < 0) --hi;
  }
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
  // Equal keys stand in the order of their refs: the search by both lands
  // on the entry at once, however many rows share the key. Where that order
  // does not hold (keys cut to a prefix), the equal keys are walked.
  std::int32_t position = BinarySearch(/*leafMode=*/true, sessionID, kSearchAnyEqual, code, 0, ref, key);
  if (code == kSearchFound && CompareRefWithEntry(ref, position) == 0) {
    entryNo = position;
    return true;
  }
  position = BinarySearch(/*leafMode=*/true, sessionID, kSearchFirstEqual, code, 0, ref, key);
  if (code != kSearchFound) return false;
  while (CompareRefWithEntry(ref, position) != 0) {
    ++position;
    if (position >= count || CompareKeyWithEntry(/*leafMode=*/false, -1, position, key) != 0) return false;
  }
  entryNo = position;
  return true;
}

bool TVSXBTreePageController::EntriesOutOfOrder(std::int32_t a, std::int32_t b) {
  const TVSXBTreePage& page = m_page;
  const int keys = CompareKeyWithEntry(/*leafMode=*/false, -1, b, page.EntryKey(a));
  const bool wholeKeys = page.IsLeaf() && !page.KeyRef().HasPrefixColumns();
  return keys > 0 ||
         (wholeKeys && keys == 0 && CompareRefs(page.EntryRef(a), page.EntryRef(b), page.KeyRef().RefSize()) >= 0);
}

void TVSXBTreePageController::CheckNotDamaged(std::int32_t skip) {
  // A node's entry 0 carries no key.
  const std::int32_t count = m_page.EntryCount();
  for (std::int32_t a = m_page.IsLeaf() ? 0 : 1, b = a + 1; b < count; a = b++) {
    if (a == skip) continue;
    if (b == skip && ++b == count) break;
    if (EntriesOutOfOrder(a, b)) RaiseDamagedIndexPage(m_page.GetPageNo());
  }
}

void TVSXBTreePageController::CheckEntryOrder(std::int32_t position) {
  // A node's entry 0 carries no key; equal separators may stand side by side.
  const std::int32_t first = m_page.IsLeaf() ? 0 : 1;
  for (std::int32_t i = std::max(position - 1, first); i <= position && i + 1 < m_page.EntryCount(); ++i) {
    if (!EntriesOutOfOrder(i, i + 1)) continue;
    // Entries out of order before this one came (a search over them goes
    // astray): a damaged file, answered with an engine error.
    CheckNotDamaged(position);
    BrokenInvariant("B-tree", 3,
                    "page " + std::to_string(m_page.GetPageNo()) + ": entries " + std::to_string(i) + " and " +
                        std::to_string(i + 1) + " out of order");
  }
}

void TVSXBTreePageController::CheckFill() {
  const std::string page = "page " + std::to_string(m_page.GetPageNo());
  if (!m_page.IsRoot() && m_page.EntryCount() == 0) BrokenInvariant("B-tree", 4, page + " is empty");
  if (IsOverfilled()) BrokenInvariant("B-tree", 6, page + " holds more entries than fit");
}

bool TVSXBTreePageController::LocateForward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                            std::uint8_t conditionKind) {
  return Locate(sessionID, key, path, conditionKind, true);
}

bool TVSXBTreePageController::LocateBackward(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                             std::uint8_t conditionKind) {
  return Locate(sessionID, key, path, conditionKind, false);
}

bool TVSXBTreePageController::Locate(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                     std::uint8_t conditionKind, bool forward) {
  const std::int32_t count = m_page.EntryCount();
  std::uint8_t code = 0;
  auto search = [&](std::uint8_t kind) { return BinarySearch(true, sessionID, kind, code, 0, nullptr, key); };
  std::int32_t position = -1;
  switch (conditionKind) {
    case sckNone:
      // Forward is true even on an empty leaf (position 0).
      position = forward ? 0 : count - 1;
      if (position < 0) return false;
      break;
    case sckEqual:
      position = search(forward ? kSearchFirstEqual : kSearchLastEqual);
      if (code != kSearchFound) return false;
      break;
    case sckLess: {
      std::int32_t last = search(kSearchFirstEqual);
      if (code == kSearchFound || code == kSearchNotFound) --last;
      if (last < 0) return false;
      position = forward ? 0 : last;
      break;
    }
    case sckGreater: {
      std::int32_t first = search(kSearchLastEqual);
      if (code == kSearchFound) ++first;
      if (first >= count) return false;
      position = forward ? first : count - 1;
      break;
    }
    case sckLessOrEqual: {
      std::int32_t last = search(forward ? kSearchFirstEqual : kSearchLastEqual);
      if (code == kSearchNotFound) --last;
      if (last < 0) return false;
      position = forward ? 0 : last;
      break;
    }
    case sckGreaterOrEqual: {
      const std::int32_t first = search(forward ? kSearchFirstEqual : kSearchAnyEqual);
      if (first >= count) return false;
      position = forward ? first : count - 1;
      break;
    }
    default:
      return false;
  }
  path.Push(m_page.GetPageNo(), position, count);
  return true;
}

}  // namespace vsx
