// exchange/vcalendar/vcal_property.h
// One property line of a calendar file: its name, its parameters and its
// value, in the forms vCalendar 1.0 and iCalendar 2.0 files write them:
//   NAME[;PARAM[=VALUE]]...:value
// A parameter value may be double-quoted and then hold ";" and ":"
// (Outlook writes TZID="(UTC-05:00) Eastern Time (US & Canada)").
//
//  * HasPropertyName: the line starts with the name, in any case (names are
//    case-insensitive), followed by ":", ";", a blank or the end of the line
//    ("UID" is not "UIDX").
//  * ReadPropertyHead: what the parameters say of the value: quoted-printable
//    (ENCODING=QUOTED-PRINTABLE, or vCalendar's bare QUOTED-PRINTABLE), the
//    character set (CHARSET=UTF-8 or UTF8; any other CHARSET is read as
//    Windows-1252), the time zone of its times (TZID, without the quotes
//    around it) and whether it is a date alone (VALUE=DATE). Names and values
//    in any case; a TZID keeps its own.
//  * ValueColon: the position of the ":" that starts the value: the first
//    one outside double quotes, or the first one at all when the quotes never
//    close; npos without any.
//  * PropertyValueOf: the text after that ":", leading blanks removed; empty
//    without one.
//  * UnescapeICalendarText: iCalendar's TEXT escapes undone: "\n" and "\N"
//    become CR LF (the line break this program's notes use), "\,", "\;" and
//    "\\" the character; any other backslash stays.
//  * SplitICalendarList: a list value split at every separator not escaped
//    by a backslash, each piece unescaped; an empty value gives no pieces.
// Threads: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

enum class VCalCharset { Undeclared, Utf8, Other };

struct VCalPropertyHead {
  bool quotedPrintable = false;
  VCalCharset charset = VCalCharset::Undeclared;
  std::string tzid;
  bool valueDate = false;
};

bool HasPropertyName(std::string_view line, std::string_view name);
VCalPropertyHead ReadPropertyHead(std::string_view line);
std::size_t ValueColon(std::string_view line);
std::string_view PropertyValueOf(std::string_view line);
std::string UnescapeICalendarText(std::string_view text);
std::vector<std::string> SplitICalendarList(std::string_view text, char separator);

}  // namespace zelvane
