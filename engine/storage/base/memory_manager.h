// engine/storage/base/memory_manager.h
// TVSXMemoryManager: the engine's guarded allocator. Every long-lived engine
// buffer (page images, record and key buffers, BLOB caches, memory streams)
// comes from EngineMemoryManager() and goes back through FreeAndNillMem.
//
// Block layout (offsets from the block start; little-endian; the caller's
// pointer is the user area):
//   0   4  user size (low 32 bits of the requested size)
//   4   1  allocation method: 0 heap, 1 mapped pages, 2 fixed global memory
//   5   4  leading guard word  kLeadingGuard
//   9   n  user area
//   9+n 4  trailing guard word kTrailingGuard
// The block is preceded by 7 bytes of padding in the underlying allocation, so
// the user area is 16-byte aligned while the layout above stays as it is.
//
// Contract
//  * A pointer whose leading guard is damaged is refused (30001 free, 30002
//    realloc, 30005 size) and its block is left alone.
//  * A damaged trailing guard is found on free: the block is still released,
//    counted off and the pointer set to nullptr, then 30137 is raised.
//  * Sizes of 0 are refused (30286); sizes that do not fit the 32-bit size
//    field (2^31-14 and more) or are negative are refused (30015).
//  * AllocatedBytes() always equals the sum of the user sizes of live blocks.
// Threads: every call may run on any thread; only the byte counter is shared.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace vsx {

class TVSXMemoryManager {
 public:
  static constexpr std::uint32_t kLeadingGuard = 0x5AC3E91Du;
  static constexpr std::uint32_t kTrailingGuard = 0xD17E4B36u;
  static constexpr std::int64_t kHeaderSize = 9;
  static constexpr std::int64_t kGuardBytes = 13;
  // The largest user size whose gross size still fits the signed 32-bit range.
  static constexpr std::int64_t kMaxBlockSize = 2147483647 - kGuardBytes - 1;

  TVSXMemoryManager() = default;
  TVSXMemoryManager(const TVSXMemoryManager&) = delete;
  TVSXMemoryManager& operator=(const TVSXMemoryManager&) = delete;

  void* GetMem(std::int64_t size);
  void* AllocMem(std::int64_t size);
  std::int64_t GetMemSize(const void* p) const;
  void ReallocMem(void*& p, std::int64_t newSize, bool zeroGrownPart = false);
  template <class T>
  void ReallocMemZeroed(T*& p, std::int64_t newSize) {
    ReallocMem(p, newSize, true);
  }
  void FreeAndNillMem(void*& p);

  // Typed conveniences, so callers holding std::byte* or char* need no casts.
  template <class T>
  requires(!std::is_void_v<T>) void ReallocMem(T*& p, std::int64_t newSize, bool zeroGrownPart = false) {
    void* raw = p;
    try {
      ReallocMem(raw, newSize, zeroGrownPart);
    } catch (...) {
      p = static_cast<T*>(raw);
      throw;
    }
    p = static_cast<T*>(raw);
  }
  template <class T>
  requires(!std::is_void_v<T>) void FreeAndNillMem(T*& p) {
    void* raw = p;
    try {
      FreeAndNillMem(raw);
    } catch (...) {
      p = static_cast<T*>(raw);
      throw;
    }
    p = nullptr;
  }

  // Free physical memory, capped by the memory limit when one is set.
  std::int64_t GetAvailableMemory();
  std::int64_t LastAvailablePhysicalMemory() const noexcept { return m_lastAvailable.load(); }

  std::int64_t AllocatedBytes() const noexcept { return m_allocatedBytes.load(); }
  // 0 means no limit. The engine never sets one; tests and embedders may.
  void SetMemoryLimit(std::uint64_t bytes) noexcept { m_memoryLimit.store(bytes); }
  std::uint64_t MemoryLimit() const noexcept { return m_memoryLimit.load(); }

 private:
  std::atomic<std::uint64_t> m_memoryLimit{0};
  std::atomic<std::int64_t> m_allocatedBytes{0};
  std::atomic<std::int64_t> m_lastAvailable{0};
};

// The one manager of the process, alive for the whole run.
TVSXMemoryManager& EngineMemoryManager();

// Moves Count bytes inside one buffer as the B-tree pages expect: when Dest
// lies 1 to 3 bytes above Source, byte by byte from the last byte down; when
// 1 to 3 bytes below, byte by byte from the first up; else a block move.
void MoveOverlapped(const void* source, void* dest, std::int32_t count);

// Owner of one engine block. Releasing it never throws: an overrun found on
// release is reported by Reset() (which throws) or, from the destructor, only
// counted in DroppedOverruns().
class EngineBuffer {
 public:
  EngineBuffer() = default;
  explicit EngineBuffer(std::int64_t size, bool zeroed = false);
  ~EngineBuffer();
  EngineBuffer(EngineBuffer&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
  EngineBuffer& operator=(EngineBuffer&& other) noexcept;
  EngineBuffer(const EngineBuffer&) = delete;
  EngineBuffer& operator=(const EngineBuffer&) = delete;

  std::byte* data() const noexcept { return m_data; }
  std::int64_t size() const;
  explicit operator bool() const noexcept { return m_data != nullptr; }
  void Resize(std::int64_t newSize, bool zeroGrownPart = false);
  // Frees the block now; throws the manager's error on an overrun.
  void Reset();
  // Hands the block over; the caller frees it.
  std::byte* Release() noexcept;

  static std::int64_t DroppedOverruns() noexcept;

 private:
  std::byte* m_data = nullptr;
};

}  // namespace vsx
