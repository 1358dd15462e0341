// data/shared/durations.h
// Durations in whole minutes, as shown and typed: "90 minutes", "4.2 hours",
// "3 h". Unit names come from the data module's texts (texts/data_texts.h), the
// decimal separator from the user's formats (user_formats.h).
//
// FormatDuration: empty below one minute; minutes step up to hours and days
// while the division is whole; a value of 200 or more steps up once more
// (hours, days or weeks) whole or not; one decimal at most.
// ParseDuration: the leading number (digits, blanks, decimal separator) times
// the unit of the letter right after it ("h", "d", "w"; anything else is
// minutes), rounded; 0 for text without a number, limited to the int range.
// Threads: user-interface thread (reads the text provider).
#pragma once

#include <QString>

namespace zelvane {

QString FormatDuration(int minutes, bool shortForm);
QString FormatTwoDurations(int a, int b);
int ParseDuration(const QString& text);

// Minutes as a span of days and back (rounded to whole minutes).
double MinutesToDays(int minutes);
int DaysToMinutes(double span);

}  // namespace zelvane
