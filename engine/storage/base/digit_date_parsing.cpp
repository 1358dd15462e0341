// engine/storage/base/digit_date_parsing.cpp
#include "engine/storage/base/digit_date_parsing.h"

#include <array>

namespace vsx {
namespace {

template <std::size_t N>
bool ReadGroups(std::string_view text, const std::array<int, N>& counts,
                std::array<std::uint16_t, N>& values) {
  int pos = 1;
  for (std::size_t i = 0; i < N; ++i)
    if (!ReadDigitGroup(text, counts[i], values[i], pos)) return false;
  // The one character after the last group was consumed with it; nothing may follow.
  return pos > static_cast<int>(text.size());
}

}  // namespace

bool ReadDigitGroup(std::string_view text, int count, std::uint16_t& value, int& pos) noexcept {
  const int length = static_cast<int>(text.size());
  int i = pos;
  std::uint32_t result = 0;
  while (i <= length && text[i - 1] >= '0' && text[i - 1] <= '9') {
    if (i - pos < count) result = result * 10 + static_cast<std::uint32_t>(text[i - 1] - '0');
    ++i;
  }
  const int digits = i - pos;
  pos = i <= length ? i + 1 : i;
  if (digits != count) return false;
  value = static_cast<std::uint16_t>(result);
  return true;
}

bool TryParseDateDigits(std::string_view text, platform::TDateTime& value) {
  std::array<std::uint16_t, 3> v{};
  if (!ReadGroups<3>(text, {4, 2, 2}, v)) return false;
  value = platform::EncodeDate(v[0], v[1], v[2]);
  return true;
}

bool TryParseTimeDigits(std::string_view text, platform::TDateTime& value) {
  std::array<std::uint16_t, 3> v{};
  if (!ReadGroups<3>(text, {2, 2, 2}, v)) return false;
  value = platform::EncodeTime(v[0], v[1], v[2], 0);
  return true;
}

bool TryParseDateTimeDigits(std::string_view text, platform::TDateTime& value) {
  std::array<std::uint16_t, 6> v{};
  if (!ReadGroups<6>(text, {4, 2, 2, 2, 2, 2}, v)) return false;
  value = platform::ComposeDateTime(platform::EncodeDate(v[0], v[1], v[2]),
                                    platform::EncodeTime(v[3], v[4], v[5], 0));
  return true;
}

}  // namespace vsx
