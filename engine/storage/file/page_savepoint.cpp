#include "engine/storage/file/page_savepoint.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {
namespace {

// Marks of ended savepoints kept for the next ones: each row operation takes
// a mark per page manager of its table, and a fresh one (with fresh lists
// and image bytes) each time costs as much as the copies. Per thread, as
// sessions of other threads have managers of their own.
constexpr std::size_t kSpareMarks = 8;
// A mark that held more image bytes than this gives the block back.
constexpr std::size_t kKeptImageBytes = 256 * 1024;

// Sessions still open at exit close in static destructors, which run after
// this thread's spares are gone: from then on every mark is fresh. The flag
// is trivially destructible, so it stays readable to the end.
thread_local bool t_sparesGone = false;

struct SpareMarks {
  std::vector<std::unique_ptr<TVSXPageSavepointMark>> Marks;
  ~SpareMarks() { t_sparesGone = true; }
};
thread_local SpareMarks t_spares;

SpareMarks* Spares() noexcept { return t_sparesGone ? nullptr : &t_spares; }

std::unique_ptr<TVSXPageSavepointMark> TakeMark() {
  SpareMarks* spares = Spares();
  if (spares == nullptr || spares->Marks.empty()) return std::make_unique<TVSXPageSavepointMark>();
  std::unique_ptr<TVSXPageSavepointMark> mark = std::move(spares->Marks.back());
  spares->Marks.pop_back();
  return mark;
}

void KeepMark(std::unique_ptr<TVSXPageSavepointMark> mark) noexcept {
  mark->Clear();
  SpareMarks* spares = Spares();
  if (spares == nullptr || spares->Marks.size() >= kSpareMarks) return;
  try {
    spares->Marks.push_back(std::move(mark));
  } catch (...) {
    // Not kept: freed here.
  }
}

// Lists longer than this are searched through a set of page numbers.
constexpr std::size_t kShortImageList = 16;

void RestoreBytes(TVSXPage& page, const TVSXPageSavepointMark& mark, const TVSXPageSavepointMark::Image& image) {
  if (image.HasBytes && page.GetBuffer())
    std::memcpy(page.RawBuffer(), mark.Bytes.data() + image.Offset, image.Length);
}

bool SessionHasPins(TVSXPageManager& manager, const TVSXPageSessionEntry& session) {
  for (std::int32_t i = 0; i < session.ChangedPages.Count(); ++i)
    if (session.ChangedPages[i].UseCount() > 0) return true;
  const TVSXSortedPageList& shared = manager.SharedCache();
  for (std::int32_t i = 0; i < shared.Count(); ++i) {
    const TVSXPage& page = shared[i];
    if (page.UseCount() > 0 && page.SessionID() == session.SessionID) return true;
  }
  return false;
}

}  // namespace

bool TVSXPageSavepointMark::HasImageOf(std::int32_t pageNo) const {
  if (!ChangedPageNos.empty()) return ChangedPageNos.count(pageNo) > 0;
  return std::any_of(Changed.begin(), Changed.end(), [&](const Image& image) { return image.PageNo == pageNo; });
}

void TVSXPageSavepointMark::AddImage(const TVSXPage& page, bool changed, std::int64_t usedBytes) {
  Image image;
  image.PageNo = page.PageNo();
  image.WasChanged = changed;
  // A clean page with a buffer of its own is undone by forgetting the
  // session's version; anything else needs its bytes back: the used part of
  // the session's own version, every byte of a buffer the storage lends (it
  // is the stored page itself, and gets back exactly what it held).
  const std::byte* from = page.GetBuffer();
  if ((changed || !page.OwnsBuffer()) && from) {
    const std::int64_t pageSize = page.GetPageSize();
    const bool usedPartOnly = page.OwnsBuffer() && usedBytes > 0 && usedBytes < pageSize;
    image.HasBytes = true;
    image.Offset = Bytes.size();
    image.Length = static_cast<std::size_t>(usedPartOnly ? usedBytes : pageSize);
  }
  Changed.push_back(image);
  try {
    if (image.HasBytes) Bytes.insert(Bytes.end(), from, from + image.Length);
    if (Changed.size() > kShortImageList) {
      if (ChangedPageNos.empty())
        for (const Image& each : Changed) ChangedPageNos.insert(each.PageNo);
      else
        ChangedPageNos.insert(image.PageNo);
    }
  } catch (...) {
    // An image without its bytes or its number would be taken for one:
    // neither is kept.
    Changed.pop_back();
    Bytes.resize(image.Offset);
    ChangedPageNos.clear();
    throw;
  }
}

void TVSXPageSavepointMark::DropImages() noexcept {
  Changed.clear();
  ChangedPageNos.clear();  // a number without its image would stop the next one
  Bytes.clear();
}

void TVSXPageSavepointMark::Clear() noexcept {
  Serial = 0;
  AddedCount = 0;
  RemovedCount = 0;
  DropImages();
  if (Changed.capacity() > 4 * kShortImageList) std::vector<Image>().swap(Changed);
  if (Bytes.capacity() > kKeptImageBytes) std::vector<std::byte>().swap(Bytes);
  // A set that grew gives its buckets back; an unused one has none.
  if (ChangedPageNos.bucket_count() > 1) std::unordered_set<std::int32_t>().swap(ChangedPageNos);
  Ended = false;
}

