// platform/float_format.cpp
#include "platform/float_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace platform {
namespace {

// A non-negative finite value as decimal digits: value = 0.d1d2d3... x 10^point.
// Taken from the shortest text that reads back as the same double, so that
// 2.675 rounds as the 2.675 the user sees.
struct Decimal {
  std::string digits;  // no leading zeros; empty for zero
  int point = 0;
};

Decimal ToDecimal(double magnitude) {
  Decimal d;
  if (magnitude == 0) return d;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = text.find('e');
  for (char c : text.substr(0, ePos))
    if (c >= '0' && c <= '9') d.digits.push_back(c);
  int exponent = 0;
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  d.point = exponent + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` leading digits, rounding halves away from zero.
void RoundTo(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
      d.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[static_cast<std::size_t>(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

void RoundToDecimals(Decimal& d, int decimals) { RoundTo(d, d.point + decimals); }

// The integer digits ("" for none) and `count` fraction digits of d.
std::string IntegerDigits(const Decimal& d) {
  if (d.point <= 0) return "";
  std::string result = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.point)));
  result.append(static_cast<std::size_t>(d.point) - result.size(), '0');
  return result;
}

std::string FractionDigits(const Decimal& d, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    const int index = d.point + i;
    result += index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
  }
  return result;
}

std::string Grouped(const std::string& integer, char separator) {
  std::string result;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) result += separator;
    result += integer[i];
  }
  return result;
}

std::string ExponentText(int exponent, bool alwaysSign, int minDigits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  if (exponent < 0) return "-" + digits;
  return alwaysSign ? "+" + digits : digits;
}

// --- FormatFloat ---------------------------------------------------------

struct Picture {
  std::string_view text;
  int intPlaceholders = 0;
  int minIntDigits = 0;
  int fracPlaceholders = 0;
  int minFracDigits = 0;
  bool thousands = false;
  bool scientific = false;
  bool exponentAlwaysSigned = false;
  int exponentDigits = 0;
};

bool IsQuote(char c) { return c == '"' || c == '\''; }

Picture ReadPicture(std::string_view text) {
  Picture p;
  p.text = text;
  bool afterPoint = false;
  bool seenZero = false;
  int placeholdersFromFirstZero = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c)) {
      const std::size_t close = text.find(c, i + 1);
      i = close == std::string_view::npos ? text.size() : close;
      continue;
    }
    if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
      if (p.scientific) continue;
      p.scientific = true;
      p.exponentAlwaysSigned = text[i + 1] == '+';
      i += 2;
      while (i < text.size() && text[i] == '0') {
        ++p.exponentDigits;
        ++i;
      }
      --i;
      continue;
    }
    if (p.scientific) continue;  // digits after the exponent belong to it
    if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      p.thousands = true;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++p.fracPlaceholders;
        if (c == '0') p.minFracDigits = p.fracPlaceholders;
      } else {
        ++p.intPlaceholders;
        if (c == '0') seenZero = true;
        if (seenZero) ++placeholdersFromFirstZero;
      }
    }
  }
  p.minIntDigits = placeholdersFromFirstZero;
  return p;
}

std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (IsQuote(format[i])) {
      const std::size_t close = format.find(format[i], i + 1);
      i = close == std::string_view::npos ? format.size() - 1 : close;
      continue;
    }
    if (format[i] == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
      if (sections.size() == 2) break;  // a third section runs to the end
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

// The value's digits as the picture will write them: integer and fraction
// digits, and the exponent when scientific.
struct Digits {
  std::string integer;
  std::string fraction;
  int exponent = 0;
  bool zero = true;
};

Digits DigitsFor(const Picture& p, double magnitude) {
  Decimal d = ToDecimal(magnitude);
  Digits out;
  if (p.scientific) {
    const int intCount = std::max(p.intPlaceholders, 1);
    RoundTo(d, intCount + p.fracPlaceholders);
    out.zero = d.digits.empty();
    out.exponent = out.zero ? 0 : d.point - intCount;
    d.point = intCount;
  } else {
    RoundToDecimals(d, p.fracPlaceholders);
    out.zero = d.digits.empty();
  }
  out.integer = IntegerDigits(d);
  if (static_cast<int>(out.integer.size()) < p.minIntDigits)
    out.integer.insert(0, static_cast<std::size_t>(p.minIntDigits) - out.integer.size(), '0');
  out.fraction = FractionDigits(d, p.fracPlaceholders);
  while (static_cast<int>(out.fraction.size()) > p.minFracDigits && out.fraction.back() == '0') out.fraction.pop_back();
  return out;
}

std::string Render(const Picture& p, const Digits& digits, const TFormatSettings& settings) {
  std::string out;
  const int n = static_cast<int>(digits.integer.size());
  int intSeen = 0;
  int fracSeen = 0;
  bool afterPoint = false;
  bool integerWritten = false;
  auto writeIntegerDigit = [&](int j) {
    out += digits.integer[static_cast<std::size_t>(j)];
    if (p.thousands && j < n - 1 && (n - 1 - j) % 3 == 0) out += settings.ThousandSeparator;
  };
  auto writeAllIntegerDigits = [&] {
    if (integerWritten) return;
    for (int j = 0; j < n; ++j) writeIntegerDigit(j);
    integerWritten = true;
  };
  const std::string_view text = p.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c)) {
      const std::size_t close = text.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      out.append(text.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (p.scientific && (c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
      if (p.intPlaceholders == 0) writeAllIntegerDigits();
      out += c;
      out += ExponentText(digits.exponent, p.exponentAlwaysSigned, std::max(p.exponentDigits, 1));
      i += 2;
      while (i < text.size() && text[i] == '0') ++i;
      --i;
      continue;
    }
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (p.intPlaceholders == 0) writeAllIntegerDigits();
      if (!digits.fraction.empty()) out += settings.DecimalSeparator;
      continue;
    }
    if (c == ',' && !afterPoint) continue;
    if (c == '0' || c == '#') {
      if (afterPoint) {
        if (fracSeen < static_cast<int>(digits.fraction.size())) out += digits.fraction[static_cast<std::size_t>(fracSeen)];
        ++fracSeen;
        continue;
      }
      // Placeholder k takes digit n - P + k; the first one also takes any surplus.
      const int first = n - p.intPlaceholders + intSeen;
      if (intSeen == 0) {
        for (int j = 0; j <= first && j < n; ++j) writeIntegerDigit(j);
      } else if (first >= 0 && first < n) {
        writeIntegerDigit(first);
      }
      ++intSeen;
      if (intSeen == p.intPlaceholders) integerWritten = true;
      continue;
    }
    out += c;
  }
  if (p.intPlaceholders == 0) writeAllIntegerDigits();
  return out;
}

}  // namespace

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
  if (format.empty() || !std::isfinite(value)) return FloatToStrF(value, ffGeneral, 15, 0, settings);
  const std::vector<std::string_view> sections = Sections(format);
  const Picture positive = ReadPicture(sections[0]);
  const Digits asPositive = DigitsFor(positive, std::fabs(value));
  if (asPositive.zero) {
    if (sections.size() > 2 && !sections[2].empty()) {
      const Picture zero = ReadPicture(sections[2]);
      return Render(zero, DigitsFor(zero, 0), settings);
    }
    return Render(positive, asPositive, settings);
  }
  if (value < 0) {
    if (sections.size() > 1 && !sections[1].empty()) {
      const Picture negative = ReadPicture(sections[1]);
      return Render(negative, DigitsFor(negative, std::fabs(value)), settings);
    }
    std::string text(1, '-');
    text += Render(positive, asPositive, settings);
    return text;
  }
  return Render(positive, asPositive, settings);
}

std::string FormatFloat(std::string_view format, double value) {
  return FormatFloat(format, value, *FormatSettingsSnapshot());
}

std::string FloatToStrF(double value, TFloatFormat style, int precision, int digits,
                        const TFormatSettings& settings) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::clamp(precision, 1, 15);
  const bool negative = value < 0;
  Decimal d = ToDecimal(std::fabs(value));
  const char point = settings.DecimalSeparator;
  if ((style == ffFixed || style == ffNumber || style == ffCurrency) && d.point > precision) style = ffGeneral;

  if (style == ffGeneral || style == ffExponent) {
    RoundTo(d, precision);
    if (d.digits.empty() && style == ffGeneral) return "0";
    const int exponent = d.digits.empty() ? 0 : d.point - 1;
    std::string out = negative ? "-" : "";
    if (style == ffGeneral && exponent < precision && exponent >= -5) {
      const std::string integer = IntegerDigits(d);
      out += integer.empty() ? "0" : integer;
      const std::string fraction = d.point < static_cast<int>(d.digits.size())
                                       ? FractionDigits(d, static_cast<int>(d.digits.size()) - d.point)
                                       : "";
      if (!fraction.empty()) out += point + fraction;
      return out;
    }
    std::string mantissa = d.digits.empty() ? "0" : d.digits;
    if (style == ffExponent) mantissa.resize(static_cast<std::size_t>(precision), '0');
    out += mantissa[0];
    if (mantissa.size() > 1) out += point + mantissa.substr(1);
    out += 'E';
    out += ExponentText(exponent, style == ffExponent, digits);
    return out;
  }

  digits = std::clamp(digits, 0, 18);
  RoundToDecimals(d, digits);
  std::string integer = IntegerDigits(d);
  if (integer.empty()) integer.push_back('0');
  if (style != ffFixed) integer = Grouped(integer, settings.ThousandSeparator);
  std::string number = integer;
  if (digits > 0) number += point + FractionDigits(d, digits);
  const bool showMinus = negative && !d.digits.empty();
  if (style != ffCurrency) return showMinus ? "-" + number : number;

  const std::string& sym = settings.CurrencyString;
  if (!showMinus) {
    switch (settings.CurrencyFormat) {
      case 1: return number + sym;
      case 2: return sym + " " + number;
      case 3: return number + " " + sym;
      default: return sym + number;
    }
  }
  switch (settings.NegCurrFormat) {
    case 1: return "-" + sym + number;
    case 2: return sym + "-" + number;
    case 3: return sym + number + "-";
    case 4: return "(" + number + sym + ")";
    case 5: return "-" + number + sym;
    case 6: return number + "-" + sym;
    case 7: return number + sym + "-";
    case 8: return "-" + number + " " + sym;
    case 9: return "-" + sym + " " + number;
    case 10: return number + " " + sym + "-";
    case 11: return sym + " " + number + "-";
    case 12: return sym + " -" + number;
    case 13: return number + "- " + sym;
    case 14: return "(" + sym + " " + number + ")";
    case 15: return "(" + number + " " + sym + ")";
    default: return "(" + sym + number + ")";
  }
}

std::string FloatToStrF(double value, TFloatFormat style, int precision, int digits) {
  return FloatToStrF(value, style, precision, digits, *FormatSettingsSnapshot());
}

}  // namespace platform
