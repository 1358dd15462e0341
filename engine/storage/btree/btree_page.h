// engine/storage/btree/btree_page.h
// TVSXBTreePage: a short-lived view of one B-tree page (layout in
// btree_page_layout.h) held by a page manager. It reads and edits the header
// and the entries, copies entries between pages, and forwards the tree
// operations to its leaf or node controller by IsLeaf.
//
// Ownership: TVSXBTreePagePtr owns a view and keeps its page pinned; its
// deleter (ClosePage) releases the pin, on every path. Key layout and page
// manager are borrowed and must outlive the view. Several views may pin the
// same page; none caches a pointer into the page buffer, which ReserveEntry
// may move.
//
// Checks: every page loaded is checked before use; a page whose KeySize is not
// the layout's, whose entries do not fit its data area, or that is a node
// without entries raises 20299 "Index error: damaged index page. PageNo=%d".
// So does a search that meets the same page twice (LoadChild) and a child
// page number below 0. Changes mark the page modified as they are made.
// Errors: 20020 / 20024 "Internal index error" for separator changes on a
//  leaf; 20301 when the key layout cannot put two entries on a page; the page
//  manager's errors pass through.
// Threads: one operation at a time, under the database's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/btree/btree_key_ref.h"
#include "engine/storage/btree/btree_leaf_controller.h"
#include "engine/storage/btree/btree_node_controller.h"
#include "engine/storage/btree/btree_page_layout.h"
#include "engine/storage/btree/key_path.h"
#include "engine/storage/btree/visited_pages.h"
#include "engine/storage/file/page_controller.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

class TVSXBTreePage;

struct TVSXBTreePageCloser {
  void operator()(TVSXBTreePage* page) const noexcept;
};
using TVSXBTreePagePtr = std::unique_ptr<TVSXBTreePage, TVSXBTreePageCloser>;

class TVSXBTreePage final : public TVSXPageController {
 public:
  // A view over page pageNo (type 12), checked.
  static TVSXBTreePagePtr Load(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, std::int32_t sessionID,
                               std::int32_t pageNo);
  // Load, but from readPinned without a look-up when it is page pageNo and
  // the session may pin it (TVSXPageManager::PinReadPinned); the caller
  // vouches that its bytes are still current.
  static TVSXBTreePagePtr LoadReadPinned(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, std::int32_t sessionID,
                                         std::int32_t pageNo, TVSXPage* readPinned);
  // Entry entryNo of a leaf the caller keeps alive and vouches is current (a
  // read pin), read from its bytes with no view and no pin of its own: valid
  // until the page's bytes change. The page is checked as Load checks it;
  // Key null when it is no leaf or holds no entry entryNo.
  struct TLeafEntry {
    const std::byte* Key = nullptr;
    const std::byte* Ref = nullptr;
  };
  static TLeafEntry ReadPinnedLeafEntry(const TVSXPageManager& pageManager, const TVSXBTreeKeyRef& keyRef,
                                        const TVSXPage& page, std::int32_t entryNo);
  // A view over a newly added page of type 12, Init done.
  static TVSXBTreePagePtr New(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, std::int32_t sessionID);
  // Raises 20301 when two entries of the layout do not fit a page.
  static void CheckKeyFitsPage(const TVSXBTreeKeyRef& keyRef, std::int32_t pageDataSize);

  ~TVSXBTreePage() override;
  TVSXBTreePage(const TVSXBTreePage&) = delete;
  TVSXBTreePage& operator=(const TVSXBTreePage&) = delete;

  TVSXBTreePagePtr NewPage(std::int32_t sessionID) { return New(m_pageManager, m_keyRef, sessionID); }
  TVSXBTreePagePtr LoadPage(std::int32_t sessionID, std::int32_t pageNo) {
    return Load(m_pageManager, m_keyRef, sessionID, pageNo);
  }
  // Child entryNo of this node, as a step of a search from this page's root
  // view: each page only once per search.
  // With skipVisited a child met before gives null instead of the error.
  TVSXBTreePagePtr LoadChild(std::int32_t sessionID, std::int32_t entryNo, bool skipVisited = false);
  // Gives the page back when the session's changes are applied.
  void DiscardPage(std::int32_t sessionID, std::int32_t pageNo) { m_pageManager.RemovePage(sessionID, pageNo); }

