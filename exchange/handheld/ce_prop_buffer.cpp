/*
 * Converts between a record's bytes and a list of TCEPropValue. The bytes start with a table of
 * fixed-size entries, and text and blob contents lie elsewhere in the same buffer, reached by
 * offset and length. DecodePropValues copies those contents into Data, and EncodePropValues lays
 * them out again behind the table. The accessors then read Raw or Data according to the type in
 * the tag's low half, and the factories build values in the same form.
 */
#include "exchange/handheld/ce_prop_buffer.h"

#include "data/items/item_text.h"
#include "exchange/handheld/rapi_bridge.h"
#include "exchange/handheld/rapi_library.h"
#include "platform/date_time_text.h"

namespace zelvane {
namespace {

using namespace rapi;

std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is widened before the shift, since shifting it as a signed int could reach the
  // sign bit. The caller makes sure that four bytes exist at this offset.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Overwrites bytes in place, lowest first, so the array must already have its full size.
void PutU32(QByteArray& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[static_cast<qsizetype>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU16(QByteArray& out, std::size_t at, std::uint16_t v) {
  out[static_cast<qsizetype>(at)] = static_cast<char>(v & 0xFF);
  out[static_cast<qsizetype>(at + 1)] = static_cast<char>(v >> 8);
}

bool HasData(std::uint16_t type) { return type == kCeText || type == kCeBlob; }

}  // namespace

std::optional<TCEPropValues> DecodePropValues(std::span<const std::uint8_t> buffer, std::uint16_t count) {
  // This one check covers the fixed-offset reads in the loop below. The product is formed in
  // size_t, so a 16-bit count cannot wrap it.
  if (static_cast<std::size_t>(count) * kPropValueSize > buffer.size()) return std::nullopt;
  TCEPropValues values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kPropValueSize;
    TCEPropValue value;
    value.Tag = GetU32(buffer, at);
    value.Flags = GetU16(buffer, at + 6);
    const std::uint32_t low = GetU32(buffer, at + 8);
    const std::uint32_t high = GetU32(buffer, at + 12);
    value.Raw = low | (static_cast<std::uint64_t>(high) << 32);
    // An entry flagged as not found has no contents to follow, so its offset and length go
    // unchecked and Data stays empty.
    if (HasData(value.Type()) && (value.Flags & kCePropNotFound) == 0) {
      // The two words swap roles by type: a text has its offset first and its length second, a
      // blob the reverse. EncodePropValues must keep the same order.
      const std::uint64_t offset = value.Type() == kCeText ? low : high;
      const std::uint64_t length = value.Type() == kCeText ? high : low;
      // Subtracting avoids an overflowing sum. In a 100-byte buffer, offset 90 with length 20
      // fails because only 10 bytes remain.
      if (offset > buffer.size() || length > buffer.size() - offset) return std::nullopt;
      // UTF-16 units take two bytes each, so an odd length cannot be a text.
      if (value.Type() == kCeText && length % 2 != 0) return std::nullopt;
      value.Data = QByteArray(reinterpret_cast<const char*>(buffer.data() + offset), static_cast<qsizetype>(length));
      value.Raw = 0;
    }
    values.push_back(std::move(value));
  }
  return values;
}

// Sizes the whole output first, then fills the table and the data area in one pass. The bytes
// between tag and flags stay zero from the initial fill.
QByteArray EncodePropValues(const TCEPropValues& values) {
  std::size_t size = values.size() * kPropValueSize;
  for (const TCEPropValue& value : values) size += static_cast<std::size_t>(value.Data.size());
  QByteArray out(static_cast<qsizetype>(size), '\0');
  // Contents follow the table without padding: if the first holds 10 bytes, the next starts 10
  // bytes later.
  std::size_t dataAt = values.size() * kPropValueSize;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const TCEPropValue& value = values[i];
    const std::size_t at = i * kPropValueSize;
    PutU32(out, at, value.Tag);
    PutU16(out, at + 6, value.Flags);
    if (HasData(value.Type())) {
      const auto length = static_cast<std::uint32_t>(value.Data.size());
      const auto offset = static_cast<std::uint32_t>(dataAt);
      PutU32(out, at + 8, value.Type() == kCeText ? offset : length);
      PutU32(out, at + 12, value.Type() == kCeText ? length : offset);
      std::copy(value.Data.begin(), value.Data.end(), out.begin() + static_cast<qsizetype>(dataAt));
      dataAt += length;
    } else {
      PutU32(out, at + 8, static_cast<std::uint32_t>(value.Raw));
      PutU32(out, at + 12, static_cast<std::uint32_t>(value.Raw >> 32));
    }
  }
  return out;
}

double TCEPropValue::AsDateTime() const { return Type() == kCeFileTime ? FileTimeToDateTime(Raw) : 0; }

// Sign follows the type: the bits 0xFFFE give -2 as kCeInt16 and 65534 as kCeUInt16. An unsigned
// 32-bit value above 2147483647 comes out negative, and a stored -1 looks the same as a wrong
// type.
std::int32_t TCEPropValue::AsInteger() const {
  switch (Type()) {
    case kCeInt16: return static_cast<std::int16_t>(Raw & 0xFFFF);
    case kCeUInt16: return static_cast<std::uint16_t>(Raw & 0xFFFF);
    case kCeInt32:
    case kCeUInt32: return static_cast<std::int32_t>(Raw & 0xFFFFFFFF);
    default: return -1;
  }
}

std::int32_t TCEPropValue::AsWord() const {
  if (Type() == kCeInt16) return static_cast<std::int16_t>(Raw & 0xFFFF);
  if (Type() == kCeUInt16) return static_cast<std::uint16_t>(Raw & 0xFFFF);
  return -1;
}

QString TCEPropValue::AsText() const {
  switch (Type()) {
    case kCeInt16:
    case kCeUInt16:
    case kCeInt32:
    case kCeUInt32: return QString::number(AsInteger());
    case kCeBoolean: return (Raw & 0xFFFF) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case kCeText:
      // The length is in UTF-16 units, half the byte count, so no terminating zero is needed.
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(Data.constData()), Data.size() / 2);
    case kCeFileTime: return QString::fromStdString(platform::DateTimeToStr(AsDateTime()));
    case kCeBlob: return FromWindows1252(Data);
    default: return QString();
  }
}

