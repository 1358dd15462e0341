// engine/storage/file/internal_page_pin.h
// TVSXPagePin: one pin on a page of a page manager, released when the pin
// goes out of scope so that no error path leaves a page pinned. Release()
// releases early and lets its failure be seen; the destructor never throws.
// TVSXPageReadPin: one read pin (page_manager.h), kept between operations by
// a walk; movable, released by Reset or the destructor. It may outlive its
// manager: Page() is then null and nothing is touched.
// Threads: belongs to the calling thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>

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

class TVSXPageReadPin {
 public:
  TVSXPageReadPin() noexcept = default;
  TVSXPageReadPin(TVSXPageManager& manager, TVSXPage& page) noexcept
      : m_manager(&manager), m_page(&page), m_alive(manager.Alive()) {
    manager.AddReadPin(page);
  }
  ~TVSXPageReadPin() { Reset(); }
  TVSXPageReadPin(TVSXPageReadPin&& other) noexcept { *this = std::move(other); }
  TVSXPageReadPin& operator=(TVSXPageReadPin&& other) noexcept {
    if (this == &other) return *this;
    Reset();
    m_manager = std::exchange(other.m_manager, nullptr);
    m_page = std::exchange(other.m_page, nullptr);
    m_alive = std::move(other.m_alive);
    return *this;
  }
  TVSXPageReadPin(const TVSXPageReadPin&) = delete;
  TVSXPageReadPin& operator=(const TVSXPageReadPin&) = delete;

  // The page, or null when none is held or its manager is gone.
  TVSXPage* Page() const noexcept { return m_page && *m_alive ? m_page : nullptr; }
  TVSXPageManager* Manager() const noexcept { return Page() ? m_manager : nullptr; }
  void Reset() noexcept {
    if (TVSXPage* page = Page()) m_manager->ReleaseReadPin(*page);
    m_manager = nullptr;
    m_page = nullptr;
    m_alive.reset();
  }

 private:
  TVSXPageManager* m_manager = nullptr;
  TVSXPage* m_page = nullptr;
  std::shared_ptr<const bool> m_alive;
};

}  // namespace vsx
