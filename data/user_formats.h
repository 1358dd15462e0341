// data/user_formats.h
// The user's date, time and number formats as the shared routines use them:
// decimal separator, short date and time patterns (Qt date-format patterns)
// and day names. They start from the system locale; SetUserFormats replaces
// them (the program's format settings, and fixed formats in tests).
// Threads: user-interface thread only.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace zelvane {

struct TUserFormats {
  QChar DecimalSeparator;
  QString ShortDateFormat;    // e.g. "dd/MM/yyyy"
  QString ShortTimeFormat;    // e.g. "HH:mm"
  QStringList ShortDayNames;  // 7 names, Monday first
  QStringList LongDayNames;   // 7 names, Monday first
};

TUserFormats SystemUserFormats();
const TUserFormats& UserFormats();
void SetUserFormats(const TUserFormats& formats);

}  // namespace zelvane
