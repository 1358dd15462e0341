/*
 * Decodes the values of an old-format stream and raises ELegacyFormatError when the input is cut
 * short or impossible. The fixed-width readers go through ReadExact, which takes a whole value in
 * one Read; the stream restarts its key at each Read, so splitting or merging reads would
 * unscramble the bytes wrongly. Strings and lists first read an Integer and hold it against
 * Remaining() before reserving memory.
 */
#include "data/oldformat/legacy_readers.h"

#include <array>
#include <cmath>
#include <string>

#include "data/oldformat/legacy_file_stream.h"
#include "engine/storage/base/byte_codec.h"
#include "platform/code_page.h"

namespace zelvane {

namespace {

constexpr int kHeaderSize = 40;
constexpr int kHeaderNameRoom = 31;
constexpr int kHeaderVersionAt = 32;
constexpr double kVersionTolerance = 0.001;

template <std::size_t N>
std::array<std::byte, N> ReadExact(TMyFileStream& stream) {
  std::array<std::byte, N> bytes{};
  if (stream.Read(bytes.data(), static_cast<std::int32_t>(N)) != static_cast<std::int32_t>(N))
    RaiseLegacyFormatInvalid();
  return bytes;
}

double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

QString FromCodePage(const char* bytes, std::size_t size) {
  return QString::fromStdU16String(platform::Cp1252ToUtf16(std::string_view(bytes, size)));
}

}  // namespace

bool StreamReadBoolean(TMyFileStream& stream) { return ReadExact<1>(stream)[0] != std::byte{0}; }

std::int32_t StreamReadInteger(TMyFileStream& stream) { return vsx::codec::LoadI32LE(ReadExact<4>(stream).data()); }

std::int64_t StreamReadInt64(TMyFileStream& stream) { return vsx::codec::LoadI64LE(ReadExact<8>(stream).data()); }

double StreamReadReal(TMyFileStream& stream) { return Finite(vsx::codec::LoadF64LE(ReadExact<8>(stream).data())); }

double StreamReadDateTime(TMyFileStream& stream) { return StreamReadReal(stream); }

QString StreamReadString(TMyFileStream& stream) {
  const std::int32_t length = StreamReadInteger(stream);
  // Remaining() is taken after the length itself was read, so it counts from the first text byte:
  // with 10 bytes left, a length of 11 raises.
  if (length < 0 || length > stream.Remaining()) RaiseLegacyFormatInvalid();
  if (length == 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (stream.Read(bytes.data(), length) != length) RaiseLegacyFormatInvalid();
  return FromCodePage(bytes.data(), bytes.size());
}

QStringList StreamReadStrings(TMyFileStream& stream) {
  // An empty String still takes its 4-byte length, so 12 bytes left allow a count of 3 at most.
  const std::int32_t count = StreamReadCount(stream, 4);
  QStringList strings;
  strings.reserve(count);
  for (std::int32_t i = 0; i < count; ++i) strings << StreamReadString(stream);
  return strings;
}

void StreamReadBytes(TMyFileStream& stream, void* buffer, std::int32_t count) {
  if (count < 0 || stream.Read(buffer, count) != count) RaiseLegacyFormatInvalid();
}

std::int32_t StreamReadCount(TMyFileStream& stream, std::int64_t minRecordBytes) {
  const std::int32_t count = StreamReadInteger(stream);
  // minRecordBytes is the divisor and must be above 0. With 100 bytes left and records of 12, 100
  // / 12 gives 8, so a count of 9 raises.
  if (count < 0 || count > stream.Remaining() / minRecordBytes) RaiseLegacyFormatInvalid();
  return count;
}

TLegacySectionHeader StreamReadSectionHeader(TMyFileStream& stream) {
  const auto bytes = ReadExact<kHeaderSize>(stream);
  TLegacySectionHeader header;
  const int length = std::to_integer<int>(bytes[0]);
  // The length byte and 31 characters fill bytes 0 to 31, right up to the version at 32; a greater
  // length would take version bytes into the name.
  if (length <= kHeaderNameRoom) header.Name = FromCodePage(reinterpret_cast<const char*>(bytes.data()) + 1, length);
  header.Version = Finite(vsx::codec::LoadF64LE(bytes.data() + kHeaderVersionAt));
  return header;
}

bool SectionFits(const TLegacySectionHeader& header, const QString& name, double highest) {
  // There is no lower bound, so sections of earlier versions fit too.
  return header.Name == name && header.Version <= highest + kVersionTolerance;
}

}  // namespace zelvane
