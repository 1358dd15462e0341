/*
 * Keeps each cell in a map from its address to its owning pointer, so an address that comes back
 * from a record buffer can be looked up before anything is freed.
 */
#include "engine/sql/components/session_wide_string_cells.h"

#include <utility>

namespace vsx {

std::u16string* TVSXWideStringCells::Allocate(std::u16string value) {
  auto cell = std::make_unique<std::u16string>(std::move(value));
  std::u16string* address = cell.get();
  std::lock_guard<std::mutex> lock(m_lock);
  m_cells.emplace(address, std::move(cell));
  return address;
}

void TVSXWideStringCells::Release(std::u16string* cell) noexcept {
  if (cell == nullptr) return;
  // Declared outside the locked block, so the string is destroyed after the lock is let go.
  std::unique_ptr<std::u16string> freed;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_cells.find(cell);
    if (it == m_cells.end()) return;
    freed = std::move(it->second);
    m_cells.erase(it);
  }
}

void TVSXWideStringCells::FreeAll() noexcept {
  std::unordered_map<const std::u16string*, std::unique_ptr<std::u16string>> freed;
  // Taken after freed is declared, so it is released before the cells are destroyed.
  std::lock_guard<std::mutex> lock(m_lock);
  freed.swap(m_cells);
}

std::size_t TVSXWideStringCells::Count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_cells.size();
}

TVSXWideStringCells& WideStringCells() {
  static TVSXWideStringCells cells;
  return cells;
}

}  // namespace vsx
