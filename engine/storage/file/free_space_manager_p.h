// engine/storage/file/free_space_manager_p.h
// Private helpers of TVSXDatabaseFreeSpaceManager, shared by its .cpp files:
// the map page read for one change, and the scope of one operation under the
// header lock.
#pragma once

#include <cstddef>
#include <cstdint>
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

// One map page read for a single change: read and type-checked on creation,
// written by Write only when a byte changed, destroyed with the object. Its
// data bytes are read through a bounded view: an index outside the page raises
// the operation's code rather than reading past the buffer.
class TVSXDatabaseFreeSpaceManager::MapPage {
 public:
  MapPage(TVSXPageManager& pages, std::int64_t pageNo, TVSXPageType type, int nativeCode)
      : m_pages(pages), m_page(pages), m_nativeCode(nativeCode) {
    m_page.SetPageNo(static_cast<std::int32_t>(pageNo));
    m_page.SetSessionID(free_space::kEngineSession);
    m_page.SetMayEncipher(false);
    if (!pages.ReadPage(m_page))
      throw EVSXException::CreateFmt(nativeCode, "Cannot read page. PageNo: %d", {m_page.PageNo()});
    CheckPageType(m_page.PageType(), type, nativeCode);
    m_data = std::span<std::byte>(m_page.GetData(), static_cast<std::size_t>(m_page.GetDataSize()));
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

// One AllocatePage or FreePage under the header lock: the lock is taken and
// block A's counts re-read on entry (20231/20232 when the lock cannot be
// had); Commit() writes the counts back. When the operation fails after the
// counts were read, they are written back all the same (the first error is
// the one reported). The lock is released last, on every path.
class TVSXDatabaseFreeSpaceManager::CountsScope {
 public:
  CountsScope(TVSXDatabaseFreeSpaceManager& owner, int lockNativeCode)
      : m_lock(owner.m_host, lockNativeCode), m_owner(owner) {
    owner.m_host.ReadPageCounts(owner.m_pageCount, owner.m_lastUsedPage);
  }
  ~CountsScope() {
    if (m_committed) return;
    try {
      WriteCounts();
    } catch (...) {
      // The operation's own error is on its way out.
    }
  }
  CountsScope(const CountsScope&) = delete;
  CountsScope& operator=(const CountsScope&) = delete;

  void Commit() {
    WriteCounts();
    m_committed = true;
  }

 private:
  class HeaderLock {
   public:
    HeaderLock(TVSXFreeSpaceHost& host, int nativeCode) : m_host(host) {
      if (!host.WaitForHeaderLock()) throw EVSXException(nativeCode, "Database is locked");
    }
    ~HeaderLock() { m_host.ReleaseHeaderLock(); }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;

   private:
    TVSXFreeSpaceHost& m_host;
  };

  void WriteCounts() { m_owner.m_host.WritePageCounts(m_owner.m_pageCount, m_owner.m_lastUsedPage); }

  HeaderLock m_lock;  // first member: released after the counts are written
  TVSXDatabaseFreeSpaceManager& m_owner;
  bool m_committed = false;
};

}  // namespace vsx
