// platform/platform_variant.cpp
#include "platform/platform_variant.h"

#include <cmath>
#include <limits>

#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/date_time_text.h"
#include "platform/format.h"
#include "platform/format_settings.h"
#include "platform/integer_text.h"
#include "platform/number_text.h"

namespace platform {
namespace {

[[noreturn]] void CastError(std::uint16_t from, std::uint16_t to) {
  throw EVariantError(
      Format("Could not convert variant of type (%s) into type (%s)", {VarTypeName(from), VarTypeName(to)}));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

double TextToDouble(const std::string& text, std::uint16_t to) {
  double value = 0;
  if (!TryTextToFloat(text, value, FormatSettingsSnapshot()->DecimalSeparator)) CastError(varString, to);
  return value;
}

bool IsTrueText(std::string_view text) { return CollateA(Trimmed(text), "True", true) == 0; }
bool IsFalseText(std::string_view text) { return CollateA(Trimmed(text), "False", true) == 0; }

// The text of a variant for conversions that read text (strings only).
bool TextOf(const TPlatformVariant& v, std::string& text) {
  switch (v.VType) {
    case varString:
    case varStrArg:
      text = v.Ansi;
      return true;
    case varOleStr:
      text = Utf16ToCp1252(v.Wide);
      return true;
    default:
      return false;
  }
}

TPlatformVariant OfType(std::uint16_t type) {
  TPlatformVariant v;
  v.VType = type;
  return v;
}

}  // namespace

TPlatformVariant VarNull() { return OfType(varNull); }

TPlatformVariant VarFromInteger(std::int32_t value) {
  TPlatformVariant v = OfType(varInteger);
  v.Integer = value;
  return v;
}

TPlatformVariant VarFromInt64(std::int64_t value) {
  TPlatformVariant v = OfType(varInt64);
  v.Integer = value;
  return v;
}

TPlatformVariant VarFromDouble(double value) {
  TPlatformVariant v = OfType(varDouble);
  v.Real = value;
  return v;
}

TPlatformVariant VarFromCurrency(double value) {
  TPlatformVariant v = OfType(varCurrency);
  v.Real = value;
  return v;
}

TPlatformVariant VarFromDateTime(TDateTime value) {
  TPlatformVariant v = OfType(varDate);
  v.Real = value;
  return v;
}

TPlatformVariant VarFromBoolean(bool value) {
  TPlatformVariant v = OfType(varBoolean);
  v.Boolean = value;
  return v;
}

TPlatformVariant VarFromString(std::string value) {
  TPlatformVariant v = OfType(varString);
  v.Ansi = std::move(value);
  return v;
}

TPlatformVariant VarFromWideString(std::u16string value) {
  TPlatformVariant v = OfType(varOleStr);
  v.Wide = std::move(value);
  return v;
}

TPlatformVariant VarArrayOf(std::vector<TPlatformVariant> elements) {
  TPlatformVariant v = OfType(varArray | varVariant);
  v.Elements = std::move(elements);
  return v;
}

TPlatformVariant VarFromBytes(std::span<const std::byte> bytes) {
  TPlatformVariant v = OfType(varArray | varByte);
  v.Elements.reserve(bytes.size());
  for (std::byte b : bytes) {
    TPlatformVariant element = OfType(varByte);
    element.Integer = std::to_integer<int>(b);
    v.Elements.push_back(std::move(element));
  }
  return v;
}

bool VarIsOrdinal(const TPlatformVariant& v) noexcept {
  switch (v.VType) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

bool VarIsFloat(const TPlatformVariant& v) noexcept {
  return v.VType == varSingle || v.VType == varDouble || v.VType == varCurrency || v.VType == varDate;
}

bool VarIsStr(const TPlatformVariant& v) noexcept {
  return v.VType == varString || v.VType == varOleStr || v.VType == varStrArg;
}

std::string VarTypeName(std::uint16_t vtype) {
  std::string name;
  switch (vtype & varTypeMask) {
    case varEmpty: name = "Empty"; break;
    case varNull: name = "Null"; break;
    case varSmallint: name = "Smallint"; break;
    case varInteger: name = "Integer"; break;
    case varSingle: name = "Single"; break;
    case varDouble: name = "Double"; break;
    case varCurrency: name = "Currency"; break;
    case varDate: name = "Date"; break;
    case varOleStr: name = "OleStr"; break;
    case varDispatch: name = "Dispatch"; break;
    case varError: name = "Error"; break;
    case varBoolean: name = "Boolean"; break;
    case varVariant: name = "Variant"; break;
    case varUnknown: name = "Unknown"; break;
    case varShortInt: name = "ShortInt"; break;
    case varByte: name = "Byte"; break;
    case varWord: name = "Word"; break;
    case varLongWord: name = "LongWord"; break;
    case varInt64: name = "Int64"; break;
    case varStrArg: name = "StrArg"; break;
    case varString: name = "String"; break;
    default: name = std::to_string(vtype & varTypeMask); break;
  }
  return (vtype & varArray) != 0 ? "Array " + name : name;
}

std::string VarToStr(const TPlatformVariant& v) {
  if (VarIsClear(v)) return "";
  if (VarIsArray(v)) CastError(v.VType, varString);
  switch (v.VType) {
    case varString:
    case varStrArg:
      return v.Ansi;
    case varOleStr:
      return Utf16ToCp1252(v.Wide);
    case varBoolean:
      return v.Boolean ? "True" : "False";
    case varSingle:
    case varDouble:
      return FloatToStr(v.Real);
    case varCurrency:
      return CurrToStr(v.Real);
    case varDate:
      return DateTimeToStr(v.Real);
    default:
      if (VarIsOrdinal(v)) return std::to_string(v.Integer);
      CastError(v.VType, varString);
  }
}

std::u16string VarToWideStr(const TPlatformVariant& v) {
  if (v.VType == varOleStr) return v.Wide;
  return Cp1252ToUtf16(VarToStr(v));
}

namespace {

// The value as a 64-bit integer; failures name `to` as the type asked for.
std::int64_t IntegerOf(const TPlatformVariant& v, std::uint16_t to) {
  if (v.VType == varBoolean) return v.Boolean ? -1 : 0;  // the class library's True is -1
  if (VarIsOrdinal(v)) return v.Integer;
  if (VarIsFloat(v)) {
    // Rounded as the class library rounds (halves to even).
    const double rounded = std::nearbyint(v.Real);
    if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) CastError(v.VType, to);
    return static_cast<std::int64_t>(rounded);
  }
  std::string text;
  if (TextOf(v, text)) {
    std::int64_t value = 0;
    if (TryStrToInt64(Trimmed(text), value)) return value;
    if (IsTrueText(text)) return -1;
    if (IsFalseText(text)) return 0;
  }
  CastError(v.VType, to);
}

}  // namespace

std::int64_t VarAsInt64(const TPlatformVariant& v) { return IntegerOf(v, varInt64); }

std::int32_t VarAsInteger(const TPlatformVariant& v) {
  const std::int64_t value = IntegerOf(v, varInteger);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    CastError(v.VType, varInteger);
  return static_cast<std::int32_t>(value);
}

double VarAsDouble(const TPlatformVariant& v) {
  if (VarIsFloat(v)) return v.Real;
  if (v.VType == varBoolean) return v.Boolean ? -1 : 0;
  if (VarIsOrdinal(v)) return static_cast<double>(v.Integer);
  std::string text;
  if (TextOf(v, text)) return TextToDouble(text, varDouble);
  CastError(v.VType, varDouble);
}

TDateTime VarAsDateTime(const TPlatformVariant& v) {
  std::string text;
  if (TextOf(v, text)) {
    TDateTime value = 0;
    if (TryStrToDateTime(text, value, *FormatSettingsSnapshot())) return value;
    CastError(v.VType, varDate);
  }
  if (VarIsClear(v) || VarIsArray(v)) CastError(v.VType, varDate);
  return VarAsDouble(v);
}

bool VarAsBoolean(const TPlatformVariant& v) {
  if (v.VType == varBoolean) return v.Boolean;
  if (VarIsOrdinal(v)) return v.Integer != 0;
  if (VarIsFloat(v)) return v.Real != 0;
  std::string text;
  if (TextOf(v, text)) {
    if (IsTrueText(text)) return true;
    if (IsFalseText(text)) return false;
    double number = 0;
    if (TryTextToFloat(text, number, FormatSettingsSnapshot()->DecimalSeparator)) return number != 0;
  }
  CastError(v.VType, varBoolean);
}

std::vector<std::byte> VarToBytes(const TPlatformVariant& v) {
  std::vector<std::byte> bytes;
  if (VarIsArray(v)) {
    bytes.reserve(v.Elements.size());
    for (const TPlatformVariant& element : v.Elements) {
      const std::int64_t b = VarAsInt64(element);
      if (b < 0 || b > 255) CastError(element.VType, varByte);
      bytes.push_back(static_cast<std::byte>(b));
    }
    return bytes;
  }
  const std::string text = VarToStr(v);
  for (char c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

bool VarSameValue(const TPlatformVariant& a, const TPlatformVariant& b) {
  if (VarIsClear(a) || VarIsClear(b)) return VarIsClear(a) && VarIsClear(b);
  if (VarIsArray(a) || VarIsArray(b)) {
    if (!VarIsArray(a) || !VarIsArray(b) || a.Elements.size() != b.Elements.size()) return false;
    for (std::size_t i = 0; i < a.Elements.size(); ++i)
      if (!VarSameValue(a.Elements[i], b.Elements[i])) return false;
    return true;
  }
  try {
    if (VarIsStr(a) && VarIsStr(b)) {
      if (a.VType == varOleStr || b.VType == varOleStr) return VarToWideStr(a) == VarToWideStr(b);
      return a.Ansi == b.Ansi;
    }
    if (a.VType == varBoolean || b.VType == varBoolean) return VarAsBoolean(a) == VarAsBoolean(b);
    if (VarIsOrdinal(a) && VarIsOrdinal(b)) return a.Integer == b.Integer;
    return VarAsDouble(a) == VarAsDouble(b);
  } catch (const EVariantError&) {
    return false;
  }
}

}  // namespace platform
