// engine/storage/file/page_controller.h
// TVSXPageController: the base of objects that interpret one page's content
// (B-tree pages and the like). It borrows a pinned TVSXPage and forwards to
// it; the page must stay pinned, and so alive, while the controller uses it.
// Errors: a controller without a page raises 20038 like a page without a
// buffer. Threads: not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/file/page.h"

namespace vsx {

class TVSXPageController {
 public:
  explicit TVSXPageController(TVSXPage* page = nullptr) noexcept : m_page(page) {}
  virtual ~TVSXPageController() = default;

  TVSXPage* Page() const noexcept { return m_page; }
  void SetPage(TVSXPage* page) noexcept { m_page = page; }

  std::int32_t GetPageNo() const { return Checked().PageNo(); }
  void SetPageNo(std::int32_t pageNo) { Checked().SetPageNo(pageNo); }
  std::int32_t GetPageSize() const { return Checked().GetPageSize(); }
  void SetModified(bool value) { Checked().SetModified(value); }
  const std::byte* GetData() const { return Checked().GetData(); }
  // For a change (TVSXPage::ChangeData).
  std::byte* ChangeData() { return Checked().ChangeData(); }
  std::int32_t GetDataSize() const { return Checked().GetDataSize(); }
  void Resize(std::int64_t newSize) { Checked().Resize(newSize); }

 private:
  TVSXPage& Checked() const;

  TVSXPage* m_page;
};

}  // namespace vsx
