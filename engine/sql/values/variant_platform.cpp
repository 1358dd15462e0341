// TVSXVariant to and from the class library's variant.
#include <string>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

void TVSXVariant::SetAsVariant(const TPlatformVariant& value) {
  switch (value.VType) {
    case varEmpty:
    case varNull:
      SetNull();
      return;
    case varSmallint:
      SetAsSmallint(static_cast<std::int16_t>(value.Integer));
      return;
    case varInteger:
      SetAsInteger(static_cast<std::int32_t>(value.Integer));
      return;
    case varSingle:
      SetAsSingle(static_cast<float>(value.Real));
      return;
    case varDouble:
      SetAsDouble(value.Real);
      return;
    case varCurrency:
      SetAsCurrency(value.Real);
      return;
    case varDate:
      SetAsDateTime(value.Real);
      return;
    case varOleStr:
      SetAsWideString(value.Wide);
      return;
    case varBoolean:
      SetAsBoolean(value.Boolean);
      return;
    case varShortInt:
      SetAsShortint(static_cast<std::int8_t>(value.Integer));
      return;
    case varByte:
      SetAsByte(static_cast<std::uint8_t>(value.Integer));
      return;
    case varWord:
      SetAsWord(static_cast<std::uint16_t>(value.Integer));
      return;
    case varLongWord:
      SetAsCardinal(static_cast<std::uint32_t>(value.Integer));
      return;
    case varInt64:
      SetAsLargeint(value.Integer);
      return;
    case varStrArg:
    case varString:
      SetAsString(value.Ansi);
      return;
    default:
      throw EVSXException::CreateFmt(30113, "Unsupported Variant Type %s", {std::to_string(value.VType)});
  }
}

void TVSXVariant::GetAsVariant(TPlatformVariant& value) const {
  value = TPlatformVariant{};
  if (IsNull()) {
    value.VType = varNull;
    return;
  }
  switch (m_dataType) {
    case btChar:
    case btString:
    case btBlob:
      value.VType = varString;
      value.Ansi = GetAsString();
      return;
    case btWideChar:
    case btWideString:
      value.VType = varOleStr;
      value.Wide = GetAsWideString();
      return;
    case btShortint:
      value.VType = varShortInt;
      value.Integer = GetAsShortint();
      return;
    case btSmallint:
      value.VType = varSmallint;
      value.Integer = GetAsSmallint();
      return;
    case btInteger:
      value.VType = varInteger;
      value.Integer = GetAsInteger();
      return;
    case btByte:
      value.VType = varByte;
      value.Integer = GetAsByte();
      return;
    case btWord:
      value.VType = varWord;
      value.Integer = GetAsWord();
      return;
    case btCardinal:
      value.VType = varLongWord;
      value.Integer = GetAsCardinal();
      return;
    case btLargeint:
      value.VType = varInt64;
      value.Integer = GetAsLargeint();
      return;
    case btSingle:
    case btFloat:
    case btExtended:
    case btCurrency:
      value.VType = varDouble;
      value.Real = GetAsDouble();
      return;
    case btDate:
      value.VType = varDate;
      value.Real = GetAsDate();
      return;
    case btTime:
      value.VType = varDate;
      value.Real = GetAsTime();
      return;
    case btDateTime:
      value.VType = varDate;
      value.Real = GetAsDateTime();
      return;
    case btLogical:
      value.VType = varBoolean;
      value.Boolean = GetAsBoolean();
      return;
    default:
      throw EVSXException::CreateFmt(30114, "Unsupported Variant Type %s", {BaseTypeName(m_dataType)});
  }
}

}  // namespace vsx
