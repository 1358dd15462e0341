// platform/integer_text.cpp
#include "platform/integer_text.h"

#include <string>

#include "platform/exception.h"

namespace platform {
namespace {

// The text's value as a bit pattern of the given width (see the header).
template <unsigned Bits>
bool TryTextToPattern(std::string_view text, std::uint64_t& pattern) noexcept {
  static_assert(Bits >= 8 && Bits <= 64);
  constexpr std::uint64_t kAllBits = Bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << Bits) - 1;
  // The magnitude of the lowest signed value: the largest a decimal text may spell.
  constexpr std::uint64_t kLowestMagnitude = std::uint64_t{1} << (Bits - 1);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  const std::uint64_t limit = hex ? kAllBits : kLowestMagnitude;
  const unsigned base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  if (!hex && !negative && magnitude == kLowestMagnitude) return false;
  pattern = (negative ? 0 - magnitude : magnitude) & kAllBits;
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int& value) noexcept {
  std::uint64_t pattern = 0;
  if (!TryTextToPattern<32>(text, pattern)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept {
  std::uint64_t pattern = 0;
  if (!TryTextToPattern<64>(text, pattern)) return false;
  value = static_cast<std::int64_t>(pattern);
  return true;
}

int StrToInt(std::string_view text) {
  int value;
  if (!TryStrToInt(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

}  // namespace platform
