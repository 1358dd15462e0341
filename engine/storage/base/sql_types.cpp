// engine/storage/base/sql_types.cpp
#include "engine/storage/base/sql_types.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

using namespace platform;

const std::array<TSQLFieldType, kSQLTypeCount> SQLTypeTable = {{
    {"CHAR", 1, 1, ftFixedChar},
    {"FIXEDCHAR", 1, 1, ftFixedChar},
    {"STRING", 2, 3, ftString},
    {"VARCHAR", 2, 3, ftString},
    {"VARCHAR2", 2, 3, ftString},
    {"WIDECHAR", 3, 2, ftWideString},
    {"FIXEDWIDECHAR", 3, 2, ftWideString},
    {"WIDESTRING", 4, 4, ftWideString},
    {"WIDEVARCHAR", 4, 4, ftWideString},
    {"SMALLINT", 6, 6, ftSmallint},
    {"SIGNEDINT16", 6, 6, ftSmallint},
    {"SHORTINT", 5, 5, ftSmallint},
    {"SIGNEDINT8", 5, 5, ftSmallint},
    {"INTEGER", 7, 7, ftInteger},
    {"SIGNEDINT32", 7, 7, ftInteger},
    {"LARGEINT", 8, 8, ftLargeint},
    {"INT64", 8, 8, ftLargeint},
    {"SIGNEDINT64", 8, 8, ftLargeint},
    {"WORD", 10, 10, ftWord},
    {"UNSIGNEDINT16", 10, 10, ftWord},
    {"BYTE", 9, 9, ftWord},
    {"UNSIGNEDINT8", 9, 9, ftWord},
    {"CARDINAL", 11, 11, ftLargeint},
    {"UNSIGNEDINT32", 11, 11, ftLargeint},
    {"AUTOINC", 12, 7, ftAutoInc},
    {"AUTOINCSHORTINT", 13, 5, ftAutoInc},
    {"AUTOINCSMALLINT", 14, 6, ftAutoInc},
    {"AUTOINCINTEGER", 15, 7, ftAutoInc},
    {"AUTOINCLARGEINT", 16, 8, ftLargeint},
    {"AUTOINCBYTE", 17, 9, ftAutoInc},
    {"AUTOINCWORD", 18, 10, ftAutoInc},
    {"AUTOINCCARDINAL", 19, 11, ftAutoInc},
    {"FLOAT", 21, 13, ftFloat},
    {"FLOAT", 21, 13, ftBCD},
    {"SINGLE", 20, 12, ftFloat},
    {"DOUBLE", 21, 13, ftFloat},
    {"EXTENDED", 22, 14, ftFloat},
    {"LOGICAL", 23, 21, ftBoolean},
    {"BOOLEAN", 23, 21, ftBoolean},
    {"BOOL", 23, 21, ftBoolean},
    {"BIT", 23, 21, ftBoolean},
    {"CURRENCY", 24, 22, ftCurrency},
    {"MONEY", 24, 22, ftCurrency},
    {"DATE", 25, 15, ftDate},
    {"TIME", 26, 16, ftTime},
    {"DATETIME", 27, 17, ftDateTime},
    {"TIMESTAMP", 28, 17, ftTimeStamp},
    {"BYTES", 29, 23, ftBytes},
    {"VARBYTES", 30, 24, ftVarBytes},
    {"BLOB", 31, 18, ftBlob},
    {"BLOB", 31, 18, ftParadoxOle},
    {"BLOB", 31, 18, ftTypedBinary},
    {"BLOB", 31, 18, ftDBaseOle},
    {"BLOB", 31, 18, ftOraBlob},
    {"BLOB", 31, 18, ftOraClob},
    {"GRAPHIC", 32, 18, ftGraphic},
    {"MEMO", 33, 19, ftMemo},
    {"CLOB", 33, 19, ftMemo},
    {"FORMATTEDMEMO", 34, 19, ftFmtMemo},
    {"WIDEMEMO", 35, 20, ftBlob},
    {"WIDECLOB", 35, 20, ftMemo},
    {"GUID", 36, 1, ftGuid},
}};

