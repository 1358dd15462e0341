// engine/storage/base/date_format.h
// TDateFormater: a date format text such as "DD.MM.YYYY HH24:NN", split once
// into tokens, then used to format date-time values, parse texts, size a
// result column and tell the SQL type the format describes.
//
// Tokens (keywords match without regard to case; kind = search order):
//   0 YYYY  1 YY  2 YEAR  3 Q  4 MONTH  5 MON  6 MM  7 M  8 RM  9 DDD  10 DD
//   11 DAY  12 DY  13 DW  14 D  15 HH12  16 HH24  17 HH  18 H12  19 H24  20 H
//   21 NN  22 N  23 SS  24 S  25 AMPM  26 literal
// Splitting: quotes (' or ") enclose literals (a quote of the other kind is
// an ordinary character); outside quotes the longest keyword wins at each
// position (MONTH before MON, HH24 before HH); other characters gather into
// literals.
// Formatting writes month and day names from platform::FormatSettings();
// the 12-hour tokens write 1-12 (12 for noon and midnight), AMPM "AM" or "PM".
// Parsing reads every field, names included (MONTH, MON, DAY, DDD, RM, in any
// case), and literals skip as many characters as they have. Fields of "1 or 2
// digits" take two characters when the second is a digit. With AMPM a 12-hour
// hour of 12 (or 0) AM is midnight and 12 PM noon. A missing year, month or
// day leaves the date part at 1899-12-30 (0.0).
// Errors: platform::EConvertError for a non-numeric field, an unknown name
// and a date or time that does not exist; 30129 "AM/PM word expected, but
// '%s' found"; platform::Exception "Unknown DateFormatType" for a corrupt token.
// Threads: a formater is immutable after construction; share it freely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"

namespace vsx {

enum TDateFormatKind : std::uint8_t {
  dfYYYY = 0,
  dfYY,
  dfYEAR,
  dfQ,
  dfMONTH,
  dfMON,
  dfMM,
  dfM,
  dfRM,
  dfDDD,
  dfDD,
  dfDAY,
  dfDY,
  dfDW,
  dfD,
  dfHH12,
  dfHH24,
  dfHH,
  dfH12,
  dfH24,
  dfH,
  dfNN,
  dfN,
  dfSS,
  dfS,
  dfAMPM,
  dfLiteral,
};

struct TDateFormatToken {
  std::uint8_t Kind;
  std::string Text;  // as written in the format; a literal's characters
};

class TDateFormater {
 public:
  explicit TDateFormater(std::string_view format);

  // The kind of the keyword equal to Text (any case), or dfLiteral.
  static std::uint8_t TokenByText(std::string_view text) noexcept;

  platform::TDateTime TextToDateTime(std::string_view text) const;
  std::string DateTimeToText(platform::TDateTime value) const;
  // The longest text the format produces (name widths grow with the names in force).
  std::int32_t GetMaxTextLength() const;
  // The advanced type described: 25 DATE, 26 TIME or 27 DATETIME.
  std::uint8_t GetResultType() const noexcept;

  const std::vector<TDateFormatToken>& Tokens() const noexcept { return m_tokens; }
  // For tests and stored formats: replaces the token list as it is.
  void SetTokens(std::vector<TDateFormatToken> tokens) { m_tokens = std::move(tokens); }

 private:
  void ParseFormat(std::string_view format);

  std::vector<TDateFormatToken> m_tokens;
};

}  // namespace vsx
