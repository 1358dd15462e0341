/*
 * Keeps one large value spread over pages of its own and finds it again from its first page
 * number. The first page holds a header, a locator and the first bytes of the value; further data
 * pages hold the rest, and a chain of list pages names the data pages in value order. Store writes
 * the data pages, then the list, then the locator. Load and Delete both start from ReadLayout,
 * which holds the locator to the geometry computed from the stored length and has ReadList walk
 * the chain, so both work on page numbers already checked.
 */
#include "engine/storage/disk/large_blob.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/disk/stored_page_checks.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {
namespace {

constexpr auto kBlobPageType = static_cast<std::int16_t>(TVSXPageType::TableBlob);

// firstPage names the value, atPage the page number at which a check failed. It never returns, so
// code after a call may rely on the tested condition being false.
[[noreturn]] void RaiseDamaged(std::int32_t firstPage, std::int32_t atPage) {
  throw EVSXException::CreateFmt(20296, "Damaged BLOB value. PageNo=%d, at page %d", {firstPage, atPage});
}

// A TableBlob page of a value, pinned and type-checked.
class BlobPagePin : public TVSXPagePin {
 public:
  // The base class holds the pin before the type is checked, so when the check throws, the base's
  // destructor still runs.
  BlobPagePin(TVSXPageManager& pageManager, std::int32_t sessionID, std::int32_t pageNo)
      : TVSXPagePin(pageManager, pageManager.GetPage(sessionID, pageNo, true, static_cast<std::uint8_t>(kBlobPageType))) {
    CheckPinnedPageType(Page(), TVSXPageType::TableBlob);
  }
};

// A new TableBlob page of the session, pinned.
class NewBlobPage : public TVSXPagePin {
 public:
  NewBlobPage(TVSXPageManager& pageManager, std::int32_t sessionID)
      : TVSXPagePin(pageManager, pageManager.AddPage(sessionID, kBlobPageType)) {}
};

}  // namespace

// blobRef is assigned in the last statement, so a throw on the way leaves the caller's reference
// as it was. Page count and list position follow from the stored length alone, which lets
// ReadLayout compute them again and compare.
void TVSXLargeBlobStore::Store(std::int32_t sessionID, const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef) {
  const std::int32_t dataSize = m_pageManager.PageDataSize();
  const std::int64_t length = entry.StoredLength();
  const TVSXLargeBlobGeometry geometry = TVSXLargeBlobGeometry::For(length, dataSize);
  const std::byte* source = entry.Data();
  std::vector<std::int32_t> dataPages;
  dataPages.reserve(static_cast<std::size_t>(geometry.DataPageCount));

  std::int32_t firstPage = -1;
  {
    NewBlobPage first(m_pageManager, sessionID);
    firstPage = first.Page().PageNo();
    const TVSXStoredBlobHeader header{0, entry.BlockCount, length, entry.LogicalSize};
    header.Store(first.ChangeData().first<TVSXStoredBlobHeader::kSize>());
    const std::int64_t count = geometry.BytesOnPage(0);
    // An empty value still takes this page: the count is 0, nothing is copied and the header alone
    // tells the length.
    if (count > 0) std::memcpy(first.ChangeData().data() + kLargeBlobDataOffset, source, static_cast<std::size_t>(count));
    source += count;
    dataPages.push_back(firstPage);
  }
  // Pages after the first carry value bytes from offset 0. Each pin ends with its turn, so this
  // loop holds one data page at a time.
  for (std::int64_t i = 1; i < geometry.DataPageCount; ++i) {
    NewBlobPage page(m_pageManager, sessionID);
    const std::int64_t count = geometry.BytesOnPage(i);
    std::memcpy(page.ChangeData().data(), source, static_cast<std::size_t>(count));
    source += count;
    dataPages.push_back(page.Page().PageNo());
  }

  // The page list, from the end of the value on; each full list page links
  // to the next through its header.
  std::optional<TVSXPagePin> list;
  std::int32_t offset = geometry.ListOffset;
  // Without a page of its own the list follows the value's last bytes, so that data page, already
  // released, is pinned again.
  if (geometry.ListOnOwnPage)
    list.emplace(m_pageManager, m_pageManager.AddPage(sessionID, kBlobPageType));
  else
    list.emplace(m_pageManager, m_pageManager.GetPage(sessionID, dataPages.back(), true,
                                                      static_cast<std::uint8_t>(kBlobPageType)));
  const std::int32_t firstListPage = list->Page().PageNo();
  std::size_t written = 0;
  for (;;) {
    // With room for 3 entries here and 5 data pages, this turn writes entries 0 to 2 and links a
    // new page; the next turn writes entries 3 and 4 and leaves the loop.
    const std::size_t fit = static_cast<std::size_t>(BlobListEntriesFrom(offset, dataSize));
    const std::size_t count = std::min(fit, dataPages.size() - written);
    for (std::size_t i = 0; i < count; ++i)
      codec::StoreI32LE(list->ChangeData().data() + offset + i * kBlobListEntrySize, dataPages[written + i]);
    written += count;
    list->Page().SetModified(true);
    // Leaving before AddPage means no empty list page is added when the entries end exactly at the
    // end of a page.
    if (written == dataPages.size()) break;
    TVSXPage& next = m_pageManager.AddPage(sessionID, kBlobPageType);
    // The link must go in while the old page is still pinned: emplace destroys the old pin before
    // it builds the new one.
    SetPageNextPage(list->ChangeBytes(), next.PageNo());
    list.emplace(m_pageManager, next);
    offset = 0;
  }
  // The list pin goes before the first page is pinned again; for a value with one data page both
  // can be the same page.
  list.reset();

  // The locator comes last because the number of the first list page is known only once the list
  // has been started.
  BlobPagePin first(m_pageManager, sessionID, firstPage);
  const TVSXLargeBlobLocator locator{firstListPage, static_cast<std::uint16_t>(geometry.ListOffset),
                                     static_cast<std::int32_t>(geometry.DataPageCount)};
  locator.Store(first.ChangeData().subspan<kLargeBlobLocatorOffset, TVSXLargeBlobLocator::kSize>());
  first.Page().SetModified(true);
  blobRef = {firstPage, TVSXBlobRef::kLargeBlob};
}

