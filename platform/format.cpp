#include "platform/format.h"

#include <cstdio>
#include <vector>

#include "platform/exception.h"

namespace platform {
namespace {

[[noreturn]] void Invalid(std::string_view pattern) {
  throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

struct Spec {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

std::string Pad(std::string text, const Spec& spec) {
  if (spec.width > 0 && static_cast<int>(text.size()) < spec.width) {
    const std::string fill(static_cast<std::size_t>(spec.width) - text.size(), ' ');
    text = spec.leftAlign ? text + fill : fill + text;
  }
  return text;
}

// Digits of an integer with the class library's meaning of precision: a minimum
// digit count, zeros inserted after the sign.
std::string FormatInteger(bool negative, std::uint64_t magnitude, int base, const Spec& spec) {
  std::string digits;
  const char* alphabet = "0123456789ABCDEF";
  do {
    digits.insert(digits.begin(), alphabet[magnitude % static_cast<unsigned>(base)]);
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude != 0);
  if (spec.precision > static_cast<int>(digits.size())) {
    digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

std::string FormatFloat(double value, const Spec& spec) {
  char buffer[512];
  int precision = spec.precision;
  switch (spec.type) {
    case 'e':
      std::snprintf(buffer, sizeof buffer, "%.*E",
                    precision < 0 ? 14
                                  : (precision > 18      ? 18
                                     : precision - 1 < 0 ? 0
                                                         : precision - 1),
                    value);
      break;
    case 'f':
      std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : (precision > 18 ? 18 : precision),
                    value);
      break;
    case 'g':
      std::snprintf(buffer, sizeof buffer, "%.*G", precision < 0 ? 15 : (precision == 0 ? 1 : precision),
                    value);
      break;
    default: {  // n and m: fixed with thousands separators
      std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : (precision > 18 ? 18 : precision),
                    value);
      std::string text(buffer);
      const bool negative = !text.empty() && text[0] == '-';
      std::size_t start = negative ? 1 : 0;
      std::size_t dot = text.find('.');
      std::size_t intEnd = dot == std::string::npos ? text.size() : dot;
      for (std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(intEnd) - 3;
           pos > static_cast<std::ptrdiff_t>(start); pos -= 3) {
        text.insert(static_cast<std::size_t>(pos), 1, ',');
      }
      return text;
    }
  }
  return buffer;
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  const std::vector<const FormatArg*> list = [&] {
    std::vector<const FormatArg*> v;
    for (const FormatArg& a : args) v.push_back(&a);
    return v;
  }();
  std::size_t nextArg = 0;
  auto takeArg = [&]() -> const FormatArg::Value& {
    if (nextArg >= list.size()) Invalid(pattern);
    return list[nextArg++]->value();
  };
  auto takeCount = [&]() -> int {
    const FormatArg::Value& v = takeArg();
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<int>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<int>(*u);
    Invalid(pattern);
  };

  std::string out;
  std::size_t i = 0;
  const std::size_t n = pattern.size();
  while (i < n) {
    const char ch = pattern[i];
    if (ch != '%') {
      out.push_back(ch);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) Invalid(pattern);
    if (pattern[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    Spec spec;
    // Optional "index:" or width; both are digit runs, told apart by the colon.
    auto readNumber = [&](int& target) -> bool {
      if (i < n && pattern[i] == '*') {
        target = takeCount();
        ++i;
        return true;
      }
      bool any = false;
      long value = 0;
      while (i < n && pattern[i] >= '0' && pattern[i] <= '9') {
        value = value * 10 + (pattern[i] - '0');
        if (value > 100000) Invalid(pattern);
        ++i;
        any = true;
      }
      if (any) target = static_cast<int>(value);
      return any;
    };
    int number = -1;
    if (readNumber(number) && i < n && pattern[i] == ':') {
      nextArg = static_cast<std::size_t>(number);
      ++i;
      number = -1;
    }
    if (number < 0) {
      if (i < n && pattern[i] == '-') {
        spec.leftAlign = true;
        ++i;
      }
      readNumber(spec.width);
    } else {
      spec.width = number;
    }
    if (i < n && pattern[i] == '.') {
      ++i;
      spec.precision = 0;
      readNumber(spec.precision);
    }
    if (i >= n) Invalid(pattern);
    spec.type = static_cast<char>(pattern[i] | 0x20);  // types are case-insensitive
    ++i;

    const FormatArg::Value& arg = takeArg();
    std::string text;
    switch (spec.type) {
      case 'd':
      case 'u':
      case 'x': {
        const int base = spec.type == 'x' ? 16 : 10;
        if (const auto* s = std::get_if<std::int64_t>(&arg)) {
          if (spec.type == 'd') {
            const bool negative = *s < 0;
            const std::uint64_t magnitude =
                negative ? (~static_cast<std::uint64_t>(*s) + 1) : static_cast<std::uint64_t>(*s);
            text = FormatInteger(negative, magnitude, base, spec);
          } else {
            // u and x show the bits of a 32-bit value as unsigned, as the class library does.
            const std::uint64_t bits = (*s >= INT32_MIN && *s <= INT32_MAX) ? static_cast<std::uint32_t>(*s)
                                                                            : static_cast<std::uint64_t>(*s);
            text = FormatInteger(false, bits, base, spec);
          }
        } else if (const auto* u = std::get_if<std::uint64_t>(&arg)) {
          text = FormatInteger(false, *u, base, spec);
        } else {
          Invalid(pattern);
        }
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const auto* d = std::get_if<double>(&arg);
        if (!d) Invalid(pattern);
        text = FormatFloat(*d, spec);
        break;
      }
      case 's': {
        if (const auto* s = std::get_if<std::string>(&arg)) {
          text = *s;
        } else if (const auto* c = std::get_if<char>(&arg)) {
          text = std::string(1, *c);
        } else {
          Invalid(pattern);
        }
        if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < text.size())
          text.resize(static_cast<std::size_t>(spec.precision));
        break;
      }
      case 'c': {
        const auto* c = std::get_if<char>(&arg);
        if (!c) Invalid(pattern);
        text = std::string(1, *c);
        break;
      }
      case 'p': {
        const auto* p = std::get_if<FormatArg::Pointer>(&arg);
        if (!p) Invalid(pattern);
        Spec hex;
        hex.precision = 16;
        text = FormatInteger(false, reinterpret_cast<std::uintptr_t>(p->value), 16, hex);
        break;
      }
      default:
        Invalid(pattern);
    }
    out += Pad(std::move(text), spec);
  }
  return out;
}

}  // namespace platform
