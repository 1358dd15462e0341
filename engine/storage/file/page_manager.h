// engine/storage/file/page_manager.h
// TVSXPageManager: the page cache shared by the database file, TEMP and MEMORY
// storages. It keeps one shared cache of clean pages and, per session, the
// private versions of the pages the session changed or allocated in its
// current transaction. ApplyChanges writes a session's versions to the
// storage; DiscardChanges drops them and returns the pages the session
// allocated.
//
// Page life cycle (each page object sits in exactly one list, or is detached):
//   GetPage (not cached)      storage --ReadPage--> SharedCache, pinned
//   ReleasePage, Modified     SharedCache -> session's ChangedPages
//   ReleasePage, clean        stays in SharedCache (touched; may evict the LRU)
//   AddPage                   AllocatePage --> session's ChangedPages, pinned
//   ApplyChanges              ChangedPages --WritePage--> SharedCache (room) or freed
//   DiscardChanges            ChangedPages --> freed; AddedPages --> FreePage
//   DropPage while pinned     detached; destroyed at its last ReleasePage
// A page evicted, or written while the cache is full, becomes a spare (a
// read-ahead run's worth at most, its bookkeeping reset) that a later read
// fills instead of a new page.
// Invariants (CheckInvariants(), engine/storage/base/invariants.h; a debug
// build checks the page each GetPage, AddPage and ReleasePage hands out or
// takes back, and the session each ApplyChanges and DiscardChanges ends)
//  1. A page number occurs at most once per list (and each list keeps its own
//     invariants, engine/storage/file/sorted_page_list.h).
//  2. Every page of a session's ChangedPages is Modified and has that SessionID;
//     each session has one entry.
//  3. A pinned or read-pinned page (TVSXPage::Pinned) is never destroyed nor
//     reused, and a pinned one never written by ApplyChanges: dropped while
//     pinned, it waits detached, and only pinned pages wait so.
//  4. A page whose read failed is never handed out nor cached: every listed
//     page holds a buffer.
//  5. The shared cache holds clean pages: a Modified page stays there only
//     while pinned, and its release moves it to its session.
//  6. A page marked as read ahead sits in the shared cache unpinned and
//     clean: the mark goes before it is first handed out.
//
// Callers pin with GetPage or AddPage and unpin with ReleasePage exactly once
// per pin; a session's pages must be unpinned before its changes are applied
// or discarded. Pins belong to one session: GetPage of a page another session
// has pinned raises 20090.
//
// Read pins (AddReadPin, ReleaseReadPin; TVSXPageReadPin in
// internal_page_pin.h holds one) let a walk keep the page it stands on
// between its steps, so the next step finds it without a look-up. Any number
// of sessions may read-pin one page, pinned or not. A read pin keeps the
// object alive as a pin does (never evicted, reused nor destroyed; dropped,
// it waits detached until its last pin or read pin goes) but holds nobody
// back: GetPage, reading again from the storage, changes, ApplyChanges and
// DiscardChanges of every session go on as if it were not there, so a writer
// never waits for a reader. Its bytes may therefore change, or stop being the
// version its session sees; the holder checks that what it read is still
// current (a table's change stamp) before it uses them again, and
// PinReadPinned pins the page for a step only where the page is still listed
// and no other session has it pinned.
//
// Read-ahead: inside a SequentialReads scope of its session (a caller
// reading a table's pages in page order), a miss that follows the storage's last misses in page order
// (each at most kAheadGap pages past the one before: a table's pages lie in
// file order with other objects' pages between them) reads the next pages
// with it in one request, where the storage can (ReadAheadRoom > 0): from
// the run's third miss on, 4 pages, then twice as many at each further miss
// of that run, up to kMaxAheadWindow and a quarter of the cache, never past
// a page already cached; a run whose pages went mostly unasked pauses
// (kAheadPause). At a run's next miss, the pages it read ahead that were
// not asked for leave the cache: the walk has passed them. kReadStreams
// runs are followed at once (a join reads two tables).
// The pages read ahead go into the shared cache carrying a ReadAheadMark
// (page.h); one that fails its storage's checks (a damaged page of an
// enciphered file) or is free is left out, so its error comes only when
// it is asked for. A marked page, first asked for, is handed out as read
// when MayUseReadAhead says so (no other process can have changed it
// since: the same session and table scope with the same stamp, or a file
// no other process writes) and read again otherwise; its type is checked
// then as a read's is.
//
// Errors: EVSXException with the codes of each operation (20186, 20153, 20154,
//  20090, 20064, 20152, 20085, 20086, 20087, 20088, 20097; 20273 applying a
//  session whose operation could not be undone, page_savepoint.h). A failed
//  ApplyChanges leaves the pages not yet written in the session's list.
// Operation savepoints (page_savepoint.h) see every first change of a page of
//  their session (TVSXPage::ChangeBuffer); ApplyChanges and DiscardChanges
//  end them.
// Destruction never throws: pending changes are dropped silently there;
//  ReleaseAll reports them (20097) when the owner wants to know.
// Threads: not thread-safe; all calls for one database come under that
//  database's critical section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/stream.h"
#include "engine/storage/file/page.h"
#include "engine/storage/file/sorted_page_list.h"