// Everything read from the first page is checked before ReadList uses it as a loop bound or an
// offset.
TVSXLargeBlobLayout TVSXLargeBlobStore::ReadLayout(std::int32_t sessionID, std::int32_t firstPage) {
  if (firstPage < 0) RaiseDamaged(firstPage, firstPage);
  TVSXLargeBlobLayout layout;
  {
    BlobPagePin first(m_pageManager, sessionID, firstPage);
    layout.Header = TVSXStoredBlobHeader::Load(first.Data().first<TVSXStoredBlobHeader::kSize>());
    layout.Locator =
        TVSXLargeBlobLocator::Load(first.Data().subspan<kLargeBlobLocatorOffset, TVSXLargeBlobLocator::kSize>());
  }
  const std::int64_t length = layout.Header.StoredLength;
  // The stored length is bounded first, as the geometry below and Load's buffer size are both
  // computed from it.
  if (length < 0 || length > TVSXMemoryManager::kMaxBlockSize) RaiseDamaged(firstPage, firstPage);
  const TVSXLargeBlobGeometry geometry = TVSXLargeBlobGeometry::For(length, m_pageManager.PageDataSize());
  if (layout.Locator.DataPageCount != geometry.DataPageCount || layout.Locator.ListOffset != geometry.ListOffset ||
      layout.Locator.FirstListPage < 0)
    RaiseDamaged(firstPage, firstPage);
  layout.ListStartsOnLastDataPage = !geometry.ListOnOwnPage;
  ReadList(sessionID, firstPage, layout);
  return layout;
}

// Fills DataPages and ListPages from the chain, then checks the numbers against each other. The
// data pages themselves are not opened here; Load and Delete pin them and check their type.
void TVSXLargeBlobStore::ReadList(std::int32_t sessionID, std::int32_t firstPage, TVSXLargeBlobLayout& layout) {
  const std::int32_t dataSize = m_pageManager.PageDataSize();
  const auto wanted = static_cast<std::size_t>(layout.Locator.DataPageCount);
  // The count is only as good as the pages behind it: room grows with them.
  layout.DataPages.reserve(std::min<std::size_t>(wanted, 4096));
  std::unordered_set<std::int32_t> listPages;
  std::int32_t pageNo = layout.Locator.FirstListPage;
  std::int32_t offset = layout.Locator.ListOffset;
  while (layout.DataPages.size() < wanted) {
    // A chain that ends early or comes back to a page is damage.
    if (pageNo < 0 || !listPages.insert(pageNo).second) RaiseDamaged(firstPage, pageNo);
    layout.ListPages.push_back(pageNo);
    BlobPagePin list(m_pageManager, sessionID, pageNo);
    // The last list page may have more room than entries left, so the count is cut to what is
    // still wanted.
    const std::size_t count =
        std::min(static_cast<std::size_t>(BlobListEntriesFrom(offset, dataSize)), wanted - layout.DataPages.size());
    for (std::size_t i = 0; i < count; ++i)
      layout.DataPages.push_back(codec::LoadI32LE(list.Data().data() + offset + i * kBlobListEntrySize));
    // The entry count ends the walk, not the link: after the last wanted entry this number is read
    // but not looked at.
    pageNo = PageNextPage(list.Bytes());
    offset = 0;
  }

  // A page named twice would have its bytes copied twice by Load and be given back twice by
  // Delete.
  std::unordered_set<std::int32_t> dataPages;
  for (std::int32_t page : layout.DataPages)
    if (page < 0 || !dataPages.insert(page).second) RaiseDamaged(firstPage, page);
  // Load skips the header area for entry 0 only, so that entry has to be the page that carries the
  // header.
  if (layout.DataPages.front() != firstPage) RaiseDamaged(firstPage, layout.DataPages.front());
  // Only the first list page may be a data page, and then it is the last one.
  for (std::size_t i = 0; i < layout.ListPages.size(); ++i) {
    const std::int32_t page = layout.ListPages[i];
    const bool sharesLastDataPage = i == 0 && layout.ListStartsOnLastDataPage;
    if (sharesLastDataPage ? page != layout.DataPages.back() : dataPages.count(page) != 0)
      RaiseDamaged(firstPage, page);
  }
}

