// engine/storage/base/date_format.cpp
#include "engine/storage/base/date_format.h"

#include <algorithm>
#include <array>

#include "engine/storage/base/engine_error.h"
#include "platform/collation.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "platform/format_settings.h"

namespace vsx {
namespace {

using platform::EConvertError;
using platform::Format;

constexpr std::array<const char*, 26> kKeywords = {
    "YYYY", "YY", "YEAR", "Q",    "MONTH", "MON", "MM",  "M", "RM", "DDD", "DD", "DAY", "DY",
    "DW",   "D",  "HH12", "HH24", "HH",    "H12", "H24", "H", "NN", "N",   "SS", "S",   "AMPM"};
constexpr std::array<int, 26> kWidths = {4, 2, 4, 1, 9, 3, 2, 2, 4, 3, 2, 12, 3,
                                         2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2};
constexpr std::array<const char*, 12> kRomanMonths = {"I",   "II",   "III", "IV", "V",  "VI",
                                                      "VII", "VIII", "IX",  "X",  "XI", "XII"};

// The longest keyword, so the splitter knows how far to look.
const std::size_t kLongestKeyword = [] {
  std::size_t longest = 0;
  for (const char* k : kKeywords) longest = std::max(longest, std::string_view(k).size());
  return longest;
}();

bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

bool IsTimeKind(std::uint8_t kind) noexcept {
  return kind >= dfHH12 && kind <= dfAMPM;
}
bool IsDateKind(std::uint8_t kind) noexcept {
  return kind <= dfD;
}

int TwelveHour(int hour) noexcept {
  return hour % 12 == 0 ? 12 : hour % 12;
}

// Reads the text of a parse step and keeps the position.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  std::string_view Take(std::size_t count) {
    const std::size_t start = std::min(m_pos, m_text.size());
    const std::string_view part = m_text.substr(start, count);
    m_pos += count;
    return part;
  }

  // Exactly Count characters, all decimal digits.
  int Number(std::size_t count) { return ToNumber(Take(count)); }

  // One digit, or two when the character after the first is a digit.
  int OneOrTwoDigits() {
    const bool two = m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]);
    return Number(two ? 2 : 1);
  }

  // Up to three digits (day of the year).
  int UpToThreeDigits() {
    std::size_t count = 0;
    while (count < 3 && m_pos + count < m_text.size() && IsDigit(m_text[m_pos + count])) ++count;
    return Number(count == 0 ? 1 : count);
  }

  // The longest of Names found here, compared in capitals; its index.
  template <class Names>
  int Name(const Names& names, const char* what) {
    const std::string rest = platform::AnsiUpperCase(m_text.substr(std::min(m_pos, m_text.size())));
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string name = platform::AnsiUpperCase(std::string_view(names[i]));
      if (!name.empty() && name.size() > bestLength && rest.compare(0, name.size(), name) == 0) {
        best = static_cast<int>(i);
        bestLength = name.size();
      }
    }
    if (best < 0)
      throw EConvertError(Format("%s expected, but '%s' found", {what, std::string(rest.substr(0, 12))}));
    m_pos += bestLength;
    return best;
  }

 private:
  static int ToNumber(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
      throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

TDateFormater::TDateFormater(std::string_view format) {
  ParseFormat(format);
}

std::uint8_t TDateFormater::TokenByText(std::string_view text) noexcept {
  if (text.empty() || text.size() > kLongestKeyword) return dfLiteral;
  char upper[8] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(upper, text.size());
  for (std::size_t kind = 0; kind < kKeywords.size(); ++kind)
    if (key == kKeywords[kind]) return static_cast<std::uint8_t>(kind);
  return dfLiteral;
}

void TDateFormater::ParseFormat(std::string_view format) {
  m_tokens.clear();
  std::string pending;
  auto flushPending = [&] {
    if (!pending.empty()) m_tokens.push_back({dfLiteral, std::move(pending)});
    pending.clear();
  };
  char quote = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (quote != 0) {
      if (c == quote) {
        m_tokens.push_back({dfLiteral, std::move(pending)});  // even when empty
        pending.clear();
        quote = 0;
      } else {
        pending.push_back(c);
      }
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      flushPending();
      quote = c;
      ++i;
      continue;
    }
    bool found = false;
    for (std::size_t len = std::min(kLongestKeyword, format.size() - i); len >= 1; --len) {
      const std::uint8_t kind = TokenByText(format.substr(i, len));
      if (kind != dfLiteral) {
        flushPending();
        m_tokens.push_back({kind, std::string(format.substr(i, len))});
        i += len;
        found = true;
        break;
      }
    }
    if (!found) pending.push_back(format[i++]);
  }
  flushPending();
}

