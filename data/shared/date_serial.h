// data/shared/date_serial.h
// The class library's date-time number: days since 1899-12-30 00:00 with the
// time of day as the fraction. Settings of real kind that hold a date-time
// ("LastAlarm") and older files store it so. For negative numbers the fraction
// still counts forward from the start of the day (-1.25 is 1899-12-29 06:00).
// The number has no time zone, and neither have the QDateTimes made from it:
// SerialToDateTime gives Qt::UTC values, which no local summer time can shift
// or invalidate (the hour skipped in spring included); DateTimeToSerial reads
// the date and time of day of a value of any time spec as they are.
// Threads: pure functions.
#pragma once

#include <QDateTime>

namespace zelvane {

inline const QDate kSerialDateBase{1899, 12, 30};

// 0 for a QDateTime without a valid date and time.
double DateTimeToSerial(const QDateTime& value);
// Invalid QDateTime for a number outside the years 1 to 9999.
QDateTime SerialToDateTime(double serial);

}  // namespace zelvane
