/*
 * Wraps a pinned page image as a view that reads and changes its header and entries, and passes
 * tree operations to the leaf or node controller. The loading functions pin a page, wrap it and
 * check its layout; the returned pointer gives the pin back when it goes. An operation on the
 * starting page first resets its set of visited pages, and children loaded on the way down share
 * that set, so a link that leads to a page twice is noticed. Setters get writable data first and
 * mark the page modified after the write.
 */
#include "engine/storage/btree/btree_page.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/btree_errors.h"

namespace vsx {

// The view is deleted last, since the page and its manager are reached through it. The operator is
// noexcept, so an exception leaving it would end the process.
void TVSXBTreePageCloser::operator()(TVSXBTreePage* page) const noexcept {
  if (page == nullptr) return;
  try {
    if (page->Page() != nullptr) page->PageManager().ReleasePage(*page->Page());
  } catch (...) {
    // Only a release without a pin throws, which a view never does.
  }
  delete page;
}

// Both controllers are built whatever the page's kind, so a view stays usable when its page turns
// from leaf to node or back. m_visits starts at the view's own set and is redirected by LoadChild.
TVSXBTreePage::TVSXBTreePage(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, TVSXPage& page)
    : TVSXPageController(&page),
      m_pageManager(pageManager),
      m_keyRef(keyRef),
      m_pageImage(page),
      m_pageHeaderSize(pageManager.PageHeaderSize()),
      m_leaf(*this),
      m_node(*this),
      m_visits(&m_ownVisits) {}

TVSXBTreePage::~TVSXBTreePage() = default;

// Takes over the caller's pin: if the view cannot be built the pin is released here, afterwards
// the returned pointer owns it.
TVSXBTreePagePtr TVSXBTreePage::View(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, TVSXPage& page) {
  try {
    return TVSXBTreePagePtr(new TVSXBTreePage(pageManager, keyRef, page));
  } catch (...) {
    pageManager.ReleasePage(page);
    throw;
  }
}

TVSXBTreePagePtr TVSXBTreePage::Load(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, std::int32_t sessionID,
                                     std::int32_t pageNo) {
  if (pageNo < 0) RaiseDamagedIndexPage(pageNo);
  TVSXPage& page = pageManager.GetPage(sessionID, pageNo, /*refresh=*/true,
                                       static_cast<std::uint8_t>(btree_page::kPageType));
  TVSXBTreePagePtr view = View(pageManager, keyRef, page);
  // Checking after the wrap lets a raised error release the pin through view.
  view->Check();
  return view;
}

TVSXBTreePagePtr TVSXBTreePage::LoadReadPinned(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef,
                                               std::int32_t sessionID, std::int32_t pageNo, TVSXPage* readPinned) {
  // The order of the tests matters: a pin is tried just when the given page is the wanted one. If
  // that fails, the normal load takes over.
  if (!readPinned || readPinned->PageNo() != pageNo || !pageManager.PinReadPinned(sessionID, *readPinned))
    return Load(pageManager, keyRef, sessionID, pageNo);
  TVSXBTreePagePtr view = View(pageManager, keyRef, *readPinned);
  view->Check();
  return view;
}

TVSXBTreePagePtr TVSXBTreePage::New(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, std::int32_t sessionID) {
  TVSXBTreePagePtr view = View(pageManager, keyRef, pageManager.AddPage(sessionID, btree_page::kPageType));
  // No Check follows: Init leaves an inner page with no entries and key size 0, which Check would
  // refuse. The caller has to set the kind and key size.
  view->Init();
  return view;
}

void TVSXBTreePage::CheckKeyFitsPage(const TVSXBTreeKeyRef& keyRef, std::int32_t pageDataSize) {
  // A page must hold two entries of the wider kind, leaf or node, after its fixed header. With
  // KeySize 100 and RefSize 8 as the wider reference, that is 2 * 108 = 216 bytes. The 0xFFFF
  // limit comes from the 16-bit key size field.
  const std::int64_t widest =
      std::int64_t{keyRef.KeySize()} + std::max<std::int32_t>(keyRef.RefSize(), btree_page::kNodeRefSize);
  if (keyRef.KeySize() > 0xFFFF || btree_page::kFixedHeaderSize + 2 * widest > pageDataSize)
    RaiseKeyTooLarge();
}

namespace {

// Whether a data area of dataSize bytes holds count entries of entrySize
// after its header, with the layout's key size (Load's check).
bool EntriesFit(std::int64_t dataSize, std::int32_t keySize, std::int32_t layoutKeySize, std::int32_t headerSize,
                std::int32_t count, std::int32_t entrySize) noexcept {
  // The product is taken in 64 bits: a damaged header with 60000 entries of 40000 bytes gives
  // 2,400,000,000, which would overflow 32 bits and could pass as fitting.
  return dataSize >= btree_page::kFixedHeaderSize && keySize == layoutKeySize &&
         headerSize + std::int64_t{count} * entrySize <= dataSize;
}

}  // namespace

// An empty leaf passes, but a node without entries has no child to descend to; the descents rely
// on this when they take entry 0 or the last one.
void TVSXBTreePage::Check() const {
  if (!EntriesFit(PageDataSize(), KeySize(), m_keyRef.KeySize(), HeaderSize(), EntryCount(), EntrySize()) ||
      (!IsLeaf() && EntryCount() == 0))
    RaiseDamagedIndexPage(GetPageNo());
}

// Reads an entry straight from the page image without building a view, so it repeats Check's tests
// on its own. The returned pointers lead into the page buffer and hold just as long as the
// caller's pin. A node page or an entryNo out of range gives an empty result; a damaged page
// raises.
TVSXBTreePage::TLeafEntry TVSXBTreePage::ReadPinnedLeafEntry(const TVSXPageManager& pageManager,
                                                            const TVSXBTreeKeyRef& keyRef, const TVSXPage& page,
                                                            std::int32_t entryNo) {
  const std::byte* data = page.GetBuffer() + pageManager.PageHeaderSize();
  const std::int64_t dataSize = pageManager.PageDataSize();
  if (dataSize < btree_page::kFixedHeaderSize) RaiseDamagedIndexPage(page.PageNo());
  const bool leaf = data[btree_page::kIsLeaf] != std::byte{0};
  const std::int32_t keySize = codec::LoadU16LE(data + btree_page::kKeySize);
  const std::int32_t count = codec::LoadU16LE(data + btree_page::kEntryCount);
  const std::int32_t headerSize = btree_page::kFixedHeaderSize + codec::LoadU16LE(data + btree_page::kExtraHeaderSize);
  const std::int32_t entrySize = keySize + (leaf ? keyRef.RefSize() : btree_page::kNodeRefSize) +
                                 (data[btree_page::kEntryExtension] != std::byte{0} ? btree_page::kExtensionSize : 0);
  if (!EntriesFit(dataSize, keySize, keyRef.KeySize(), headerSize, count, entrySize) || (!leaf && count == 0))
    RaiseDamagedIndexPage(page.PageNo());
  if (!leaf || entryNo < 0 || entryNo >= count) return {};
  // Entries lie side by side, key first and reference behind it. With keySize 10, a reference of 4
  // and no extension, entry 3 has its key 42 bytes after the header and its reference at 52.
  const std::byte* key = data + headerSize + std::int64_t{entryNo} * entrySize;
  return {key, key + keySize};
}

TVSXBTreePagePtr TVSXBTreePage::LoadChild(std::int32_t sessionID, std::int32_t entryNo, bool skipVisited) {
  const std::int32_t childNo = ChildPageNo(entryNo);
  // A number that is already in the set means two links lead to one page, or a link leads back up.
  // Freeing skips such a child; the other descents raise, which also keeps them from going round
  // in a circle.
  if (!m_visits->Add(childNo)) {
    if (skipVisited) return nullptr;
    RaiseDamagedIndexPage(childNo);
  }
  TVSXBTreePagePtr child = LoadPage(sessionID, childNo);
  // The child uses the set of the page where the operation began, so it must not outlive that
  // page's view.
  child->m_visits = m_visits;
  return child;
}

void TVSXBTreePage::StartOperation() {
  // A child that shares its parent's set must not reset it in the middle of a descent, or the
  // pages passed so far would be forgotten.
  if (m_visits == &m_ownVisits) m_ownVisits.Reset(GetPageNo());
}

void TVSXBTreePage::SetByteAt(std::int32_t offset, std::uint8_t value) {
  ChangeData()[offset] = static_cast<std::byte>(value);
  MarkModified();
}

void TVSXBTreePage::SetPrevPageNo(std::int32_t value) {
  codec::StoreI32LE(ChangeData() + btree_page::kPrevPageNo, value);
  MarkModified();
}
void TVSXBTreePage::SetNextPageNo(std::int32_t value) {
  codec::StoreI32LE(ChangeData() + btree_page::kNextPageNo, value);
  MarkModified();
}
void TVSXBTreePage::SetKeySize(std::int32_t value) {
  codec::StoreU16LE(ChangeData() + btree_page::kKeySize, static_cast<std::uint16_t>(value));
  MarkModified();
}
// The count is stored in 16 bits, so the value must lie within 0 to 65535; 65536 would be stored
// as 0.
void TVSXBTreePage::SetEntryCount(std::int32_t value) {
  codec::StoreU16LE(ChangeData() + btree_page::kEntryCount, static_cast<std::uint16_t>(value));
  MarkModified();
}
void TVSXBTreePage::SetExtraHeaderSize(std::int32_t value) {
  codec::StoreU16LE(ChangeData() + btree_page::kExtraHeaderSize, static_cast<std::uint16_t>(value));
  MarkModified();
}

// Clears the fixed header alone; old entry bytes remain but count 0 puts them out of use. The
// links need -1 because 0 passes as a page number in Load.
void TVSXBTreePage::Init() {
  std::byte* data = ChangeData();
  std::memset(data, 0, btree_page::kFixedHeaderSize);
  codec::StoreI32LE(data + btree_page::kPrevPageNo, -1);
  codec::StoreI32LE(data + btree_page::kNextPageNo, -1);
  MarkModified();
}

void TVSXBTreePage::InitRootLeaf() {
  // The size check comes before the first change, so a refused layout leaves the page as it was.
  // The flags and key size must follow Init, which zeroes them.
  CheckKeyFitsPage(m_keyRef, PageDataSize());
  Init();
  SetIsRoot(true);
  SetIsLeaf(true);
  SetRootLeafMark(1);
  SetKeySize(m_keyRef.KeySize());
}

// Replaces the key alone and leaves the entry's reference in place; key must supply KeySize()
// bytes.
void TVSXBTreePage::SetEntryKey(std::int32_t i, const std::byte* key) {
  std::memcpy(ChangeEntryKey(i), key, static_cast<std::size_t>(KeySize()));
  MarkModified();
}

void TVSXBTreePage::SetEntryRef(std::int32_t i, const std::byte* ref) {
  std::memcpy(ChangeEntryRef(i), ref, static_cast<std::size_t>(RefSize()));
  MarkModified();
}

void TVSXBTreePage::CopyFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count) {
  // The header goes first because entry size and entry positions are worked out from it. This page
  // thereby takes over the source's kind, links and root flag, which is why CollapseRoot sets the
  // flag and links again afterwards.
  std::memmove(ChangeData(), source.Data(), static_cast<std::size_t>(source.HeaderSize()));
  const std::int32_t size = EntrySize();
  std::memmove(ChangeEntryAt(0), source.EntryAt(first), static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
  // The copied header still carries the source's count: taking 4 entries from a page of 10 leaves
  // 10 there until this call.
  SetEntryCount(count);
}

// Entries are copied as raw bytes, so both pages must use the same entry size. Room is not tested
// here; the caller must know that the entries fit. Appending 3 to a page of 5 fills entries 5 to 7
// and sets the count to 8.
void TVSXBTreePage::AppendFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count) {
  if (count <= 0) return;
  if (source.EntrySize() != EntrySize()) RaiseDamagedIndexPage(source.GetPageNo());
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(EntrySize());
  std::memmove(ChangeEntryAt(EntryCount()), source.EntryAt(first), bytes);
  SetEntryCount(EntryCount() + count);
}

