// platform/number_text.cpp
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/exception.h"
#include "platform/format_settings.h"
#include "platform/round_half_even.h"

namespace platform {
namespace {

constexpr int kGeneralPrecision = 15;
constexpr long double kUnitsPerAmount = 10000.0L;

bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

char SeparatorInForce() {
  return FormatSettingsSnapshot()->DecimalSeparator;
}

// The number of a well-formed text (see the header) in the C form from_chars
// reads ("-12.5e3"), or false when the text is not one.
bool TryNormalNumber(std::string_view text, char decimalSeparator, std::string& normal) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  normal.clear();
  normal.reserve(end - i);
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  bool anyDigit = false;
  bool seenSeparator = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      anyDigit = true;
      normal += c;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
      normal += '.';
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (i < end && (text[i] == 'E' || text[i] == 'e')) {
    normal += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    bool exponentDigit = false;
    for (; i < end && IsDigit(text[i]); ++i) {
      exponentDigit = true;
      normal += text[i];
    }
    if (!exponentDigit) return false;
  }
  return i == end;
}

// Parsed straight into the target type: reading an extended and narrowing
// it would round twice.
template <class Float>
bool TryTextToFloatOf(std::string_view text, Float& value, char decimalSeparator) noexcept {
  try {
    std::string normal;
    if (!TryNormalNumber(text, decimalSeparator, normal)) return false;
    Float parsed = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
    if (result.ec != std::errc() || result.ptr != normal.data() + normal.size() || !std::isfinite(parsed))
      return false;
    value = parsed;
    return true;
  } catch (...) {  // no memory for the copy
    return false;
  }
}

}  // namespace

std::string FloatToStr(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, kGeneralPrecision - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (char c : text.substr(0, ePos))
    if (IsDigit(c)) digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;  // of the first digit
  const std::size_t exponentStart = ePos + (text[ePos + 1] == '+' ? 2 : 1);
  std::from_chars(text.data() + exponentStart, text.data() + text.size(), exponent);

  std::string out = value < 0 ? "-" : "";
  if (exponent >= kGeneralPrecision || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto integerDigits = static_cast<std::size_t>(exponent + 1);
  if (digits.size() <= integerDigits) {
    out += digits;
    out.append(integerDigits - digits.size(), '0');
  } else {
    out.append(digits, 0, integerDigits);
    out += decimalSeparator;
    out.append(digits, integerDigits, std::string::npos);
  }
  return out;
}

std::string FloatToStr(long double value) {
  return FloatToStr(value, SeparatorInForce());
}

bool TryTextToFloat(std::string_view text, long double& value, char decimalSeparator) noexcept {
  return TryTextToFloatOf(text, value, decimalSeparator);
}

bool TryTextToFloat(std::string_view text, double& value, char decimalSeparator) noexcept {
  return TryTextToFloatOf(text, value, decimalSeparator);
}

double StrToFloat(std::string_view text) {
  double value;
  if (!TryTextToFloat(text, value, SeparatorInForce()))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

bool TryFloatToCurrencyUnits(long double amount, std::int64_t& units) noexcept {
  if (!std::isfinite(amount)) return false;
  const long double scaled = RoundHalfEven(amount * kUnitsPerAmount);
  if (scaled >= 9223372036854775808.0L || scaled < -9223372036854775808.0L) return false;
  units = static_cast<std::int64_t>(scaled);
  return true;
}

bool TryCurrToStr(long double amount, std::string& text, char decimalSeparator) {
  std::int64_t units = 0;
  if (!TryFloatToCurrencyUnits(amount, units)) return false;
  const bool negative = units < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  if (const std::uint64_t fraction = magnitude % 10000; fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += decimalSeparator;
    text += digits;
  }
  return true;
}

std::string CurrToStr(long double amount, char decimalSeparator) {
  std::string text;
  return TryCurrToStr(amount, text, decimalSeparator) ? text : FloatToStr(amount, decimalSeparator);
}

std::string CurrToStr(long double amount) {
  return CurrToStr(amount, SeparatorInForce());
}

bool TryStrToCurr(std::string_view text, double& amount, char decimalSeparator) noexcept {
  long double parsed = 0;
  std::int64_t units = 0;
  if (!TryTextToFloat(text, parsed, decimalSeparator) || !TryFloatToCurrencyUnits(parsed, units))
    return false;
  amount = static_cast<double>(static_cast<long double>(units) / kUnitsPerAmount);
  return true;
}

}  // namespace platform
