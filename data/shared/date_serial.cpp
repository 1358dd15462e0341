#include "data/shared/date_serial.h"

#include <cmath>

namespace zelvane {

double DateTimeToSerial(const QDateTime& value) {
  // Not isValid(): Qt calls a local time in the hour the clocks skip invalid,
  // but its date and time are the value.
  if (!value.date().isValid() || !value.time().isValid()) return 0;
  const double days = static_cast<double>(kSerialDateBase.daysTo(value.date()));
  const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
  return days >= 0 ? days + fraction : days - fraction;
}

QDateTime SerialToDateTime(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return {};
  const double whole = std::trunc(serial);
  const double fraction = std::fabs(serial - whole);
  const QDate date = kSerialDateBase.addDays(static_cast<qint64>(whole));
  int ms = static_cast<int>(std::llround(fraction * 86400000.0));
  if (ms >= 86400000) ms = 86400000 - 1;
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return {};
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms), Qt::UTC);
}

}  // namespace zelvane
