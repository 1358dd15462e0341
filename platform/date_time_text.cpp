// platform/date_time_text.cpp
#include "platform/date_time_text.h"

#include <cctype>
#include <chrono>

#include "platform/exception.h"
#include "platform/format.h"

namespace platform {
namespace {

char Upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) noexcept {
  if (word.empty() || at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(text[at + i]) != Upper(word[i])) return false;
  return true;
}

// Whether hours are written on a 12-hour clock: the format names AM/PM outside quotes.
bool HasMeridiem(std::string_view format) noexcept {
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p") ||
               StartsWithNoCase(format, i, "ampm")) {
      return true;
    }
  }
  return false;
}

class Formatter {
 public:
  Formatter(TDateTime value, const TFormatSettings& settings) : m_value(value), m_settings(settings) {
    DecodeDateTime(value, m_date, m_time);
  }

  void Append(std::string_view format, int depth) {
    const bool twelveHour = HasMeridiem(format);
    bool afterHour = false;
    std::size_t i = 0;
    while (i < format.size()) {
      const char c = format[i];
      const char u = Upper(c);
      auto run = [&] {
        std::size_t n = 1;
        while (i + n < format.size() && Upper(format[i + n]) == u) ++n;
        return n;
      };
      if (c == '\'' || c == '"') {
        const std::size_t end = format.find(c, i + 1);
        const std::size_t stop = end == std::string_view::npos ? format.size() : end;
        m_out.append(format.substr(i + 1, stop - i - 1));
        i = stop == format.size() ? stop : stop + 1;
        continue;
      }
      if (StartsWithNoCase(format, i, "am/pm")) {
        const bool pm = m_time.hour >= 12;
        m_out += std::string(c == 'a' ? (pm ? "pm" : "am") : (pm ? "PM" : "AM"));
        i += 5;
        continue;
      }
      if (StartsWithNoCase(format, i, "a/p")) {
        const bool pm = m_time.hour >= 12;
        m_out += c == 'a' ? (pm ? 'p' : 'a') : (pm ? 'P' : 'A');
        i += 3;
        continue;
      }
      if (StartsWithNoCase(format, i, "ampm")) {
        m_out += m_time.hour >= 12 ? m_settings.TimePMString : m_settings.TimeAMString;
        i += 4;
        continue;
      }
      std::size_t n = 1;
      switch (u) {
        case 'C':
          Nested(m_settings.ShortDateFormat, depth);
          if (m_time.hour != 0 || m_time.minute != 0 || m_time.second != 0 || m_time.millisecond != 0) {
            m_out += ' ';
            Nested(m_settings.LongTimeFormat, depth);
          }
          break;
        case 'D':
          n = run();
          if (n == 1 || n == 2)
            Number(m_date.day, static_cast<int>(n));
          else if (n == 3)
            m_out += m_settings.ShortDayNames[DayOfWeek(m_value) - 1];
          else if (n == 4)
            m_out += m_settings.LongDayNames[DayOfWeek(m_value) - 1];
          else if (n == 5)
            Nested(m_settings.ShortDateFormat, depth);
          else
            Nested(m_settings.LongDateFormat, depth);
          break;
        case 'M':
          n = run();
          if (afterHour && n <= 2)
            Number(m_time.minute, static_cast<int>(n));
          else if (n <= 2)
            Number(m_date.month, static_cast<int>(n));
          else if (n == 3)
            m_out += m_settings.ShortMonthNames[m_date.month - 1];
          else
            m_out += m_settings.LongMonthNames[m_date.month - 1];
          break;
        case 'Y':
          n = run();
          if (n <= 2)
            Number(m_date.year % 100, 2);
          else
            Number(m_date.year, 4);
          break;
        case 'H': {
          n = run();
          int hour = m_time.hour;
          if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
          Number(hour, n >= 2 ? 2 : 1);
          break;
        }
        case 'N':
          n = run();
          Number(m_time.minute, n >= 2 ? 2 : 1);
          break;
        case 'S':
          n = run();
          Number(m_time.second, n >= 2 ? 2 : 1);
          break;
        case 'Z':
          n = run();
          Number(m_time.millisecond, n >= 3 ? 3 : 1);
          break;
        case 'T':
          n = run();
          Nested(n == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, depth);
          break;
        case '/':
          m_out += m_settings.DateSeparator;
          break;
        case ':':
          m_out += m_settings.TimeSeparator;
          break;
        default:
          m_out += c;
          break;
      }
      if (u == 'H') {
        afterHour = true;
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        afterHour = false;
      }
      i += n;
    }
  }

  std::string Take() { return std::move(m_out); }

 private:
  // Formats named inside formats may not name themselves without end.
  void Nested(const std::string& format, int depth) {
    if (depth < 2) Append(format, depth + 1);
  }
  void Number(int value, int digits) {
    m_out += digits == 1 ? Format("%d", {value}) : Format("%.*d", {digits, value});
  }

