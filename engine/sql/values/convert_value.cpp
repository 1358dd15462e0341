#include "engine/sql/values/convert_value.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/storage/base/digit_date_parsing.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/time_stamp.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/date_time_text.h"
#include "platform/exception.h"
#include "platform/format_settings.h"
#include "platform/integer_text.h"
#include "platform/number_text.h"

namespace vsx {
namespace {

constexpr std::int32_t kEmptyDate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMSecsPerDay = 86400000;

bool IsIntegerType(std::uint8_t t) noexcept {
  return t >= btShortint && t <= btCardinal;
}
bool IsFloatType(std::uint8_t t) noexcept {
  return t >= btSingle && t <= btExtended;
}
bool IsAnsiTarget(std::uint8_t t) noexcept {
  return t == btChar || t == btString;
}
bool IsWideTarget(std::uint8_t t) noexcept {
  return t == btWideChar || t == btWideString;
}
bool IsTextSource(std::uint8_t t) noexcept {
  return (t >= btChar && t <= btWideString) || t == btMemo || t == btWideMemo;
}
bool IsWideSource(std::uint8_t t) noexcept {
  return t == btWideChar || t == btWideString || t == btWideMemo;
}

[[noreturn]] void Fail(const char* message) {
  throw platform::EConvertError(message);
}

// The class library's Trunc: a value outside the 64-bit range, or NaN, is an
// invalid operation.
std::int64_t Trunc(long double x) {
  if (std::isnan(x) || x >= 9223372036854775808.0L || x <= -9223372036854775809.0L) {
    Fail("Invalid floating point operation");
  }
  return static_cast<std::int64_t>(x);
}

// Marks a pair without a rule.
struct NoRule {};

class Converter {
 public:
  Converter(const std::byte* data, std::int32_t size, std::uint8_t source, std::uint8_t target,
            TVSXValueBytes& out)
      : m_data(data), m_size(size), m_source(source), m_target(target), m_out(out) {}

  void Run() {
    if (m_source == m_target && !IsTextSource(m_source)) return CopySame();
    if (IsTextSource(m_source)) return FromText();
    if (IsIntegerType(m_source)) return FromInteger(LoadIntegerValue(m_source, m_data));
    if (IsFloatType(m_source)) return FromFloat(LoadFloatValue(m_source, m_data));
    switch (m_source) {
      case btDate:
        return FromDate(LoadIntegerValue(btDate, m_data));
      case btTime:
        return FromTime(static_cast<std::int32_t>(LoadIntegerValue(btTime, m_data)));
      case btDateTime:
        return FromDateTime(LoadTimeStamp(m_data));
      case btLogical:
        return FromLogical(LoadIntegerValue(btLogical, m_data) != 0);
      case btCurrency:
        return FromCurrency(LoadFloatValue(btCurrency, m_data));
      default:
        throw NoRule{};
    }
  }

 private:
  void CopySame() {
    const std::int32_t size = GetBaseTypeDataSize(m_source, 0);
    std::memcpy(m_out.Allocate(size), m_data, static_cast<std::size_t>(size));
  }

  // Texts for string targets; BLOB and the other targets are refused here.
  void WriteText(const std::string& ansi) {
    if (IsAnsiTarget(m_target)) return m_out.AssignAnsi(ansi);
    if (IsWideTarget(m_target)) return m_out.AssignWide(platform::Cp1252ToUtf16(ansi));
    throw NoRule{};
  }
  void WriteInteger(std::int64_t value) {
    StoreIntegerValue(m_target, m_out.Allocate(GetBaseTypeDataSize(m_target, 0)), value);
  }
  void WriteFloat(long double value) {
    if (m_target == btSingle && std::isfinite(value) && std::isinf(static_cast<float>(value))) {
      Fail("Floating point overflow");
    }
    if ((m_target == btFloat || m_target == btCurrency) && std::isfinite(value) &&
        std::isinf(static_cast<double>(value))) {
      Fail("Floating point overflow");
    }
    StoreFloatValue(m_target, m_out.Allocate(GetBaseTypeDataSize(m_target, 0)), value);
  }
  void WriteStamp(std::int32_t date, std::int32_t time) {
    StoreTimeStamp(m_out.Allocate(static_cast<std::int32_t>(kTimeStampSize)), TVSXTimeStamp{date, time});
  }
  void WriteLogical(bool value) { WriteInteger(value ? -1 : 0); }

  static char DecimalSeparator() { return platform::FormatSettingsSnapshot()->DecimalSeparator; }

