// platform/format_settings.h
// TFormatSettings: the process-wide date, time and number format settings
// that the engine and the organiser share, so that text one of them writes
// (dates in SQL, numbers) reads back the same in the other. They never come
// from the process locale or the environment: the defaults are fixed English
// (United States) settings, and only SetFormatSettings changes them.
//
// Texts are Windows-1252 (the engine's 8-bit text). Format texts use the
// class library's date format letters:
// "M/d/yyyy" is month/day/four-digit year, "h:mm AMPM" a 12-hour time.
// Threads: every call may run on any thread. Readers get a snapshot (a copy,
// or a shared immutable one for hot paths) taken under a lock; a reader in
// flight keeps the snapshot it took, so set the settings at start-up.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace platform {

struct TFormatSettings {
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM dd, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  // Money: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; NegCurrFormat
  // 0-15 in the class library's numbering (0 is "($1)").
  std::string CurrencyString = "$";
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Index 0 is January; day names start with Sunday, as the class library's do.
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
};

// The fixed English defaults.
TFormatSettings DefaultFormatSettings();
// The settings now in force.
TFormatSettings FormatSettings();
// The same without copying: an immutable snapshot that later changes leave alone.
std::shared_ptr<const TFormatSettings> FormatSettingsSnapshot();
void SetFormatSettings(const TFormatSettings& settings);

// Restores the previous settings when it goes out of scope (tests, embedders).
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const TFormatSettings& settings);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  TFormatSettings m_previous;
};

}  // namespace platform
