#include "engine/storage/temp/compact_record_form.h"

#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {
namespace {

// A field narrower than this gains nothing from a length in front.
constexpr std::int32_t kMinTrimmedSize = 3;

bool IsTrimmedType(std::uint8_t baseType) noexcept {
  switch (baseType) {
    case btChar:
    case btString:
    case btWideChar:
    case btWideString:
    case btBytes:
    case btVarBytes:
      return true;
    default:
      return false;
  }
}

std::uint8_t LengthBytesFor(std::int32_t size) noexcept {
  if (size <= 0xFF) return 1;
  if (size <= 0xFFFF) return 2;
  return 4;
}

// Bytes of value up to its last non-zero byte; a word at a time over the
// zero padding that usually fills most of a text column.
std::int32_t SignificantBytes(const std::byte* value, std::int32_t size) noexcept {
  std::int32_t length = size;
  while (length >= 8) {
    std::uint64_t word;
    std::memcpy(&word, value + length - 8, sizeof word);
    if (word != 0) break;
    length -= 8;
  }
  while (length > 0 && value[length - 1] == std::byte{0}) --length;
  return length;
}

[[noreturn]] void RaiseDamaged() {
  throw EVSXException(10127, "Error retrieving record");
}

}  // namespace

TVSXCompactRecordForm::TVSXCompactRecordForm(std::int32_t recordSize) {
  m_recordSize = recordSize;
  AddPiece(0, recordSize, false);
}

TVSXCompactRecordForm TVSXCompactRecordForm::ForFields(const TVSXFieldDefs& fieldDefs) {
  TVSXCompactRecordForm form;
  form.m_recordSize = fieldDefs.GetMemoryRecordSize();
  const std::int32_t count = fieldDefs.GetCount();
  // The kept piece being gathered: the bitmap, then fixed fields.
  std::int32_t keptAt = 0;
  std::int32_t keptSize = NullBitmapSize(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = fieldDefs.GetFieldDef(i);
    const std::int32_t size = field.MemoryDataSize();
    if (!IsTrimmedType(field.BaseType()) || size < kMinTrimmedSize) {
      keptSize += size;
      continue;
    }
    form.AddPiece(keptAt, keptSize, false);
    form.AddPiece(field.MemoryOffset(), size, true);
    keptAt = field.MemoryOffset() + size;
    keptSize = 0;
  }
  form.AddPiece(keptAt, keptSize, false);
  return form;
}

void TVSXCompactRecordForm::AddPiece(std::int32_t offset, std::int32_t size, bool trimmed) {
  if (size <= 0 && !trimmed) return;
  const std::uint8_t lengthBytes = trimmed ? LengthBytesFor(size) : 0;
  m_pieces.push_back({offset, size, lengthBytes});
  m_maxEncodedSize += lengthBytes + size;
  m_minEncodedSize += trimmed ? lengthBytes : size;
}

std::int32_t TVSXCompactRecordForm::Encode(const std::byte* record, std::byte* out) const noexcept {
  std::byte* at = out;
  for (const TPiece& piece : m_pieces) {
    const std::byte* value = record + piece.Offset;
    std::int32_t length = piece.Size;
    switch (piece.LengthBytes) {
      case 0:
        break;
      case 1:
        length = SignificantBytes(value, piece.Size);
        *at++ = static_cast<std::byte>(length);
        break;
      case 2:
        length = SignificantBytes(value, piece.Size);
        codec::StoreLE(at, static_cast<std::uint16_t>(length));
        at += 2;
        break;
      default:
        length = SignificantBytes(value, piece.Size);
        codec::StoreLE(at, static_cast<std::uint32_t>(length));
        at += 4;
        break;
    }
    std::memcpy(at, value, static_cast<std::size_t>(length));
    at += length;
  }
  return static_cast<std::int32_t>(at - out);
}

void TVSXCompactRecordForm::Decode(const std::byte* in, std::int32_t size, std::byte* record) const {
  const std::byte* at = in;
  const std::byte* const end = in + size;
  for (const TPiece& piece : m_pieces) {
    std::int32_t length = piece.Size;
    if (end - at < piece.LengthBytes) RaiseDamaged();
    switch (piece.LengthBytes) {
      case 0:
        break;
      case 1:
        length = static_cast<std::int32_t>(*at++);
        break;
      case 2:
        length = codec::LoadLE<std::uint16_t>(at);
        at += 2;
        break;
      default:
        length = static_cast<std::int32_t>(codec::LoadLE<std::uint32_t>(at));
        at += 4;
        break;
    }
    if (length < 0 || length > piece.Size || end - at < length) RaiseDamaged();
    std::byte* value = record + piece.Offset;
    std::memcpy(value, at, static_cast<std::size_t>(length));
    if (length < piece.Size) std::memset(value + length, 0, static_cast<std::size_t>(piece.Size - length));
    at += length;
  }
  if (at != end) RaiseDamaged();
}

}  // namespace vsx
