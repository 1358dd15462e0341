// platform/field_data_form.h
// The field-data form: how one field's value lies in the buffer a dataset
// field reads and writes (TField's GetData / SetData, the dataset's
// GetFieldData / SetFieldData), and so in what the engine's cursor hands over
// (GetRecordFieldData / SetRecordFieldData). One form per field type, in host
// byte order, which is little-endian on every target we build.
//
//   field type                      bytes (FieldDataSize)  content
//   ftString, ftFixedChar, ftGuid   Size + 1               8-bit text (Windows-1252), zero-terminated
//   ftWideString                    (Size + 1) * 2         UTF-16 code units, zero-terminated
//   ftSmallint                      2                      int16
//   ftWord                          2                      uint16
//   ftInteger, ftAutoInc            4                      int32
//   ftLargeint                      8                      int64
//   ftBoolean                       2                      int16: 0 false, any other value true (written as -1)
//   ftFloat, ftCurrency, ftBCD      8                      IEEE double
//   ftDate                          4                      int32 day number, day 1 = 0001-01-01 (TDateTime 0.0 = day 693594)
//   ftTime                          4                      int32 milliseconds since midnight
//   ftDateTime                      8                      double: milliseconds since the start of day 0,
//                                                          (TDateTime + 693594) * 86400000
//   ftTimeStamp                     16                     TSQLTimeStamp below
//   ftBytes, ftVarBytes             Size + 1               raw bytes as the column holds them, no length prefix
//   BLOB types (IsBlobFieldType)    0                      none: values go through BLOB streams
// Size is the field's declared size (characters, or bytes for the byte types;
// an ftGuid field has Size 38).
//
// The cursor's form differs only for ftDateTime and ftTimeStamp: the engine
// exchanges both as its time stamp, 8 bytes: int32 day number, then int32
// milliseconds since midnight (CursorDataSize 8). The dataset converts between
// the two forms; everything else passes unchanged.
//
// NULL has no bytes: a get answers false and leaves the buffer alone; a set
// without a buffer makes the field NULL. A text whose first unit is 0 (the
// empty text) set into a string field stores NULL.
// Threads: constant data and pure functions.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/date_time.h"  // kDateDelta, kMSecsPerDay
#include "platform/field_type.h"

namespace platform {

static_assert(std::endian::native == std::endian::little, "the field-data form is little-endian");

// The value of an ftTimeStamp field.
struct TSQLTimeStamp {
  std::int16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint32_t Fractions = 0;  // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16);

// Bytes of the field-data form of a field of type with declared size.
constexpr std::int32_t FieldDataSize(TFieldType type, std::int32_t size) noexcept {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftBytes:
    case ftVarBytes:
      return size + 1;
    case ftWideString:
      return (size + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
      return 8;
    case ftTimeStamp:
      return static_cast<std::int32_t>(sizeof(TSQLTimeStamp));
    default:
      return 0;
  }
}

// Bytes the engine's cursor exchanges for such a field.
constexpr std::int32_t CursorDataSize(TFieldType type, std::int32_t size) noexcept {
  return type == ftTimeStamp ? 8 : FieldDataSize(type, size);
}

}  // namespace platform
