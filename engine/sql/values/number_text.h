// engine/sql/values/number_text.h
// Number texts as the class library writes and reads them, for value
// conversion. Nothing here looks at the C locale; separators are arguments.
//
//  * FloatToStr: general format, 15 significant digits, trailing zeros
//    dropped; scientific ("1.5E20", "1E-5") when the decimal exponent is above
//    15 or below -3 digits; "NAN", "INF", "-INF" for the special values.
//  * TryTextToFloat: optional blanks, sign, digits with at most one decimal
//    separator, optional exponent (E, sign, digits), optional blanks; the whole
//    text must be used. No thousands separators. False also when the value
//    does not fit an extended.
//  * CurrToStr / TryStrToCurr: the currency's four decimals (the value times
//    10000 rounded half to even into a 64-bit integer); the text has no
//    exponent and no trailing zeros. False when the value is outside the
//    currency range or not a number.
//  * TryStrToInt64: optional sign, then decimal digits or "$" and hexadecimal
//    digits, nothing else.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vsx {

std::string FloatToStr(long double value, char decimalSeparator);
bool TryTextToFloat(std::string_view text, char decimalSeparator, long double& value) noexcept;

bool TryFloatToCurrencyUnits(long double value, std::int64_t& units) noexcept;
bool TryCurrToStr(long double value, char decimalSeparator, std::string& text);
bool TryStrToCurr(std::string_view text, char decimalSeparator, double& value) noexcept;

bool TryStrToInt64(std::string_view text, std::int64_t& value) noexcept;

}  // namespace vsx
