// engine/sql/values/base_type_codes_p.h
// Private: the base-type codes and classes the value layer needs before the
// engine-wide type table is linked in. Kept out of namespace vsx proper so it
// never collides with the public type routines.
#pragma once

#include <cstdint>

namespace vsx::values_detail {

inline constexpr std::uint8_t kBtChar = 1;
inline constexpr std::uint8_t kBtWideChar = 2;
inline constexpr std::uint8_t kBtString = 3;
inline constexpr std::uint8_t kBtWideString = 4;

constexpr bool IsStringCode(std::uint8_t t) noexcept {
  return t >= 1 && t <= 4;
}
constexpr bool IsWideStringCode(std::uint8_t t) noexcept {
  return t == 2 || t == 4;
}

}  // namespace vsx::values_detail
