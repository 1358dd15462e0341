// data/shared/user_formats.h
// The user's date, time and number formats as the shared routines use them:
// decimal separator, short date and time patterns (Qt date-format patterns)
// and day names. They start from the process-wide format settings that the
// engine uses too (platform/format_settings.h), so text the organiser writes
// into SQL reads back the same; SetUserFormats replaces them (tests).
// Threads: user-interface thread only.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <string>

namespace zelvane {

struct TUserFormats {
  QChar DecimalSeparator;
  QString ShortDateFormat;    // e.g. "dd/MM/yyyy"
  QString ShortTimeFormat;    // e.g. "HH:mm"
  QStringList ShortDayNames;  // 7 names, Monday first
  QStringList LongDayNames;   // 7 names, Monday first
};

// The formats derived from platform::FormatSettings(), its class-library
// date letters turned into Qt patterns.
TUserFormats SystemUserFormats();
// Class-library date/time letters ("M/d/yyyy", "h:nn AMPM") as a Qt pattern.
QString QtDateTimePattern(const std::string& classLibraryPattern);
const TUserFormats& UserFormats();
void SetUserFormats(const TUserFormats& formats);

}  // namespace zelvane
