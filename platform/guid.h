// platform/guid.h
// TGUID: a globally unique identifier, made from the operating system's
// random source (getrandom), as a version-4 (random) GUID; and its texts.
//
//  * GUIDToString: the class library's form, braces and dashes, upper case:
//    "{01234567-89AB-CDEF-0123-456789ABCDEF}". D1, D2 and D3 are written as
//    numbers, D4 byte by byte.
//  * StringToGUID reads that form (any case); TryStringToGUID returns false
//    where StringToGUID raises EConvertError "'%s' is not a valid GUID value".
// Errors: CreateGUID raises EOSError when the random source fails (it never
// falls back to a weaker one).
// Threads: all calls may run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::array<std::uint8_t, 8> D4{};

  friend bool operator==(const TGUID&, const TGUID&) = default;
};

TGUID CreateGUID();
std::string GUIDToString(const TGUID& guid);
bool TryStringToGUID(std::string_view text, TGUID& guid) noexcept;
TGUID StringToGUID(std::string_view text);

}  // namespace platform