std::string TDateFormater::DateTimeToText(platform::TDateTime value) const {
  const auto snapshot = platform::FormatSettingsSnapshot();
  const platform::TFormatSettings& settings = *snapshot;
  platform::DateParts d{};
  platform::TimeParts t{};
  platform::DecodeDateTime(value, d, t);
  const int sundayBased = platform::DayOfWeek(value);
  std::string out;
  for (const TDateFormatToken& token : m_tokens) {
    switch (token.Kind) {
      case dfYYYY:
      case dfYEAR:
        out += Format("%.4d", {d.year});
        break;
      case dfYY:
        out += Format("%.2d", {d.year % 100});
        break;
      case dfQ:
        out += Format("%d", {(d.month - 1) / 3 + 1});
        break;
      case dfMONTH:
        out += settings.LongMonthNames[d.month - 1];
        break;
      case dfMON:
        out += settings.ShortMonthNames[d.month - 1];
        break;
      case dfMM:
        out += Format("%.2d", {d.month});
        break;
      case dfM:
        out += Format("%d", {d.month});
        break;
      case dfRM:
        out += kRomanMonths[d.month - 1];
        break;
      case dfDDD:
        out += settings.ShortDayNames[sundayBased - 1];
        break;
      case dfDD:
        out += Format("%.2d", {d.day});
        break;
      case dfDAY:
        out += settings.LongDayNames[sundayBased - 1];
        break;
      case dfDY: {
        const auto dayOfYear =
            platform::DateToDayCount(d.year, d.month, d.day) - platform::DateToDayCount(d.year, 1, 1) + 1;
        out += Format("%d", {static_cast<int>(dayOfYear)});
        break;
      }
      case dfDW:
        out += Format("%d", {sundayBased == 1 ? 7 : sundayBased - 1});
        break;
      case dfD:
        out += Format("%d", {d.day});
        break;
      case dfHH12:
      case dfHH:
        out += Format("%.2d", {TwelveHour(t.hour)});
        break;
      case dfHH24:
        out += Format("%.2d", {t.hour});
        break;
      case dfH12:
      case dfH:
        out += Format("%d", {TwelveHour(t.hour)});
        break;
      case dfH24:
        out += Format("%d", {t.hour});
        break;
      case dfNN:
        out += Format("%.2d", {t.minute});
        break;
      case dfN:
        out += Format("%d", {t.minute});
        break;
      case dfSS:
        out += Format("%.2d", {t.second});
        break;
      case dfS:
        out += Format("%d", {t.second});
        break;
      case dfAMPM:
        out += t.hour > 11 ? "PM" : "AM";
        break;
      case dfLiteral:
        out += token.Text;
        break;
      default:
        throw platform::Exception("Unknown DateFormatType");
    }
  }
  return out;
}

