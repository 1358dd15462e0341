#include "engine/sql/values/compare_values.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/sql/values/common_type.h"
#include "engine/sql/values/convert_value.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/time_stamp.h"
#include "platform/collation.h"

namespace vsx {
namespace {

template <class T>
int Order(T a, T b) noexcept {
  if (a < b) return 1;
  if (b < a) return 2;
  return 0;
}

int CollationCode(int result, int unknownCode) {
  switch (result) {
    case platform::kCstrLessThan:
      return 1;
    case platform::kCstrEqual:
      return 0;
    case platform::kCstrGreaterThan:
      return 2;
    default:
      if (unknownCode == 30045) throw EVSXException::CreateFmt(30045, "Unknown return code: %d", {result});
      throw EVSXException(
          30046,
          "Unicode is not supported by this version of Windows. Please place the Microsoft Layer "
          "for Unicode library (\"unicows.dll\") in the application folder");
  }
}

std::uint32_t Flags(bool caseInsensitive) noexcept {
  return platform::kSortStringSort | (caseInsensitive ? platform::kNormIgnoreCase : 0);
}

// A text buffer and the most characters that may be read from it: the
// comparison's length and the buffer's own size, whichever is smaller (-1:
// up to the terminator).
struct BoundedText {
  const std::byte* at;
  std::int32_t maxChars;
};

std::int32_t CharBound(std::int32_t length, std::int32_t size, std::int32_t charSize) noexcept {
  const std::int32_t sizeChars = size < 0 ? -1 : size / charSize;
  if (length < 0) return sizeChars;
  return sizeChars < 0 ? length : std::min(length, sizeChars);
}

std::string_view AnsiPrefix(const BoundedText& text) noexcept {
  // AnsiTextOf reads up to the terminator for a size below 1.
  if (text.maxChars == 0) return {};
  return AnsiTextOf(text.at, text.maxChars);
}

int CompareAnsi(const BoundedText& a, const BoundedText& b, bool caseInsensitive) {
  return CollationCode(platform::CompareStringA(Flags(caseInsensitive), AnsiPrefix(a), AnsiPrefix(b)), 30045);
}

std::u16string WidePrefix(const BoundedText& text) {
  const std::size_t units = WideLength(text.at, text.maxChars);
  std::u16string result(units, u'\0');
  for (std::size_t i = 0; i < units; ++i)
    result[i] = static_cast<char16_t>(LoadIntegerValue(btWord, text.at + 2 * i));
  return result;
}

int CompareWide(const BoundedText& a, const BoundedText& b, bool caseInsensitive) {
  return CollationCode(platform::CompareStringW(Flags(caseInsensitive), WidePrefix(a), WidePrefix(b)), 30046);
}

int CompareSameType(const std::byte* a, std::int32_t sizeA, const std::byte* b, std::int32_t sizeB,
                    std::uint8_t type, std::int32_t length, bool caseInsensitive) {
  switch (type) {
    case btBytes:
      // A BYTES value fills its buffer and has no terminator of its own:
      // without a bound the collation would run on past the value.
      if (length < 0 && (sizeA < 0 || sizeB < 0))
        throw EVSXException(30507, "Cannot compare BYTES values of unknown size");
      [[fallthrough]];
    case btChar:
    case btString:
      // A length of 0 compares nothing: the texts are equal.
      if (length == 0) return 0;
      return CompareAnsi({a, CharBound(length, sizeA, 1)}, {b, CharBound(length, sizeB, 1)}, caseInsensitive);
    case btWideChar:
    case btWideString:
      return CompareWide({a, CharBound(length, sizeA, 2)}, {b, CharBound(length, sizeB, 2)}, caseInsensitive);
    case btShortint:
    case btSmallint:
    case btInteger:
    case btLargeint:
    case btDate:
    case btTime:
      return Order(LoadIntegerValue(type, a), LoadIntegerValue(type, b));
    case btByte:
    case btWord:
    case btCardinal:
      return Order(LoadIntegerValue(type, a), LoadIntegerValue(type, b));  // zero-extended
    case btDateTime: {
      const TVSXTimeStamp x = LoadTimeStamp(a);
      const TVSXTimeStamp y = LoadTimeStamp(b);
      return x.Date != y.Date ? Order(x.Date, y.Date) : Order(x.Time, y.Time);
    }
    case btSingle:
    case btFloat:
    case btExtended:
    case btCurrency:
      return Order(LoadFloatValue(type, a), LoadFloatValue(type, b));
    case btLogical:
      return Order(LoadIntegerValue(type, a) != 0, LoadIntegerValue(type, b) != 0);
    default:
      throw EVSXException::CreateFmt(30047, "Unknown DataType: '%s'", {BaseTypeName(type)});
  }
}

}  // namespace

int CompareValueBuffers(const std::byte* buffer1, const std::byte* buffer2, std::uint8_t type1,
                        std::uint8_t type2, bool isNull1, bool isNull2, std::int32_t length,
                        bool caseInsensitive, std::uint32_t) {
  return CompareSizedValueBuffers(buffer1, -1, buffer2, -1, type1, type2, isNull1, isNull2, length,
                                  caseInsensitive);
}

int CompareSizedValueBuffers(const std::byte* buffer1, std::int32_t size1, const std::byte* buffer2,
                             std::int32_t size2, std::uint8_t type1, std::uint8_t type2, bool isNull1,
                             bool isNull2, std::int32_t length, bool caseInsensitive) {
  if (isNull1 || isNull2) return isNull1 && isNull2 ? 5 : (isNull1 ? 3 : 4);
  if (type1 == type2 && type1 != btMemo && type1 != btWideMemo) {
    if (buffer1 == nullptr || buffer2 == nullptr) throw EVSXException(30140, "Value is Null");
    return CompareSameType(buffer1, size1, buffer2, size2, type1, length, caseInsensitive);
  }
  // Memos compare as texts, so a memo goes through promotion even against a memo.
  const std::uint8_t common = CommonBaseType(type1, type2, true);
  if (common == 0) {
    throw EVSXException::CreateFmt(30044, "Cannot compare Incompatible DataTypes: '%s' and '%s'",
                                   {BaseTypeName(type1), BaseTypeName(type2)});
  }
  TVSXValueBytes converted1, converted2;
  if (buffer1 != nullptr && type1 != common) {
    ConvertValueInto(buffer1, -1, type1, common, converted1);
    buffer1 = converted1.Data();
    size1 = converted1.Size();
  }
  if (buffer2 != nullptr && type2 != common) {
    ConvertValueInto(buffer2, -1, type2, common, converted2);
    buffer2 = converted2.Data();
    size2 = converted2.Size();
  }
  if (buffer1 == nullptr || buffer2 == nullptr) throw EVSXException(30140, "Value is Null");
  return CompareSameType(buffer1, size1, buffer2, size2, common, length, caseInsensitive);
}

int AsciiTextsEqual(const std::byte* a, std::int32_t sizeA, const std::byte* b, std::int32_t sizeB,
                    bool caseInsensitive) noexcept {
  if (a == nullptr || b == nullptr) return -1;
  const std::string_view x = AnsiTextOf(a, sizeA);
  const std::string_view y = AnsiTextOf(b, sizeB);
  bool differ = x.size() != y.size();
  for (std::size_t i = 0; i < x.size() || i < y.size(); ++i) {
    const auto cx = static_cast<unsigned char>(i < x.size() ? x[i] : 0);
    const auto cy = static_cast<unsigned char>(i < y.size() ? y[i] : 0);
    // Beyond ASCII the collation equates other spellings; it decides then.
    if (cx >= 0x80 || cy >= 0x80) return -1;
    if (differ || cx == cy) continue;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    differ = !caseInsensitive || lower(cx) != lower(cy);
  }
  return differ ? 0 : 1;
}

int CompareValueBuffersAsInt(const std::byte* buffer1, const std::byte* buffer2, std::uint8_t type1,
                             std::uint8_t type2, bool isNull1, bool isNull2, std::int32_t length,
                             bool caseInsensitive, std::uint32_t locale) {
  switch (CompareValueBuffers(buffer1, buffer2, type1, type2, isNull1, isNull2, length, caseInsensitive,
                              locale)) {
    case 1:
    case 3:
      return -1;
    case 2:
    case 4:
      return 1;
    default:
      return 0;
  }
}

}  // namespace vsx