namespace vsx {

struct TVSXPageSavepointMark;

// One session's pending transaction.
struct TVSXPageSessionEntry {
  explicit TVSXPageSessionEntry(std::int32_t id) : SessionID(id) {}
  std::int32_t SessionID;
  TVSXSortedPageList ChangedPages;
  TVSXIntegerArray AddedPages{0, 10, 100};    // allocated by the session
  TVSXIntegerArray RemovedPages{0, 10, 100};  // given up, freed on apply
  // Open operation savepoints, innermost last (page_savepoint.h).
  std::vector<TVSXPageSavepointMark*> Savepoints;
  // An operation could not be undone: nothing may be applied until the
  // changes are discarded.
  bool Damaged = false;
  // Open SequentialReads scopes of the session.
  std::int32_t SequentialReads = 0;
};

class TVSXPageManager {
 public:
  // The shared cache is bounded by memory: an eighth of the memory
  // available when the manager is made, at most kMaxCacheBytes (or the
  // process-wide limit SetCacheBytesLimit gives), in pages of the manager's
  // size (counted again when the page size changes); SetMaxCachedPages sets
  // a count instead. A cache above its bound gives up its least recently
  // used unpinned pages until it is within it, or only pinned pages are
  // left: at once for SetMaxCachedPages and a page size change, at the next
  // release or commit for a new process-wide byte bound.
  //
  // Kept at 256 MB: bounds of 2 to 16 MB were measured and each cost more
  // than noise somewhere (a miss is a system call per page: 2-8 MB cost
  // scans a third more and lookups through an index up to three times on
  // 100,000 rows; 16 MB doubled the organiser's own week and join queries,
  // whose file is larger).
  static constexpr std::int64_t kMaxCacheBytes = std::int64_t{256} << 20;
  static constexpr std::int64_t kAvailableMemoryShare = 8;
  static constexpr std::int32_t kFirstAheadWindow = 4;
  static constexpr std::int32_t kMaxAheadWindow = 16;
  static constexpr std::int32_t kAheadGap = 8;
  static constexpr std::size_t kReadStreams = 4;
  // A run of which fewer than a quarter of the pages were asked for before
  // the next miss starts over at the first window, after this many misses
  // read alone (a walk in key order reads rows here and there).
  static constexpr std::int32_t kAheadPause = 4;

  // What read-ahead did so far (tests and benchmarks read them).
  struct TReadAheadCounts {
    std::uint64_t Runs = 0;       // requests that read pages ahead
    std::uint64_t PagesRead = 0;  // pages cached ahead of their request
    std::uint64_t Used = 0;       // of those, handed out as read
    std::uint64_t ReadAgain = 0;  // of those, read again when asked for
  };

  TVSXPageManager(std::uint16_t pageSize, std::uint16_t pageHeaderSize);
  virtual ~TVSXPageManager();
  TVSXPageManager(const TVSXPageManager&) = delete;
  TVSXPageManager& operator=(const TVSXPageManager&) = delete;

  virtual std::int32_t GetPageCount();
  virtual bool IsPageUpToDate(std::int32_t sessionID, TVSXPage& page);
  virtual void NotePageRead(std::int32_t sessionID, TVSXPage& page);
  // Storages that keep their pages in memory save and load them here; a file
  // needs neither.
  virtual void LoadFromStream(TVSXStream& /*stream*/) {}
  virtual void SaveToStream(TVSXStream& /*stream*/) {}
  // Gives Page a free page number and a set-up buffer.
  virtual void AllocatePage(TVSXPage& page) = 0;
  virtual void FreePage(std::int32_t pageNo) = 0;
  // Fills Page's buffer from the storage; false when the read failed.
  virtual bool ReadPage(TVSXPage& page) = 0;
  virtual void WritePage(TVSXPage& page) = 0;
  virtual void RemovePage(std::int32_t sessionID, std::int32_t pageNo);
  virtual TVSXPage& GetPage(std::int32_t sessionID, std::int32_t pageNo, bool refresh,
                            std::uint8_t expectedType);
  virtual void ApplyChanges(std::int32_t sessionID);

