// Test helpers: values of any base type written as short literals, and value
// buffers rendered back as text, so conversion and arithmetic cases fit in
// tables.
//   texts 1, 3, 19 and BLOB 18   the bytes as written (Windows-1252)
//   wide texts 2, 4, 20          UTF-8 in the literal, UTF-16 in the value
//   integers 5-11                decimal, cut to the type's width
//   floats 12-14, CURRENCY 22    decimal, "nan", "inf"
//   DATE 15                      "2007-03-15", "empty" or "#<day number>"
//   TIME 16                      "13:45:30.000" or "#<milliseconds>"
//   DATETIME 17                  "<date> <time>" in the forms above
//   LOGICAL 21                   "true" or "false"
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/time_stamp.h"
#include "platform/code_page.h"
#include "platform/date_time.h"

namespace vsx::testing {

inline constexpr std::int32_t kEmptyDay = std::numeric_limits<std::int32_t>::min();

inline std::int32_t ParseDay(std::string_view text) {
  if (text == "empty") return kEmptyDay;
  if (text[0] == '#')
    return static_cast<std::int32_t>(std::strtoll(std::string(text.substr(1)).c_str(), nullptr, 10));
  const int y = std::atoi(std::string(text.substr(0, 4)).c_str());
  const int m = std::atoi(std::string(text.substr(5, 2)).c_str());
  const int d = std::atoi(std::string(text.substr(8, 2)).c_str());
  return static_cast<std::int32_t>(platform::DateToDayCount(y, m, d));
}

inline std::int32_t ParseTime(std::string_view text) {
  if (text[0] == '#')
    return static_cast<std::int32_t>(std::strtoll(std::string(text.substr(1)).c_str(), nullptr, 10));
  const int h = std::atoi(std::string(text.substr(0, 2)).c_str());
  const int n = std::atoi(std::string(text.substr(3, 2)).c_str());
  const int s = std::atoi(std::string(text.substr(6, 2)).c_str());
  const int z = text.size() > 9 ? std::atoi(std::string(text.substr(9, 3)).c_str()) : 0;
  return ((h * 60 + n) * 60 + s) * 1000 + z;
}

inline void MakeValue(std::uint8_t type, std::string_view literal, TVSXValueBytes& out) {
  switch (type) {
    case btChar:
    case btString:
    case btMemo:
    case btBlob:
      out.AssignAnsi(literal);
      return;
    case btWideChar:
    case btWideString:
    case btWideMemo:
      out.AssignWide(platform::Utf8ToUtf16(literal));
      return;
    case btSingle:
    case btFloat:
    case btExtended:
    case btCurrency: {
      long double v = std::strtold(std::string(literal).c_str(), nullptr);
      StoreFloatValue(type, out.Allocate(GetBaseTypeDataSize(type, 0)), v);
      return;
    }
    case btDate:
      StoreIntegerValue(type, out.Allocate(4), ParseDay(literal));
      return;
    case btTime:
      StoreIntegerValue(type, out.Allocate(4), ParseTime(literal));
      return;
    case btDateTime: {
      const std::size_t space = literal.find(' ');
      StoreTimeStamp(out.Allocate(8),
                     TVSXTimeStamp{ParseDay(literal.substr(0, space)), ParseTime(literal.substr(space + 1))});
      return;
    }
    case btLogical:
      StoreIntegerValue(type, out.Allocate(2), literal == "true" ? -1 : 0);
      return;
    default: {
      std::int64_t v = 0;
      if (!literal.empty() && literal[0] == '-') {
        v = std::strtoll(std::string(literal).c_str(), nullptr, 10);
      } else {
        v = static_cast<std::int64_t>(std::strtoull(std::string(literal).c_str(), nullptr, 10));
      }
      StoreIntegerValue(type, out.Allocate(GetBaseTypeDataSize(type, 0)), v);
      return;
    }
  }
}

inline std::string RenderDay(std::int32_t day) {
  if (day == kEmptyDay) return "empty";
  platform::DateParts parts{};
  if (!platform::TryDayCountToDate(day, parts)) return "#" + std::to_string(day);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
  return buffer;
}

inline std::string RenderTime(std::int32_t ms) {
  if (ms < 0 || ms >= 86400000) return "#" + std::to_string(ms);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return buffer;
}

inline std::string RenderFloat(long double v) {
  if (std::isnan(v)) return "nan";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v));
  return std::string(buffer, result.ptr);
}

inline std::string Render(std::uint8_t type, const std::byte* at, std::int32_t size) {
  switch (type) {
    case btChar:
    case btString:
      return std::string(AnsiTextOf(at, size));
    case btWideChar:
    case btWideString:
      return platform::Utf16ToUtf8(WideTextOf(at, size));
    case btBlob: {
      std::string hex;
      for (std::int32_t i = 0; i < size; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", static_cast<unsigned>(at[i]));
        hex += b;
      }
      return hex;
    }
    case btSingle: {
      char buffer[64];
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(LoadFloatValue(type, at)));
      return std::string(buffer, result.ptr);
    }
    case btFloat:
    case btExtended:
    case btCurrency:
      return RenderFloat(LoadFloatValue(type, at));
    case btDate:
      return RenderDay(static_cast<std::int32_t>(LoadIntegerValue(type, at)));
    case btTime:
      return RenderTime(static_cast<std::int32_t>(LoadIntegerValue(type, at)));
    case btDateTime: {
      const TVSXTimeStamp stamp = LoadTimeStamp(at);
      return RenderDay(stamp.Date) + " " + RenderTime(stamp.Time);
    }
    case btLogical:
      return LoadIntegerValue(type, at) != 0 ? "true" : "false";
    default:
      return std::to_string(LoadIntegerValue(type, at));
  }
}

}  // namespace vsx::testing
