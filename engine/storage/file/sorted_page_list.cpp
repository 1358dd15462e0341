/*
 * Keeps pages in two parallel arrays, one of numbers and one of owned pages with stamps, and finds
 * a page by binary search when ordered or through a hash from number to index when not. Apart from
 * the arrays, a doubly linked list running through the pages themselves holds the use order, so
 * where a page sits in the arrays says nothing about its age. Insert and Delete change the arrays,
 * the hash and the links together, then adjust the capacity, and only then run the checks, which
 * compare all of these with each other. Touch and the search for an unpinned page change only
 * stamps and links.
 */
#include "engine/storage/file/sorted_page_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"

namespace vsx {

namespace {
constexpr std::int32_t kMaxStep = 10000;
constexpr std::size_t kBufferKeptWhenEmpty = 256;

[[noreturn]] void Broken(int number, const std::string& what) {
  BrokenInvariant("sorted page list", number, what);
}
}  // namespace

// A count of zero or less reserves nothing and leaves the capacity at 0, so the first Insert sets
// it.
TVSXSortedPageList::TVSXSortedPageList(std::int32_t initialCount, bool ordered) : m_ordered(ordered) {
  if (initialCount > 0) {
    m_capacity = initialCount;
    m_pageNos.reserve(static_cast<std::size_t>(initialCount));
    m_items.reserve(static_cast<std::size_t>(initialCount));
  }
}

TVSXSortedPageList::~TVSXSortedPageList() {
  // The members are still alive while this body runs, so no page names this list any more by the
  // time the vector destroys it.
  for (Item& item : m_items)
    if (item.page) item.page->m_list = nullptr;
}

namespace {

template <typename Vector>
void ReserveOneMore(Vector& items) {
  // Growth goes 16, 32, 64 and so on; an array that still has a free slot is left alone.
  if (items.size() < items.capacity()) return;
  items.reserve(std::max<std::size_t>(16, items.capacity() * 2));
}

}  // namespace

// Index of the first number not below pageNo, or the size when there is none: in 3, 7, 9 the
// number 7 gives 1, 8 gives 2 and 10 gives 3. It relies on ascending numbers, so only ordered
// lists may use it.
std::size_t TVSXSortedPageList::LowerBound(std::int32_t pageNo) const noexcept {
  return static_cast<std::size_t>(std::lower_bound(m_pageNos.begin(), m_pageNos.end(), pageNo) -
                                  m_pageNos.begin());
}

void TVSXSortedPageList::AdjustCapacity(bool grew) {
  const std::int32_t count = Count();
  // Emptying resets the capacity but neither step, so a list that fills again grows by the larger
  // steps it had reached.
  if (count == 0) {
    if (m_items.capacity() > kBufferKeptWhenEmpty) {
      m_pageNos.shrink_to_fit();
      m_items.shrink_to_fit();
    }
    m_capacity = 0;
    return;
  }
  if (grew) {
    if (count <= m_capacity) return;
    // The step doubles before it is used: a new list of capacity 0 goes to 2000 at its first page,
    // then to 6000, 14000 and 24000, adding 10000 each time from there on.
    m_growStep = std::min(m_growStep * 2, kMaxStep);
    m_capacity = std::max(m_capacity + m_growStep, count);
  } else if (m_capacity - count > m_shrinkStep) {
    // The slack is compared with the old step, which then doubles: at capacity 2000 the first cut
    // comes when the count falls to 999 (1001 slots spare), and the next needs more than 2000
    // spare.
    m_shrinkStep = std::min(m_shrinkStep * 2, kMaxStep);
    m_capacity = count;
    m_pageNos.shrink_to_fit();
    m_items.shrink_to_fit();
  }
}

// The page is taken by value, so a duplicate number destroys it while the exception leaves. The
// returned reference outlives later moves within the arrays, because they hold pointers and not
// the pages themselves.
TVSXPage& TVSXSortedPageList::Insert(std::unique_ptr<TVSXPage> page) {
  if (!page) RaiseNilPointer(20166);
  const std::int32_t pageNo = page->PageNo();
  const std::size_t at = m_ordered ? LowerBound(pageNo) : m_pageNos.size();
  if (m_ordered ? at < m_pageNos.size() && m_pageNos[at] == pageNo : m_places.count(pageNo) != 0)
    throw std::logic_error("TVSXSortedPageList: page " + std::to_string(pageNo) + " is already listed");
  // Room in the hash first (a rehash moves no page); a full cache inserts
  // one page for each it evicts, so the node the last Delete gave up serves.
  if (!m_ordered && static_cast<float>(m_places.size() + 1) > m_places.max_load_factor() * static_cast<float>(m_places.bucket_count()))
    m_places.reserve(m_places.size() + 1);
  // Reserve first so that a failed allocation leaves both arrays as they were;
  // by doubling, as a reserve of one more slot moves every page on each
  // insert into a full array.
  ReserveOneMore(m_pageNos);
  ReserveOneMore(m_items);
  page->m_list = this;
  TVSXPage& result = *page;
  // Linked through result, since page is empty once it has been moved into the array below.
  LinkNewest(result);
  m_pageNos.insert(m_pageNos.begin() + static_cast<std::ptrdiff_t>(at), pageNo);
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(page), ++m_useCounter});
  if (!m_ordered && !m_spareNode.empty()) {
    // A node's key may be changed only while the node is outside the map; the insert leaves
    // m_spareNode empty again.
    m_spareNode.key() = pageNo;
    m_spareNode.mapped() = at;
    m_places.insert(std::move(m_spareNode));
  } else if (!m_ordered) {
    m_places.emplace(pageNo, at);
  }
  // Must precede the check, which rejects a count above the capacity.
  AdjustCapacity(true);
  if constexpr (kCheckInvariants) CheckAround(at, true);
  return result;
}