  // Refresh support: true where other processes may change stored pages, and
  // the stored change counter of a page (TVSXPage::kInvalidCounter when it
  // cannot be read).
  virtual bool RefreshesFromStorage() const { return false; }
  virtual std::int32_t ReadPageCounter(std::int32_t /*pageNo*/) { return 0; }

  // While one lives, sessionID's misses may read ahead (see above); a scope
  // given active false does nothing.
  class SequentialReads {
   public:
    SequentialReads(TVSXPageManager& manager, std::int32_t sessionID, bool active = true);
    ~SequentialReads();
    SequentialReads(const SequentialReads&) = delete;
    SequentialReads& operator=(const SequentialReads&) = delete;

   private:
    TVSXPageManager* m_manager;
    std::int32_t m_sessionID;
  };

  std::int32_t AddSession(std::int32_t sessionID);
  bool FindSession(std::int32_t sessionID, std::int32_t& index) const noexcept;
  TVSXPage& AddPage(std::int32_t sessionID, std::int16_t pageType);
  void ReleasePage(TVSXPage& page);
  // Read pins (see above). ReleaseReadPin destroys a detached page that
  // nothing pins any more, and counts a cached one as just used, as
  // ReleasePage does.
  void AddReadPin(TVSXPage& page) noexcept;
  void ReleaseReadPin(TVSXPage& page) noexcept;
  // A pin for sessionID on a read-pinned page, without a look-up and without
  // reading it again: false (nothing pinned) when the page was dropped or
  // another session pins it or holds it changed.
  bool PinReadPinned(std::int32_t sessionID, TVSXPage& page) noexcept;
  // False once the manager is destroyed: a read pin outliving its manager
  // checks it before touching the page.
  std::shared_ptr<const bool> Alive() const noexcept { return m_alive; }
  void DropPage(TVSXSortedPageList& list, std::int32_t pageNo);
  void DiscardChanges(std::int32_t sessionID);
  // Frees every session entry and cached page; 20097 when a session still has
  // changed pages (nothing is freed then).
  void ReleaseAll();

  std::uint16_t PageSize() const noexcept { return m_pageSize; }
  std::uint16_t PageHeaderSize() const noexcept { return m_pageHeaderSize; }
  std::uint16_t PageDataSize() const noexcept {
    return static_cast<std::uint16_t>(m_pageSize - m_pageHeaderSize);
  }
  std::int32_t MaxCachedPages() const noexcept { return m_maxCachedPages; }
  void SetMaxCachedPages(std::int32_t value);
  // The cache's byte bound of every manager of the process, those alive
  // included (each takes it at its next release or commit); 0 restores
  // kMaxCacheBytes. Managers given a count by SetMaxCachedPages keep it.
  static void SetCacheBytesLimit(std::int64_t bytes) noexcept;
  static std::int64_t CacheBytesLimit() noexcept;
  bool MultiUser() const noexcept { return m_multiUser; }
  void SetMultiUser(bool value) noexcept { m_multiUser = value; }
  TVSXSortedPageList& SharedCache() noexcept { return m_sharedCache; }
  // The session's entry, or nullptr.
  TVSXPageSessionEntry* Session(std::int32_t sessionID) noexcept;
  // Whether the session has changed, added or removed a page not yet
  // applied or discarded.
  bool HasSessionChanges(std::int32_t sessionID) noexcept;
  // Whether any session has an open operation savepoint: the one check a
  // page change costs when none is.
  bool SavepointsOpen() const noexcept { return m_openSavepoints > 0; }
  // Pages dropped while pinned, waiting for their last release.
  std::size_t DetachedPageCount() const noexcept { return m_detached.size(); }
  void CheckInvariants() const;

  const TReadAheadCounts& ReadAheadCounts() const noexcept { return m_readAheadCounts; }

  // min(available memory / 16, the byte limit) / page size, in 64 bits.
  static std::int32_t CachedPagesFor(std::int64_t availableBytes, std::uint16_t pageSize) noexcept;

 protected:
  void SetGeometry(std::uint16_t pageSize, std::uint16_t pageHeaderSize);
  // The misuse checks of ApplyChanges (20152, 20085, 20086), so that a storage
  // can run them before it marks its file as being written.
  void CheckCanApply(std::int32_t sessionID);
  // A start value for the change counter of a newly allocated page.
  std::int32_t RandomCounterStart();

