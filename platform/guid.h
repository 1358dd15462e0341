// platform/guid.h
// TGUID: a new globally unique identifier (random, RFC 4122 version 4) and
// its text form, our stand-in for the class library's CreateGUID and
// GUIDToString.
//
// Text form: 38 characters, "{" then 32 upper-case hexadecimal digits in
// groups of 8, 4, 4, 4 and 12 separated by "-", then "}". The groups show
// Data1, Data2, Data3 as numbers, then Data4[0..1] and Data4[2..7] byte by
// byte.
// Errors: CreateGUID throws EOSError when the system has no random bytes to
// give (getrandom failing other than by interruption).
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct TGUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  friend bool operator==(const TGUID&, const TGUID&) = default;
};

TGUID CreateGUID();
std::string GUIDToString(const TGUID& guid);

}  // namespace platform
