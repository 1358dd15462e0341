/*
 * Turns whole minutes into text and typed text back into minutes, and converts between minutes and
 * fractions of a day. Both text directions take the decimal separator and unit names from the same
 * sources, and both conversions to minutes round and limit through ClampToInt.
 */
#include "data/shared/durations.h"

#include <cmath>
#include <limits>

#include "data/shared/user_formats.h"
#include "data/texts/data_texts.h"

namespace zelvane {

namespace {

constexpr double kStepFactors[] = {60, 24, 7};  // minute->hour, hour->day, day->week

// The limits are tested before llround, whose result is unspecified outside its range; NaN and
// both infinities give 0, not a limit.
int ClampToInt(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(std::llround(value));
}

QString NumberText(double rounded) {
  const bool whole = std::fabs(rounded - std::round(rounded)) < 1e-9;
  QString text = QString::number(rounded, 'f', whole ? 0 : 1);
  text.replace(QLatin1Char('.'), UserFormats().DecimalSeparator);
  return text;
}

}  // namespace

QString FormatDuration(int minutes, bool shortForm) {
  if (minutes < 1) return {};
  double value = minutes;
  int unit = 0;  // 0 minute, 1 hour, 2 day, 3 week
  // Stops at days, so 10080 minutes read as 7 days, not 1 week; 90 stays in minutes because 90 /
  // 60 leaves a remainder.
  while (unit < 2 && std::fmod(value, kStepFactors[unit]) == 0) {
    value /= kStepFactors[unit];
    ++unit;
  }
  // 250 minutes become 4.1667, shown as 4.2 hours; 12000 minutes are first 200 whole hours, then
  // 8.3 days. Weeks are reached only here, from 200 days up.
  if (value >= 200 && unit < 3) {
    value /= kStepFactors[unit];
    ++unit;
  }
  const double rounded = std::round(value * 10) / 10;
  const TDurationUnitNames names = DurationUnitNames();
  const QString number = NumberText(rounded);
  if (shortForm) {
    const QString unitText = unit == 0 ? names.MinuteShort : QString(names.Letters.mid(unit, 1));
    return number + QLatin1Char(' ') + unitText;
  }
  const QString* const longNames[] = {&names.Minute, &names.Hour, &names.Day, &names.Week};
  QString text = number + QLatin1Char(' ') + *longNames[unit];
  if (rounded != 1) text += QLatin1Char('s');
  return text;
}

QString FormatTwoDurations(int a, int b) {
  const QString first = FormatDuration(a, true);
  const QString second = FormatDuration(b, true);
  if (!first.isEmpty() && !second.isEmpty()) return first + QStringLiteral(" (") + second + QLatin1Char(')');
  if (!first.isEmpty()) return first;
  if (!second.isEmpty()) return QLatin1Char('(') + second + QLatin1Char(')');
  return {};
}

int ParseDuration(const QString& text) {
  const QChar separator = UserFormats().DecimalSeparator;
  qsizetype end = 0;
  auto isNumberChar = [&](QChar c) {
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char(' ') || c == separator;
  };
  while (end < text.size() && isNumberChar(text[end])) {
    ++end;
  }
  QString number = text.left(end).trimmed();
  number.replace(separator, QLatin1Char('.'));
  bool ok = false;
  double value = number.toDouble(&ok);
  if (!ok || !std::isfinite(value)) value = 0;
  if (end < text.size()) {
    // The loop has already taken the blanks, so in "3 h" this is the "h", index 1, giving 180.
    // Index 0 or no match leaves the value as minutes.
    const qsizetype unit = DurationUnitNames().Letters.indexOf(text[end]);
    if (unit == 1) value *= 60;
    if (unit == 2) value *= 24 * 60;
    if (unit == 3) value *= 7 * 24 * 60;
  }
  return ClampToInt(value);
}

double MinutesToDays(int minutes) {
  return minutes / 1440.0;
}

int DaysToMinutes(double span) {
  return ClampToInt(span * 1440);
}

}  // namespace zelvane
