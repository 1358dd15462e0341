// platform/memory_stream.h
// TMemoryStream: the class library's stream over a growing block of memory
// (BLOB values in memory, test fixtures).
//
// Contract (as platform/stream.h): Read moves what lies between the position
// and the end; Write past the end grows the stream (a gap left by a seek past
// the end reads as zeros); Seek may go past the end, never before the start
// (the position then stays where it was and the result is that position).
// Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/stream.h"

namespace platform {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::byte> contents) : m_data(std::move(contents)) {}

  std::int64_t GetSize() override { return static_cast<std::int64_t>(m_data.size()); }
  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;

  const std::vector<std::byte>& Bytes() const noexcept { return m_data; }
  std::vector<std::byte> TakeBytes() noexcept;
  void Clear();
  // Replaces the contents by everything from the source's position to its end.
  void LoadFromStream(TStream& source);
  // Writes the whole contents at the destination's position.
  void SaveToStream(TStream& dest) const;

 private:
  std::vector<std::byte> m_data;
  std::int64_t m_position = 0;
};

// Copies everything from the source's position to its end into dest; returns the count.
std::int64_t CopyStreamToEnd(TStream& source, TStream& dest);

}  // namespace platform
