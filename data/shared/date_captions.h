// data/shared/date_captions.h
// Date and time texts and week and month bounds for the views.
//
// FormatDateCaption: with relative, today, yesterday and tomorrow by name;
// otherwise compact: short day name and the short date without its year
// ("Tue 16/12"); else long day name, ", " and the short date.
// GetWeekBounds: the week holding date, starting on Monday when mondayStart,
// else on the day of the setting "StartingDayOfWeek" (0 Sunday .. 6 Saturday;
// other numbers are taken modulo 7).
// Threads: user-interface thread (reads settings, texts and formats).
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace zelvane {

QString FormatDateCaption(const QDate& date, bool relative, bool compact);
QString FormatDateCaption(const QDate& date, bool relative, bool compact, const QDate& today);
QString FormatTimeText(const QTime& time);
// The short date pattern with every "y" removed and "-", "." and "/" stripped
// from both ends.
QString CompactDateFormat(const QString& shortDateFormat);

void GetWeekBounds(bool mondayStart, QDate& first, QDate& last, const QDate& date);
void GetWeekBoundsFrom(int startingDay, QDate& first, QDate& last, const QDate& date);
void GetMonthBounds(QDate& first, QDate& last, const QDate& date);

QString YesNoText(bool value);

}  // namespace zelvane
