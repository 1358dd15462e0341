#include "engine/storage/base/stream_items.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_exact.h"

namespace vsx::stream_items {
namespace {

template <class T>
void WriteLE(platform::TStream& stream, T value, int code) {
  std::array<std::byte, sizeof(T)> bytes;
  codec::StoreAt<0>(std::span<std::byte, sizeof(T)>(bytes), value);
  WriteStreamExact(bytes.data(), static_cast<std::int32_t>(bytes.size()), stream, code);
}

template <class T>
T ReadLE(platform::TStream& stream, int code) {
  std::array<std::byte, sizeof(T)> bytes;
  ReadStreamExact(bytes.data(), static_cast<std::int32_t>(bytes.size()), stream, code);
  return codec::LoadAt<T, 0>(std::span<const std::byte, sizeof(T)>(bytes));
}

}  // namespace

void WriteU8(platform::TStream& stream, std::uint8_t value, int code) {
  WriteLE(stream, value, code);
}
void WriteBool(platform::TStream& stream, bool value, int code) {
  std::byte b;
  codec::StoreBool(&b, value);
  WriteStreamExact(&b, 1, stream, code);
}
void WriteU16(platform::TStream& stream, std::uint16_t value, int code) {
  WriteLE(stream, value, code);
}
void WriteI32(platform::TStream& stream, std::int32_t value, int code) {
  WriteLE(stream, value, code);
}
void WriteI64(platform::TStream& stream, std::int64_t value, int code) {
  WriteLE(stream, value, code);
}

void WriteBytes(platform::TStream& stream, const void* data, std::int64_t count, int code) {
  const auto* at = static_cast<const std::byte*>(data);
  // Exact writes move at most 2 GB at a time.
  while (count > 0) {
    const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count, 1 << 30));
    WriteStreamExact(at, chunk, stream, code);
    at += chunk;
    count -= chunk;
  }
}

std::uint8_t ReadU8(platform::TStream& stream, int code) {
  return ReadLE<std::uint8_t>(stream, code);
}
bool ReadBool(platform::TStream& stream, int code) {
  return ReadLE<std::uint8_t>(stream, code) != 0;
}
std::uint16_t ReadU16(platform::TStream& stream, int code) {
  return ReadLE<std::uint16_t>(stream, code);
}
std::int32_t ReadI32(platform::TStream& stream, int code) {
  return ReadLE<std::int32_t>(stream, code);
}
std::int64_t ReadI64(platform::TStream& stream, int code) {
  return ReadLE<std::int64_t>(stream, code);
}

std::int64_t BytesLeft(platform::TStream& stream) {
  return std::max<std::int64_t>(0, stream.Size() - stream.Position());
}

void RaiseDamaged(platform::TStream& stream, int code, std::int64_t blockSize) {
  throw EVSXException::CreateFmt(code, kStreamReadError,
                                 {stream.Position(), stream.Size(), blockSize, std::int64_t{0}});
}

std::string ReadText(platform::TStream& stream, std::int64_t count, int code) {
  if (count < 0 || count > BytesLeft(stream)) RaiseDamaged(stream, code, count);
  std::string text(static_cast<std::size_t>(count), '\0');
  if (count > 0) ReadStreamExact(text.data(), static_cast<std::int32_t>(count), stream, code);
  return text;
}

std::int32_t ReadCount(platform::TStream& stream, int code, std::int64_t minItemBytes) {
  const std::int32_t count = ReadI32(stream, code);
  if (count < 0 || static_cast<std::int64_t>(count) * minItemBytes > BytesLeft(stream))
    RaiseDamaged(stream, code, 4);
  return count;
}

void WriteShortString(platform::TStream& stream, std::string_view text, int lengthCode, int charsCode) {
  const std::string_view cut = text.substr(0, kMaxShortString);
  WriteU8(stream, static_cast<std::uint8_t>(cut.size()), lengthCode);
  if (!cut.empty()) WriteStreamExact(cut.data(), static_cast<std::int32_t>(cut.size()), stream, charsCode);
}

std::string ReadShortString(platform::TStream& stream, int lengthCode, int charsCode) {
  const std::uint8_t length = ReadU8(stream, lengthCode);
  return ReadText(stream, length, charsCode);
}

}  // namespace vsx::stream_items
