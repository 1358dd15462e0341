#include "data/recurrence/recurrence_date_time.h"

#include <optional>

#include "platform/exception.h"

namespace zelvane {

QString IntToStrZeroPad(int value, int width) {
  QString text = QString::number(value);
  if (text.size() < width) text.prepend(QString(width - text.size(), QLatin1Char('0')));
  return text;
}

std::optional<int> TextToInt(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  const int value = trimmed.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

namespace {

// One fixed-position field; a field cut off by the end of the text reads as
// the digits that are there (none: 0) when optional is true.
int Field(const QString& text, int start1, int length, bool optional) {
  const QString piece = text.mid(start1 - 1, length);
  if (piece.isEmpty() && optional) return 0;
  bool ok = false;
  const int value = piece.toInt(&ok, 10);
  if (!ok || piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) {
    throw platform::EConvertError("'" + text.toStdString() + "' is not a valid date and time");
  }
  return value;
}

}  // namespace

QDateTime ParseRRuleDateTime(const QString& text) {
  const int year = Field(text, 1, 4, false);
  const int month = Field(text, 5, 2, false);
  const int day = Field(text, 7, 2, false);
  const int hour = Field(text, 10, 2, true);
  const int minute = Field(text, 12, 2, true);
  const int second = Field(text, 14, 2, true);
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (year < 1 || !date.isValid() || !time.isValid()) {
    throw platform::EConvertError("'" + text.toStdString() + "' is not a valid date and time");
  }
  // Zone-free (wall_time.h): a time in the hour the local clocks skip stays valid.
  return QDateTime(date, time, Qt::UTC);
}

QString FormatRRuleDateTime(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  // Years below 1000 get leading zeros: without them the text would not read
  // back at its fixed positions.
  return IntToStrZeroPad(d.year(), 4) + IntToStrZeroPad(d.month(), 2) + IntToStrZeroPad(d.day(), 2) +
         QLatin1Char('T') + IntToStrZeroPad(t.hour(), 2) + IntToStrZeroPad(t.minute(), 2) +
         IntToStrZeroPad(t.second(), 2);
}

int FindPos(const QString& sub, const QString& text, int& position) {
  position = static_cast<int>(text.indexOf(sub)) + 1;
  return position;
}

int WeekdayOrdinalInMonth(const QDate& date) {
  return (date.day() - 1) / 7 + 1;
}

}  // namespace zelvane
