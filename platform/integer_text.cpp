// platform/integer_text.cpp
#include "platform/integer_text.h"

#include <charconv>

#include "platform/exception.h"
#include "platform/format.h"

namespace platform {

bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (base == 16 && !negative) {
    value = static_cast<std::int64_t>(magnitude);  // "$FFFFFFFFFFFFFFFF" is -1, as in the class library
    return true;
  }
  if (negative) {
    if (magnitude > std::uint64_t{1} << 63) return false;
    value = static_cast<std::int64_t>(0 - magnitude);
    return true;
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return false;
  value = static_cast<std::int64_t>(magnitude);
  return true;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EConvertError(Format("'%s' is not a valid integer value", {text}));
  return value;
}

}  // namespace platform
