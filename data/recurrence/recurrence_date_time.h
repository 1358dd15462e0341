// data/recurrence/recurrence_date_time.h
// The small text routines of the recurrence rule format.
//
// Date-time text (15 characters): year in decimal, then month, day, "T",
// hour, minute, second, each two digits. Years below 1000 are written with
// leading zeros so that the text reads back at its fixed positions. Reading looks
// only at fixed positions (1-based): 1-4 year, 5-6 month, 7-8 day, 10-11 hour,
// 12-13 minute, 14-15 second; position 9 and anything after 15 are ignored and
// a missing time field reads as 0. ParseRRuleDateTime gives a zone-free
// Qt::UTC value (wall_time.h); FormatRRuleDateTime writes the date and time of
// day of any QDateTime as they are.
//
// Errors: ParseRRuleDateTime throws platform::EConvertError when the date part
// is missing, not numeric or not a real date, or a time field is out of range.
// Threads: pure functions.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zelvane {

// Decimal text of Value, left-filled with "0" to at least Width characters.
QString IntToStrZeroPad(int value, int width);

QDateTime ParseRRuleDateTime(const QString& text);
QString FormatRRuleDateTime(const QDateTime& value);

// 1-based position of sub in text, 0 when absent; also stored in position.
int FindPos(const QString& sub, const QString& text, int& position);

// How many days from the 1st of the month up to and including date fall on
// date's weekday: 1 for days 1-7, 2 for 8-14, ... 5 for 29-31.
int WeekdayOrdinalInMonth(const QDate& date);

// The class library's text-to-integer: optional blanks and sign, decimal
// digits; nullopt when the text is not such a number or does not fit 32 bits.
std::optional<int> TextToInt(const QString& text);

}  // namespace zelvane
