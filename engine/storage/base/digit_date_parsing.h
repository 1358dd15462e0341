// engine/storage/base/digit_date_parsing.h
// Reading date, time and timestamp literals made of fixed digit groups
// ("2007-03-15", "13:45:30", "2007-03-15 13:45:30"), whatever the format
// settings say. Any one character separates two groups.
//
// Contract
//  * ReadDigitGroup: from the 1-based Pos, takes the run of decimal digits up
//    to the first other character or the end; Pos moves past the run and past
//    that one character. True when the run had exactly Count digits (Value is
//    then their value).
//  * TryParse*Digits: groups 4-2-2 (date), 2-2-2 (time), 4-2-2-2-2-2 (date and
//    time) from position 1; the text must end with the last group or with one
//    character after it. False for a group of the wrong length or more text.
//  * Groups that form no real date or time (month 13, hour 25, 31 April)
//    raise platform::EConvertError.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/date_time.h"

namespace vsx {

bool ReadDigitGroup(std::string_view text, int count, std::uint16_t& value, int& pos) noexcept;
bool TryParseDateDigits(std::string_view text, platform::TDateTime& value);
bool TryParseTimeDigits(std::string_view text, platform::TDateTime& value);
bool TryParseDateTimeDigits(std::string_view text, platform::TDateTime& value);

}  // namespace vsx
