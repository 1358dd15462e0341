#include "data/shared/desktop_formats.h"

#include <QString>

#include "data/shared/user_formats.h"
#include "platform/code_page.h"

namespace zelvane {

namespace {

std::string ToCp1252(const QString& text) {
  return platform::Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                     static_cast<std::size_t>(text.size())));
}

// Text in Windows-1252 when the code page holds all of it, else fallback.
std::string WholeCp1252(const QString& text, const std::string& fallback) {
  for (const QChar c : text) {
    if (!platform::IsCp1252Char(c.unicode())) return fallback;
  }
  return ToCp1252(text);
}

// The one character of text in Windows-1252, or fallback.
char SingleCp1252Char(const QString& text, char fallback) {
  if (text.size() != 1 || !platform::IsCp1252Char(text.at(0).unicode())) return fallback;
  return platform::Char16ToCp1252(text.at(0).unicode());
}

bool IsPatternLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Direction marks and other invisible format characters carry no field.
QString WithoutFormatCharacters(QString pattern) {
  pattern.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  return pattern;
}

// Splits a Qt pattern into runs: a run of one repeated letter, a quoted
// literal (kept with its quotes), or one other character.
QStringList PatternRuns(const QString& pattern) {
  QStringList runs;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern.at(i);
    qsizetype end = i + 1;
    if (c == QLatin1Char('\'')) {
      while (end < pattern.size() && pattern.at(end) != QLatin1Char('\'')) ++end;
      end = qMin(end + 1, pattern.size());
    } else if (IsPatternLetter(c)) {
      while (end < pattern.size() && pattern.at(end) == c) ++end;
    }
    runs << pattern.mid(i, end - i);
    i = end;
  }
  return runs;
}

// The first character that stands between two fields of the pattern; a
// blank only when nothing else does and blanks are allowed.
QString FirstSeparator(const QStringList& runs, bool blankAllowed) {
  bool afterField = false;
  QString blank;
  for (const QString& run : runs) {
    if (IsPatternLetter(run.at(0))) {
      afterField = true;
    } else if (afterField && run.at(0) != QLatin1Char('\'')) {
      if (run != QLatin1String(" ")) return run;
      if (blankAllowed) blank = run;
    }
  }
  return blank;
}

// A date pattern in the class library's letters; in the short form the
// separator is written "/" and months by name become numbers.
std::string DateLetters(const QString& qtPattern, const QString& separator, bool shortForm) {
  QString result;
  for (const QString& run : PatternRuns(qtPattern)) {
    if (shortForm && run == separator) {
      result += QLatin1Char('/');
    } else if (shortForm && run.startsWith(QLatin1String("MMM"))) {
      result += QLatin1String("MM");
    } else if (run.at(0) == QLatin1Char('/') && !shortForm) {
      result += QLatin1String("'/'");  // a slash meant as itself, not the separator
    } else {
      result += run;
    }
  }
  // The engine reads no separator after the last field ("yyyy. MM. dd.").
  while (shortForm && (result.endsWith(QLatin1Char('/')) || result.endsWith(QLatin1Char(' '))))
    result.chop(1);
  return ToCp1252(result);
}

// A time pattern in the class library's letters.
std::string TimeLetters(const QString& qtPattern, const QString& separator) {
  QString result;
  for (const QString& run : PatternRuns(qtPattern)) {
    const QChar c = run.at(0);
    if (c == QLatin1Char('H') || c == QLatin1Char('h')) {
      result += run.size() >= 2 ? QLatin1String("hh") : QLatin1String("h");
    } else if (c == QLatin1Char('m')) {
      result += run.size() >= 2 ? QLatin1String("nn") : QLatin1String("n");
    } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
      result += QLatin1String("AMPM");
    } else if (c == QLatin1Char('P') || c == QLatin1Char('p')) {
      // the second half of "AP"
    } else if (c == QLatin1Char('t')) {
      // the time zone: the organiser's times have none
    } else if (!separator.isEmpty() && run == separator) {
      result += QLatin1Char(':');
    } else if (c == QLatin1Char('/')) {
      result += QLatin1String("'/'");
    } else {
      result += run;
    }
  }
  return ToCp1252(result.trimmed());
}

