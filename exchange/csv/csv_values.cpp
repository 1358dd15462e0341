/*
 * Turns CSV cell texts into dates, numbers, flags and durations, and turns such values back into
 * cell texts. Texts go trimmed and as 8-bit bytes to the platform's parsers, and a date those
 * refuse gets a second try as ISO 8601. Some readers build on others: priorities and durations go
 * through ReadCsvNumber, completion through ReadCsvDecimal. Text that does not parse gives nullopt
 * or a default, while a number too large for an int result ends in OutOfRange, which throws.
 */
#include "exchange/csv/csv_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>

#include "data/items/item_text.h"
#include "data/shared/durations.h"
#include "exchange/csv/csv_error.h"
#include "platform/date_time.h"
#include "platform/date_time_text.h"
#include "platform/float_format.h"
#include "platform/format.h"
#include "platform/format_settings.h"
#include "platform/integer_text.h"
#include "platform/number_text.h"

namespace zelvane {
namespace {

std::string Bytes(const QString& text) {
  return ToWindows1252(text.trimmed()).toStdString();
}

QString FromBytes(const std::string& bytes) {
  return FromWindows1252(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The platform's integer syntax: a sign, then decimal digits or "$" and
// hexadecimal digits.
bool HasIntegerSyntax(const std::string& text) {
  // Latin-1 turns each byte into exactly one character, so the pattern sees the same text the
  // integer parser saw.
  static const QRegularExpression kInteger(QStringLiteral("^[+-]?([0-9]+|\\$[0-9A-Fa-f]+)$"));
  return kInteger.match(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))).hasMatch();
}

// Being noreturn, this can end a branch of a function that returns a value, as in ReadCsvDuration.
[[noreturn]] void OutOfRange(const QString& what, const QString& text) {
  throw ECsvError(platform::Format("%s out of range: \"%s\"", {what.toStdString(), text.trimmed().toStdString()}));
}

// A real number rounded to an int; ECsvError beyond its range.
std::int32_t RoundedInt(double value, const QString& what, const QString& text) {
  const double rounded = std::round(value);
  // The test must come before the cast, because converting a double that int cannot hold is
  // undefined. Rounding comes first, so 2147483647.4 still passes as 2147483647.
  if (!std::isfinite(rounded) || rounded > INT_MAX || rounded < INT_MIN) OutOfRange(what, text);
  return static_cast<std::int32_t>(rounded);
}

std::optional<double> ReadDecimal(const QString& text) {
  double value = 0;
  if (!platform::TryTextToFloat(Bytes(text), value, platform::FormatSettings().DecimalSeparator)) {
    return std::nullopt;
  }
  return value;
}

// An ISO 8601 date, with a time of day when `withTime` allows one: the form
// other programs write whatever the user's own date format is.
std::optional<double> ReadIsoDateTime(const QString& text, bool withTime) {
  static const QRegularExpression kIso(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const QRegularExpressionMatch match = kIso.match(text.trimmed());
  // A time where only a date is allowed refuses the whole text instead of dropping the time.
  if (!match.hasMatch() || (!withTime && match.hasCaptured(4))) return std::nullopt;
  platform::TDateTime date = 0;
  // The pattern checks only the shape: 2024-02-30 matches it and is refused here.
  if (!platform::TryEncodeDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), date)) {
    return std::nullopt;
  }
  if (!match.hasCaptured(4)) return date;
  platform::TDateTime time = 0;
  // Without seconds, group 6 is empty and toInt gives 0, so "10:00" is 10:00:00.
  if (!platform::TryEncodeTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), 0, time)) {
    return std::nullopt;
  }
  return platform::ComposeDateTime(date, time);
}

}  // namespace

std::optional<double> ReadCsvDate(const QString& text) {
  platform::TDateTime value = 0;
  if (!platform::TryStrToDate(Bytes(text), value, *platform::FormatSettingsSnapshot())) {
    return ReadIsoDateTime(text, false);
  }
  return value;
}

std::optional<double> ReadCsvDateTime(const QString& text) {
  platform::TDateTime value = 0;
  if (!platform::TryStrToDateTime(Bytes(text), value, *platform::FormatSettingsSnapshot())) {
    return ReadIsoDateTime(text, true);
  }
  return value;
}

