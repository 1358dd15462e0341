// platform/number_text.h
// Numbers as text with the shared decimal separator (platform/format_settings.h):
// the class library's FloatToStr, CurrToStr and their readers.
//
//  * FloatToStr: the shortest text with 15 significant digits; fixed notation
//    when the value has at most 15 digits before the point and is at least
//    0.00001 in size, else scientific ("1.5E20", "1E-7"); "NAN", "INF", "-INF".
//  * CurrToStr: the amount rounded to 4 decimals (ties to even), fixed, without
//    trailing zeros ("12.5", "-0.0001"); amounts beyond the currency range
//    (about 9.2e14) are written as FloatToStr does.
//  * TryTextToFloat: blanks around, a sign, digits with at most one decimal
//    separator (at least one digit), an optional exponent "E[+|-]digits";
//    nothing else, no thousands separators. TryStrToCurr reads the same and
//    rounds to 4 decimals, refusing amounts beyond the currency range.
// Conversion never depends on the C locale.
// Errors: StrToFloat raises EConvertError "'%s' is not a valid floating point value".
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace platform {

std::string FloatToStr(double value, char decimalSeparator);
std::string FloatToStr(double value);  // the separator in force
std::string CurrToStr(double amount, char decimalSeparator);
std::string CurrToStr(double amount);

bool TryTextToFloat(std::string_view text, double& value, char decimalSeparator) noexcept;
double StrToFloat(std::string_view text);  // the separator in force
bool TryStrToCurr(std::string_view text, double& amount, char decimalSeparator) noexcept;

}  // namespace platform
