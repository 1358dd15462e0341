#include "data/user_formats.h"

#include <QLocale>
#include <optional>

namespace zelvane {

namespace {

std::optional<TUserFormats>& Current() {
  static std::optional<TUserFormats> formats;
  return formats;
}

}  // namespace

TUserFormats SystemUserFormats() {
  const QLocale locale = QLocale::system();
  TUserFormats formats;
  const QString point = locale.decimalPoint();
  formats.DecimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.front();
  formats.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
  formats.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
  for (int day = 1; day <= 7; ++day) {
    formats.ShortDayNames << locale.dayName(day, QLocale::ShortFormat);
    formats.LongDayNames << locale.dayName(day, QLocale::LongFormat);
  }
  return formats;
}

const TUserFormats& UserFormats() {
  if (!Current()) Current() = SystemUserFormats();
  return *Current();
}

void SetUserFormats(const TUserFormats& formats) {
  Current() = formats;
}

}  // namespace zelvane