// Both exceptions are thrown before anything changes, so a failed Delete leaves the list as it
// was.
std::unique_ptr<TVSXPage> TVSXSortedPageList::Delete(std::int32_t pageNo) {
  if (m_pageNos.empty()) throw EVSXException(20165, "TSortedPageList.Delete - no elements in array!");
  const std::int32_t index = IndexOf(pageNo);
  if (index < 0)
    throw EVSXException::CreateFmt(
        20166, "TSortedPageList.Delete - element not found, key = %d, itemCount = %d", {pageNo, Count()});
  Item& item = m_items[static_cast<std::size_t>(index)];
  std::unique_ptr<TVSXPage> page = std::move(item.page);
  Unlink(*page);
  if (m_ordered) {
    m_pageNos.erase(m_pageNos.begin() + index);
    m_items.erase(m_items.begin() + index);
  } else {
    auto node = m_places.extract(pageNo);
    // One node at most is kept; when one is already waiting, the extracted node is freed here.
    if (m_spareNode.empty()) m_spareNode = std::move(node);
    MoveIntoPlace(static_cast<std::size_t>(index));
  }
  page->m_list = nullptr;
  AdjustCapacity(false);
  if constexpr (kCheckInvariants) CheckAround(static_cast<std::size_t>(index), false);
  return page;
}

TVSXPage* TVSXSortedPageList::Find(std::int32_t pageNo) const noexcept {
  const std::int32_t index = IndexOf(pageNo);
  return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)].page.get();
}

// Fills the gap with the last item: deleting 5 from 5, 8, 2 leaves 2, 8, and the hash entry of 2
// changes from 2 to 0. The stamp travels with its page, so the use order is unaffected.
void TVSXSortedPageList::MoveIntoPlace(std::size_t index) {
  const std::size_t last = m_items.size() - 1;
  // When the freed place is the last one, the hash assignment below would put the number just
  // extracted back into the map.
  if (index != last) {
    m_pageNos[index] = m_pageNos[last];
    m_items[index] = std::move(m_items[last]);
    m_places[m_pageNos[index]] = index;
  }
  m_pageNos.pop_back();
  m_items.pop_back();
}

std::int32_t TVSXSortedPageList::IndexOf(std::int32_t pageNo) const noexcept {
  if (!m_ordered) {
    const auto found = m_places.find(pageNo);
    return found == m_places.end() ? -1 : static_cast<std::int32_t>(found->second);
  }
  const std::size_t at = LowerBound(pageNo);
  if (at < m_pageNos.size() && m_pageNos[at] == pageNo) return static_cast<std::int32_t>(at);
  return -1;
}

void TVSXSortedPageList::Touch(const TVSXPage& page) {
  const std::int32_t index = IndexOf(page.PageNo());
  // Compares addresses too, so a different page object with a listed number is refused.
  if (index < 0 || m_items[static_cast<std::size_t>(index)].page.get() != &page)
    throw EVSXException(20167, "Page not found");
  Item& item = m_items[static_cast<std::size_t>(index)];
  item.stamp = ++m_useCounter;
  MakeNewest(*item.page);
  if constexpr (kCheckInvariants) CheckAround(static_cast<std::size_t>(index), true);
}

void TVSXSortedPageList::CheckCounts() const {
  if (m_pageNos.size() != m_items.size()) Broken(2, "page numbers and pages differ in count");
  if (Count() > m_capacity) Broken(3, "count above capacity");
  if ((m_oldest == nullptr) != m_items.empty() || (m_newest == nullptr) != m_items.empty())
    Broken(4, "the use order's ends and the pages disagree");
  if (!m_ordered && m_places.size() != m_items.size()) Broken(1, "the hash and the pages differ in count");
}