  // Header.
  bool IsRoot() const noexcept { return ByteAt(btree_page::kIsRoot) != 0; }
  void SetIsRoot(bool value) { SetByteAt(btree_page::kIsRoot, value ? 1 : 0); }
  bool IsLeaf() const noexcept { return ByteAt(btree_page::kIsLeaf) != 0; }
  void SetIsLeaf(bool value) { SetByteAt(btree_page::kIsLeaf, value ? 1 : 0); }
  std::int32_t PrevPageNo() const noexcept { return codec::LoadI32LE(Data() + btree_page::kPrevPageNo); }
  void SetPrevPageNo(std::int32_t value);
  std::int32_t NextPageNo() const noexcept { return codec::LoadI32LE(Data() + btree_page::kNextPageNo); }
  void SetNextPageNo(std::int32_t value);
  std::uint8_t RootLeafMark() const { return ByteAt(btree_page::kRootLeafMark); }
  void SetRootLeafMark(std::uint8_t value) { SetByteAt(btree_page::kRootLeafMark, value); }
  std::uint8_t EntryExtension() const { return ByteAt(btree_page::kEntryExtension); }
  void SetEntryExtension(std::uint8_t value) { SetByteAt(btree_page::kEntryExtension, value); }
  std::int32_t KeySize() const noexcept { return codec::LoadU16LE(Data() + btree_page::kKeySize); }
  void SetKeySize(std::int32_t value);
  std::int32_t EntryCount() const noexcept { return codec::LoadU16LE(Data() + btree_page::kEntryCount); }
  void SetEntryCount(std::int32_t value);
  std::int32_t ExtraHeaderSize() const noexcept { return codec::LoadU16LE(Data() + btree_page::kExtraHeaderSize); }
  void SetExtraHeaderSize(std::int32_t value);

  std::int32_t HeaderSize() const noexcept { return btree_page::kFixedHeaderSize + ExtraHeaderSize(); }
  std::int32_t RefSize() const noexcept { return IsLeaf() ? m_keyRef.RefSize() : btree_page::kNodeRefSize; }
  std::int32_t EntrySize() const noexcept {
    return KeySize() + RefSize() + (EntryExtension() != 0 ? btree_page::kExtensionSize : 0);
  }

  void Init();
  void InitRootLeaf();

  // Entries; i must lie below the capacity of the buffer.
  const std::byte* EntryKey(std::int32_t i) const noexcept { return EntryAt(i); }
  const std::byte* EntryRef(std::int32_t i) const noexcept { return EntryAt(i) + KeySize(); }
  // The same bytes for a change.
  std::byte* ChangeEntryKey(std::int32_t i) { return ChangeEntryAt(i); }
  std::byte* ChangeEntryRef(std::int32_t i) { return ChangeEntryAt(i) + KeySize(); }
  void SetEntryKey(std::int32_t i, const std::byte* key);
  void SetEntryRef(std::int32_t i, const std::byte* ref);
  // A node entry's child page number.
  std::int32_t ChildPageNo(std::int32_t i) const noexcept { return codec::LoadI32LE(EntryRef(i)); }