std::int32_t TCEPropValue::AsBlobInteger() const {
  // A blob of one to three bytes also gives 0, and bytes after the fourth are ignored.
  if (Type() != kCeBlob || Data.size() < 4) return 0;
  const auto* b = reinterpret_cast<const std::uint8_t*>(Data.constData());
  return static_cast<std::int32_t>(GetU32(std::span(b, 4), 0));
}

TCEPropValue TCEPropValue::FileTime(std::uint16_t id, double localDateTime) {
  return {MakeTag(id, kCeFileTime), 0, DateTimeToFileTime(localDateTime), {}};
}
TCEPropValue TCEPropValue::Int32(std::uint16_t id, std::int32_t value) {
  // Going through the unsigned type keeps the upper half of Raw zero: -1 is stored as 0xFFFFFFFF,
  // not sign-extended to 64 bits.
  return {MakeTag(id, kCeInt32), 0, static_cast<std::uint32_t>(value), {}};
}
TCEPropValue TCEPropValue::Int16(std::uint16_t id, std::int16_t value) {
  return {MakeTag(id, kCeInt16), 0, static_cast<std::uint16_t>(value), {}};
}
TCEPropValue TCEPropValue::Text(std::uint16_t id, const QString& text) {
  // Copies two bytes per unit and leaves out the terminating zero.
  return {MakeTag(id, kCeText), 0, 0,
          QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)};
}
TCEPropValue TCEPropValue::AnsiBlob(std::uint16_t id, const QString& text) {
  return {MakeTag(id, kCeBlob), 0, 0, ToWindows1252(text)};
}
TCEPropValue TCEPropValue::Blob(std::uint16_t id, const QByteArray& bytes) {
  return {MakeTag(id, kCeBlob), 0, 0, bytes};
}
TCEPropValue TCEPropValue::BlobInteger(std::uint16_t id, std::int32_t value) {
  QByteArray bytes(4, '\0');
  // Lowest byte first, as AsBlobInteger reads it: 258 becomes 02 01 00 00.
  PutU32(bytes, 0, static_cast<std::uint32_t>(value));
  return {MakeTag(id, kCeBlob), 0, 0, bytes};
}

}  // namespace zelvane
