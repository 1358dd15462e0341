// exchange/vcalendar/vcal_date_time.h
// Date-times and durations as a calendar file writes them.
//
// Date-time text: the year as four digits, then month, day, "T", hour,
// minute and second, each of these five as two digits; no zone letter. The
// date-time 0 is "18991230T000000". Milliseconds are not written. (Years
// before 1000 get leading zeros, as the reader takes the first four
// characters for the year.)
//
// VCalTextToDateTime: while the text holds a ":", everything up to and
// including the first ":" goes, and leading blanks are trimmed (so a value
// still carrying parameters, "TZID=...:20240101T100000", reads). Then
// characters 1-4 are the year, 5-6 the month, 7-8 the day, 10-11 the hour,
// 12-13 the minute, 14-15 the second (9, the "T", is skipped); a piece that
// is missing or no number counts as 0, so a date alone ("20240101", as
// VALUE=DATE writes it) is midnight of that day. The time has no zone:
// it is the wall-clock time as written, except that a "Z" right after the
// seconds marks a UTC instant, which is turned into the local wall-clock time
// of that instant (summer time included). Anything else after the seconds is
// ignored.
// Errors: pieces that form no valid date or time (a month of 0, an empty
// text, hour 24) raise platform::EConvertError.
//
// Durations are whole minutes. DurationToVCalText writes ISO 8601 text that
// VCalTextToDuration reads back to the same number: "P2D", "PT1H30M",
// "P1DT5M"; 0 and negative numbers (which no item has) give "PT0M".
// VCalTextToDuration starts after the first "P" and repeatedly reads a run of
// digits and the character after it: "W" adds the number times 10080, "D"
// times 1440, "H" times 60, "M" the number; anything else ("T", "S")
// adds nothing. Seconds are not counted; the sum saturates at the largest
// int rather than overflow.
// Threads: pure functions; VCalTextToDateTime reads the process's time zone.
#pragma once

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace zelvane {

// Number as decimal text, left-filled with "0" to at least width characters.
std::string PadWithZeros(int number, int width);

std::string DateTimeToVCalText(platform::TDateTime value);
platform::TDateTime VCalTextToDateTime(std::string_view text);
// The eight digits of a date alone ("20240701"), as EXDATE;VALUE=DATE and
// whole-day events write it.
std::string DateToVCalText(platform::TDateTime value);
// Whether a value (after its parameters) is a date alone (eight digits and
// nothing else), and whether it marks a UTC time ("Z" after the seconds).
bool VCalTextIsDate(std::string_view text);
bool VCalTextIsUtc(std::string_view text);

std::string DurationToVCalText(int minutes);
int VCalTextToDuration(std::string_view text);

}  // namespace zelvane
