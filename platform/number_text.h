// platform/number_text.h
// Floating-point and currency numbers as text, the class library's FloatToStr,
// CurrToStr and their readers: the one rule for every layer (SQL value
// conversion writes and reads these texts into stored values). Separators
// are arguments or the shared format settings (platform/format_settings.h);
// nothing here looks at the C locale.
//
//  * FloatToStr: general format, 15 significant digits (correctly rounded),
//    trailing zeros dropped; fixed notation when the decimal exponent of the
//    first digit lies in -4..14, else scientific: 0.0001 is "0.0001", 0.00001
//    "1E-5", 1E15 "1E15", 1.5E20 "1.5E20". "NAN", "INF", "-INF"; -0 is "0".
//  * TryTextToFloat: blanks around, a sign, digits with at most one decimal
//    separator (at least one digit), an optional exponent "E[+|-]digits"; the
//    whole text, nothing else, no thousands separators. False also when the
//    value does not fit the target type (a double or an extended).
//  * Currency: amounts are whole 64-bit counts of 1/10000 (units). An amount
//    becomes units by multiplying by 10000 in extended precision and rounding
//    half to even (platform/round_half_even.h); TryFloatToCurrencyUnits is
//    false when that count does not fit 64 bits or the amount is not finite.
//    TryCurrToStr writes the units fixed, without exponent or trailing zeros
//    ("12.5", "-0.0001"); CurrToStr writes an amount it cannot hold as
//    FloatToStr does. TryStrToCurr reads TryTextToFloat's syntax and gives
//    the amount of the units (12.34567 reads as 12.3457).
// Errors: StrToFloat raises EConvertError "'%s' is not a valid floating point
// value"; the Try forms return false and leave their result unchanged.
// Threads: pure functions; the forms without a separator read the settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string FloatToStr(long double value, char decimalSeparator);
std::string FloatToStr(long double value);  // the separator in force

bool TryTextToFloat(std::string_view text, long double& value, char decimalSeparator) noexcept;
bool TryTextToFloat(std::string_view text, double& value, char decimalSeparator) noexcept;
double StrToFloat(std::string_view text);  // the separator in force

bool TryFloatToCurrencyUnits(long double amount, std::int64_t& units) noexcept;
bool TryCurrToStr(long double amount, std::string& text, char decimalSeparator);
std::string CurrToStr(long double amount, char decimalSeparator);
std::string CurrToStr(long double amount);  // the separator in force
bool TryStrToCurr(std::string_view text, double& amount, char decimalSeparator) noexcept;

}  // namespace platform
