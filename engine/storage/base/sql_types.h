// engine/storage/base/sql_types.h
// The engine's two type codes and the table that ties them together.
//
// Every column has an advanced type (the SQL type written by the user, 1-36)
// and a base type (how a value lies in a record buffer, 1-24). SQLTypeTable
// lists the 62 SQL type names with both codes and the dataset field type;
// every lookup scans it from the first row and the first match wins (so FLOAT
// maps to ftFloat, ftWideString back to WIDECHAR, ftBlob back to BLOB).
//
// Value sizes (GetBaseTypeDataSize; Length = declared length of a string or
// bytes column):
//   CHAR, STRING, BYTES, VARBYTES  Length + 1      WIDECHAR, WIDESTRING (Length + 1) * 2
//   SHORTINT, BYTE 1   SMALLINT, WORD, LOGICAL 2   INTEGER, CARDINAL, SINGLE, DATE, TIME 4
//   LARGEINT, FLOAT, CURRENCY, DATETIME 8          EXTENDED 10 (x87, extended_float.h)
//   BLOB, MEMO, WIDEMEMO 10 (memory form of a BLOB reference)
// Errors: 30289 "Unknown DataType: '%s'" (FieldTypeToAdvancedType, the field
// type's ordinal), 30050 "Unknown DataType: '%s'" (GetBaseTypeDataSize, the
// base type's name or "Unknown"); other lookups answer 0 / ftUnknown / "Unknown".
// Threads: constant data and pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/field_type.h"

namespace vsx {

// The SQL-level type (advanced type); the name is that of its first table row.
enum TAdvancedType : std::uint8_t {
  atChar = 1,
  atString = 2,
  atWideChar = 3,
  atWideString = 4,
  atShortint = 5,
  atSmallint = 6,
  atInteger = 7,
  atLargeint = 8,
  atByte = 9,
  atWord = 10,
  atCardinal = 11,
  atAutoinc = 12,
  atAutoincShortint = 13,
  atAutoincSmallint = 14,
  atAutoincInteger = 15,
  atAutoincLargeint = 16,
  atAutoincByte = 17,
  atAutoincWord = 18,
  atAutoincCardinal = 19,
  atSingle = 20,
  atFloat = 21,
  atExtended = 22,
  atLogical = 23,
  atCurrency = 24,
  atDate = 25,
  atTime = 26,
  atDateTime = 27,
  atTimeStamp = 28,
  atBytes = 29,
  atVarBytes = 30,
  atBlob = 31,
  atGraphic = 32,
  atMemo = 33,
  atFormattedMemo = 34,
  atWideMemo = 35,
  atGuid = 36,
};

// The storage type (base type).
enum TBaseType : std::uint8_t {
  btChar = 1,        // fixed-length 8-bit text, zero-terminated
  btWideChar = 2,    // fixed-length UTF-16 text, zero-terminated
  btString = 3,      // variable 8-bit text, zero-terminated
  btWideString = 4,  // variable UTF-16 text, zero-terminated
  btShortint = 5,
  btSmallint = 6,
  btInteger = 7,
  btLargeint = 8,
  btByte = 9,
  btWord = 10,
  btCardinal = 11,
  btSingle = 12,
  btFloat = 13,
  btExtended = 14,
  btDate = 15,      // signed 32-bit day number, day 1 = 0001-01-01
  btTime = 16,      // signed 32-bit milliseconds since midnight
  btDateTime = 17,  // TVSXTimeStamp
  btBlob = 18,
  btMemo = 19,
  btWideMemo = 20,
  btLogical = 21,   // 16-bit, 0 false, -1 true
  btCurrency = 22,  // IEEE double holding the amount
  btBytes = 23,
  btVarBytes = 24,
};

struct TSQLFieldType {
  const char* Name;  // in capitals
  std::uint8_t AdvancedType;
  std::uint8_t BaseType;
  platform::TFieldType FieldType;
};

inline constexpr std::size_t kSQLTypeCount = 62;
// Row n of the table is SQLTypeTable[n - 1].
extern const std::array<TSQLFieldType, kSQLTypeCount> SQLTypeTable;

std::uint8_t AdvancedTypeToBaseType(std::uint8_t advancedType) noexcept;
std::uint8_t BaseTypeToAdvancedType(std::uint8_t baseType) noexcept;
std::uint8_t FieldTypeToAdvancedType(platform::TFieldType fieldType);
platform::TFieldType AdvancedTypeToFieldType(std::uint8_t advancedType) noexcept;
std::string AdvancedTypeName(std::uint8_t advancedType);
std::string BaseTypeName(std::uint8_t baseType);
// The first row whose name equals Name (compared in capitals, ASCII), or nullptr.
const TSQLFieldType* FindSQLType(std::string_view name) noexcept;

bool IsBLOBBaseType(std::uint8_t baseType) noexcept;
bool IsBLOBAdvancedType(std::uint8_t advancedType) noexcept;
bool IsStringBaseType(std::uint8_t baseType) noexcept;
bool IsStringAdvancedType(std::uint8_t advancedType) noexcept;  // GUID included
bool IsWideStringBaseType(std::uint8_t baseType) noexcept;
bool IsWideStringAdvancedType(std::uint8_t advancedType) noexcept;
bool IsBytesAdvancedType(std::uint8_t advancedType) noexcept;
bool IsAutoincAdvancedType(std::uint8_t advancedType) noexcept;
bool IsNumericBaseType(std::uint8_t baseType) noexcept;  // CURRENCY included
bool IsDateTimeBaseType(std::uint8_t baseType) noexcept;
bool IsStringOrBytesAdvancedType(std::uint8_t advancedType) noexcept;  // GUID excluded
// The types a CAST may produce and a UNION column may take.
bool IsConvertibleAdvancedType(std::uint8_t advancedType) noexcept;

std::int32_t GetBaseTypeDataSize(std::uint8_t baseType, std::int32_t length);

}  // namespace vsx
