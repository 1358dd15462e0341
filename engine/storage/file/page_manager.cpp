#include "engine/storage/file/page_manager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/file/change_counter.h"
#include "engine/storage/file/page_savepoint.h"
#include "engine/storage/file/random_source.h"

namespace vsx {

namespace {
std::atomic<std::int64_t> g_cacheBytesLimit{0};
// Moves with every SetCacheBytesLimit: one load tells a manager whether its
// bound is still current.
std::atomic<std::uint64_t> g_cacheLimitGeneration{0};
}  // namespace

void TVSXPageManager::SetCacheBytesLimit(std::int64_t bytes) noexcept {
  g_cacheBytesLimit = std::max<std::int64_t>(bytes, 0);
  ++g_cacheLimitGeneration;
}

std::int64_t TVSXPageManager::CacheBytesLimit() noexcept {
  const std::int64_t limit = g_cacheBytesLimit.load();
  return limit > 0 ? limit : kMaxCacheBytes;
}

std::int32_t TVSXPageManager::CachedPagesFor(std::int64_t availableBytes, std::uint16_t pageSize) noexcept {
  const std::int64_t limit = CacheBytesLimit();
  const std::int64_t bytes = std::min(std::max<std::int64_t>(availableBytes, 0) / kAvailableMemoryShare, limit);
  const std::int64_t pages = bytes / std::max<std::int64_t>(pageSize, 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(pages, std::numeric_limits<std::int32_t>::max()));
}

TVSXPageManager::TVSXPageManager(std::uint16_t pageSize, std::uint16_t pageHeaderSize)
    : m_pageSize(pageSize),
      m_pageHeaderSize(pageHeaderSize),
      m_availableBytes(EngineMemoryManager().GetAvailableMemory()),
      m_limitGeneration(g_cacheLimitGeneration.load()) {
  m_maxCachedPages = CachedPagesFor(m_availableBytes, pageSize);
}

void TVSXPageManager::SetMaxCachedPages(std::int32_t value) {
  m_maxCachedPages = value;
  m_maxCachedPagesSet = true;
  KeepCacheWithinBound();
}

void TVSXPageManager::KeepCacheWithinBound() {
  const std::uint64_t generation = g_cacheLimitGeneration.load(std::memory_order_relaxed);
  if (generation != m_limitGeneration) {
    m_limitGeneration = generation;
    if (!m_maxCachedPagesSet) m_maxCachedPages = CachedPagesFor(m_availableBytes, m_pageSize);
  }
  while (m_sharedCache.Count() > std::max(m_maxCachedPages, 0)) {
    TVSXPage* lru = m_sharedCache.LeastRecentlyUsedUnpinned();
    if (!lru) return;
    Retire(m_sharedCache.Delete(lru->PageNo()));
  }
}

TVSXPageManager::~TVSXPageManager() {
  *m_alive = false;
  // Lists destroy their own pages; nothing here can throw.
  m_sessions.clear();
  m_detached.clear();
}

void TVSXPageManager::SetGeometry(std::uint16_t pageSize, std::uint16_t pageHeaderSize) {
  m_pageSize = pageSize;
  m_pageHeaderSize = pageHeaderSize;
  m_spares.clear();  // their buffers have the old size
  if (!m_maxCachedPagesSet) m_maxCachedPages = CachedPagesFor(m_availableBytes, pageSize);
  KeepCacheWithinBound();
}

std::int32_t TVSXPageManager::RandomCounterStart() {
  return static_cast<std::int32_t>(RandomBelow(kStartCounterBound));
}

std::int32_t TVSXPageManager::GetPageCount() {
  return m_pageCount;
}
bool TVSXPageManager::IsPageUpToDate(std::int32_t, TVSXPage&) {
  return false;
}
void TVSXPageManager::NotePageRead(std::int32_t, TVSXPage&) {}

std::int32_t TVSXPageManager::AddSession(std::int32_t sessionID) {
  m_sessions.push_back(std::make_unique<TVSXPageSessionEntry>(sessionID));
  return static_cast<std::int32_t>(m_sessions.size()) - 1;
}

bool TVSXPageManager::FindSession(std::int32_t sessionID, std::int32_t& index) const noexcept {
  for (std::size_t i = 0; i < m_sessions.size(); ++i) {
    if (m_sessions[i]->SessionID == sessionID) {
      index = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

TVSXPageSessionEntry* TVSXPageManager::Session(std::int32_t sessionID) noexcept {
  std::int32_t index = -1;
  return FindSession(sessionID, index) ? m_sessions[static_cast<std::size_t>(index)].get() : nullptr;
}

bool TVSXPageManager::HasSessionChanges(std::int32_t sessionID) noexcept {
  const TVSXPageSessionEntry* session = Session(sessionID);
  return session && (session->ChangedPages.Count() > 0 || session->AddedPages.Count() > 0 ||
                     session->RemovedPages.Count() > 0);
}

void TVSXPageManager::RemovePage(std::int32_t sessionID, std::int32_t pageNo) {
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) index = AddSession(sessionID);
  SessionAt(index).RemovedPages.Append(pageNo);
}

TVSXPage& TVSXPageManager::GetPage(std::int32_t sessionID, std::int32_t pageNo, bool refresh,
                                   std::uint8_t expectedType) {
  if (sessionID == -1) throw EVSXException(20186, "Invalid Session ID");
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) index = AddSession(sessionID);
  TVSXPageSessionEntry& session = SessionAt(index);

  TVSXPage* page = session.ChangedPages.Find(pageNo);
  if (!page) {
    page = m_sharedCache.Find(pageNo);
    if (page) {
      // Checked before any refresh, so a page another session is using is
      // never read again underneath it.
      if (page->UseCount() > 0 && page->SessionID() != sessionID)
        throw EVSXException(20090, "Page is used by other session");
      // A pinned page is in use (maybe changed) by this session: it was
      // current when pinned and is not read again.
      if (page->ReadAhead().Set) {
        TakeReadAhead(sessionID, *page, expectedType);
      } else if (refresh && page->UseCount() == 0 && !IsPageUpToDate(sessionID, *page)) {
        try {
          page->Refresh();
        } catch (...) {
          DropPage(m_sharedCache, pageNo);
          throw;
        }
        NotePageRead(sessionID, *page);
      }
    } else {
      std::unique_ptr<TVSXPage> fresh = PageForRead();
      fresh->SetPageNo(pageNo);
      fresh->SetSessionID(sessionID);
      std::size_t stream = 0;
      std::int32_t pagesRead = 1;
      const std::int32_t window = session.SequentialReads > 0 ? AheadWindowFor(pageNo, stream) : -1;
      // A failed read is never cached nor handed out as page content.
      const bool read = window > 0 ? ReadWithAhead(sessionID, *fresh, window, pagesRead) : ReadPage(*fresh);
      if (!read) throw EVSXException::CreateFmt(20154, "Cannot read page. PageNo: %d", {pageNo});
      if (window >= 0) {
        ReadStream& run = m_streams[stream];
        run.LastPage = pageNo + pagesRead - 1;
        if (pagesRead > 1) {
          run.AheadFrom = pageNo;
          run.AheadTo = run.LastPage;
        }
      }
      page = &m_sharedCache.Insert(std::move(fresh));
      CheckReadType(*page, expectedType);
      NotePageRead(sessionID, *page);
    }
  }
  if (page->UseCount() > 0 && page->SessionID() != sessionID)
    throw EVSXException(20090, "Page is used by other session");
  page->SetSessionID(sessionID);
  ++page->m_useCount;
  if constexpr (kCheckInvariants) CheckPage(*page);
  return *page;
}

TVSXPage& TVSXPageManager::AddPage(std::int32_t sessionID, std::int16_t pageType) {
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) index = AddSession(sessionID);
  TVSXPageSessionEntry& session = SessionAt(index);

  auto fresh = std::make_unique<TVSXPage>(*this);
  AllocatePage(*fresh);
  const std::int32_t pageNo = fresh->PageNo();
  if (pageNo == -1) throw EVSXException(20064, "Invalid page number");
  fresh->m_useCount = 1;
  fresh->SetModified(true);
  fresh->SetReadFromDisk(false);
  if (m_pageHeaderSize > 0) {
    fresh->SetPageType(pageType);
    fresh->SetChangeCounter(RandomCounterStart());
  }
  fresh->SetSessionID(sessionID);
  // A copy of an earlier page of that number is stale now.
  DropPage(m_sharedCache, pageNo);
  TVSXPage& page = session.ChangedPages.Insert(std::move(fresh));
  session.AddedPages.Append(pageNo);
  // Every open savepoint undoes this page by giving it back: none needs its
  // bytes.
  NoteSavepointAdd(session, page);
  if constexpr (kCheckInvariants) CheckPage(page);
  return page;
}

void TVSXPageManager::DestroyDetached(const TVSXPage& page) noexcept {
  auto it = std::find_if(m_detached.begin(), m_detached.end(),
                         [&](const std::unique_ptr<TVSXPage>& p) { return p.get() == &page; });
  if (it != m_detached.end()) m_detached.erase(it);
}

void TVSXPageManager::Retire(std::unique_ptr<TVSXPage> page) {
  if (!page) return;
  if (page->Pinned()) {
    m_detached.push_back(std::move(page));
    return;
  }
  if (m_spares.size() <= static_cast<std::size_t>(kMaxAheadWindow) && page->ResetForReuse())
    m_spares.push_back(std::move(page));
}

std::unique_ptr<TVSXPage> TVSXPageManager::PageForRead() {
  if (m_spares.empty()) return std::make_unique<TVSXPage>(*this);
  std::unique_ptr<TVSXPage> page = std::move(m_spares.back());
  m_spares.pop_back();
  return page;
}

void TVSXPageManager::CheckReadType(const TVSXPage& page, std::uint8_t expectedType) const {
  if (m_pageHeaderSize > 0 && expectedType != TVSXPage::kAnyPageType && page.PageType() != expectedType)
    throw EVSXException::CreateFmt(20153,
                                   "Invalid page type. Possible data corruption. Expecting type %d, "
                                   "but found %d",
                                   {static_cast<int>(expectedType), static_cast<int>(page.PageType())});
}

TVSXPage::ReadAheadMark TVSXPageManager::ReadAheadMarkFor(std::int32_t sessionID) {
  return TVSXPage::ReadAheadMark{true, sessionID, 0, -1};
}

TVSXPageManager::SequentialReads::SequentialReads(TVSXPageManager& manager, std::int32_t sessionID, bool active)
    : m_manager(active ? &manager : nullptr), m_sessionID(sessionID) {
  if (!m_manager) return;
  std::int32_t index = -1;
  if (!manager.FindSession(sessionID, index)) index = manager.AddSession(sessionID);
  ++manager.SessionAt(index).SequentialReads;
}

TVSXPageManager::SequentialReads::~SequentialReads() {
  if (!m_manager) return;
  // The entry is gone only after ReleaseAll, which leaves nothing to count.
  if (TVSXPageSessionEntry* session = m_manager->Session(m_sessionID))
    session->SequentialReads = std::max(session->SequentialReads - 1, 0);
}

std::int32_t TVSXPageManager::AheadWindowFor(std::int32_t pageNo, std::size_t& stream) {
  for (std::size_t i = 0; i < m_streams.size(); ++i) {
    ReadStream& run = m_streams[i];
    if (run.LastPage < 0 || pageNo <= run.LastPage || pageNo - run.LastPage > kAheadGap) continue;
    stream = i;
    if (run.AheadTo > run.AheadFrom) {
      // The last run's pages still marked were never asked for: the walk
      // has passed them (another object's pages between the table's), so
      // they leave the cache instead of filling a large one.
      std::int32_t unused = 0;
      for (std::int32_t p = run.AheadFrom + 1; p <= run.AheadTo; ++p) {
        const TVSXPage* cached = m_sharedCache.Find(p);
        if (!cached || !cached->ReadAhead().Set) continue;
        ++unused;
        Retire(m_sharedCache.Delete(p));
      }
      const std::int32_t read = run.AheadTo - run.AheadFrom;
      if ((read - unused) * 4 < read) {
        run.Window = kFirstAheadWindow;
        run.Pause = kAheadPause;
      } else {
        run.Window = std::min(run.Window * 2, kMaxAheadWindow);
      }
      run.AheadFrom = run.AheadTo = 0;
    }
    if (run.Pause > 0) {
      --run.Pause;
      return 0;
    }
    return std::min(run.Window, std::max(m_maxCachedPages, 0) / 4);
  }
  // A new run: its second miss close after this one starts reading ahead.
  stream = m_nextStream;
  m_nextStream = (m_nextStream + 1) % m_streams.size();
  m_streams[stream] = ReadStream{};
  return 0;
}

bool TVSXPageManager::ReadWithAhead(std::int32_t sessionID, TVSXPage& page, std::int32_t window,
                                    std::int32_t& pagesRead) {
  const std::int32_t pageNo = page.PageNo();
  pagesRead = 1;
  std::int32_t room = window > 0 ? ReadAheadRoom(sessionID, pageNo, window) : 0;
  for (std::int32_t i = 1; i <= room; ++i) {
    if (m_sharedCache.Find(pageNo + i)) {
      room = i - 1;
      break;
    }
  }
  if (room <= 0) return ReadPage(page);
  const std::size_t size = m_pageSize;
  m_runBuffer.resize(static_cast<std::size_t>(room + 1) * size);
  const std::int32_t got = ReadStoredRun(pageNo, room + 1, m_runBuffer);
  // Nothing whole (the page lies past the end): the single read says so.
  if (got <= 0) return ReadPage(page);
  if (!page.GetBuffer()) page.AllocateBuffer();
  std::memcpy(page.RawBuffer(), m_runBuffer.data(), size);
  page.SetReadFromDisk(true);
  DecodeStoredPage(page);
  pagesRead = got;
  if (got > 1) ++m_readAheadCounts.Runs;
  try {
    const TVSXPage::ReadAheadMark mark = ReadAheadMarkFor(sessionID);
    for (std::int32_t i = 1; i < got; ++i) {
      std::unique_ptr<TVSXPage> ahead = PageForRead();
      ahead->SetPageNo(pageNo + i);
      ahead->SetSessionID(sessionID);
      if (!ahead->GetBuffer()) ahead->AllocateBuffer();
      std::memcpy(ahead->RawBuffer(), m_runBuffer.data() + static_cast<std::size_t>(i) * size, size);
      bool usable = true;
      try {
        DecodeStoredPage(*ahead);
        usable = m_pageHeaderSize == 0 || ahead->ChangeCounter() != TVSXPage::kInvalidCounter;
      } catch (const EVSXException&) {
        usable = false;  // reported if and when the page is asked for
      }
      if (!usable) {
        Retire(std::move(ahead));
        continue;
      }
      ahead->SetReadAhead(mark);
      m_sharedCache.Insert(std::move(ahead));
      ++m_readAheadCounts.PagesRead;
    }
  } catch (...) {
    // Pages read ahead are a bet: failing to keep them loses nothing.
  }
  return true;
}

void TVSXPageManager::TakeReadAhead(std::int32_t sessionID, TVSXPage& page, std::uint8_t expectedType) {
  const bool trusted = MayUseReadAhead(sessionID, page);
  page.ClearReadAhead();
  if (trusted) {
    ++m_readAheadCounts.Used;
    page.SetReadFromDisk(true);
  } else {
    ++m_readAheadCounts.ReadAgain;
    const std::int32_t pageNo = page.PageNo();
    bool read = false;
    try {
      read = ReadPage(page);
    } catch (...) {
      DropPage(m_sharedCache, pageNo);
      throw;
    }
    if (!read) {
      DropPage(m_sharedCache, pageNo);
      throw EVSXException::CreateFmt(20154, "Cannot read page. PageNo: %d", {pageNo});
    }
  }
  CheckReadType(page, expectedType);
  NotePageRead(sessionID, page);
}

void TVSXPageManager::ReleasePage(TVSXPage& page) {
  if (page.m_useCount <= 0) throw std::logic_error("TVSXPageManager: page released more often than pinned");
  if (--page.m_useCount > 0) return;
  page.SetReadFromDisk(false);
  if (page.List() == nullptr) {
    if (page.m_readPins == 0) DestroyDetached(page);
    return;
  }
  if (page.List() != &m_sharedCache) return;
  if (page.Modified()) {
    std::int32_t index = -1;
    if (!FindSession(page.SessionID(), index)) index = AddSession(page.SessionID());
    SessionAt(index).ChangedPages.Insert(m_sharedCache.Delete(page.PageNo()));
    if constexpr (kCheckInvariants) CheckPage(page);
    return;
  }
  m_sharedCache.Touch(page);
  if constexpr (kCheckInvariants) CheckPage(page);
  KeepCacheWithinBound();
}

void TVSXPageManager::AddReadPin(TVSXPage& page) noexcept {
  ++page.m_readPins;
}

void TVSXPageManager::ReleaseReadPin(TVSXPage& page) noexcept {
  if (page.m_readPins <= 0 || --page.m_readPins > 0 || page.m_useCount > 0) return;
  if (page.List() == nullptr) {
    DestroyDetached(page);
    return;
  }
  if (page.List() != &m_sharedCache) return;
  // Used last by the walk that let it go; the cache may be above its bound
  // by the pages read pins kept.
  try {
    m_sharedCache.Touch(page);
    KeepCacheWithinBound();
  } catch (...) {
    // A listed page is found, and eviction detaches no page: nothing fails.
  }
}

bool TVSXPageManager::PinReadPinned(std::int32_t sessionID, TVSXPage& page) noexcept {
  if (page.m_readPins <= 0 || page.List() == nullptr) return false;
  if (page.SessionID() != sessionID && (page.m_useCount > 0 || page.List() != &m_sharedCache)) return false;
  page.SetSessionID(sessionID);
  ++page.m_useCount;
  return true;
}

void TVSXPageManager::DropPage(TVSXSortedPageList& list, std::int32_t pageNo) {
  if (!list.Find(pageNo)) return;
  std::unique_ptr<TVSXPage> page = list.Delete(pageNo);
  // Someone still holds a pin or a read pin: the object lives on, detached,
  // until the last one goes, so the holder never touches freed memory.
  if (page->Pinned()) m_detached.push_back(std::move(page));
}

void TVSXPageManager::CheckCanApply(std::int32_t sessionID) {
  for (std::int32_t i = 0; i < m_sharedCache.Count(); ++i) {
    const TVSXPage& p = m_sharedCache[i];
    if (p.SessionID() == sessionID && p.UseCount() > 0)
      throw EVSXException(20152, "Some session pages not released");
  }
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) return;
  // Misuse is found before anything reaches the storage, so it never leaves
  // half a transaction written.
  const TVSXPageSessionEntry& session = SessionAt(index);
  if (session.Damaged)
    throw EVSXException(20273, "Cannot write changes: an operation of this session could not be undone");
  for (std::int32_t i = 0; i < session.ChangedPages.Count(); ++i) {
    const TVSXPage& p = session.ChangedPages[i];
    if (!p.Modified()) throw EVSXException(20085, "Invalid page");
    if (p.UseCount() > 0) throw EVSXException(20086, "Cannot write used page");
  }
}