  TDateTime m_value;
  const TFormatSettings& m_settings;
  DateParts m_date{};
  TimeParts m_time{};
  std::string m_out;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  void SkipBlanks() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return m_pos == m_text.size();
  }
  bool Char(char c) {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  // Decimal digits; Digits tells how many were read.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9' && digits < 9) {
      value = value * 10 + (m_text[m_pos++] - '0');
      ++digits;
    }
    return digits > 0;
  }
  bool Word(std::string_view word) {
    SkipBlanks();
    if (!StartsWithNoCase(m_text, m_pos, word)) return false;
    m_pos += word.size();
    return true;
  }
  std::size_t Position() const noexcept { return m_pos; }
  void Rewind(std::size_t pos) noexcept { m_pos = pos; }

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

int CurrentYear() {
  const auto now = std::chrono::system_clock::now();
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
  return static_cast<int>(ymd.year());
}

int FullYear(int year, int digits) noexcept {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

bool ScanDate(Scanner& in, TDateTime& value, const TFormatSettings& settings) {
  // Field order from the short date format: the first of d, m, y leads.
  char order[3] = {};
  int found = 0;
  for (char c : settings.ShortDateFormat) {
    const char u = Upper(c);
    if (u != 'D' && u != 'M' && u != 'Y') continue;
    bool seen = false;
    for (int k = 0; k < found; ++k) seen = seen || order[k] == u;
    if (!seen && found < 3) order[found++] = u;
  }
  if (found < 3) {
    order[0] = 'M';
    order[1] = 'D';
    order[2] = 'Y';
  }
  int numbers[3] = {};
  int digits[3] = {};
  int count = 0;
  if (!in.Number(numbers[0], digits[0])) return false;
  count = 1;
  while (count < 3 && in.Char(settings.DateSeparator)) {
    if (!in.Number(numbers[count], digits[count])) return false;
    ++count;
  }
  if (count < 2) return false;
  int day = 0, month = 0, year = 0, yearDigits = 4;
  if (count == 2) {
    // Day and month in the format's order; the year is this year's.
    year = CurrentYear();
    int k = 0;
    for (char f : order) {
      if (f == 'Y') continue;
      (f == 'D' ? day : month) = numbers[k++];
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'D') day = numbers[k];
      if (order[k] == 'M') month = numbers[k];
      if (order[k] == 'Y') {
        year = numbers[k];
        yearDigits = digits[k];
      }
    }
    year = FullYear(year, yearDigits);
  }
  return TryEncodeDate(year, month, day, value);
}

bool ScanTime(Scanner& in, TDateTime& value, const TFormatSettings& settings) {
  int parts[4] = {};
  int digits = 0;
  if (!in.Number(parts[0], digits)) return false;
  int count = 1;
  while (count < 3 && in.Char(settings.TimeSeparator)) {
    if (!in.Number(parts[count], digits)) return false;
    ++count;
  }
  if (count == 3 && in.Char(settings.DecimalSeparator)) {
    if (!in.Number(parts[3], digits) || digits > 3) return false;
    for (; digits < 3; ++digits) parts[3] *= 10;
  }
  int hour = parts[0];
  const bool pm = in.Word(settings.TimePMString) || in.Word("PM") || in.Word("P");
  const bool am = !pm && (in.Word(settings.TimeAMString) || in.Word("AM") || in.Word("A"));
  if (am || pm) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  return TryEncodeTime(hour, parts[1], parts[2], parts[3], value);
}

[[noreturn]] void Fail(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  Formatter f(value, settings);
  f.Append(format, 0);
  return f.Take();
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, *FormatSettingsSnapshot());
}

std::string DateToStr(TDateTime value) {
  return FormatDateTime("ddddd", value);
}
std::string TimeToStr(TDateTime value) {
  return FormatDateTime("tt", value);
}
std::string DateTimeToStr(TDateTime value) {
  return FormatDateTime("c", value);
}

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  TDateTime date;
  if (!ScanDate(in, date, settings) || !in.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  TDateTime time;
  if (!ScanTime(in, time, settings) || !in.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  TDateTime date = 0;
  TDateTime time = 0;
  const std::size_t start = in.Position();
  if (ScanDate(in, date, settings)) {
    if (!in.AtEnd() && !ScanTime(in, time, settings)) return false;
  } else {
    // A time alone is a time on day 0.
    in.Rewind(start);
    date = 0;
    if (!ScanTime(in, time, settings)) return false;
  }
  if (!in.AtEnd()) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDate(std::string_view text) {
  TDateTime v;
  if (!TryStrToDate(text, v, *FormatSettingsSnapshot())) Fail(text, "date");
  return v;
}

TDateTime StrToTime(std::string_view text) {
  TDateTime v;
  if (!TryStrToTime(text, v, *FormatSettingsSnapshot())) Fail(text, "time");
  return v;
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v, *FormatSettingsSnapshot())) Fail(text, "date and time");
  return v;
}

}  // namespace platform
