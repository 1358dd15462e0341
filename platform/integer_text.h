// platform/integer_text.h
// 64-bit integers from text: the class library's StrToInt64. Accepts blanks
// around, an optional sign and decimal digits, or "$" and hexadecimal digits
// (as StrToInt in date_time.h does for 32 bits); nothing else.
// Errors: StrToInt64 raises EConvertError "'%s' is not a valid integer value".
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept;
std::int64_t StrToInt64(std::string_view text);

}  // namespace platform
