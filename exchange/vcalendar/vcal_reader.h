// exchange/vcalendar/vcal_reader.h
// ReadVCalendarText: the events of a calendar file's bytes, in file order.
//
// The walk (one line at a time; "blank" is a space or a tab):
//  1. A line is a continuation when it begins with a blank or follows a soft
//     line break (a SUMMARY or DESCRIPTION line ending in a literal "=").
//  2. vCalendar 1.0 files: a line that is no continuation and not a SUMMARY
//     or DESCRIPTION takes the following blank-led lines, their leading
//     blanks removed; the SUMMARY and DESCRIPTION continuations are handled
//     in step 5. iCalendar 2.0 files (VERSION:2.0) are unfolded first as
//     that standard says (vcal_lines.h), so no line continues another there.
//  3. Decoding: a property whose parameters say QUOTED-PRINTABLE has its
//     value (and its continuation lines) decoded fully; other lines of a
//     vCalendar file get the narrow decoding of vcal_line_text.h; other lines
//     of an iCalendar file none.
//  4. A line that does not begin with a blank and reads "BEGIN:VEVENT" without
//     its blanks starts a new event; "END:VEVENT" ends it. Any other
//     component inside an event (an alarm, BEGIN:VALARM .. END:VALARM) is
//     skipped whole: its DESCRIPTION and DURATION are not the event's.
//     Lines outside events are ignored.
//  5. Inside an event, the first of these that the line is sets a property
//     (a name stands at the start of the line, in capitals; the value is
//     after the ":" that ends the parameters, leading blanks removed):
//     DTSTART, DTEND (vcal_date_time.h), STATUS, PRIORITY (a whole number,
//     else 0), SUMMARY or a continuation after it (appended with one space,
//     trimmed; after a quoted-printable soft line break appended as it is),
//     TRANSP, DESCRIPTION (a new entry) or a continuation after it (appended
//     to that entry), URL, UID, LOCATION,
//     CLASS, CATEGORIES, RESOURCES (vCalendar: split at ";", empty pieces
//     between two ";" kept, a last empty one not; iCalendar: split at
//     unescaped ","), DURATION, PERCENT-COMPLETE (whole number, else 0), RRULE
//     (the whole line). A later line of the same property replaces the value.
//  A continuation line's leading blanks belong to the fold and go before its
//  value is decoded (so a blank written as "=20" stays). iCalendar TEXT
//  values (SUMMARY, DESCRIPTION, LOCATION, RESOURCES) have their escapes
//  undone (vcal_property.h).
//
// Text: a property with CHARSET=UTF-8 is UTF-8 when its bytes are valid
// UTF-8; a property without CHARSET is UTF-8 when the file starts with a UTF-8
// byte-order mark or every such text of the file is valid UTF-8; everything
// else is Windows-1252. No byte is lost either way.
//
// Limits: at most kMaxVCalFileSize bytes, kMaxVCalEvents events and
// kMaxVCalEntries description and resource entries in all; beyond them
// EVCalendarError, before any event is returned. Every step is linear in the
// size of its line, so long lines cost only their reading.
// Errors: EVCalendarError for the limits; platform::EConvertError naming the
// line for a DTSTART or DTEND that is no valid date or time. Nothing is
// returned when an error is raised.
// Threads: pure function (it reads the process's time zone).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "exchange/vcalendar/vevent.h"

namespace zelvane {

inline constexpr std::size_t kMaxVCalFileSize = 64 * 1024 * 1024;
inline constexpr int kMaxVCalEvents = 200000;
inline constexpr int kMaxVCalEntries = 1000000;

std::vector<TvEventProperties> ReadVCalendarText(std::string_view bytes);

}  // namespace zelvane