  void FromText() {
    const bool wide = IsWideSource(m_source);
    if (IsWideTarget(m_target)) {
      return m_out.AssignWide(wide ? WideTextOf(m_data, m_size)
                                   : platform::Cp1252ToUtf16(AnsiTextOf(m_data, m_size)));
    }
    if (m_target == btBlob) {
      return wide ? m_out.AssignWide(WideTextOf(m_data, m_size))
                  : m_out.AssignAnsi(AnsiTextOf(m_data, m_size));
    }
    if (IsAnsiTarget(m_target) && m_source == btMemo && m_size >= 1) {
      std::byte* at = m_out.Allocate(m_size + 1);
      std::memcpy(at, m_data, static_cast<std::size_t>(m_size));
      at[m_size] = std::byte{0};
      return;
    }
    const std::string text =
        wide ? platform::Utf16ToCp1252(WideTextOf(m_data, m_size)) : std::string(AnsiTextOf(m_data, m_size));
    const bool digitGroups = m_source == btChar || m_source == btString;
    if (IsAnsiTarget(m_target)) return m_out.AssignAnsi(text);
    if (IsIntegerType(m_target)) {
      if (m_target == btLargeint && m_source != btMemo && m_source != btWideMemo) {
        std::int64_t value = 0;
        if (!platform::TryStrToInt64(text, value)) Fail("Not a valid integer value");
        return WriteInteger(value);
      }
      return WriteInteger(platform::StrToInt(text));
    }
    if (IsFloatType(m_target)) {
      long double value = 0;
      if (!platform::TryTextToFloat(text, value, '.')) Fail("Not a valid floating point value");
      return WriteFloat(value);
    }
    platform::TDateTime moment = 0;
    switch (m_target) {
      case btCurrency: {
        double value = 0;
        if (!platform::TryStrToCurr(text, value, DecimalSeparator()))
          Fail("Not a valid floating point value");
        return WriteFloat(value);
      }
      case btDate:
        if (!(digitGroups && (TryParseDateTimeDigits(text, moment) || TryParseDateDigits(text, moment))) &&
            !platform::TryStrToDate(text, moment, *platform::FormatSettingsSnapshot())) {
          Fail("Not a valid date");
        }
        return WriteInteger(DateTimeToDayNumber(moment));
      case btTime:
        if (!(digitGroups && TryParseTimeDigits(text, moment)) &&
            !platform::TryStrToTime(text, moment, *platform::FormatSettingsSnapshot())) {
          Fail("Not a valid time");
        }
        return WriteInteger(TimeToMilliseconds(moment));
      case btDateTime: {
        if (!(digitGroups && (TryParseDateTimeDigits(text, moment) || TryParseDateDigits(text, moment))) &&
            !platform::TryStrToDateTime(text, moment, *platform::FormatSettingsSnapshot())) {
          Fail("Not a valid date and time");
        }
        const TVSXTimeStamp stamp = DateTimeToVSXTimeStamp(moment);
        return WriteStamp(stamp.Date, stamp.Time);
      }
      case btLogical: {
        const std::string upper = platform::AnsiUpperCase(text);
        return WriteLogical(upper == "1" || upper == "TRUE");
      }
      default:
        throw NoRule{};
    }
  }

  void FromInteger(std::int64_t value) {
    if (IsIntegerType(m_target)) return WriteInteger(value);
    if (IsFloatType(m_target) || m_target == btCurrency) return WriteFloat(static_cast<long double>(value));
    switch (m_target) {
      case btDate:
      case btTime:
        return WriteInteger(value);  // the low 32 bits
      case btDateTime:
        return WriteStamp(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), 0);
      case btLogical:
        return WriteLogical(value != 0);
      default:
        return WriteText(std::to_string(value));
    }
  }

  void FromFloat(long double value) {
    if (IsIntegerType(m_target)) return WriteInteger(Trunc(value));
    if (IsFloatType(m_target) || m_target == btCurrency) return WriteFloat(value);
    switch (m_target) {
      case btDate:
        return WriteInteger(Trunc(value));
      case btTime:
        return WriteInteger(Trunc(value) % kMSecsPerDay);
      case btDateTime: {
        const std::int64_t days = Trunc(value);
        const long double fraction = value - std::trunc(value);
        return WriteStamp(static_cast<std::int32_t>(static_cast<std::uint32_t>(days)),
                          static_cast<std::int32_t>(Trunc(fraction * kMSecsPerDay)));
      }
      case btLogical:
        return WriteLogical(!std::isnan(value) && value != 0);
      default:
        return WriteText(platform::FloatToStr(value, DecimalSeparator()));
    }
  }

  void FromDate(std::int64_t day) {
    if (IsIntegerType(m_target)) return WriteInteger(day);
    if (IsFloatType(m_target) || m_target == btCurrency) return WriteFloat(static_cast<long double>(day));
    switch (m_target) {
      case btTime:
        return WriteInteger(day % kMSecsPerDay);
      case btDateTime:
        return WriteStamp(static_cast<std::int32_t>(day), 0);
      case btLogical:
        return WriteLogical(day != kEmptyDate);
      default:
        return WriteText(day == kEmptyDate
                             ? std::string()
                             : platform::DateToStr(DayNumberToDateTime(static_cast<std::int32_t>(day))));
    }
  }

