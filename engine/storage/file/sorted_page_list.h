// engine/storage/file/sorted_page_list.h
// TVSXSortedPageList: pages kept in ascending page-number order, each number at
// most once, with a use stamp per page for least-recently-used eviction. The
// page manager uses one for its shared cache of clean pages and one per
// session for the session's changed pages.
//
// A list made unordered (the shared cache, which no caller walks in order)
// keeps its pages in no particular order and finds each through a hash of
// its number, so that a lookup, an insert and a delete cost the same however
// many pages the cache holds; indexes (operator[]) then only serve to visit
// every page, and a Delete may move the last page into the freed place.
//
// Contract
//  * The list owns its pages: Insert takes a page over (and sets its List),
//    Delete hands it back to the caller (and clears its List); the destructor
//    destroys what is left.
//  * Every Insert and Touch gives the page the next value of a 64-bit use
//    counter; LeastRecentlyUsed is the page with the smallest stamp. A list of
//    the pages in stamp order answers it at once (a full cache evicts on every
//    read, and a search of every page each time cost more than the read); the
//    list is threaded through the pages themselves, so a Touch allocates
//    nothing. LeastRecentlyUsedUnpinned passes over pinned and read-pinned
//    pages (TVSXPage::Pinned), touching each it passes (a pinned page is in
//    use: recent by any measure), so each pin costs the search at most one
//    step.
//  * Capacity grows by a step that starts at 1000 and doubles up to 10000,
//    and is given back past a shrink step with the same rule. Capacity is the
//    list's count of slots; the memory behind it grows with the count, and
//    an emptied list keeps a small buffer (a session's list empties at every
//    commit, and handing that memory back each time costs more than the
//    commit itself).
// Invariants (CheckInvariants(), engine/storage/base/invariants.h; a debug
// build checks the pages beside each Insert, Delete and Touch)
//  1. Page numbers ascend strictly: each number at most once (unordered:
//     each number at most once, and the hash names each page's place).
//  2. Every listed page has the number it is listed under and names this
//     list as its List.
//  3. Count <= Capacity, and no use stamp lies ahead of the use counter.
//  4. The use order holds every listed page once, stamps ascending.
// Errors: 20165 Delete on an empty list, 20166 Delete of a missing number,
//  20167 Touch of a page that is not in the list; inserting a number that is
//  already there throws std::logic_error (caller misuse).
// Threads: not thread-safe; used under the owning manager's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/storage/file/page.h"

namespace vsx {

class TVSXSortedPageList {
 public:
  explicit TVSXSortedPageList(std::int32_t initialCount = 0, bool ordered = true);
  ~TVSXSortedPageList();
  TVSXSortedPageList(const TVSXSortedPageList&) = delete;
  TVSXSortedPageList& operator=(const TVSXSortedPageList&) = delete;

  TVSXPage& Insert(std::unique_ptr<TVSXPage> page);
  [[nodiscard]] std::unique_ptr<TVSXPage> Delete(std::int32_t pageNo);
  TVSXPage* Find(std::int32_t pageNo) const noexcept;
  std::int32_t IndexOf(std::int32_t pageNo) const noexcept;
  void Touch(const TVSXPage& page);
  TVSXPage* LeastRecentlyUsed() const noexcept { return m_oldest; }
  // The least recently used page with no pin, or nullptr when every page is
  // pinned.
  TVSXPage* LeastRecentlyUsedUnpinned() noexcept;
  void CheckInvariants() const;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_pageNos.size()); }
  std::int32_t Capacity() const noexcept { return m_capacity; }
  bool Ordered() const noexcept { return m_ordered; }
  TVSXPage& operator[](std::int32_t index) const { return *m_items.at(static_cast<std::size_t>(index)).page; }

 private:
  struct Item {
    std::unique_ptr<TVSXPage> page;
    std::uint64_t stamp = 0;
  };

  std::size_t LowerBound(std::int32_t pageNo) const noexcept;
  void CheckCounts() const;
  // Invariants 1-4 of the item at i, with its order after its predecessor.
  void CheckItem(std::size_t i) const;
  // After a change at position at: the items beside it; usedLast when the
  // page at it was just inserted or touched.
  void CheckAround(std::size_t at, bool usedLast) const;
  void AdjustCapacity(bool grew);

  // Unordered: the item after a Delete moved the last one into its place.
  void MoveIntoPlace(std::size_t index);
  // The use order, threaded through the pages (oldest first).
  void LinkNewest(TVSXPage& page) noexcept;
  void Unlink(TVSXPage& page) noexcept;
  void MakeNewest(TVSXPage& page) noexcept;

  bool m_ordered = true;
  std::vector<std::int32_t> m_pageNos;  // ascending (when ordered), parallel to m_items
  std::unordered_map<std::int32_t, std::size_t> m_places;  // unordered: page number -> index
  // Unordered: a node of m_places kept from the last Delete for the next
  // Insert (empty when none).
  std::unordered_map<std::int32_t, std::size_t>::node_type m_spareNode;
  std::vector<Item> m_items;
  TVSXPage* m_oldest = nullptr;  // the use order's ends
  TVSXPage* m_newest = nullptr;
  std::uint64_t m_useCounter = 0;
  std::int32_t m_capacity = 0;
  std::int32_t m_growStep = 1000;
  std::int32_t m_shrinkStep = 1000;
};

}  // namespace vsx