platform::TDateTime TDateFormater::TextToDateTime(std::string_view text) const {
  const auto snapshot = platform::FormatSettingsSnapshot();
  const platform::TFormatSettings& settings = *snapshot;
  Reader in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, dayOfYear = 0;
  enum class Meridiem { None, AM, PM } meridiem = Meridiem::None;
  bool twelveHour = false;
  for (const TDateFormatToken& token : m_tokens) {
    switch (token.Kind) {
      case dfYYYY:
      case dfYEAR:
        year = in.Number(4);
        break;
      case dfYY: {
        const int y = in.Number(2);
        year = y < 30 ? 2000 + y : 1900 + y;
        break;
      }
      case dfQ:
        month = 3 * in.Number(1) - 2;
        break;
      case dfMONTH:
        month = in.Name(settings.LongMonthNames, "Month name") + 1;
        break;
      case dfMON:
        month = in.Name(settings.ShortMonthNames, "Month name") + 1;
        break;
      case dfMM:
        month = in.Number(2);
        break;
      case dfM:
        month = in.OneOrTwoDigits();
        break;
      case dfRM:
        month = in.Name(kRomanMonths, "Roman month") + 1;
        break;
      case dfDDD:
        in.Name(settings.ShortDayNames, "Day name");
        break;
      case dfDAY:
        in.Name(settings.LongDayNames, "Day name");
        break;
      case dfDD:
        day = in.Number(2);
        break;
      case dfD:
        day = in.OneOrTwoDigits();
        break;
      case dfDY:
        dayOfYear = in.UpToThreeDigits();
        break;
      case dfDW: {
        const int weekday = in.Number(1);
        if (weekday < 1 || weekday > 7)
          throw EConvertError(Format("'%d' is not a valid day of the week", {weekday}));
        break;
      }
      case dfHH24:
        hour = in.Number(2);
        twelveHour = false;
        break;
      case dfH24:
        hour = in.OneOrTwoDigits();
        twelveHour = false;
        break;
      case dfHH12:
      case dfHH:
      case dfH12:
      case dfH:
        hour = in.OneOrTwoDigits();
        twelveHour = true;
        break;
      case dfNN:
        minute = in.Number(2);
        break;
      case dfN:
        minute = in.OneOrTwoDigits();
        break;
      case dfSS:
        second = in.Number(2);
        break;
      case dfS:
        second = in.OneOrTwoDigits();
        break;
      case dfAMPM: {
        const std::string found(in.Take(2));
        const std::string word = platform::AnsiUpperCase(found);
        if (word == "AM") {
          meridiem = Meridiem::AM;
        } else if (word == "PM") {
          meridiem = Meridiem::PM;
        } else {
          throw EVSXException::CreateFmt(30129, "AM/PM word expected, but '%s' found", {found});
        }
        break;
      }
      case dfLiteral:
        in.Take(token.Text.size());
        break;
      default:
        throw platform::Exception("Unknown DateFormatType");
    }
  }
  // The meridiem applies wherever it stood in the format.
  if (meridiem != Meridiem::None) {
    if (twelveHour) {
      if (hour > 12) throw EConvertError(Format("'%d' is not a valid 12-hour hour", {hour}));
      hour = hour % 12 + (meridiem == Meridiem::PM ? 12 : 0);
    } else if (meridiem == Meridiem::PM && hour < 12) {
      hour += 12;
    }
  }
  // A field that was read must exist even when the date part stays empty.
  if (month < 0 || month > 12 || day > 31) throw EConvertError("Invalid argument to date encode");
  platform::TDateTime date = 0;
  if (year != 0 && month != 0 && day != 0) {
    date = platform::EncodeDate(year, month, day);
  } else if (year != 0 && month == 0 && day == 0 && dayOfYear != 0) {
    const int daysInYear = platform::IsLeapYear(year) ? 366 : 365;
    if (dayOfYear > daysInYear) throw EConvertError("Invalid argument to date encode");
    date = platform::EncodeDate(year, 1, 1) + dayOfYear - 1;
  }
  return platform::ComposeDateTime(date, platform::EncodeTime(hour, minute, second, 0));
}

std::int32_t TDateFormater::GetMaxTextLength() const {
  const auto snapshot = platform::FormatSettingsSnapshot();
  const platform::TFormatSettings& settings = *snapshot;
  auto longest = [](const auto& names, int atLeast) {
    std::size_t result = static_cast<std::size_t>(atLeast);
    for (const std::string& n : names) result = std::max(result, n.size());
    return static_cast<std::int32_t>(result);
  };
  std::int32_t total = 0;
  for (const TDateFormatToken& token : m_tokens) {
    switch (token.Kind) {
      case dfLiteral:
        total += static_cast<std::int32_t>(token.Text.size());
        break;
      case dfMONTH:
        total += longest(settings.LongMonthNames, kWidths[dfMONTH]);
        break;
      case dfMON:
        total += longest(settings.ShortMonthNames, kWidths[dfMON]);
        break;
      case dfDAY:
        total += longest(settings.LongDayNames, kWidths[dfDAY]);
        break;
      case dfDDD:
        total += longest(settings.ShortDayNames, kWidths[dfDDD]);
        break;
      default:
        if (token.Kind < kWidths.size()) total += kWidths[token.Kind];
        break;
    }
  }
  return total;
}

std::uint8_t TDateFormater::GetResultType() const noexcept {
  bool hasDate = false;
  bool hasTime = false;
  for (const TDateFormatToken& token : m_tokens) {
    hasDate = hasDate || IsDateKind(token.Kind);
    hasTime = hasTime || IsTimeKind(token.Kind);
  }
  if (hasTime && !hasDate) return 26;
  if (hasDate && !hasTime) return 25;
  return 27;
}

}  // namespace vsx
