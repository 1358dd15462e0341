#include "data/dm/date_window.h"

#include <QDate>
#include <cmath>

#include "data/shared/date_serial.h"

namespace zelvane {

namespace {

// The day of a date-time number as a quoted 'yyyy-mm-dd' literal.
QString DayLiteral(double serial) {
  const QDate day = kSerialDateBase.addDays(static_cast<qint64>(std::floor(serial)));
  return QLatin1Char('\'') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

}  // namespace

QStringList AppAllItemsSQL() {
  return {QStringLiteral("SELECT * FROM TTask"), QStringLiteral("WHERE NOT Deleted AND NOT IsATask")};
}

QStringList AppDateWindowSQL(double fromDate, double toDate) {
  const QString from = DayLiteral(fromDate);
  const QString to = DayLiteral(toDate);
  // BeginDate + whole days is exact for an item without a Time; an item with
  // one ends at the date-time sum, Duration/1440.0 keeping the minutes.
  // Time is a keyword of the engine's SQL, hence TTask.Time.
  QStringList lines = AppAllItemsSQL();
  lines << QStringLiteral("AND (((BeginDate <= %2) AND ((BeginDate >= %1) OR ((BeginDate+Duration/1440) >= %1) "
                          "OR ((BeginDate+TTask.Time+Duration/1440.0) >= %1))) "
                          "OR ((RecurringString <> '') AND (BeginDate <= %1)))")
               .arg(from, to);
  return lines;
}

}  // namespace zelvane