// The position of the currency symbol in the class library's numbering:
// 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
int CurrencyFormatOf(const QLocale& locale) {
  const QString symbol = locale.currencySymbol();
  const QString sample = locale.toCurrencyString(1.0);
  const qsizetype at = symbol.isEmpty() ? -1 : sample.indexOf(symbol);
  if (at < 0) return 0;
  const bool before = at == 0;
  const qsizetype next = before ? symbol.size() : at - 1;
  const QChar neighbour = next >= 0 && next < sample.size() ? sample.at(next) : QChar();
  const bool spaced = neighbour.isSpace();
  return before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
}

}  // namespace

platform::TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
  platform::TFormatSettings settings = platform::DefaultFormatSettings();
  // The C locale is no user's choice (no LANG at all): the engine's own
  // defaults serve.
  if (locale.language() == QLocale::C) return settings;

  const QString shortDate = WithoutFormatCharacters(locale.dateFormat(QLocale::ShortFormat));
  const QString dateSeparator = FirstSeparator(PatternRuns(shortDate), true);
  settings.DateSeparator = SingleCp1252Char(dateSeparator, '/');
  settings.ShortDateFormat = DateLetters(shortDate, dateSeparator, true);
  settings.LongDateFormat =
      DateLetters(WithoutFormatCharacters(locale.dateFormat(QLocale::LongFormat)), {}, false);

  const QString shortTime = WithoutFormatCharacters(locale.timeFormat(QLocale::ShortFormat));
  const QString timeSeparator = FirstSeparator(PatternRuns(shortTime), false);
  settings.TimeSeparator = SingleCp1252Char(timeSeparator, ':');
  settings.ShortTimeFormat = TimeLetters(shortTime, timeSeparator);
  settings.LongTimeFormat =
      TimeLetters(WithoutFormatCharacters(locale.timeFormat(QLocale::LongFormat)), timeSeparator);
  settings.TimeAMString = WholeCp1252(locale.amText(), settings.TimeAMString);
  settings.TimePMString = WholeCp1252(locale.pmText(), settings.TimePMString);

  settings.DecimalSeparator = SingleCp1252Char(locale.decimalPoint(), '.');
  settings.ThousandSeparator = SingleCp1252Char(locale.groupSeparator(), '\xA0');
  if (settings.ThousandSeparator == settings.DecimalSeparator) settings.ThousandSeparator = '\xA0';

  settings.CurrencyString = WholeCp1252(locale.currencySymbol(), settings.CurrencyString);
  settings.CurrencyFormat = CurrencyFormatOf(locale);

  for (int month = 1; month <= 12; ++month) {
    const auto index = static_cast<std::size_t>(month - 1);
    settings.ShortMonthNames[index] =
        WholeCp1252(locale.monthName(month, QLocale::ShortFormat), settings.ShortMonthNames[index]);
    settings.LongMonthNames[index] =
        WholeCp1252(locale.monthName(month, QLocale::LongFormat), settings.LongMonthNames[index]);
  }
  // The settings list days from Sunday, QLocale numbers them from Monday (1).
  for (int day = 1; day <= 7; ++day) {
    const auto index = static_cast<std::size_t>(day % 7);
    settings.ShortDayNames[index] =
        WholeCp1252(locale.dayName(day, QLocale::ShortFormat), settings.ShortDayNames[index]);
    settings.LongDayNames[index] =
        WholeCp1252(locale.dayName(day, QLocale::LongFormat), settings.LongDayNames[index]);
  }
  return settings;
}

void ApplyDesktopFormats(const QLocale& locale) {
  platform::SetFormatSettings(FormatSettingsFromLocale(locale));
  TUserFormats formats = SystemUserFormats();
  formats.ShortDayNames.clear();
  formats.LongDayNames.clear();
  for (int day = 1; day <= 7; ++day) {
    formats.ShortDayNames << locale.dayName(day, QLocale::ShortFormat);
    formats.LongDayNames << locale.dayName(day, QLocale::LongFormat);
  }
  SetUserFormats(formats);
}

}  // namespace zelvane
