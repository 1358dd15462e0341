// engine/storage/base/stream_items.h
// Item-by-item transfer of the engine's stored stream forms (definitions,
// bit arrays): each item is one exact read or write with its own native code
// (stream_exact.h), integers little-endian through the byte codec, Booleans
// one byte written as 0 or 255.
//
// Damaged input: counts and lengths read from a stream are checked against
// the bytes the stream still holds, and against their own limits, before
// anything is allocated or copied. A failed check raises the item's read code
// with the stream read message, as a short read of that item would ("Bytes
// Read = 0"), so a damaged stream gives the same load error as a cut one.
// Threads: no state; the stream is the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace vsx::stream_items {

// The largest short string: a length byte and up to 255 characters.
inline constexpr std::size_t kMaxShortString = 255;

void WriteU8(platform::TStream& stream, std::uint8_t value, int code);
void WriteBool(platform::TStream& stream, bool value, int code);
void WriteU16(platform::TStream& stream, std::uint16_t value, int code);
void WriteI32(platform::TStream& stream, std::int32_t value, int code);
void WriteI64(platform::TStream& stream, std::int64_t value, int code);
void WriteBytes(platform::TStream& stream, const void* data, std::int64_t count, int code);

std::uint8_t ReadU8(platform::TStream& stream, int code);
bool ReadBool(platform::TStream& stream, int code);
std::uint16_t ReadU16(platform::TStream& stream, int code);
std::int32_t ReadI32(platform::TStream& stream, int code);
std::int64_t ReadI64(platform::TStream& stream, int code);

// Bytes after the stream's position (0 when the position is past the end).
std::int64_t BytesLeft(platform::TStream& stream);
// Raises code as a read of blockSize bytes that got none.
[[noreturn]] void RaiseDamaged(platform::TStream& stream, int code, std::int64_t blockSize);
// Reads count bytes into a new string; count is checked against the bytes left first.
std::string ReadText(platform::TStream& stream, std::int64_t count, int code);
// A 32-bit count of items of at least minItemBytes each: a negative count, or
// one the bytes left cannot hold, raises code.
std::int32_t ReadCount(platform::TStream& stream, int code, std::int64_t minItemBytes);

// Short string: the length byte, then the characters. Text longer than 255
// bytes is written cut to 255, as a short string holds it.
void WriteShortString(platform::TStream& stream, std::string_view text, int lengthCode, int charsCode);
std::string ReadShortString(platform::TStream& stream, int lengthCode, int charsCode);

}  // namespace vsx::stream_items