void TVSXSortedPageList::CheckItem(std::size_t i) const {
  const std::string at = "page " + std::to_string(m_pageNos[i]) + " at " + std::to_string(i);
  // Looks only at the predecessor; the order towards the next item is checked when that one is
  // visited.
  if (m_ordered && i > 0 && m_pageNos[i - 1] >= m_pageNos[i])
    Broken(1, at + " follows " + std::to_string(m_pageNos[i - 1]));
  if (!m_ordered) {
    const auto place = m_places.find(m_pageNos[i]);
    if (place == m_places.end() || place->second != i) Broken(1, at + " is not where the hash places it");
  }
  const TVSXPage* page = m_items[i].page.get();
  if (!page || page->PageNo() != m_pageNos[i] || page->List() != this)
    Broken(2, at + " is missing, renumbered or claimed by another list");
  if (m_items[i].stamp > m_useCounter) Broken(3, at + " has a stamp ahead of the use counter");
  // At either end of the use order, the list's own end pointer stands in for the missing
  // neighbour.
  if ((page->m_usePrev ? page->m_usePrev->m_useNext : m_oldest) != page ||
      (page->m_useNext ? page->m_useNext->m_usePrev : m_newest) != page)
    Broken(4, at + " is not linked where its neighbours in the use order say");
}

void TVSXSortedPageList::CheckAround(std::size_t at, bool usedLast) const {
  CheckCounts();
  if (!m_ordered) {
    // The page at at, and after a Delete the one moved there.
    if (at < m_items.size()) CheckItem(at);
    if (usedLast && m_newest != m_items[at].page.get()) Broken(4, "the page just used is not the most recent");
    return;
  }
  // Covers at - 1 to at + 1, cut to the array: after a change at 5 items 4, 5 and 6 are checked,
  // and after deleting the last item just the one before it.
  const std::size_t end = std::min(at + 2, m_items.size());
  for (std::size_t i = at > 0 ? at - 1 : 0; i < end; ++i) CheckItem(i);
  if (!usedLast) return;
  // The page just inserted or touched is the most recently used.
  const Item& item = m_items[at];
  if (m_newest != item.page.get() || item.stamp != m_useCounter)
    Broken(4, "page " + std::to_string(m_pageNos[at]) + " is not the most recently used");
}

void TVSXSortedPageList::CheckInvariants() const {
  CheckCounts();
  for (std::size_t i = 0; i < m_items.size(); ++i) CheckItem(i);
  const std::uint64_t* previous = nullptr;
  std::size_t linked = 0;
  for (const TVSXPage* page = m_oldest; page; page = page->m_useNext) {
    const std::int32_t index = IndexOf(page->PageNo());
    // Counting the steps also ends the walk if damaged links form a loop.
    if (index < 0 || ++linked > m_items.size()) Broken(4, "the use order holds an unlisted page");
    const Item& item = m_items[static_cast<std::size_t>(index)];
    if (previous && *previous >= item.stamp) Broken(4, "page " + std::to_string(page->PageNo()) + " out of use order");
    previous = &item.stamp;
  }
  if (linked != m_items.size()) Broken(4, "the use order and the pages differ in count");
}

// The page must not be linked at this point, as its old links are overwritten. In an empty order
// it becomes both ends.
void TVSXSortedPageList::LinkNewest(TVSXPage& page) noexcept {
  page.m_usePrev = m_newest;
  page.m_useNext = nullptr;
  (m_newest ? m_newest->m_useNext : m_oldest) = &page;
  m_newest = &page;
}

// Reads the page's own links to join its neighbours, or to move an end of the order, so they are
// cleared last.
void TVSXSortedPageList::Unlink(TVSXPage& page) noexcept {
  (page.m_usePrev ? page.m_usePrev->m_useNext : m_oldest) = page.m_useNext;
  (page.m_useNext ? page.m_useNext->m_usePrev : m_newest) = page.m_usePrev;
  page.m_usePrev = nullptr;
  page.m_useNext = nullptr;
}

void TVSXSortedPageList::MakeNewest(TVSXPage& page) noexcept {
  if (m_newest == &page) return;
  Unlink(page);
  LinkNewest(page);
}

TVSXPage* TVSXSortedPageList::LeastRecentlyUsedUnpinned() noexcept {
  // The count taken at the start bounds the search, since passed pages go to the back and would
  // come round again. With A and B pinned and C free, the order A, B, C becomes C, A, B and C is
  // returned, still listed and not touched.
  for (std::int32_t left = Count(); left > 0 && m_oldest; --left) {
    TVSXPage* page = m_oldest;
    if (!page->Pinned()) return page;
    // In use: as recent as a page gets; the stamp follows its place.
    const std::int32_t index = IndexOf(page->PageNo());
    if (index >= 0) m_items[static_cast<std::size_t>(index)].stamp = ++m_useCounter;
    MakeNewest(*page);
  }
  return nullptr;
}

}  // namespace vsx