  // Read-ahead's part of a storage (see above); the defaults read nothing
  // ahead. How many of the count pages after pageNo may be read with it for
  // sessionID (stopping before pages the storage keeps apart and at its end).
  virtual std::int32_t ReadAheadRoom(std::int32_t /*sessionID*/, std::int32_t /*pageNo*/, std::int32_t /*count*/) {
    return 0;
  }
  // The stored bytes of count pages from firstPageNo into buffer, in one
  // request; the number of whole pages read.
  virtual std::int32_t ReadStoredRun(std::int32_t /*firstPageNo*/, std::int32_t /*count*/,
                                     std::span<std::byte> /*buffer*/) {
    return 0;
  }
  // Makes the stored bytes in page's buffer its content; raises what
  // ReadPage raises for a page that fails the storage's checks.
  virtual void DecodeStoredPage(TVSXPage& /*page*/) {}
  // The mark of the pages sessionID reads ahead now; whether such a page may
  // be handed out to sessionID without reading it again.
  virtual TVSXPage::ReadAheadMark ReadAheadMarkFor(std::int32_t sessionID);
  virtual bool MayUseReadAhead(std::int32_t /*sessionID*/, const TVSXPage& /*page*/) { return true; }

  std::int32_t m_pageCount = 0;

 private:
  TVSXPageSessionEntry& SessionAt(std::int32_t index) { return *m_sessions[static_cast<std::size_t>(index)]; }
  // Invariants 1-5 as far as they concern one page, and a session whose
  // changes were just applied or discarded.
  void CheckPage(const TVSXPage& page) const;
  void CheckSessionDone(std::int32_t sessionID) const;
  void DestroyDetached(const TVSXPage& page) noexcept;
  // Takes a changed process-wide byte bound, then evicts down to the bound.
  void KeepCacheWithinBound();
  // A page leaving the cache for good: kept as the spare when it can serve
  // again (a full cache evicts one page for every page it reads, and making
  // a page with its buffer each time cost more than the read), detached while
  // read-pinned, else destroyed.
  void Retire(std::unique_ptr<TVSXPage> page);
  // A spare, or a new page, for a read into the cache.
  std::unique_ptr<TVSXPage> PageForRead();
  // The type check of a page just read (20153).
  void CheckReadType(const TVSXPage& page, std::uint8_t expectedType) const;
  // Read-ahead (see above): the window for a miss of pageNo (0: read it
  // alone) and the run it belongs to; the read of page with the pages after
  // it, false as ReadPage; the first request of a page read ahead.
  std::int32_t AheadWindowFor(std::int32_t pageNo, std::size_t& stream);
  bool ReadWithAhead(std::int32_t sessionID, TVSXPage& page, std::int32_t window, std::int32_t& pagesRead);
  void TakeReadAhead(std::int32_t sessionID, TVSXPage& page, std::uint8_t expectedType);
  friend class TVSXPageSavepoint;

  std::uint16_t m_pageSize;
  std::uint16_t m_pageHeaderSize;
  bool m_multiUser = false;
  std::int32_t m_maxCachedPages;
  bool m_maxCachedPagesSet = false;
  std::int64_t m_availableBytes = 0;  // when the manager was made
  std::uint64_t m_limitGeneration = 0;  // of the byte bound last taken
  TVSXSortedPageList m_sharedCache{0, false};
  std::vector<std::unique_ptr<TVSXPageSessionEntry>> m_sessions;
  std::vector<std::unique_ptr<TVSXPage>> m_detached;
  // Reset, each with a buffer of one page: enough for a read-ahead run.
  std::vector<std::unique_ptr<TVSXPage>> m_spares;
  struct ReadStream {
    std::int32_t LastPage = -1;  // the last page its misses read
    std::int32_t Window = kFirstAheadWindow;  // pages its next run reads ahead
    std::int32_t Pause = 1;      // misses that still read alone
    // The pages its last run read ahead: AheadFrom + 1 to AheadTo.
    std::int32_t AheadFrom = 0;
    std::int32_t AheadTo = 0;
  };
  std::array<ReadStream, kReadStreams> m_streams{};
  std::size_t m_nextStream = 0;  // the one a new run replaces
  std::vector<std::byte> m_runBuffer;
  TReadAheadCounts m_readAheadCounts;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Kept by TVSXPageSavepoint: open savepoints, and the serial the next one
  // takes (never 0, never reused, so a page's SavepointSerial cannot match a
  // later savepoint by chance).
  std::int32_t m_openSavepoints = 0;
  std::uint64_t m_nextSavepointSerial = 1;
};

}  // namespace vsx