void TVSXPageManager::ApplyChanges(std::int32_t sessionID) {
  CheckCanApply(sessionID);
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) return;
  TVSXPageSessionEntry& session = SessionAt(index);
  EndSavepoints(session);

  // Each removed page leaves the list once freed, so a retry after a failure
  // does not free it twice.
  while (session.RemovedPages.Count() > 0) {
    const std::int32_t pageNo = session.RemovedPages[0];
    FreePage(pageNo);
    session.RemovedPages.Delete(0);
    DropPage(session.ChangedPages, pageNo);
    DropPage(m_sharedCache, pageNo);
  }
  session.RemovedPages.SetSize(0);
  session.AddedPages.SetSize(0);

  // Written in ascending order (the file grows forward), then taken out of
  // the list from its end, where taking a page out moves no other entry
  // (from the front, a commit of n pages moved n * n / 2 entries). A failed
  // write takes the pages written before it out all the same, so that a
  // retry writes only the rest.
  const auto leaveList = [&](std::int32_t index) {
    TVSXPage& page = session.ChangedPages[index];
    page.SetModified(false);
    const std::int32_t pageNo = page.PageNo();
    DropPage(m_sharedCache, pageNo);  // an older copy another session read meanwhile
    std::unique_ptr<TVSXPage> taken = session.ChangedPages.Delete(pageNo);
    KeepCacheWithinBound();
    if (m_sharedCache.Count() < m_maxCachedPages)
      m_sharedCache.Insert(std::move(taken));
    else
      Retire(std::move(taken));
  };
  std::int32_t written = 0;
  try {
    for (; written < session.ChangedPages.Count(); ++written) WritePage(session.ChangedPages[written]);
  } catch (...) {
    while (written > 0) leaveList(--written);
    throw;
  }
  while (session.ChangedPages.Count() > 0) leaveList(session.ChangedPages.Count() - 1);
  if constexpr (kCheckInvariants) CheckSessionDone(sessionID);
}

