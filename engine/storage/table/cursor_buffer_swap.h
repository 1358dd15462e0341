// engine/storage/table/cursor_buffer_swap.h
// TVSXCursorBufferSwap: points one of a cursor's record buffers
// (CurrentRecord, OldRecord) at another buffer for a scope, and back on
// every path out, so a kind's row code can run the shared table code over a
// row it holds itself.
// Threads: as the cursor.
#pragma once

#include <cstddef>

namespace vsx {

class TVSXCursorBufferSwap {
 public:
  TVSXCursorBufferSwap(std::byte*& slot, std::byte* buffer) noexcept : m_slot(slot), m_saved(slot) {
    slot = buffer;
  }
  ~TVSXCursorBufferSwap() { m_slot = m_saved; }
  TVSXCursorBufferSwap(const TVSXCursorBufferSwap&) = delete;
  TVSXCursorBufferSwap& operator=(const TVSXCursorBufferSwap&) = delete;

 private:
  std::byte*& m_slot;
  std::byte* m_saved;
};

}  // namespace vsx
