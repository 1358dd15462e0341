// exchange/vcalendar/vcal_reader.h
// ReadVCalendarText: the events of a calendar file's bytes, in file order.
//
// The walk (one line at a time; "blank" is a space or a tab):
//  1. A line is a continuation when it begins with a blank or follows a soft
//     line break (a quoted-printable SUMMARY or DESCRIPTION line ending in a
//     literal "="; a plain value ending in "=" is text), unless it opens or
//     closes a component ("BEGIN:VALARM"): a soft break never reaches there.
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
//     its blanks (in any case) starts a new event; "END:VEVENT" ends it. Any other
//     component inside an event (an alarm, BEGIN:VALARM .. END:VALARM) is
//     skipped whole: its DESCRIPTION and DURATION are not the event's.
//     Lines outside events are ignored; so are to-dos (VTODO), which the
//     log counts. An event without END:VEVENT (a new BEGIN:VEVENT or the
//     end of the file comes first) is kept, its source not Ended.
//  5. Inside an event, the first of these that the line is sets a property
//     (a name stands at the start of the line, in any case; the value is
//     after the ":" that ends the parameters; a text value (SUMMARY,
//     DESCRIPTION, URL, UID, LOCATION, RESOURCES) keeps its leading blanks,
//     other values lose them):
//     DTSTART, DTEND (vcal_date_time.h), STATUS, PRIORITY (a whole number,
//     else 0), SUMMARY or a continuation after it (appended with one space,
//     trimmed; after a quoted-printable soft line break appended as it is),
//     TRANSP, DESCRIPTION (a new entry) or a continuation after it (appended
//     to that entry), URL, UID, LOCATION,
//     CLASS, CATEGORIES, RESOURCES (vCalendar: split at ";", empty pieces
//     between two ";" kept, a last empty one not; iCalendar: split at
//     unescaped ","), DURATION, PERCENT-COMPLETE (whole number, else 0), RRULE
//     ("RRULE:" and the value, without the line's parameters), RECURRENCE-ID,
//     EXDATE (every value of the line, split at "," or ";"). A later line of
//     the same property replaces the value; EXDATE lines add up.
//  Times: a "Z" after the seconds is UTC and a TZID names the zone
//  (vcal_time_zone.h); both are turned into this machine's local time. A
//  date alone and a time without a zone are taken as written; so is a time
//  of a zone that is unknown, which the log says once per zone. EXDATE and
//  RECURRENCE-ID values of an event whose DTSTART is a date alone are the
//  dates as written (TvExDate::DateOnly), as are values marked VALUE=DATE.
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
// kMaxVCalEntries description, resource and EXDATE entries in all; beyond them
// EVCalendarError, before any event is returned. Every step is linear in the
// size of its line, so long lines cost only their reading.
// Text: a file with a UTF-16 byte-order mark is read as that text.
// Errors: EVCalendarError for the limits; platform::EConvertError naming the
// line for a DTSTART, DTEND, RECURRENCE-ID or EXDATE that is no valid date or
// time. Nothing is returned when an error is raised.
// Threads: pure function (it reads the process's time zone).
#pragma once

#include <QStringList>
#include <cstddef>
#include <string_view>
#include <vector>

#include "exchange/vcalendar/vevent.h"

namespace zelvane {

inline constexpr std::size_t kMaxVCalFileSize = 64 * 1024 * 1024;
inline constexpr int kMaxVCalEvents = 200000;
inline constexpr int kMaxVCalEntries = 1000000;

// Where an event came from in the file, for the checks of an import.
struct TvEventSource {
  int Line = 0;              // of its BEGIN:VEVENT
  bool Ended = true;         // closed by END:VEVENT (not cut short)
  bool HasStart = false;     // a DTSTART line
  bool StartIsDate = false;  // ... holding a date alone
  bool HasEnd = false;       // a DTEND or DURATION line
};

// `log`, when given, receives what was read in a way the file may not have
// meant (an unknown time zone) and the to-dos left unread, with a count.
// `sources`, when given, receives where each returned event came from.
std::vector<TvEventProperties> ReadVCalendarText(std::string_view bytes, QStringList* log = nullptr,
                                                 std::vector<TvEventSource>* sources = nullptr);

}  // namespace zelvane