  void FromTime(std::int32_t milliseconds) {
    if (IsIntegerType(m_target) || m_target == btDate) return WriteInteger(milliseconds);
    if (IsFloatType(m_target) || m_target == btCurrency) return WriteFloat(milliseconds);
    switch (m_target) {
      case btDateTime:
        return WriteStamp(kEmptyDate, milliseconds);
      case btLogical:
        return WriteLogical(milliseconds != 0);
      default:
        return WriteText(milliseconds == 0 ? std::string()
                                           : platform::TimeToStr(MillisecondsToTime(milliseconds)));
    }
  }

  void FromDateTime(const TVSXTimeStamp& stamp) {
    const bool empty = stamp.Date == kEmptyDate && stamp.Time == 0;
    const long double asFloat =
        static_cast<long double>(stamp.Date == kEmptyDate ? 0 : stamp.Date) + stamp.Time / 86400000.0L;
    if (IsIntegerType(m_target)) return WriteInteger(stamp.Date);
    if (IsFloatType(m_target)) return WriteFloat(asFloat);
    switch (m_target) {
      case btCurrency: {
        std::int64_t units = 0;
        if (!platform::TryFloatToCurrencyUnits(asFloat, units)) Fail("Invalid floating point operation");
        return WriteFloat(static_cast<long double>(units) / 10000.0L);
      }
      case btDate:
        return WriteInteger(stamp.Date);
      case btTime:
        return WriteInteger(stamp.Time);
      case btLogical:
        return WriteLogical(!empty);
      default:
        return WriteText(empty ? std::string() : platform::DateTimeToStr(VSXTimeStampToDateTime(stamp)));
    }
  }

  void FromLogical(bool value) {
    if (IsIntegerType(m_target)) return WriteInteger(value ? 1 : 0);
    if (IsFloatType(m_target)) return WriteFloat(value ? 1.0L : 0.0L);
    if (m_target == btLogical) return WriteLogical(value);
    if (IsAnsiTarget(m_target) || IsWideTarget(m_target)) return WriteText(value ? "True" : "False");
    throw NoRule{};
  }

  void FromCurrency(long double value) {
    if (IsIntegerType(m_target)) return WriteInteger(Trunc(value));
    if (IsFloatType(m_target)) return WriteFloat(value);
    if (m_target == btLogical) return WriteLogical(!std::isnan(value) && value != 0);
    if (IsAnsiTarget(m_target) || IsWideTarget(m_target)) {
      std::string text;
      if (!platform::TryCurrToStr(value, text, DecimalSeparator())) Fail("Invalid floating point operation");
      return WriteText(text);
    }
    throw NoRule{};
  }

  const std::byte* m_data;
  std::int32_t m_size;
  std::uint8_t m_source;
  std::uint8_t m_target;
  TVSXValueBytes& m_out;
};

bool NeverConverted(std::uint8_t source, std::uint8_t target) noexcept {
  const bool badSource =
      source == 0 || source > btVarBytes || source == btBlob || source == btBytes || source == btVarBytes;
  const bool badTarget = target == 0 || target > btVarBytes || target == btMemo || target == btWideMemo ||
                         target == btBytes || target == btVarBytes;
  return badSource || badTarget;
}

[[noreturn]] void RaiseCast(int code, std::uint8_t source, std::uint8_t target) {
  throw EVSXException::CreateFmt(code, "Cannot cast from '%s' to '%s'",
                                 {BaseTypeName(source), BaseTypeName(target)});
}

}  // namespace

void ConvertValueInto(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                      std::uint8_t targetType, TVSXValueBytes& out) {
  if (NeverConverted(sourceType, targetType)) RaiseCast(30052, sourceType, targetType);
  try {
    Converter(data, size, sourceType, targetType, out).Run();
  } catch (const NoRule&) {
    RaiseCast(30052, sourceType, targetType);
  } catch (const EVSXException&) {
    throw;
  } catch (const std::exception&) {
    RaiseCast(30051, sourceType, targetType);
  }
}

std::byte* ConvertValue(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                        std::uint8_t targetType, std::int32_t& newSize) {
  TVSXValueBytes out;
  ConvertValueInto(data, size, sourceType, targetType, out);
  newSize = out.Size();
  return out.ReleaseToEngineBlock();
}

std::byte* ConvertValueData(const std::byte* data, std::int32_t size, std::uint8_t sourceType,
                            std::uint8_t targetType) {
  std::int32_t newSize = 0;
  return ConvertValue(data, size, sourceType, targetType, newSize);
}

}  // namespace vsx
