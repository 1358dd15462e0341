// engine/storage/base/stream_exact.h
// Exact transfers: one Read, Write or Seek that either does all that was asked
// or raises EVSXException with the native code the caller chose.
//
//  * WriteStreamExact / ReadStreamExact: one call; fewer bytes than Count
//    raise "Cannot write to stream. Position = %d, Stream size = %d, Block size
//    = %d, Bytes Write = %d" ("... Bytes Read = %d" for reads) with the position
//    before the call, the stream's size, Count and the bytes moved.
//  * SeekStreamExact: the position read back must be the one set, else
//    "Cannot set stream position to %d. Position = %d, Size = %d" (requested,
//    position before, size).
// The message patterns are shared with the other streams of the engine.
// Threads: no state; the stream is the caller's.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/stream.h"

namespace vsx {

inline constexpr std::string_view kStreamReadError =
    "Cannot read from stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read = %d";
inline constexpr std::string_view kStreamWriteError =
    "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d";
inline constexpr std::string_view kStreamSeekError =
    "Cannot set stream position to %d. Position = %d, Size = %d";

void WriteStreamExact(const void* buffer, std::int32_t count, platform::TStream& stream, int nativeErrorCode);
void ReadStreamExact(void* buffer, std::int32_t count, platform::TStream& stream, int nativeErrorCode);
void SeekStreamExact(platform::TStream& stream, int nativeErrorCode, std::int64_t position);

}  // namespace vsx
