// platform/float_format.h
// Numbers as text by a picture or a style: the class library's FormatFloat
// and FloatToStrF, as numeric fields show their DisplayFormat and EditFormat.
//
// FormatFloat(format, value): up to three sections separated by ";" (positive;
// negative; zero; an empty or missing negative section writes the positive
// one with a leading "-", an empty or missing zero section the positive one).
// In a section:
//   0   a digit, always written          #   a digit, written when significant
//   .   the decimal separator (the first one counts); written only when
//       fraction digits follow
//   ,   anywhere before the decimal point: thousand separators every 3 digits
//   E+ E- e+ e-  scientific: the exponent with at least as many digits as
//       "0"s follow; "+" writes the sign always, "-" only for negative ones
//   "xx" 'xx'  literal text;  any other character is written as it is
// The value is rounded to the number of fraction placeholders (halves away
// from zero); integer digits beyond the placeholders are written at the first
// one. A value that rounds to zero takes the zero section, without a sign. An
// empty format is FloatToStrF(value, ffGeneral, 15, 0).
//
// FloatToStrF(value, style, precision, digits): precision is the number of
// significant digits (at most 15); digits is the exponent's minimum digit
// count (ffGeneral, ffExponent) or the decimals (ffFixed, ffNumber,
// ffCurrency). ffGeneral is the shortest form (scientific when the exponent
// is below -5 or not below precision); ffFixed and ffNumber fall back to
// ffGeneral when the value has more integer digits than precision.
// ffCurrency follows CurrencyString, CurrencyFormat and NegCurrFormat.
// Separators come from the settings passed, or the ones in force.
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace platform {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);
std::string FormatFloat(std::string_view format, double value);

std::string FloatToStrF(double value, TFloatFormat style, int precision, int digits,
                        const TFormatSettings& settings);
std::string FloatToStrF(double value, TFloatFormat style, int precision, int digits);

}  // namespace platform