void TVSXBTreePage::PrependFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count) {
  if (count <= 0) return;
  if (source.EntrySize() != EntrySize()) RaiseDamagedIndexPage(source.GetPageNo());
  const std::size_t size = static_cast<std::size_t>(EntrySize());
  // The present entries must move before the new ones are written over their place: with 5 entries
  // and count 2, entries 0 to 4 go to 2 to 6. The areas overlap, hence memmove.
  std::memmove(ChangeEntryAt(count), EntryAt(0), static_cast<std::size_t>(EntryCount()) * size);
  std::memmove(ChangeEntryAt(0), source.EntryAt(first), static_cast<std::size_t>(count) * size);
  SetEntryCount(EntryCount() + count);
}

// The kind is read from the page at each call, so the choice follows a root that CollapseRoot has
// just filled from a leaf.
TVSXBTreePageController& TVSXBTreePage::Controller() noexcept {
  if (IsLeaf()) return m_leaf;
  return m_node;
}

void TVSXBTreePage::InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) {
  StartOperation();
  Controller().InsertKey(sessionID, key, path, ref, /*refuseEqualKey=*/false);
}
bool TVSXBTreePage::InsertUniqueKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                    const std::byte* ref) {
  StartOperation();
  return Controller().InsertKey(sessionID, key, path, ref, /*refuseEqualKey=*/true);
}
bool TVSXBTreePage::DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) {
  StartOperation();
  return Controller().DeleteKey(sessionID, key, path, ref);
}
bool TVSXBTreePage::DeleteKeyInLeaf(std::int32_t sessionID, const std::byte* key, const std::byte* ref) {
  // Needs no path, as the deletion runs without a merge and so does not climb to a parent.
  if (!IsLeaf()) return false;
  StartOperation();
  return LeafController().DeleteKeyWithoutMerge(sessionID, key, ref);
}
bool TVSXBTreePage::FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref) {
  StartOperation();
  return Controller().FindEntry(sessionID, key, path, ref);
}
bool TVSXBTreePage::FirstEntry(std::int32_t sessionID, TVSXKeyPath& path) {
  StartOperation();
  return Controller().FirstEntry(sessionID, path);
}
bool TVSXBTreePage::LastEntry(std::int32_t sessionID, TVSXKeyPath& path) {
  StartOperation();
  return Controller().LastEntry(sessionID, path);
}
bool TVSXBTreePage::LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path,
                                std::uint8_t conditionKind, const std::byte* key) {
  if (EntryCount() == 0) return false;
  StartOperation();
  return Controller().LocateEntry(sessionID, forward, path, conditionKind, key);
}
void TVSXBTreePage::FreePages(std::int32_t sessionID, bool keepRoot) {
  StartOperation();
  Controller().FreePages(sessionID, keepRoot);
}
void TVSXBTreePage::CheckIntegrity(std::int32_t sessionID, TVSXKeyPath& path) {
  StartOperation();
  Controller().CheckIntegrity(sessionID, path);
}
void TVSXBTreePage::GetFirstKey(std::int32_t sessionID, std::byte* key) {
  StartOperation();
  Controller().GetFirstKey(sessionID, key);
}
void TVSXBTreePage::GetLastKey(std::int32_t sessionID, std::byte* key) {
  StartOperation();
  Controller().GetLastKey(sessionID, key);
}
void TVSXBTreePage::GetFirstKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) {
  StartOperation();
  Controller().GetFirstKeyAndRef(sessionID, key, ref);
}
void TVSXBTreePage::GetLastKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref) {
  StartOperation();
  Controller().GetLastKeyAndRef(sessionID, key, ref);
}

void TVSXBTreePage::InsertSeparator(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path,
                                    std::int32_t childPageNo) {
  // Runs inside an operation that began on another page, so it does not call StartOperation.
  // Separators exist on node pages alone; a leaf here means the path named the wrong parent.
  if (IsLeaf()) throw EVSXException(20020, "Internal index error");
  m_node.InsertSeparator(sessionID, key, path, childPageNo);
}

void TVSXBTreePage::DeleteSeparator(std::int32_t sessionID, TVSXKeyPath& path, bool mergedIntoPrevious,
                                    const std::byte* mergedFirstKey) {
  if (IsLeaf()) throw EVSXException(20024, "Internal index error");
  m_node.DeleteSeparator(sessionID, path, mergedIntoPrevious, mergedFirstKey);
}

}  // namespace vsx
