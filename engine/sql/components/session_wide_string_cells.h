// engine/sql/components/session_wide_string_cells.h
// The heap cells that hold the wide-string values of a dataset's calculated
// and lookup wide-string fields: the record buffer keeps only the cell's
// address, so the text lives here.
//
// Contract
//  * Allocate(value) gives a new cell holding value; the cell stays at its
//    address until Release(cell).
//  * Release(cell) frees it at once; the dataset calls it when the buffer's
//    value is replaced or the buffer is freed, so a long session holds only
//    the cells its buffers still use. Releasing null or a cell not (or no
//    longer) allocated does nothing.
//  * FreeAll frees every cell still held (the component layer's shut-down).
//  * Count: the cells held now.
// Threads: any thread; every call runs under the list's lock.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vsx {

class TVSXWideStringCells {
 public:
  std::u16string* Allocate(std::u16string value);
  void Release(std::u16string* cell) noexcept;
  void FreeAll() noexcept;
  std::size_t Count() const;

 private:
  mutable std::mutex m_lock;
  std::unordered_map<const std::u16string*, std::unique_ptr<std::u16string>> m_cells;
};

TVSXWideStringCells& WideStringCells();

}  // namespace vsx
