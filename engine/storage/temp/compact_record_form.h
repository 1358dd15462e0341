// engine/storage/temp/compact_record_form.h
// TVSXCompactRecordForm: how a temporary table keeps a memory-form record
// (record_forms.h) in fewer bytes. A text or byte field holds its value
// zero-padded to the column's width (a VARCHAR(48) takes 49 bytes whatever
// it holds); the compact form keeps such a field's bytes only up to its last
// non-zero byte, so a result's rows cost what their values hold, and no
// more is copied in and out.
//
// Form: the record cut into pieces in memory-form order (layout fixed by the
// field list, so nothing of it is stored):
//   kept piece     its Size bytes as they are (the null bitmap and the
//                  fixed-size fields between two trimmed ones, as one piece)
//   trimmed piece  a length L (little-endian, 1 byte for a field of up to
//                  255 bytes, 2 up to 65535, else 4), then the field's first
//                  L bytes; the other Size - L bytes are zero.
// Every byte of the memory form comes back as it was (a field's bytes past
// its terminator are zero in every record the engine makes; where they are
// not, they are kept: only trailing zeros are left out), so the form needs
// no knowledge of NULLs, terminators or BLOB positions.
// The identity form (made from a size alone) is one kept piece: the record's
// bytes unchanged.
//
// Errors: Decode of bytes that do not hold a whole record of this form (a
// length past the field or past the bytes given, bytes left over) raises
// 10127 "Error retrieving record".
// Threads: immutable once made; Encode and Decode are pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsx {

class TVSXFieldDefs;

class TVSXCompactRecordForm {
 public:
  // The identity form over records of recordSize bytes.
  explicit TVSXCompactRecordForm(std::int32_t recordSize);
  // Text and byte fields (CHAR, STRING, WIDECHAR, WIDESTRING, BYTES,
  // VARBYTES) of 3 bytes or more trimmed; fields laid out (CalcOffsets).
  static TVSXCompactRecordForm ForFields(const TVSXFieldDefs& fieldDefs);

  // Bytes of the memory form.
  std::int32_t RecordSize() const noexcept { return m_recordSize; }
  // Bounds of an encoded record: every trimmed field full, or empty.
  std::int32_t MaxEncodedSize() const noexcept { return m_maxEncodedSize; }
  std::int32_t MinEncodedSize() const noexcept { return m_minEncodedSize; }
  bool IsIdentity() const noexcept { return m_pieces.size() == 1 && m_pieces[0].LengthBytes == 0; }

  // Writes record's form to out (MaxEncodedSize bytes of room); the bytes
  // written.
  std::int32_t Encode(const std::byte* record, std::byte* out) const noexcept;
  // The record (RecordSize bytes) from exactly size bytes of its form.
  void Decode(const std::byte* in, std::int32_t size, std::byte* record) const;

 private:
  struct TPiece {
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::uint8_t LengthBytes = 0;  // 0: kept whole
  };

  TVSXCompactRecordForm() = default;
  void AddPiece(std::int32_t offset, std::int32_t size, bool trimmed);

  std::int32_t m_recordSize = 0;
  std::int32_t m_maxEncodedSize = 0;
  std::int32_t m_minEncodedSize = 0;
  std::vector<TPiece> m_pieces;
};

}  // namespace vsx
