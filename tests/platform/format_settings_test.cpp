#include "platform/format_settings.h"

#include <gtest/gtest.h>

#include <clocale>

namespace platform {
namespace {

TEST(FormatSettingsTest, DefaultsAreFixedEnglishWhateverTheLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.utf8");
  const TFormatSettings s = FormatSettings();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.DateSeparator, '/');
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.DecimalSeparator, '.');
  EXPECT_EQ(s.LongMonthNames[2], "March");
  EXPECT_EQ(s.ShortDayNames[0], "Sun");
}

TEST(FormatSettingsTest, ScopedChangeIsSeenAndUndone) {
  std::shared_ptr<const TFormatSettings> during;
  {
    TFormatSettings german = DefaultFormatSettings();
    german.DecimalSeparator = ',';
    german.ShortDateFormat = "dd.MM.yyyy";
    ScopedFormatSettings scope(german);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
    EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.MM.yyyy");
    during = FormatSettingsSnapshot();
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  // A snapshot taken earlier never changes under its reader.
  EXPECT_EQ(during->DecimalSeparator, ',');
  EXPECT_EQ(during->ShortDateFormat, "dd.MM.yyyy");
}

}  // namespace
}  // namespace platform
