// engine/storage/table/record_forms.h
// The two byte forms of a table row, the identities of a row and of a BLOB
// value, and the conversions between the forms.
//
// Both forms have the layout of field_defs.h: a null bitmap of
// (FieldCount + 7) div 8 bytes (bit N of the field at position N, least
// significant first; set = NULL, the value bytes are then zero in a fresh
// buffer and not read), then the values in field order without padding. The
// forms differ only from the first BLOB field on:
//
//   BLOB field (base types BLOB, MEMO, WIDEMEMO), little-endian:
//   offset 0  size 4  TVSXBlobRef.PageNo  0 never stored, -1 deleted
//   offset 4  size 2  TVSXBlobRef.BlobID  -1 large BLOB starting on PageNo,
//                                         else a small BLOB inside PageNo
//   memory form only:
//   offset 6  size 4  the BLOB cache handle: a 32-bit handle into the table's
//                     BLOB cache (handle_table.h), 0 when the value is not
//                     loaded. Meaningful only inside this process: never
//                     stored, compared or copied between the forms.
//
// TVSXRecordID, the 6-byte identity of a row in its table (in stored keys and
// lock files): offset 0 size 4 PageNo (signed), offset 4 size 2 SlotNo
// (unsigned).
//
// Contract
//  * ToMemoryForm / ToStoredForm write the whole target: the null bitmap,
//    then each field's StoredDataSize bytes, the memory form's remaining
//    bytes of a field (its cache handle) as zeros, so handles come out 0.
//  * RecordsEqual: equal null bitmaps and, for every field, equal
//    StoredDataSize bytes at its memory offset (a BLOB field compares by its
//    reference only).
//  * The buffers are the sizes the field list gives (GetMemoryRecordSize,
//    GetStoredRecordSize, after CalcOffsets); these routines do not check them.
// Errors: BuffersEqual with a missing buffer raises 10122 (first) or 10123
//  (second), "Nil pointer occured".
// Threads: pure functions over the caller's buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vsx {

class TVSXFieldDef;
class TVSXFieldDefs;

struct TVSXRecordID {
  static constexpr std::int32_t kSize = 6;

  std::int32_t PageNo = 0;
  std::uint16_t SlotNo = 0;

  void Store(std::span<std::byte, kSize> form) const noexcept;
  static TVSXRecordID Load(std::span<const std::byte, kSize> form) noexcept;
  // The identity at the start of bytes; none when they are too short.
  static std::optional<TVSXRecordID> Decode(std::span<const std::byte> bytes) noexcept;
  friend bool operator==(const TVSXRecordID&, const TVSXRecordID&) = default;
};

struct TVSXBlobRef {
  static constexpr std::int32_t kSize = 6;
  static constexpr std::int32_t kNeverStoredPage = 0;
  static constexpr std::int32_t kDeletedPage = -1;
  static constexpr std::int16_t kLargeBlob = -1;

  std::int32_t PageNo = 0;
  std::int16_t BlobID = 0;

  // Whether the field has a stored value at all.
  bool HasValue() const noexcept { return PageNo != kNeverStoredPage && PageNo != kDeletedPage; }
  void Store(std::span<std::byte, kSize> form) const noexcept;
  static TVSXBlobRef Load(std::span<const std::byte, kSize> form) noexcept;
  static std::optional<TVSXBlobRef> Decode(std::span<const std::byte> bytes) noexcept;
  friend bool operator==(const TVSXBlobRef&, const TVSXBlobRef&) = default;
};

// Bytes of a BLOB field's cache handle, after its reference in the memory form.
inline constexpr std::int32_t kBlobCacheHandleSize = 4;

// The BLOB reference and cache handle of a BLOB field in a memory-form record.
TVSXBlobRef GetBlobRef(const TVSXFieldDef& field, const std::byte* record) noexcept;
void SetBlobRef(const TVSXFieldDef& field, std::byte* record, const TVSXBlobRef& ref) noexcept;
std::uint32_t GetBlobCacheHandle(const TVSXFieldDef& field, const std::byte* record) noexcept;
void SetBlobCacheHandle(const TVSXFieldDef& field, std::byte* record, std::uint32_t handle) noexcept;

// Field fieldNo's null bit.
bool IsFieldNull(std::int32_t fieldNo, const std::byte* record) noexcept;
void SetFieldNull(std::int32_t fieldNo, std::byte* record, bool isNull) noexcept;

void ToMemoryForm(const TVSXFieldDefs& fieldDefs, const std::byte* stored, std::byte* memory);
void ToStoredForm(const TVSXFieldDefs& fieldDefs, const std::byte* memory, std::byte* stored);
bool RecordsEqual(const TVSXFieldDefs& fieldDefs, const std::byte* a, const std::byte* b);
bool BuffersEqual(const void* a, const void* b, std::int32_t count);

}  // namespace vsx
