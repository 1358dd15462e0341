// engine/storage/base/memory_stream.h
// TVSXMemoryStream: a stream over one block of the engine memory manager.
//
// Contract
//  * Size, Capacity and Position follow the engine's 32-bit limits: a size the
//    memory manager refuses (2^31 - 14 bytes and more) raises its error.
//  * SetSize(n > 0) grows the block to 2 × n when n exceeds the capacity (the
//    contents kept); shrinking keeps the block unless n <= 0, which frees it.
//    Bytes between the old and the new size read as zeros, also when a write
//    lands beyond the end after a Seek: no uninitialised memory ever becomes
//    stream content.
//  * Seek does not clamp: the position may lie beyond Size, where Read gives
//    0 bytes and Write first grows the stream up to it.
// Ownership: the stream owns its block; Create(memory, ...) adopts a block of
//  EngineMemoryManager(). ReleaseMemory() hands it back to the caller.
// Errors: memory-manager errors pass unchanged. The destructor frees the block
//  and cannot report a detected overrun; Clear() does (30137).
// Threads: none taken; see TVSXStream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/base/stream.h"

namespace vsx {

class TVSXMemoryStream : public TVSXStream {
 public:
  // With memory: adopts that engine block, Size = Capacity = its size. Else
  // capacity > 0 allocates that many bytes with Size 0.
  explicit TVSXMemoryStream(void* memory = nullptr, std::int32_t capacity = 0);
  ~TVSXMemoryStream() override;

  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return m_size; }

  void SetPosition(std::int32_t value) noexcept { m_position = value; }
  // Frees the block now; raises the memory manager's error on an overrun.
  void Clear() { SetSize(0); }

  std::byte* Memory() const noexcept { return m_memory; }
  std::int32_t Capacity() const noexcept { return m_capacity; }
  // Hands the block (Capacity bytes, Size of them in use) to the caller, who
  // frees it with FreeAndNillMem; the stream is empty afterwards.
  std::byte* ReleaseMemory() noexcept;

 private:
  void Resize(std::int64_t newSize, std::int64_t zeroFrom);

  std::byte* m_memory = nullptr;
  std::int32_t m_size = 0;
  std::int32_t m_capacity = 0;
  std::int64_t m_position = 0;
};

}  // namespace vsx
