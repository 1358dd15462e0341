// exchange/vcalendar/vcal_time_zone.h
// Times a calendar file gives in a named time zone (DTSTART;TZID=...), as the
// local wall-clock time of this machine at the same instant, which is how
// the organiser keeps its times.
//
// FindVCalTimeZone knows a zone by its IANA name ("America/Denver"), by its
// Windows name ("GMT Standard Time", which Outlook and Exchange write),
// through Qt's mapping of Windows zone ids, and by an IANA name at the end of
// a longer path ("/mozilla.org/20070129_1/Europe/Berlin", as older
// Thunderbird files write). Any other name is unknown: ZoneTimeToLocal then
// gives nothing and the caller takes the time as written.
// Summer time on either side is applied as the zone's rules say at that
// date; a written time that the zone skipped is taken a summer hour later.
// Threads: pure functions (they read the process's time zone).
#pragma once

#include <QTimeZone>
#include <optional>
#include <string_view>

#include "platform/date_time.h"

namespace zelvane {

std::optional<QTimeZone> FindVCalTimeZone(std::string_view tzid);
std::optional<platform::TDateTime> ZoneTimeToLocal(platform::TDateTime written, std::string_view tzid);

}  // namespace zelvane
