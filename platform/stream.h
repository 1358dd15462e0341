// platform/stream.h
// TStream: the class library's abstract byte stream, as the engine derives
// from it. A stream has a size and a current position, both 64-bit; Read and
// Write move at most Count bytes at the position and advance it by what they
// moved.
//
// Contract
//  * Read/Write return the number of bytes moved (0..Count); a short count is
//    not an exception, callers that need every byte check it (the engine's
//    ReadStreamExact / WriteStreamExact).
//  * Seek(Offset, Origin): origin kFromBeginning (0), kFromCurrent (1) or
//    kFromEnd (2); returns the new position. Whether a position beyond the end
//    is kept is the derived class's choice.
//  * SetSize may throw (an operating-system error for files).
// Ownership: a stream owns nothing it was given by reference.
// Threads: not thread-safe; owners that share a stream guard it.
#pragma once

#include <cstdint>

namespace platform {

class TStream {
 public:
  static constexpr int kFromBeginning = 0;
  static constexpr int kFromCurrent = 1;
  static constexpr int kFromEnd = 2;

  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // The default measures the stream by seeking to its end and back.
  virtual std::int64_t GetSize();
  virtual void SetSize(std::int64_t newSize) = 0;
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;

  std::int64_t Size() { return GetSize(); }
  std::int64_t Position() { return Seek(0, kFromCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, kFromBeginning); }
};

}  // namespace platform