  void CopyFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count);
  void AppendFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count);
  void PrependFrom(const TVSXBTreePage& source, std::int32_t first, std::int32_t count);
  void MarkModified() { SetModified(true); }

  TVSXBTreeKeyRef& KeyRef() const noexcept { return m_keyRef; }
  TVSXPageManager& PageManager() const noexcept { return m_pageManager; }
  std::int32_t PageDataSize() const noexcept { return m_pageManager.PageDataSize(); }
  TVSXBTreeLeafController& LeafController() noexcept { return m_leaf; }
  TVSXBTreeNodeController& NodeController() noexcept { return m_node; }
  TVSXBTreePageController& Controller() noexcept;

  // Tree operations, forwarded by IsLeaf (btree_page_controller.h).
  void InsertKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref);
  // InsertKey unless an entry with an equal key is there, in this leaf or at
  // the edge of a neighbouring one (a unique index's insert and its check in
  // one descent): false then, and the tree is unchanged.
  bool InsertUniqueKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref);
  bool DeleteKey(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref);
  // The pair removed from this page alone, when it is a leaf holding it that
  // needs no merge afterwards (btree_leaf_controller.h); false: untouched.
  // The caller vouches that the page is a leaf of this tree or none.
  bool DeleteKeyInLeaf(std::int32_t sessionID, const std::byte* key, const std::byte* ref);
  bool FindEntry(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, const std::byte* ref);
  bool FirstEntry(std::int32_t sessionID, TVSXKeyPath& path);
  bool LastEntry(std::int32_t sessionID, TVSXKeyPath& path);
  // false at once on a page without entries.
  bool LocateEntry(std::int32_t sessionID, bool forward, TVSXKeyPath& path, std::uint8_t conditionKind,
                   const std::byte* key);
  void FreePages(std::int32_t sessionID, bool keepRoot);
  void CheckIntegrity(std::int32_t sessionID, TVSXKeyPath& path);
  void GetFirstKey(std::int32_t sessionID, std::byte* key);
  void GetLastKey(std::int32_t sessionID, std::byte* key);
  void GetFirstKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref);
  void GetLastKeyAndRef(std::int32_t sessionID, std::byte* key, std::byte* ref);
  // Node pages only.
  void InsertSeparator(std::int32_t sessionID, const std::byte* key, TVSXKeyPath& path, std::int32_t childPageNo);
  void DeleteSeparator(std::int32_t sessionID, TVSXKeyPath& path, bool mergedIntoPrevious,
                       const std::byte* mergedFirstKey);

  // The search this view takes part in (shared with the root view).
  TVSXVisitedPages& Visits() noexcept { return *m_visits; }

 private:
  TVSXBTreePage(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, TVSXPage& page);
  // A view owning the pin on page (released should the view not be made).
  static TVSXBTreePagePtr View(TVSXPageManager& pageManager, TVSXBTreeKeyRef& keyRef, TVSXPage& page);
  void Check() const;
  // A view serving a caller (not a child of a search) starts a new search.
  void StartOperation();
  // The data area, read through the page each time: a resize moves it.
  // Changes go through ChangeData, so an open operation savepoint keeps the
  // page's earlier bytes first: its headers and entries, all that a reader
  // of the page looks at (bytes past the last entry mean nothing).
  const std::byte* Data() const noexcept { return m_pageImage.GetBuffer() + m_pageHeaderSize; }
  std::byte* ChangeData() { return m_pageImage.ChangeBuffer(UsedBytes()) + m_pageHeaderSize; }
  std::int64_t UsedBytes() const noexcept {
    return m_pageHeaderSize + std::int64_t{HeaderSize()} + std::int64_t{EntryCount()} * EntrySize();
  }
  std::uint8_t ByteAt(std::int32_t offset) const noexcept { return static_cast<std::uint8_t>(Data()[offset]); }
  void SetByteAt(std::int32_t offset, std::uint8_t value);
  const std::byte* EntryAt(std::int32_t i) const noexcept { return Data() + HeaderSize() + i * EntrySize(); }
  std::byte* ChangeEntryAt(std::int32_t i) { return ChangeData() + HeaderSize() + i * EntrySize(); }

  TVSXPageManager& m_pageManager;
  TVSXBTreeKeyRef& m_keyRef;
  TVSXPage& m_pageImage;
  std::int32_t m_pageHeaderSize;
  TVSXBTreeLeafController m_leaf;
  TVSXBTreeNodeController m_node;
  TVSXVisitedPages m_ownVisits;
  TVSXVisitedPages* m_visits;
};

}  // namespace vsx
