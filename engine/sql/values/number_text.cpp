#include "engine/sql/values/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vsx {
namespace {

constexpr int kGeneralPrecision = 15;

bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// x rounded half to even, whatever the floating-point rounding mode.
long double RoundHalfEvenLong(long double x) noexcept {
  const long double lower = std::floor(x);
  const long double diff = x - lower;
  if (diff > 0.5L) return lower + 1;
  if (diff < 0.5L) return lower;
  return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

}  // namespace

std::string FloatToStr(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", kGeneralPrecision - 1, value);
  const std::string_view text(buffer);
  const bool negative = text[0] == '-';
  const std::size_t mantissaStart = negative ? 1 : 0;
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (std::size_t i = mantissaStart; i < ePos; ++i) {
    if (IsDigit(text[i])) digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(buffer + ePos + 1);  // of the first digit
  std::string out = negative ? "-" : "";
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

bool TryTextToFloat(std::string_view text, char decimalSeparator, long double& value) noexcept {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  char normal[128];
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 >= sizeof normal) return false;
    normal[n++] = c;
    return true;
  };
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-' && !put('-')) return false;
    ++i;
  }
  bool anyDigit = false;
  bool seenSeparator = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      anyDigit = true;
      if (!put(c)) return false;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
      if (!put('.')) return false;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (i < end && (text[i] == 'E' || text[i] == 'e')) {
    if (!put('e')) return false;
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      if (!put(text[i])) return false;
      ++i;
    }
    bool exponentDigit = false;
    for (; i < end && IsDigit(text[i]); ++i) {
      exponentDigit = true;
      if (!put(text[i])) return false;
    }
    if (!exponentDigit) return false;
  }
  if (i != end) return false;
  long double parsed = 0;
  const auto result = std::from_chars(normal, normal + n, parsed);
  if (result.ec != std::errc() || result.ptr != normal + n) return false;
  value = parsed;
  return true;
}

bool TryFloatToCurrencyUnits(long double value, std::int64_t& units) noexcept {
  if (!std::isfinite(value)) return false;
  const long double scaled = RoundHalfEvenLong(value * 10000.0L);
  if (scaled >= 9223372036854775808.0L || scaled < -9223372036854775808.0L) return false;
  units = static_cast<std::int64_t>(scaled);
  return true;
}

bool TryCurrToStr(long double value, char decimalSeparator, std::string& text) {
  std::int64_t units = 0;
  if (!TryFloatToCurrencyUnits(value, units)) return false;
  const bool negative = units < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += decimalSeparator;
    text += digits;
  }
  return true;
}

bool TryStrToCurr(std::string_view text, char decimalSeparator, double& value) noexcept {
  long double parsed = 0;
  std::int64_t units = 0;
  if (!TryTextToFloat(text, decimalSeparator, parsed) || !TryFloatToCurrencyUnits(parsed, units))
    return false;
  value = static_cast<double>(static_cast<long double>(units) / 10000.0L);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = hex ? UINT64_MAX : 9223372036854775808ULL;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (IsDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    const unsigned base = hex ? 16 : 10;
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  if (!hex && !negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) return false;
  // Two's complement throughout: "$FFFFFFFFFFFFFFFF" is -1, "-9223372036854775808" the lowest value.
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

}  // namespace vsx
