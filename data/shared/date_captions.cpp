/*
 * Builds date and time captions from the user's formats and the program's texts, and computes week
 * and month bounds. Both week functions end in GetWeekBoundsFrom, so the modulo rule for the
 * starting day is kept in one place.
 */
#include "data/shared/date_captions.h"

#include "data/settings/program_settings.h"
#include "data/shared/user_formats.h"
#include "data/texts/data_texts.h"

namespace zelvane {

// Stripping the ends removes the separator the year leaves behind: "dd/MM/yyyy" becomes "dd/MM/"
// and then "dd/MM", "yyyy-MM-dd" becomes "MM-dd".
QString CompactDateFormat(const QString& shortDateFormat) {
  QString format = shortDateFormat;
  format.remove(QLatin1Char('y'));
  format.remove(QLatin1Char('Y'));
  auto isSeparator = [](QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/');
  };
  while (!format.isEmpty() && isSeparator(format.front())) format.remove(0, 1);
  while (!format.isEmpty() && isSeparator(format.back())) format.chop(1);
  return format;
}

QString FormatDateCaption(const QDate& date, bool relative, bool compact) {
  return FormatDateCaption(date, relative, compact, QDate::currentDate());
}

QString FormatDateCaption(const QDate& date, bool relative, bool compact, const QDate& today) {
  if (relative) {
    if (date == today) return DataModuleText(8);
    if (date == today.addDays(-1)) return DataModuleText(9);
    if (date == today.addDays(1)) return DataModuleText(12);
  }
  const TUserFormats& formats = UserFormats();
  // Qt counts Monday as 1, so the day-name lists are indexed with Monday at 0.
  const int day = date.dayOfWeek() - 1;
  if (compact) {
    return formats.ShortDayNames.value(day) + QLatin1Char(' ') +
           date.toString(CompactDateFormat(formats.ShortDateFormat));
  }
  return formats.LongDayNames.value(day) + QStringLiteral(", ") + date.toString(formats.ShortDateFormat);
}

QString FormatTimeText(const QTime& time) {
  return time.toString(UserFormats().ShortTimeFormat);
}

void GetWeekBoundsFrom(int startingDay, QDate& first, QDate& last, const QDate& date) {
  // The second modulo brings negative numbers into range: -1 becomes 6, Saturday.
  const int start = ((startingDay % 7) + 7) % 7;
  const int weekday = date.dayOfWeek() % 7;  // 0 Sunday .. 6 Saturday
  // Adding 7 keeps the step back within 0 to 6 days. For a Sunday (0) in a week starting on Monday
  // (1) it is 6.
  first = date.addDays(-((weekday - start + 7) % 7));
  last = first.addDays(6);
}

void GetWeekBounds(bool mondayStart, QDate& first, QDate& last, const QDate& date) {
  // The setting is read only when mondayStart is false.
  const int startingDay =
      mondayStart ? 1 : Settings().Values().GetInt(QStringLiteral("StartingDayOfWeek"), 0);
  GetWeekBoundsFrom(startingDay, first, last, date);
}

void GetMonthBounds(QDate& first, QDate& last, const QDate& date) {
  first = QDate(date.year(), date.month(), 1);
  last = first.addDays(first.daysInMonth() - 1);
}

QString YesNoText(bool value) {
  return DataModuleText(value ? 14 : 15);
}

}  // namespace zelvane
