// exchange/vcalendar/vcal_writer.h
// WriteVCalendarText: the vCalendar 1.0 text of a calendar, every line
// ending in CR LF, in this order:
//   BEGIN:VCALENDAR
//   PRODID:<ProdID>              only when not empty
//   TZ:<TimeZone>                only when not empty
//   VERSION:1.0
//   per event, in collection order:
//     BEGIN:VEVENT
//     DTSTART:<date-time>  DTEND:<date-time>  PRIORITY:<n>  STATUS:<text>
//     CLASS:<text>  SUMMARY:<quoted-printable>  TRANSP:<ordinal>
//     DURATION:<ISO 8601>  PERCENT-COMPLETE:<n>
//     <Recurring>                unchanged, only when not empty
//     EXDATE:<starts by ";">     only when there are any: date-times, or
//                                dates alone with VALUE=DATE when all are
//     UID:                       only when not empty
//     RECURRENCE-ID:<date-time>  only when set
//     URL:, LOCATION:            each only when not empty
//     CATEGORIES:<texts by ";">  only when the set is not empty
//     RESOURCES:<entries by ";"> only when there is at least one
//     DESCRIPTION;ENCODING=QUOTED-PRINTABLE:<first entry>  then one line per
//       further entry, a space and the entry; every line but the last ends
//       with "=0D=0A=" (an encoded line break and a soft line break)
//     END:VEVENT
//   END:VCALENDAR
// (date-times and durations as vcal_date_time.h, enumerations as
// vcal_enums.h, quoted-printable as vcal_line_text.h; SUMMARY carries no
// ENCODING parameter.)
//
// Text is Windows-1252; a property whose text has a character Windows-1252
// lacks is written in UTF-8 and gets the parameter CHARSET=UTF-8, so no text
// is lost (DESCRIPTION: all its lines together). So is one whose
// Windows-1252 bytes would read as UTF-8 (vcal_charset.h).
// No value can break the file's structure:
//  * PRODID, TZ, UID, URL, LOCATION and RESOURCES values are written as they
//    are unless they hold a line break or a sequence the reader would decode
//    ("=0D", "=0A", "=3D"); those are quoted-printable encoded with
//    ENCODING=QUOTED-PRINTABLE.
//  * Line breaks in the recurrence line become spaces.
//  * Leading blanks of a description line are encoded ("=20", "=09"), as a
//    reader drops blanks at the start of a line.
// Errors: platform::EConvertError for a date-time outside the years 1-9999.
// Threads: pure function.
#pragma once

#include <QString>
#include <string>

#include "exchange/vcalendar/vevent.h"

namespace zelvane {

std::string WriteVCalendarText(const QString& prodId, const QString& timeZone,
                               const TvEventCollection& events);

}  // namespace zelvane
