// exchange/csv/csv_values.h
// The values of a CSV file, read by the import and written by the export, by
// the user's format settings (platform/format_settings.h): dates in the short
// date format, times of day and durations in the long time format, numbers
// with the decimal separator. Texts go through Windows-1252 to be read, as
// the format settings are 8-bit text; surrounding blanks are ignored.
//
// Reading (nothing here throws but where it says so)
//  * ReadCsvDate: a date in the short date format, else an ISO 8601 date
//    (2024-03-05, as many programs export whatever the user's format);
//    none otherwise.
//  * ReadCsvDateTime: a date, a time, or a date and a time, else an ISO 8601
//    date with an optional time ("2024-03-05T10:00:00", "2024-03-05 10:00");
//    none otherwise.
//  * ReadCsvNumber: a whole number in the platform's integer syntax (decimal,
//    or "$" and hexadecimal digits); none for any other text. A text of that
//    syntax that int does not hold throws ECsvError: a number too large is
//    refused, never cut or read as another.
//  * ReadCsvDecimal: a number with the decimal separator; 0 otherwise.
//  * ReadCsvBoolean: "True" or "False" in any case, or a number (0 false,
//    any other true); false otherwise.
//  * ReadCsvCompleted: a percentage 0 to 100 from the lower-cased text: one
//    holding "t" is 100, else one holding "f" 0, else one holding "%" the
//    number without its "%" signs, else the number times 100 (0.25 is 25);
//    rounded and kept within 0 and 100. A number beyond the range of int
//    throws ECsvError.
//  * ReadCsvPriority: a number read on the export's scale, 0 (Highest) to 8
//    (Lowest), numbers outside it taken to its nearer end; a text holding
//    "HIGH" (any case) is 0, else one holding "LOW" 8; none for other texts.
//  * ReadCsvDuration: minutes: a time (1:30 is 90; a bare number below 24 is
//    hours, 2 is 120), or else a whole number of minutes (45, or the 1500 the
//    export writes for a day and more), or else `otherwise`. Durations beyond
//    the range of int throw ECsvError; a negative number counts as 0.
// Writing
//  * CsvDateText: the short date of the value's day (0 is 12/30/1899 in
//    English settings); CsvTimeText: the long time of its time of day.
//  * CsvDurationText: a duration below one day as the long time of that span
//    (90 minutes "1:30:00 AM" in English settings), one of a day or more as
//    its whole minutes ("1500"), so that no day is lost.
//  * CsvBooleanText: "True" or "False".
//  * CsvTaskOrderText: fixed-point with 3 decimals, 9 significant digits
//    (scientific beyond them).
// Threads: user-interface thread (reads the format settings in force).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "data/items/item_types.h"

namespace zelvane {

std::optional<double> ReadCsvDate(const QString& text);
std::optional<double> ReadCsvDateTime(const QString& text);
std::optional<std::int32_t> ReadCsvNumber(const QString& text);
double ReadCsvDecimal(const QString& text);
bool ReadCsvBoolean(const QString& text);
std::int32_t ReadCsvCompleted(const QString& text);
std::optional<TItemPriority> ReadCsvPriority(const QString& text);
std::int32_t ReadCsvDuration(const QString& text, std::int32_t otherwise);

QString CsvDateText(double value);
QString CsvTimeText(double value);
QString CsvDurationText(std::int64_t minutes);
QString CsvBooleanText(bool value);
QString CsvTaskOrderText(double value);

// The time of day of a date-time number, and its day.
double SerialTimeOfDay(double value);
double SerialDayOf(double value);

}  // namespace zelvane
