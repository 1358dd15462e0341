// engine/storage/file/internal_page_pin.h
// TVSXPagePin: one pin on a page of a page manager, released when the pin
// goes out of scope so that no error path leaves a page pinned. Release()
// releases early and lets its failure be seen; the destructor never throws.
// Threads: belongs to the calling thread.
#pragma once

#include <cstddef>
#include <span>

#include "engine/storage/file/page_manager.h"

namespace vsx {

class TVSXPagePin {
 public:
  TVSXPagePin(TVSXPageManager& manager, TVSXPage& page) noexcept : m_manager(manager), m_page(&page) {}
  ~TVSXPagePin() {
    if (!m_page) return;
    try {
      m_manager.ReleasePage(*m_page);
    } catch (...) {
      // The operation's own error is the one reported.
    }
  }
  TVSXPagePin(const TVSXPagePin&) = delete;
  TVSXPagePin& operator=(const TVSXPagePin&) = delete;

  TVSXPage& Page() const noexcept { return *m_page; }
  std::span<const std::byte> Bytes() const noexcept {
    return {m_page->GetBuffer(), static_cast<std::size_t>(m_page->GetPageSize())};
  }
  // The page's data, behind its header.
  std::span<const std::byte> Data() const noexcept {
    return {m_page->GetData(), static_cast<std::size_t>(m_page->GetDataSize())};
  }
  // The same bytes for a change (TVSXPage::ChangeBuffer).
  std::span<std::byte> ChangeBytes() const {
    return {m_page->ChangeBuffer(), static_cast<std::size_t>(m_page->GetPageSize())};
  }
  std::span<std::byte> ChangeData() const {
    return {m_page->ChangeData(), static_cast<std::size_t>(m_page->GetDataSize())};
  }
  void Release() {
    TVSXPage* page = m_page;
    m_page = nullptr;
    if (page) m_manager.ReleasePage(*page);
  }

 private:
  TVSXPageManager& m_manager;
  TVSXPage* m_page;
};

}  // namespace vsx
