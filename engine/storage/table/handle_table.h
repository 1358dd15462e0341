// engine/storage/table/handle_table.h
// TVSXHandleTable<T>: 32-bit handles for objects that a 4-byte slot of a
// record buffer refers to (a BLOB field's cache entry, a MEMORY table's BLOB
// block). The buffer keeps its 4 bytes; they hold a handle into a table the
// storage owns, never a pointer cut to 32 bits.
//
// Contract
//  * Handle 0 means "none"; Add never returns it. A handle stays valid until
//    Remove; afterwards Get answers null for it until the slot is reused by a
//    later Add (handles are small numbers, reused lowest-first is not
//    promised).
//  * The table does not own the objects; their owner removes them before
//    freeing them.
//  * Get of a handle never given, or removed, answers null; it never reads
//    outside the table, whatever 4 bytes a damaged buffer holds.
// Threads: guarded by the owner's lock (the table data's database lock).
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace vsx {

template <class T>
class TVSXHandleTable {
 public:
  std::uint32_t Add(T* object) {
    if (object == nullptr) throw std::invalid_argument("no object for a handle");
    if (!m_free.empty()) {
      const std::uint32_t handle = m_free.back();
      m_free.pop_back();
      m_slots[handle - 1] = object;
      ++m_count;
      return handle;
    }
    if (m_slots.size() >= std::numeric_limits<std::uint32_t>::max() - 1u)
      throw std::length_error("handle table full");
    m_slots.push_back(object);
    ++m_count;
    return static_cast<std::uint32_t>(m_slots.size());
  }

  T* Get(std::uint32_t handle) const noexcept {
    return handle == 0 || handle > m_slots.size() ? nullptr : m_slots[handle - 1];
  }

  // Forgets the handle; false when it named nothing.
  bool Remove(std::uint32_t handle) {
    if (Get(handle) == nullptr) return false;
    m_slots[handle - 1] = nullptr;
    m_free.push_back(handle);
    --m_count;
    return true;
  }

  std::size_t Count() const noexcept { return m_count; }

 private:
  std::vector<T*> m_slots;  // handle h at index h - 1; null when free
  std::vector<std::uint32_t> m_free;
  std::size_t m_count = 0;
};

}  // namespace vsx
