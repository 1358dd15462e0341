#include "platform/float_format.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FloatFormatTest, FormatFloatPictures) {
  const TFormatSettings us = DefaultFormatSettings();
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"0.00", 1234.5, "1234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999.5, "1,000"},
      {"0.##", 5, "5"},
      {"0.##", 5.1, "5.1"},
      {"0.0##", 2.675, "2.675"},
      {"0.00", 2.675, "2.68"},  // rounded from the decimal text, halves away from zero
      {"0.0", 0.25, "0.3"},
      {"0.0", -0.04, "0.0"},  // rounds to zero: no sign
      {"000", 7, "007"},
      {"#", 0, ""},
      {"#.00", 0.5, ".50"},
      {"00", 12345, "12345"},  // digits beyond the placeholders come first
      {"\"$\"#,##0.00", 12.5, "$12.50"},
      {"'Total: '0", 3, "Total: 3"},
      {"0.00;(0.00)", -3, "(3.00)"},
      {"0.00;(0.00);\"zero\"", 0, "zero"},
      {"0;;\"none\"", 0.2, "none"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E-00", 0.000123, "1.23E-04"},
      {"0.0E-0", 1234.5, "1.2E3"},
      {"##0.0E+0", 12345, "123.5E+2"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value, us), c.text) << c.format << " " << c.value;
  TFormatSettings european = us;
  european.DecimalSeparator = ',';
  european.ThousandSeparator = '.';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, european), "1.234,50");
}

TEST(FloatFormatTest, FloatToStrFStyles) {
  TFormatSettings us = DefaultFormatSettings();
  const struct {
    double value;
    TFloatFormat style;
    int precision, digits;
    const char* text;
  } cases[] = {
      {1234.5, ffGeneral, 15, 0, "1234.5"},
      {1234.5, ffGeneral, 3, 0, "1.23E3"},
      {0.000001, ffGeneral, 15, 0, "1E-6"},
      {0.00001, ffGeneral, 15, 0, "0.00001"},
      {1e20, ffGeneral, 15, 2, "1E20"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {-0.5, ffExponent, 3, 0, "-5.00E-1"},
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {1234567.5, ffNumber, 15, 1, "1,234,567.5"},
      {1e20, ffFixed, 15, 2, "1E20"},  // too many digits for the precision
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-5, ffCurrency, 15, 2, "($5.00)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.style, c.precision, c.digits, us), c.text) << c.value << " style " << c.style;
  us.CurrencyString = "EUR";
  us.CurrencyFormat = 3;
  us.NegCurrFormat = 8;
  EXPECT_EQ(FloatToStrF(2, ffCurrency, 15, 2, us), "2.00 EUR");
  EXPECT_EQ(FloatToStrF(-2, ffCurrency, 15, 2, us), "-2.00 EUR");
}

}  // namespace
}  // namespace platform
