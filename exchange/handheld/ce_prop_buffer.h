// exchange/handheld/ce_prop_buffer.h
// One handheld record as an array of property values, and its byte form of
// rapi_bridge.h. Decoding checks every value against the buffer's end: a
// count, offset or length that points past it makes the whole record
// unreadable (nullopt), never a partial read.
// Value accessors follow the handheld's types: a file time is a local
// date-time number, integers are the 16- and 32-bit kinds, texts are UTF-16
// and a notes text travels as Windows-1252 bytes in a blob.
// Threads: plain values.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelvane {

struct TCEPropValue {
  std::uint32_t Tag = 0;
  std::uint16_t Flags = 0;
  std::uint64_t Raw = 0;  // integers and file times
  QByteArray Data;        // UTF-16LE text bytes or blob bytes

  std::uint16_t Id() const { return static_cast<std::uint16_t>(Tag >> 16); }
  std::uint16_t Type() const { return static_cast<std::uint16_t>(Tag & 0xFFFF); }

  // Local date-time of a file time, else 0.
  double AsDateTime() const;
  // A 16- or 32-bit (signed or unsigned) value, else -1.
  std::int32_t AsInteger() const;
  // A 16-bit value, else -1.
  std::int32_t AsWord() const;
  // Any value as text: numbers in decimal, "True"/"False", the UTF-16 text,
  // a file time as short date, blank, long time, a blob's bytes as
  // Windows-1252.
  QString AsText() const;
  // The first four bytes of a non-empty blob as an integer, else 0.
  std::int32_t AsBlobInteger() const;

  static TCEPropValue FileTime(std::uint16_t id, double localDateTime);
  static TCEPropValue Int32(std::uint16_t id, std::int32_t value);
  static TCEPropValue Int16(std::uint16_t id, std::int16_t value);
  static TCEPropValue Text(std::uint16_t id, const QString& text);
  static TCEPropValue AnsiBlob(std::uint16_t id, const QString& text);
  static TCEPropValue Blob(std::uint16_t id, const QByteArray& bytes);
  static TCEPropValue BlobInteger(std::uint16_t id, std::int32_t value);
};

using TCEPropValues = std::vector<TCEPropValue>;

std::optional<TCEPropValues> DecodePropValues(std::span<const std::uint8_t> buffer, std::uint16_t count);
QByteArray EncodePropValues(const TCEPropValues& values);

}  // namespace zelvane