std::optional<std::int32_t> ReadCsvNumber(const QString& text) {
  const std::string bytes = Bytes(text);
  int value = 0;
  if (platform::TryStrToInt(bytes, value)) return value;
  // Tells the two failures apart: "abc" is no number and gives nullopt, but "3000000000" is a
  // number int cannot hold and throws.
  if (HasIntegerSyntax(bytes)) OutOfRange(QStringLiteral("Number"), text);
  return std::nullopt;
}

double ReadCsvDecimal(const QString& text) {
  return ReadDecimal(text).value_or(0.0);
}

bool ReadCsvBoolean(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  const std::string bytes = Bytes(text);
  std::int64_t value = 0;
  if (platform::TryStrToInt64(bytes, value)) return value != 0;
  // A number too long for 64 bits is still not 0.
  return HasIntegerSyntax(bytes) && bytes.find_first_of("123456789ABCDEFabcdef") != std::string::npos;
}

// The order of the tests decides: "t" wins over "f", and both win over "%". "50%" gives 50 and
// "0.25" gives 25, while a bare "50" becomes 5000 and is clamped to 100. The int range is checked
// before the clamp, so a huge number throws instead of counting as 100.
std::int32_t ReadCsvCompleted(const QString& text) {
  const QString lower = text.toLower();
  std::int32_t percent = 0;
  if (lower.contains(QLatin1Char('t'))) {
    percent = 100;
  } else if (lower.contains(QLatin1Char('f'))) {
    percent = 0;
  } else if (lower.contains(QLatin1Char('%'))) {
    percent = RoundedInt(ReadCsvDecimal(QString(lower).remove(QLatin1Char('%'))), QStringLiteral("Completed"), text);
  } else {
    percent = RoundedInt(ReadCsvDecimal(lower) * 100, QStringLiteral("Completed"), text);
  }
  return std::clamp(percent, 0, 100);
}

std::optional<TItemPriority> ReadCsvPriority(const QString& text) {
  if (const std::optional<std::int32_t> number = ReadCsvNumber(text)) {
    return static_cast<TItemPriority>(std::clamp<std::int32_t>(*number, kPriorityHighest, kPriorityLowest));
  }
  const QString upper = text.toUpper();
  if (upper.contains(QLatin1String("HIGH"))) return kPriorityHighest;
  if (upper.contains(QLatin1String("LOW"))) return kPriorityLowest;
  return std::nullopt;
}

std::int32_t ReadCsvDuration(const QString& text, std::int32_t otherwise) {
  // The time reading must come first, since "2" is also a whole number: as a time it is 2/24 of a
  // day, times 1440 gives 120 minutes. "45" is no valid hour and falls through to the minutes
  // below, as does a negative span.
  if (const std::optional<double> span = ReadCsvDateTime(text); span && *span >= 0) {
    return RoundedInt(*span * 1440, QStringLiteral("Duration"), text);
  }
  try {
    // The lower bound of 0 applies to `otherwise` as well.
    return std::max(0, ReadCsvNumber(text).value_or(otherwise));
  } catch (const ECsvError&) {
    // Throws again so that the message names the duration and not "Number".
    OutOfRange(QStringLiteral("Duration"), text);
  }
}

double SerialDayOf(double value) {
  return std::trunc(value);
}

// The fraction counts forward from midnight even for days below 0: -1.25 is day -1 at 0.25, which
// is 6:00. Hence the absolute value here and the truncation toward zero in SerialDayOf.
double SerialTimeOfDay(double value) {
  // Whole milliseconds: what is left of a large day number's rounding goes.
  return std::round(std::fabs(value - std::trunc(value)) * 86400000) / 86400000;
}

QString CsvDateText(double value) {
  return FromBytes(platform::FormatDateTime("ddddd", SerialDayOf(value)));
}

QString CsvTimeText(double value) {
  return FromBytes(platform::FormatDateTime("tt", SerialTimeOfDay(value)));
}

QString CsvDurationText(std::int64_t minutes) {
  // Keeps the text readable by ReadCsvDuration: 90 is written as the time 0.0625, which reads back
  // as 0.0625 * 1440 = 90.
  if (minutes >= 0 && minutes < 1440) return CsvTimeText(MinutesToDays(static_cast<int>(minutes)));
  return QString::number(minutes);
}

QString CsvBooleanText(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString CsvTaskOrderText(double value) {
  return FromBytes(platform::FloatToStrF(value, platform::ffFixed, 9, 3));
}

}  // namespace zelvane
