// platform/integer_text.h
// Integer texts as the class library reads them (StrToInt and its 64-bit
// form), for every layer: SQL value conversion, settings files.
//
// Syntax: an optional sign, then decimal digits or "$" and hexadecimal digits
// (either case); nothing else, no blanks, at least one digit.
// Values:
//  * Decimal texts must lie in the signed range of the width
//    ("-2147483648" reads, "2147483648" does not).
//  * A hexadecimal text is a bit pattern of the width: "$FFFFFFFF" is -1 as
//    a 32-bit value, "$FFFFFFFFFFFFFFFF" -1 as a 64-bit one; more digits than
//    the width holds are refused.
//  * A minus sign negates the pattern in two's complement ("-$1" is -1).
// Errors: StrToInt raises EConvertError "'%s' is not a valid integer value";
// the Try forms return false and leave value unchanged.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

bool TryStrToInt(std::string_view text, int& value) noexcept;
bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept;
int StrToInt(std::string_view text);

}  // namespace platform