void NoteSavepointChange(TVSXPageManager& manager, TVSXPage& page, std::int64_t usedBytes) {
  TVSXPageSessionEntry* session = manager.Session(page.SessionID());
  if (!session || session->Savepoints.empty()) return;
  const TVSXPageSavepointMark& innermost = *session->Savepoints.back();
  // The innermost savepoint has seen the page, and so has every outer one
  // (a page is recorded in all of them at once); an ended innermost one
  // means every one is ended.
  if (page.SavepointSerial() == innermost.Serial || innermost.Ended) return;
  const bool changed = page.Modified();
  for (TVSXPageSavepointMark* mark : session->Savepoints) {
    if (mark->Ended || mark->HasImageOf(page.PageNo())) continue;
    mark->AddImage(page, changed, usedBytes);
  }
  page.SetSavepointSerial(innermost.Serial);
}

void NoteSavepointAdd(TVSXPageSessionEntry& session, TVSXPage& page) noexcept {
  if (session.Savepoints.empty() || session.Savepoints.back()->Ended) return;
  page.SetSavepointSerial(session.Savepoints.back()->Serial);
}

void EndSavepoints(TVSXPageSessionEntry& session) noexcept {
  for (TVSXPageSavepointMark* mark : session.Savepoints) {
    mark->Ended = true;
    mark->DropImages();
  }
}

TVSXPageSavepoint::TVSXPageSavepoint(TVSXPageManager& manager, std::int32_t sessionID)
    : m_manager(manager), m_sessionID(sessionID), m_mark(TakeMark()) {
  std::int32_t index = -1;
  if (!m_manager.FindSession(sessionID, index)) m_manager.AddSession(sessionID);
  TVSXPageSessionEntry& session = *m_manager.Session(sessionID);
  m_mark->Serial = m_manager.m_nextSavepointSerial++;
  m_mark->AddedCount = session.AddedPages.Count();
  m_mark->RemovedCount = session.RemovedPages.Count();
  session.Savepoints.push_back(m_mark.get());
  ++m_manager.m_openSavepoints;
}

TVSXPageSavepoint::~TVSXPageSavepoint() {
  if (!m_mark) return;
  try {
    Rollback();
  } catch (...) {
    // The failure that ends the operation is the one reported; the session
    // is kept from applying what could not be undone.
    if (TVSXPageSessionEntry* session = m_manager.Session(m_sessionID)) session->Damaged = true;
    Close();
  }
}

void TVSXPageSavepoint::Close() {
  if (!m_mark) return;
  TVSXPageSessionEntry* session = m_manager.Session(m_sessionID);
  if (session) {
    auto& open = session->Savepoints;
    auto it = std::find(open.begin(), open.end(), m_mark.get());
    if (it != open.end()) open.erase(it);
  }
  KeepMark(std::move(m_mark));
  --m_manager.m_openSavepoints;
}

void TVSXPageSavepoint::Release() {
  if (!m_mark) return;
  TVSXPageSessionEntry* session = m_manager.Session(m_sessionID);
  if (session && !session->Savepoints.empty() && session->Savepoints.back() != m_mark.get())
    throw std::logic_error("TVSXPageSavepoint: savepoints released out of order");
  Close();
}

void TVSXPageSavepoint::Rollback() {
  if (!m_mark) return;
  TVSXPageSessionEntry* session = m_manager.Session(m_sessionID);
  if (!session) {
    Close();  // the manager dropped its sessions: nothing is left to undo
    return;
  }
  if (!session->Savepoints.empty() && session->Savepoints.back() != m_mark.get())
    throw std::logic_error("TVSXPageSavepoint: savepoints rolled back out of order");
  if (m_mark->Ended) {
    Close();
    return;
  }
  if (SessionHasPins(m_manager, *session))
    throw EVSXException(20271, "Cannot undo the operation: some of its pages are still in use");

  // 1. Pages allocated since the savepoint go back to the storage.
  std::vector<std::int32_t> added;
  for (std::int32_t i = m_mark->AddedCount; i < session->AddedPages.Count(); ++i)
    added.push_back(session->AddedPages[i]);
  for (std::int32_t pageNo : added) m_manager.DropPage(session->ChangedPages, pageNo);
  bool failed = false;
  while (session->AddedPages.Count() > m_mark->AddedCount) {
    const std::int32_t last = session->AddedPages.Count() - 1;
    const std::int32_t pageNo = session->AddedPages[last];
    session->AddedPages.Delete(last);
    try {
      m_manager.FreePage(pageNo);
    } catch (...) {
      failed = true;  // the page stays allocated; the rest is still undone
    }
  }

  // 2. Pages changed since get their earlier bytes or the stored version back.
  for (const TVSXPageSavepointMark::Image& image : m_mark->Changed) {
    const std::int32_t pageNo = image.PageNo;
    if (std::find(added.begin(), added.end(), pageNo) != added.end()) continue;
    if (TVSXPage* page = session->ChangedPages.Find(pageNo)) {
      RestoreBytes(*page, *m_mark, image);
      if (!image.WasChanged) m_manager.DropPage(session->ChangedPages, pageNo);
    } else if (TVSXPage* sharedPage = m_manager.SharedCache().Find(pageNo); sharedPage && !image.WasChanged) {
      RestoreBytes(*sharedPage, *m_mark, image);  // a lent buffer changed without being marked
    }
  }

  // 3. Pages given up since are kept.
  session->RemovedPages.SetSize(m_mark->RemovedCount);

  Close();
  if (failed) {
    session->Damaged = true;
    throw EVSXException(20273, "Cannot write changes: an operation of this session could not be undone");
  }
}

}  // namespace vsx
