// engine/storage/file/free_space_manager_p.h
// Private helpers of TVSXDatabaseFreeSpaceManager, shared by its .cpp files:
// the map pages one operation holds, and the scope of one operation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/free_space_manager.h"
#include "engine/storage/file/page.h"
#include "engine/storage/file/page_header.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {
namespace free_space {

inline constexpr TVSXPageType kEAMPageType = TVSXPageType::EAM;
inline constexpr TVSXPageType kPFSPageType = TVSXPageType::PFS;
// The session id of the engine's own structural work.
inline constexpr std::int32_t kEngineSession = -2;

}  // namespace free_space

// One map page: read and type-checked when made (or set up fresh for a map
// page the file is growing by), changed in memory, written by Write only when
// a byte changed. Its data bytes are read through a bounded view: an index
// outside the page raises the operation's code rather than reading past the
// buffer.
class TVSXDatabaseFreeSpaceManager::MapPage {
 public:
  MapPage(TVSXPageManager& pages, std::int64_t pageNo, TVSXPageType type, int nativeCode, bool fresh)
      : m_pages(pages), m_page(pages), m_nativeCode(nativeCode) {
    m_page.SetPageNo(static_cast<std::int32_t>(pageNo));
    m_page.SetSessionID(free_space::kEngineSession);
    m_page.SetMayEncipher(false);
    if (fresh) {
      // A new map page: its own bit (PFS) or its first extent (EAM) is 1.
      m_page.AllocateBuffer();
      m_page.SetPageType(static_cast<std::int16_t>(type));
      m_page.ChangeData()[0] = std::byte{1};
      m_changed = true;
    } else {
      if (!pages.ReadPage(m_page))
        throw EVSXException::CreateFmt(nativeCode, "Cannot read page. PageNo: %d", {m_page.PageNo()});
      CheckPageType(m_page.PageType(), type, nativeCode);
    }
    m_data = std::span<std::byte>(m_page.ChangeData(), static_cast<std::size_t>(m_page.GetDataSize()));
  }
  unsigned Byte(std::int64_t index) const { return std::to_integer<unsigned>(m_data[Checked(index)]); }
  std::int64_t DataSize() const noexcept { return static_cast<std::int64_t>(m_data.size()); }
  void SetByte(std::int64_t index, unsigned value) {
    std::byte& at = m_data[Checked(index)];
    if (at == static_cast<std::byte>(value)) return;
    at = static_cast<std::byte>(value);
    m_changed = true;
  }
  void WriteIfChanged() {
    if (m_changed) m_pages.WritePage(m_page);
    m_changed = false;
  }

 private:
  std::size_t Checked(std::int64_t index) const {
    if (index < 0 || index >= DataSize())
      throw EVSXException::CreateFmt(m_nativeCode, "Map page %d has no data byte %d",
                                     {m_page.PageNo(), index});
    return static_cast<std::size_t>(index);
  }

  TVSXPageManager& m_pages;
  TVSXPage m_page;
  std::span<std::byte> m_data;
  int m_nativeCode;
  bool m_changed = false;
};

// The map pages of one operation, each read once; WriteBack stores the
// changed ones in ascending page order.
class TVSXDatabaseFreeSpaceManager::MapCache {
 public:
  explicit MapCache(TVSXPageManager& pages) : m_pages(pages) {}

  MapPage& Get(std::int64_t pageNo, TVSXPageType type, int nativeCode) {
    auto it = m_held.find(pageNo);
    if (it == m_held.end())
      it = m_held.emplace(pageNo, std::make_unique<MapPage>(m_pages, pageNo, type, nativeCode, false)).first;
    return *it->second;
  }
  void AddNew(std::int64_t pageNo, TVSXPageType type) {
    m_held[pageNo] = std::make_unique<MapPage>(m_pages, pageNo, type, 0, true);
  }
  void WriteBack() {
    for (auto& [pageNo, page] : m_held) page->WriteIfChanged();
  }
  // The page count the file must reach before anything is written.
  void GrowFileTo(std::int32_t pageCount) noexcept { m_growTo = std::max(m_growTo, pageCount); }
  std::int32_t GrowTo() const noexcept { return m_growTo; }

 private:
  TVSXPageManager& m_pages;
  std::map<std::int64_t, std::unique_ptr<MapPage>> m_held;
  std::int32_t m_growTo = -1;
};

// One operation of the manager. A changing operation takes the header lock
// (nativeCode "Database is locked" when it cannot be had), re-reads block A's
// counts and holds the map pages; Commit writes the changed map pages, then
// the counts. Without Commit nothing is written, and the search hint, which
// may rest on changes that never reached the file, is forgotten. A reading
// operation (lockNativeCode 0) only holds map pages; inside another operation
// it shares that one's pages. The lock is released last, on every path.
class TVSXDatabaseFreeSpaceManager::Operation {
 public:
  Operation(TVSXDatabaseFreeSpaceManager& owner, int lockNativeCode) : m_owner(owner) {
    if (owner.m_cache) return;  // nested: the running operation's pages serve
    m_cache = std::make_unique<MapCache>(owner.m_host.MapPages());
    if (lockNativeCode != 0) {
      owner.m_host.TakeHeaderLock(lockNativeCode);
      m_locked = true;
      try {
        owner.m_host.ReadPageCounts(owner.m_pageCount, owner.m_lastUsedPage);
      } catch (...) {
        owner.m_host.ReleaseHeaderLock();
        throw;
      }
    }
    owner.m_cache = m_cache.get();
  }
  ~Operation() {
    if (!m_cache) return;
    m_owner.m_cache = nullptr;
    if (m_locked && !m_committed) m_owner.ForgetSearchHint();
    m_cache.reset();
    if (m_locked) m_owner.m_host.ReleaseHeaderLock();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  void Commit() {
    if (m_cache->GrowTo() >= 0) m_owner.m_host.SetFilePageCount(m_cache->GrowTo());
    m_cache->WriteBack();
    m_owner.m_host.WritePageCounts(m_owner.m_pageCount, m_owner.m_lastUsedPage);
    m_committed = true;
  }
  // The operation only looked: nothing to write, the search hint stands.
  void EndUnchanged() noexcept { m_committed = true; }

 private:
  TVSXDatabaseFreeSpaceManager& m_owner;
  std::unique_ptr<MapCache> m_cache;
  bool m_locked = false;
  bool m_committed = false;
};

}  // namespace vsx
