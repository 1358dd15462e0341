// platform/date_time_text.h
// Dates and times as text by the format settings (platform/format_settings.h):
// the class library's FormatDateTime and its date and time text routines.
//
// Format letters (any case; quotes ' or " enclose literal text):
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is 0
//   d dd     day without / with leading zero      ddd dddd  short / long day name
//   ddddd    ShortDateFormat                      dddddd    LongDateFormat
//   m mm     month, or minute right after an hour letter     mmm mmmm  month names
//   yy yyyy  two- / four-digit year (y is yy, yyy is yyyy)
//   h hh     hour (1-12 when the format holds an AM/PM letter, 0-23 otherwise)
//   n nn s ss  minute, second      z zzz  milliseconds      t tt  Short/LongTimeFormat
//   am/pm a/p  "am"/"pm" or "a"/"p" in the case written     ampm  TimeAMString/TimePMString
//   /  DateSeparator      :  TimeSeparator      anything else as it is
// Reading (StrToDate...): the order of day, month and year comes from
// ShortDateFormat; numbers are separated by DateSeparator (blanks around them
// are skipped); a missing year is the current year; a two-digit year y is
// 2000 + y below 30, else 1900 + y. Times are h[:n[:s[.z]]] with an optional
// AM/PM word (TimeAMString/TimePMString, "AM"/"PM" or "A"/"P", any case).
// Errors: EConvertError "'%s' is not a valid date" / "time" / "date and time";
// the Try forms return false instead.
// Threads: pure functions; the settings come from the caller or a snapshot.
#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace platform {

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
std::string FormatDateTime(std::string_view format, TDateTime value);

std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);

}  // namespace platform
