// tests/data/shared/english_formats.h
// Fixed English user formats (dd/MM/yyyy, HH:mm, '.' decimals, English day
// names), so that captions under test do not depend on the machine's locale.
#pragma once

#include <QStringList>

#include "data/shared/user_formats.h"

namespace zelvane::test {

inline TUserFormats EnglishFormats() {
  TUserFormats formats;
  formats.DecimalSeparator = '.';
  formats.ShortDateFormat = "dd/MM/yyyy";
  formats.ShortTimeFormat = "HH:mm";
  formats.ShortDayNames = QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  formats.LongDayNames = QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return formats;
}

}  // namespace zelvane::test