namespace {

template <class Pred>
const TSQLFieldType* FirstRow(Pred pred) noexcept {
  for (const TSQLFieldType& row : SQLTypeTable)
    if (pred(row)) return &row;
  return nullptr;
}

// The first row of each advanced (or base) type number, found once: the
// conversions run per column every time a dataset opens.
using RowIndex = std::array<const TSQLFieldType*, 256>;

template <std::uint8_t TSQLFieldType::*Type>
RowIndex FirstRowOfEachType() noexcept {
  RowIndex index{};
  for (const TSQLFieldType& row : SQLTypeTable)
    if (index[row.*Type] == nullptr) index[row.*Type] = &row;
  return index;
}

const TSQLFieldType* RowOfAdvanced(std::uint8_t t) noexcept {
  static const RowIndex index = FirstRowOfEachType<&TSQLFieldType::AdvancedType>();
  return index[t];
}

const TSQLFieldType* RowOfBase(std::uint8_t t) noexcept {
  static const RowIndex index = FirstRowOfEachType<&TSQLFieldType::BaseType>();
  return index[t];
}

bool InRange(std::uint8_t v, int low, int high) noexcept {
  return v >= low && v <= high;
}

}  // namespace

std::uint8_t AdvancedTypeToBaseType(std::uint8_t advancedType) noexcept {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return row ? row->BaseType : 0;
}

std::uint8_t BaseTypeToAdvancedType(std::uint8_t baseType) noexcept {
  const TSQLFieldType* row = RowOfBase(baseType);
  return row ? row->AdvancedType : 0;
}

std::uint8_t FieldTypeToAdvancedType(TFieldType fieldType) {
  const TSQLFieldType* row =
      FirstRow([fieldType](const TSQLFieldType& r) { return r.FieldType == fieldType; });
  if (row == nullptr)
    throw EVSXException::CreateFmt(30289, "Unknown DataType: '%s'",
                                   {std::to_string(static_cast<int>(fieldType))});
  return row->AdvancedType;
}

TFieldType AdvancedTypeToFieldType(std::uint8_t advancedType) noexcept {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return row ? row->FieldType : ftUnknown;
}

std::string AdvancedTypeName(std::uint8_t advancedType) {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return row ? row->Name : "Unknown";
}

std::string BaseTypeName(std::uint8_t baseType) {
  const TSQLFieldType* row = RowOfBase(baseType);
  return row ? row->Name : "Unknown";
}

const TSQLFieldType* FindSQLType(std::string_view name) noexcept {
  return FirstRow([name](const TSQLFieldType& r) {
    const std::string_view rowName(r.Name);
    if (rowName.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != rowName[i]) return false;
    }
    return true;
  });
}

bool IsBLOBBaseType(std::uint8_t t) noexcept {
  return InRange(t, 18, 20);
}
bool IsBLOBAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 31, 35);
}
bool IsStringBaseType(std::uint8_t t) noexcept {
  return InRange(t, 1, 4);
}
bool IsStringAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 1, 4) || t == 36;
}
bool IsWideStringBaseType(std::uint8_t t) noexcept {
  return t == 2 || t == 4;
}
bool IsWideStringAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 3, 4);
}
bool IsBytesAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 29, 30);
}
bool IsAutoincAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 12, 19);
}
bool IsNumericBaseType(std::uint8_t t) noexcept {
  return InRange(t, 5, 14) || t == 22;
}
bool IsDateTimeBaseType(std::uint8_t t) noexcept {
  return InRange(t, 15, 17);
}
bool IsStringOrBytesAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 1, 4) || InRange(t, 29, 30);
}
bool IsConvertibleAdvancedType(std::uint8_t t) noexcept {
  return InRange(t, 1, 28) || InRange(t, 33, 35);
}

std::int32_t GetBaseTypeDataSize(std::uint8_t baseType, std::int32_t length) {
  switch (baseType) {
    case btChar:
    case btString:
    case btBytes:
    case btVarBytes:
      return static_cast<std::int32_t>(static_cast<std::int64_t>(length) + 1);
    case btWideChar:
    case btWideString:
      return static_cast<std::int32_t>((static_cast<std::int64_t>(length) + 1) * 2);
    case btShortint:
    case btByte:
      return 1;
    case btSmallint:
    case btWord:
    case btLogical:
      return 2;
    case btInteger:
    case btCardinal:
    case btSingle:
    case btDate:
    case btTime:
      return 4;
    case btLargeint:
    case btFloat:
    case btDateTime:
    case btCurrency:
      return 8;
    case btExtended:
    case btBlob:
    case btMemo:
    case btWideMemo:
      return 10;
    default:
      throw EVSXException::CreateFmt(30050, "Unknown DataType: '%s'", {BaseTypeName(baseType)});
  }
}

}  // namespace vsx
