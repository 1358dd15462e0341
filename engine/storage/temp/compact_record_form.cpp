#include "engine/storage/temp/compact_record_form.h"

#include <bit>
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
// zero padding that usually fills most of a text column, the last non-zero
// byte of a word found from its leading zero bits.
std::int32_t SignificantBytes(const std::byte* value, std::int32_t size) noexcept {
  std::int32_t length = size;
  while (length >= 8) {
    std::uint64_t word;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, value + length - 8, sizeof word);  // one load, no shifts
    } else {
      word = codec::LoadLE<std::uint64_t>(value + length - 8);
    }
    if (word != 0) return length - 8 + (63 - std::countl_zero(word)) / 8 + 1;
    length -= 8;
  }
  while (length > 0 && value[length - 1] == std::byte{0}) --length;
  return length;
}

// count bytes (sizeof(Word) to 2 x sizeof(Word)) as two overlapping words.
template <class Word>
inline void CopyEnds(std::byte* to, const std::byte* from, std::int32_t count) noexcept {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - static_cast<std::int32_t>(sizeof tail), sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - static_cast<std::int32_t>(sizeof tail), &tail, sizeof tail);
}

// memcpy for the short pieces of a row (a field, a run of numbers) without a
// call.
inline void CopyBytes(std::byte* to, const std::byte* from, std::int32_t count) noexcept {
  if (count > 16) {
    std::memcpy(to, from, static_cast<std::size_t>(count));
  } else if (count >= 8) {
    CopyEnds<std::uint64_t>(to, from, count);
  } else if (count >= 4) {
    CopyEnds<std::uint32_t>(to, from, count);
  } else {
    for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
  }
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
    if (piece.LengthBytes == 0) {
      CopyBytes(at, value, piece.Size);
      at += piece.Size;
      continue;
    }
    const std::int32_t length = SignificantBytes(value, piece.Size);
    if (piece.LengthBytes == 1) {
      *at = static_cast<std::byte>(length);
    } else if (piece.LengthBytes == 2) {
      codec::StoreLE(at, static_cast<std::uint16_t>(length));
    } else {
      codec::StoreLE(at, static_cast<std::uint32_t>(length));
    }
    at += piece.LengthBytes;
    CopyBytes(at, value, length);
    at += length;
  }
  return static_cast<std::int32_t>(at - out);
}

void TVSXCompactRecordForm::Decode(const std::byte* in, std::int32_t size, std::byte* record) const {
  const std::byte* at = in;
  const std::byte* const end = in + size;
  // The zeros a trimmed field leaves out, all at once.
  if (!IsIdentity()) std::memset(record, 0, static_cast<std::size_t>(m_recordSize));
  for (const TPiece& piece : m_pieces) {
    std::int32_t length = piece.Size;
    if (piece.LengthBytes != 0) {
      if (end - at < piece.LengthBytes) RaiseDamaged();
      if (piece.LengthBytes == 1) {
        length = static_cast<std::int32_t>(*at);
      } else if (piece.LengthBytes == 2) {
        length = codec::LoadLE<std::uint16_t>(at);
      } else {
        length = static_cast<std::int32_t>(codec::LoadLE<std::uint32_t>(at));
      }
      at += piece.LengthBytes;
      if (length < 0 || length > piece.Size) RaiseDamaged();
    }
    if (end - at < length) RaiseDamaged();
    CopyBytes(record + piece.Offset, at, length);
    at += length;
  }
  if (at != end) RaiseDamaged();
}

}  // namespace vsx