void TVSXPageManager::DiscardChanges(std::int32_t sessionID) {
  std::int32_t index = -1;
  if (!FindSession(sessionID, index)) return;
  TVSXPageSessionEntry& session = SessionAt(index);
  for (std::int32_t i = 0; i < session.ChangedPages.Count(); ++i) {
    const TVSXPage& p = session.ChangedPages[i];
    if (!p.Modified()) throw EVSXException(20087, "Invalid index page");
    if (p.UseCount() > 0) throw EVSXException(20088, "Cannot remove used page");
  }
  EndSavepoints(session);
  session.Damaged = false;
  while (session.ChangedPages.Count() > 0) DropPage(session.ChangedPages, session.ChangedPages[0].PageNo());
  while (session.AddedPages.Count() > 0) {
    FreePage(session.AddedPages[0]);
    session.AddedPages.Delete(0);
  }
  session.AddedPages.SetSize(0);
  session.RemovedPages.SetSize(0);
  if constexpr (kCheckInvariants) CheckSessionDone(sessionID);
}

void TVSXPageManager::ReleaseAll() {
  for (const auto& session : m_sessions)
    if (session->ChangedPages.Count() > 0) throw EVSXException(20097, "Cannot free non-commited pages");
  m_sessions.clear();
  m_spares.clear();
  while (m_sharedCache.Count() > 0) {
    std::unique_ptr<TVSXPage> page = m_sharedCache.Delete(m_sharedCache[0].PageNo());
    if (page->Pinned()) m_detached.push_back(std::move(page));
  }
}

}  // namespace vsx
