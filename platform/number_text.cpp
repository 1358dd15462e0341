// platform/number_text.cpp
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/exception.h"

namespace platform {
namespace {

constexpr int kPrecision = 15;
// The largest amount the 64-bit, four-decimal currency type holds.
constexpr double kCurrencyLimit = 922337203685477.5807;

double RoundHalfEven(double x) noexcept {
  const double lower = std::floor(x);
  const double diff = x - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

std::string FloatToStr(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buffer[64];
  // d.dddddddddddddde[+-]x, independent of the C locale.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kPrecision - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (char c : text.substr(0, ePos))
    if (c >= '0' && c <= '9') digits.push_back(c);
  int exponent = 0;
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exponent < kPrecision && std::fabs(value) >= 0.00001) {
    if (exponent >= 0) {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole) + decimalSeparator + digits.substr(whole);
      }
    } else {
      out += std::string("0") + decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
             digits;
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) out += decimalSeparator + digits.substr(1);
  out += 'E';
  out += std::to_string(exponent);
  return out;
}

std::string FloatToStr(double value) {
  return FloatToStr(value, FormatSettingsSnapshot()->DecimalSeparator);
}

std::string CurrToStr(double amount, char decimalSeparator) {
  if (!std::isfinite(amount) || std::fabs(amount) > kCurrencyLimit)
    return FloatToStr(amount, decimalSeparator);
  const auto units = static_cast<std::int64_t>(RoundHalfEven(amount * 10000.0));
  const std::uint64_t magnitude =
      units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string out = units < 0 ? "-" : "";
  out += std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += decimalSeparator + fraction;
  return out;
}

std::string CurrToStr(double amount) {
  return CurrToStr(amount, FormatSettingsSnapshot()->DecimalSeparator);
}

bool TryTextToFloat(std::string_view text, double& value, char decimalSeparator) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string normal;
  std::size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      normal += c;
      ++mantissaDigits;
    } else if (c == decimalSeparator && !point) {
      normal += '.';
      point = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < end && (text[i] == 'E' || text[i] == 'e')) {
    normal += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    int exponentDigits = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits) normal += text[i];
    if (exponentDigits == 0) return false;
  }
  if (i != end) return false;
  double result = 0;
  const auto parsed = std::from_chars(normal.data(), normal.data() + normal.size(), result);
  if (parsed.ec != std::errc() || parsed.ptr != normal.data() + normal.size() || !std::isfinite(result))
    return false;
  value = result;
  return true;
}

double StrToFloat(std::string_view text) {
  double value;
  if (!TryTextToFloat(text, value, FormatSettingsSnapshot()->DecimalSeparator))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

bool TryStrToCurr(std::string_view text, double& amount, char decimalSeparator) noexcept {
  double value;
  if (!TryTextToFloat(text, value, decimalSeparator) || std::fabs(value) > kCurrencyLimit) return false;
  amount = RoundHalfEven(value * 10000.0) / 10000.0;
  return true;
}

}  // namespace platform
