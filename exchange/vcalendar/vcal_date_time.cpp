/*
 * Converts date-times and minute counts to and from the fixed text forms of a calendar file.
 * Reading a date-time first strips parameters with AfterColons, then cuts numbers from fixed
 * positions with Piece and joins them in Compose. VCalTextIsUtc decides whether the result still
 * has to be moved to local time. Durations are handled apart from this, by simple arithmetic on
 * minutes.
 */
#include "exchange/vcalendar/vcal_date_time.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "exchange/vcalendar/vcal_line_text.h"
#include "platform/integer_text.h"

namespace zelvane {
namespace {

// Characters start..start+length-1 (1-based, clipped to the text) as a
// number; 0 when they are missing or no number.
int Piece(std::string_view text, std::size_t start, std::size_t length) {
  // substr throws when its start lies beyond the end, so a missing piece has to be caught here.
  if (start > text.size()) return 0;
  int value = 0;
  return platform::TryStrToInt(text.substr(start - 1, length), value) ? value : 0;
}

platform::TDateTime Compose(int year, int month, int day, int hour, int minute, int second) {
  return platform::ComposeDateTime(platform::EncodeDate(year, month, day),
                                   platform::EncodeTime(hour, minute, second, 0));
}

}  // namespace

std::string PadWithZeros(int number, int width) {
  std::string text = std::to_string(number);
  // Pads only: a number already wider than width is kept whole.
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

std::string DateTimeToVCalText(platform::TDateTime value) {
  platform::DateParts date{};
  platform::TimeParts time{};
  platform::DecodeDateTime(value, date, time);
  return PadWithZeros(date.year, 4) + PadWithZeros(date.month, 2) + PadWithZeros(date.day, 2) + "T" +
         PadWithZeros(time.hour, 2) + PadWithZeros(time.minute, 2) + PadWithZeros(time.second, 2);
}

namespace {

// Drops everything through the last colon, one colon per pass: "A:B: 2024" becomes "B: 2024", then
// "2024". The result is a view into the caller's text.
std::string_view AfterColons(std::string_view text) {
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':')) {
    text = TrimLeftBlanks(text.substr(colon + 1));
  }
  return text;
}

}  // namespace

std::string DateToVCalText(platform::TDateTime value) {
  const platform::DateParts date = platform::DecodeDate(value);
  return PadWithZeros(date.year, 4) + PadWithZeros(date.month, 2) + PadWithZeros(date.day, 2);
}

bool VCalTextIsDate(std::string_view text) {
  text = TrimBlanks(AfterColons(text));
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool VCalTextIsUtc(std::string_view text) {
  text = AfterColons(text);
  // Eight date digits, the "T" and six time digits fill indexes 0 to 14, so the zone letter stands
  // at index 15.
  return text.size() >= 16 && (text[15] == 'Z' || text[15] == 'z');
}

platform::TDateTime VCalTextToDateTime(std::string_view text) {
  text = AfterColons(text);
  const int year = Piece(text, 1, 4);
  const int month = Piece(text, 5, 2);
  const int day = Piece(text, 7, 2);
  const int hour = Piece(text, 10, 2);
  const int minute = Piece(text, 12, 2);
  const int second = Piece(text, 14, 2);
  // Composed even for a UTC value, so that bad pieces raise the conversion error here; QDate and
  // QTime would only become invalid without raising.
  const platform::TDateTime written = Compose(year, month, day, hour, minute, second);
  if (!VCalTextIsUtc(text)) return written;
  const QDateTime local =
      QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toLocalTime();
  return Compose(local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                 local.time().minute(), local.time().second());
}

// 1505 minutes are 1 day (1440) with 65 left, which is 1 hour and 5 minutes: "P1DT1H5M".
std::string DurationToVCalText(int minutes) {
  if (minutes <= 0) return "PT0M";
  const int days = minutes / 1440;
  const int hours = minutes % 1440 / 60;
  const int rest = minutes % 60;
  std::string text = "P";
  if (days > 0) text += std::to_string(days) + "D";
  // The "T" is written only when hours or minutes follow it, so 2880 gives plain "P2D".
  if (hours > 0 || rest > 0) {
    text += "T";
    if (hours > 0) text += std::to_string(hours) + "H";
    if (rest > 0) text += std::to_string(rest) + "M";
  }
  return text;
}

// "PT1H30M" is read as "T" with number 0, adding nothing, then 1 times 60, then 30, giving 90.
int VCalTextToDuration(std::string_view text) {
  const std::size_t p = text.find('P');
  if (p == std::string_view::npos) return 0;
  constexpr std::int64_t kLimit = INT_MAX;
  std::int64_t total = 0;
  std::size_t i = p + 1;
  while (i < text.size()) {
    std::int64_t number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Clamping at each digit keeps long digit runs within 64 bits. With number and total both
      // held to the int limit, the largest product, times 10080, fits as well.
      number = std::min<std::int64_t>(number * 10 + (text[i] - '0'), kLimit);
      ++i;
    }
    // Digits at the end with no unit letter after them are dropped.
    if (i >= text.size()) break;
    switch (text[i]) {
      case 'W':
        total += number * 10080;
        break;
      case 'D':
        total += number * 1440;
        break;
      case 'H':
        total += number * 60;
        break;
      case 'M':
        total += number;
        break;
      default:
        break;
    }
    total = std::min(total, kLimit);
    ++i;
  }
  return static_cast<int>(total);
}

}  // namespace zelvane
