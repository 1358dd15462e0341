// engine/storage/file/page_savepoint.h
// TVSXPageSavepoint: undoes what one session did to its page versions since
// the savepoint was taken, so that a table operation that fails half-way
// (a row written but not its index entry) leaves the session's transaction
// as it was before the operation and a later commit never writes half of it.
//
// What a savepoint records (TVSXPageSavepointMark, kept in the session's
// entry of the page manager while the savepoint is open):
//  * the counts of the session's AddedPages and RemovedPages when taken;
//  * for every page of the session's cache lists that is changed while the
//    savepoint is open, once, just before its first change
//    (TVSXPage::ChangeBuffer): whether it was already modified, and a copy of
//    its bytes when it was, or when its buffer is lent by the storage (memory
//    storages hand out their own buffers, so a change reaches the stored page
//    at once). A page only read costs nothing, however often it is pinned,
//    and a page pinned before the savepoint is covered the same way.
//  Pages the session adds while it is open need no copy: they are given back.
//
// Rollback, innermost savepoint first:
//  1. pages allocated since (AddPage) leave the changed pages and are given
//     back to the storage (FreePage);
//  2. pages that were already modified get their bytes back; pages that were
//     clean shared pages leave the changed pages (a lent buffer gets its
//     bytes back first), so the next GetPage reads the stored version again;
//  3. pages given up since (RemovePage) are kept after all.
// Release keeps the changes; an outer savepoint still covers them.
//
// Contract
//  * Savepoints of one session nest: they are released or rolled back in the
//    reverse order of taking (otherwise std::logic_error, caller misuse).
//  * Rollback needs every page of the session unpinned: 20271 "Cannot undo
//    the operation: some of its pages are still in use" (nothing is undone;
//    release the pins and roll back again).
//  * Applying or discarding the session's changes (ApplyChanges,
//    DiscardChanges) ends its open savepoints: what was applied stays, what
//    was discarded is gone, and their rollback undoes no pages.
//  * A rollback that cannot finish (the storage refused to take back a page)
//    marks the session's changes as damaged: ApplyChanges then raises 20273
//    "Cannot write changes: an operation of this session could not be
//    undone" until DiscardChanges, so half an operation is never written.
//  * The destructor rolls back a savepoint neither released nor rolled back,
//    without throwing (a failure marks the session as above).
// Cost: one copy of the used part of each distinct page changed while a
//  savepoint is open (the whole page when its changer does not say how much
//  of it is used, or when the storage lends the buffer; none for a clean
//  page with its own buffer, nor for an added page); a repeated change of
//  the same page costs a comparison; nothing while none is open.
// Threads: as the page manager: under the database's critical section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>


namespace vsx {

class TVSXPage;
class TVSXPageManager;
struct TVSXPageSessionEntry;

struct TVSXPageSavepointMark {
  struct Image {
    std::int32_t PageNo = 0;
    bool WasChanged = false;  // the page was modified when first changed under the savepoint
    bool HasBytes = false;    // its bytes then are kept (needed to undo)
    std::size_t Offset = 0;   // where they are in Bytes
    std::size_t Length = 0;   // how many: the part of the page its layout gave meaning to
  };

  std::uint64_t Serial = 0;  // unique within the page manager
  std::int32_t AddedCount = 0;
  std::int32_t RemovedCount = 0;
  // One image per page, in the order first changed. A row operation changes
  // a handful of pages: a short list is searched in place, a long one
  // (a large operation) through ChangedPageNos, filled once it grows.
  std::vector<Image> Changed;
  std::unordered_set<std::int32_t> ChangedPageNos;
  // The kept bytes of every image, one after another: one block that a
  // reused mark keeps, instead of a page-sized block per image.
  std::vector<std::byte> Bytes;
  bool Ended = false;  // the session's changes were applied or discarded

  bool HasImageOf(std::int32_t pageNo) const;
  void AddImage(const TVSXPage& page, bool changed, std::int64_t usedBytes);
  // The images go (the session's changes were applied or discarded).
  void DropImages() noexcept;
  // Ready for another savepoint, its lists' room kept.
  void Clear() noexcept;
};

class TVSXPageSavepoint {
 public:
  TVSXPageSavepoint(TVSXPageManager& manager, std::int32_t sessionID);
  ~TVSXPageSavepoint();
  TVSXPageSavepoint(const TVSXPageSavepoint&) = delete;
  TVSXPageSavepoint& operator=(const TVSXPageSavepoint&) = delete;

  // Keeps the session's changes; the savepoint is closed.
  void Release();
  // Undoes the session's changes since the savepoint; the savepoint is closed
  // unless the pins check fails (20271).
  void Rollback();
  bool IsOpen() const noexcept { return m_mark != nullptr; }

 private:
  void Close();

  TVSXPageManager& m_manager;
  std::int32_t m_sessionID;
  std::unique_ptr<TVSXPageSavepointMark> m_mark;
};

// The hooks of the page and the page manager.
// Page is about to change: every open savepoint of its session that has not
// seen it records it (a cheap test when the innermost one has), keeping its
// first usedBytes (the page's layout gives no meaning to the rest, which a
// rollback leaves as the undone operation wrote it; see
// TVSXPage::ChangeBuffer) unless the storage lends the buffer.
void NoteSavepointChange(TVSXPageManager& manager, TVSXPage& page, std::int64_t usedBytes);
// Page was just added by the session: no open savepoint needs its bytes.
void NoteSavepointAdd(TVSXPageSessionEntry& session, TVSXPage& page) noexcept;
// The session's changes were applied or discarded.
void EndSavepoints(TVSXPageSessionEntry& session) noexcept;

}  // namespace vsx
