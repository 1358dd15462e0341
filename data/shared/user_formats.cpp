#include "data/shared/user_formats.h"

#include <optional>

#include "platform/code_page.h"
#include "platform/format_settings.h"

namespace zelvane {

namespace {

std::optional<TUserFormats>& Current() {
  static std::optional<TUserFormats> formats;
  return formats;
}

QString FromCp1252(const std::string& text) {
  const std::u16string wide = platform::Cp1252ToUtf16(text);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// The class library writes its separators as "/" and ":" in a pattern; Qt
// shows them as they stand, so they become the settings' own characters.
QString WithSeparators(QString pattern, QChar dateSeparator, QChar timeSeparator) {
  bool quoted = false;
  for (QChar& c : pattern) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (quoted) continue;
    if (c == QLatin1Char('/'))
      c = dateSeparator;
    else if (c == QLatin1Char(':'))
      c = timeSeparator;
  }
  return pattern;
}

}  // namespace

QString QtDateTimePattern(const std::string& classLibraryPattern) {
  QString pattern = FromCp1252(classLibraryPattern);
  // The class library writes minutes as "nn" (or "mm" after an hour) and the
  // 12-hour marker as "AMPM"/"am/pm"; Qt knows "mm" and "AP"/"ap".
  pattern.replace(QLatin1String("AMPM"), QLatin1String("AP"), Qt::CaseInsensitive);
  pattern.replace(QLatin1String("am/pm"), QLatin1String("ap"));
  pattern.replace(QLatin1String("AM/PM"), QLatin1String("AP"));
  pattern.replace(QLatin1String("nn"), QLatin1String("mm"));
  return pattern;
}

TUserFormats SystemUserFormats() {
  const platform::TFormatSettings settings = platform::FormatSettings();
  TUserFormats formats;
  formats.DecimalSeparator = QChar(platform::Cp1252ToChar16(settings.DecimalSeparator));
  const QChar dateSeparator(platform::Cp1252ToChar16(settings.DateSeparator));
  const QChar timeSeparator(platform::Cp1252ToChar16(settings.TimeSeparator));
  formats.ShortDateFormat =
      WithSeparators(QtDateTimePattern(settings.ShortDateFormat), dateSeparator, timeSeparator);
  formats.ShortTimeFormat =
      WithSeparators(QtDateTimePattern(settings.ShortTimeFormat), dateSeparator, timeSeparator);
  // The settings list days from Sunday; these lists start on Monday.
  for (int day = 1; day <= 7; ++day) {
    formats.ShortDayNames << FromCp1252(settings.ShortDayNames[static_cast<std::size_t>(day % 7)]);
    formats.LongDayNames << FromCp1252(settings.LongDayNames[static_cast<std::size_t>(day % 7)]);
  }
  return formats;
}

const TUserFormats& UserFormats() {
  if (!Current()) Current() = SystemUserFormats();
  return *Current();
}

void SetUserFormats(const TUserFormats& formats) {
  Current() = formats;
}

}  // namespace zelvane
