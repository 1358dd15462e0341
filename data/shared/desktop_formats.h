// data/shared/desktop_formats.h
// The user's date, time and number formats as the desktop's locale gives
// them (QLocale::system(): LC_ALL, LC_TIME, LC_NUMERIC, LANG), put once at
// start-up into the shared format settings (platform/format_settings.h),
// which the engine reads too, and into the organiser's user formats
// (user_formats.h).
//
// The locale's patterns become the class library's letters: Qt's "H" (hour
// of 24) and "h" (hour of 12 with "AP") both become "h", minutes "nn", the
// AM/PM marker "AMPM" with the locale's own texts; the time zone is dropped.
// In the short formats the date separator (the first character between two
// date fields) is written "/" and the time separator ":", so that the
// settings' DateSeparator and TimeSeparator say what appears and what the
// engine reads back. A month written by name in the short date becomes its
// number: the engine reads short dates as numbers only.
// A blank separates times only as a literal ("HH 'h' mm"), never as the
// time separator. Invisible direction marks in patterns are dropped.
// Texts are Windows-1252 in the shared settings: a separator the code page
// cannot hold falls back (date "/", time ":", decimal ".", thousands a
// no-break space), and so does a name or AM/PM text it cannot hold whole
// (to the English one), while the user formats keep the locale's day names
// whole. The C locale (no language set at all) keeps the engine's defaults.
// Threads: user-interface thread, once, before the data module is made.
#pragma once

#include <QLocale>

#include "platform/format_settings.h"

namespace zelvane {

platform::TFormatSettings FormatSettingsFromLocale(const QLocale& locale);
void ApplyDesktopFormats(const QLocale& locale = QLocale::system());

}  // namespace zelvane