void TVSXLargeBlobStore::Load(std::int32_t sessionID, std::int32_t firstPage, TVSXBlobCacheEntry& entry) {
  const TVSXLargeBlobLayout layout = ReadLayout(sessionID, firstPage);
  const std::int64_t length = layout.Header.StoredLength;
  const TVSXLargeBlobGeometry geometry = TVSXLargeBlobGeometry::For(length, m_pageManager.PageDataSize());
  EngineBuffer bytes;
  // For a length of 0 the buffer stays empty, and the loop below then skips the page without
  // pinning it.
  if (length > 0) bytes = EngineBuffer(length);
  std::byte* target = bytes.data();
  for (std::size_t i = 0; i < layout.DataPages.size(); ++i) {
    const std::int64_t count = geometry.BytesOnPage(static_cast<std::int64_t>(i));
    if (count <= 0) continue;
    BlobPagePin page(m_pageManager, sessionID, layout.DataPages[i]);
    const std::int32_t from = i == 0 ? kLargeBlobDataOffset : 0;
    std::memcpy(target, page.Data().data() + from, static_cast<std::size_t>(count));
    target += count;
  }
  // The entry is touched only after every page has been copied, so a damaged page leaves it as it
  // was.
  entry.AdoptBytes(std::move(bytes), length);
  entry.BlockCount = layout.Header.BlockCount;
  entry.LogicalSize = layout.Header.LogicalSize;
  entry.Modified = false;
}

void TVSXLargeBlobStore::Delete(std::int32_t sessionID, std::int32_t firstPage) {
  const TVSXLargeBlobLayout layout = ReadLayout(sessionID, firstPage);
  // A damaged list could name pages of other owners: every page is seen to
  // be a BLOB page before any is given back.
  for (std::size_t i = 1; i < layout.DataPages.size(); ++i) {
    const BlobPagePin checked(m_pageManager, sessionID, layout.DataPages[i]);
  }
  std::vector<std::int32_t> pages = layout.DataPages;
  // A shared first list page is already among the data pages. Data pages 10 and 11 with list pages
  // 11 and 12 give 10, 11, 12.
  pages.insert(pages.end(), layout.ListPages.begin() + (layout.ListStartsOnLastDataPage ? 1 : 0),
               layout.ListPages.end());
  // A value this session already gave back (a second reference to it) must
  // not give its pages back again: the free-space map would free them twice.
  if (const TVSXPageSessionEntry* session = m_pageManager.Session(sessionID)) {
    const std::span<const std::int32_t> removed = session->RemovedPages.Items();
    const std::unordered_set<std::int32_t> given(removed.begin(), removed.end());
    for (std::int32_t page : pages)
      if (given.count(page) != 0) RaiseDamaged(firstPage, page);
  }
  // Removal starts only after all checks have passed, so a refused value keeps all its pages.
  for (std::int32_t page : pages) m_pageManager.RemovePage(sessionID, page);
}

// Looks at the first page only and does not follow the list, so true means plausible, not
// undamaged.
bool TVSXLargeBlobStore::LooksLarge(std::int32_t sessionID, std::int32_t pageNo) noexcept {
  try {
    if (pageNo < 0) return false;
    BlobPagePin first(m_pageManager, sessionID, pageNo);
    const auto header = TVSXStoredBlobHeader::Load(first.Data().first<TVSXStoredBlobHeader::kSize>());
    const auto locator =
        TVSXLargeBlobLocator::Load(first.Data().subspan<kLargeBlobLocatorOffset, TVSXLargeBlobLocator::kSize>());
    const std::int64_t pages = locator.DataPageCount;
    const std::int64_t dataSize = m_pageManager.PageDataSize();
    // The 64-bit operands keep the products from overflowing. With 4000 data bytes a page, 3 pages
    // fit lengths from 4001 to 11999, and 1 page also fits a length of 0.
    return (pages - 2) * dataSize < header.StoredLength && header.StoredLength < pages * dataSize;
  } catch (...) {
    return false;
  }
}

}  // namespace vsx
