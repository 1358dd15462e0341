// The desktop's formats, locale by locale, as the shared settings carry them
// to the engine and back.
#include "data/shared/desktop_formats.h"

#include <gtest/gtest.h>

#include "data/shared/user_formats.h"
#include "platform/date_time.h"
#include "platform/date_time_text.h"
#include "platform/format_settings.h"

namespace zelvane {
namespace {

// In the engine's patterns "/" and ":" are placeholders that print as DateSeparator and
// TimeSeparator, so German dates are "dd/MM/yy" with '.' kept apart. The same holds for blanks
// after a separator: Hungarian "yyyy/ MM/ dd" with '.' prints as "2024. 03. 09". Minutes are "nn",
// not Qt's "mm".
TEST(DesktopFormatsTest, LocalesBecomeTheClassLibrarysLetters) {
  const struct {
    const char* locale;
    const char* shortDate;
    char dateSeparator;
    const char* shortTime;
    char timeSeparator;
    char decimal;
    // The separators are single bytes of Windows-1252, in which \xA0 is the no-break space.
    char thousands;
  } cases[] = {
      {"en_US", "M/d/yy", '/', "h:nn AMPM", ':', '.', ','},
      {"en_GB", "dd/MM/yyyy", '/', "hh:nn", ':', '.', ','},
      {"de_DE", "dd/MM/yy", '.', "hh:nn", ':', ',', '.'},
      {"nl_NL", "dd/MM/yyyy", '-', "hh:nn", ':', ',', '.'},
      {"sv_SE", "yyyy/MM/dd", '-', "hh:nn", ':', ',', '\xA0'},
      {"hu_HU", "yyyy/ MM/ dd", '.', "h:nn", ':', ',', '\xA0'},
      {"fi_FI", "d/M/yyyy", '.', "h:nn", '.', ',', '\xA0'},
      // U+202F, which the code page lacks: a no-break space instead.
      {"fr_FR", "dd/MM/yyyy", '/', "hh:nn", ':', ',', '\xA0'},
      // A blank between hours and minutes is a literal, not the separator.
      {"fr_CA", "yyyy/MM/dd", '-', "hh 'h' nn", ':', ',', '\xA0'},
      {"ko_KR", "yy/ M/ d", '.', "AMPM h:nn", ':', '.', ','},
      // Direction marks dropped; Arabic separators are not in the code page.
      {"ar_EG", "d/M/yyyy", '/', "h:nn AMPM", ':', '.', '\xA0'},
  };
  for (const auto& c : cases) {
    const platform::TFormatSettings settings =
        FormatSettingsFromLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(settings.ShortDateFormat, c.shortDate) << c.locale;
    EXPECT_EQ(settings.DateSeparator, c.dateSeparator) << c.locale;
    EXPECT_EQ(settings.ShortTimeFormat, c.shortTime) << c.locale;
    EXPECT_EQ(settings.TimeSeparator, c.timeSeparator) << c.locale;
    EXPECT_EQ(settings.DecimalSeparator, c.decimal) << c.locale;
    EXPECT_EQ(settings.ThousandSeparator, c.thousands) << c.locale;
  }
}

// The engine's names are byte strings in Windows-1252. German fits, with \xE4 for the umlaut,
// while Cyrillic and Korean names do not and give way to the English ones.
TEST(DesktopFormatsTest, NamesTheCodePageCannotHoldStayEnglish) {
  const platform::TFormatSettings german = FormatSettingsFromLocale(QLocale(QStringLiteral("de_DE")));
  // Month names count from 0, so index 2 is March; day names start with Sunday at index 0.
  EXPECT_EQ(german.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(german.LongDayNames[0], "Sonntag");
  EXPECT_EQ(german.CurrencyString, "\x80");  // the euro sign's byte
  EXPECT_EQ(german.CurrencyFormat, 3);       // "1 €"
  EXPECT_EQ(german.LongTimeFormat, "hh:nn:ss");

  const platform::TFormatSettings russian = FormatSettingsFromLocale(QLocale(QStringLiteral("ru_RU")));
  EXPECT_EQ(russian.LongMonthNames[2], "March");
  EXPECT_EQ(russian.ShortDayNames[1], "Mon");
  // Falling back to English names does not affect the patterns, which still follow the Russian
  // locale.
  EXPECT_EQ(russian.ShortDateFormat, "dd/MM/yyyy");

  const platform::TFormatSettings korean = FormatSettingsFromLocale(QLocale(QStringLiteral("ko_KR")));
  EXPECT_EQ(korean.TimeAMString, "AM");
  EXPECT_EQ(FormatSettingsFromLocale(QLocale(QStringLiteral("en_US"))).CurrencyFormat, 0);  // "$1"
}

TEST(DesktopFormatsTest, TheCLocaleKeepsTheEnginesDefaults) {
  const platform::TFormatSettings defaults = platform::DefaultFormatSettings();
  const platform::TFormatSettings c = FormatSettingsFromLocale(QLocale::c());
  EXPECT_EQ(c.ShortDateFormat, defaults.ShortDateFormat);
  EXPECT_EQ(c.ShortTimeFormat, defaults.ShortTimeFormat);
  EXPECT_EQ(c.DecimalSeparator, defaults.DecimalSeparator);
}

// What the organiser writes with the user's formats, the engine reads back.
TEST(DesktopFormatsTest, DatesTimesAndNumbersReadBackUnderEveryLocale) {
  // A TDateTime counts days, with the time of day as the fraction, so the date and the time can
  // simply be added; 17:45 is about 0.7396.
  const platform::TDateTime moment = platform::EncodeDate(2024, 3, 9) + platform::EncodeTime(17, 45, 0, 0);
  for (const char* name : {"en_US", "en_GB", "de_DE", "nl_NL", "sv_SE", "hu_HU", "fi_FI", "fr_FR", "fr_CA",
                           "ko_KR", "ar_EG", "ja_JP", "ru_RU", "it_IT"}) {
    const platform::TFormatSettings settings = FormatSettingsFromLocale(QLocale(QString::fromLatin1(name)));
    // "ddddd" stands for the settings' own ShortDateFormat. Under en_US that writes "3/9/24", so
    // the two-digit year has to come back as 2024.
    const std::string date = platform::FormatDateTime("ddddd", moment, settings);
    platform::TDateTime read = 0;
    // ASSERT leaves the test at once, so a date that cannot be read also stops the locales after
    // it.
    ASSERT_TRUE(platform::TryStrToDate(date, read, settings)) << name << ": " << date;
    EXPECT_EQ(read, platform::EncodeDate(2024, 3, 9)) << name << ": " << date;
    // The hour is written in 24-hour form for each locale, so "17:45" has to be readable without
    // an AM or PM mark even where the locale's own pattern has one. The ":" still prints as
    // TimeSeparator, giving "17.45" in Finnish.
    const std::string time = platform::FormatDateTime("hh:nn", moment, settings);
    ASSERT_TRUE(platform::TryStrToTime(time, read, settings)) << name << ": " << time;
    // The fraction for 17:45 has no exact binary form, hence a tolerance, whereas the date above
    // is a whole number and compares exactly.
    EXPECT_NEAR(read, platform::EncodeTime(17, 45, 0, 0), 1e-9) << name << ": " << time;
  }
}

TEST(DesktopFormatsTest, ApplyingSetsTheSharedSettingsAndTheUserFormats) {
  {
    // Puts the engine's shared settings back when the block ends. The user formats are separate
    // state that this guard does not cover, so they are reset after the block.
    platform::ScopedFormatSettings restore(platform::FormatSettings());
    ApplyDesktopFormats(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(platform::FormatSettings().DateSeparator, '.');
    // The user formats hold Qt patterns with the real separators written in, unlike the engine's
    // "dd/MM/yy" and "hh:nn" for the same locale.
    EXPECT_EQ(UserFormats().ShortDateFormat, QStringLiteral("dd.MM.yy"));
    EXPECT_EQ(UserFormats().ShortTimeFormat, QStringLiteral("hh:mm"));
    EXPECT_EQ(UserFormats().DecimalSeparator, QChar(','));
    // This list starts with Monday, while the engine's LongDayNames starts with Sunday.
    EXPECT_EQ(UserFormats().LongDayNames.front(), QStringLiteral("Montag"));
    ApplyDesktopFormats(QLocale(QStringLiteral("ru_RU")));
    // The user formats are Unicode strings, so the Russian day name survives here although the
    // engine's settings fall back to English.
    EXPECT_EQ(
        UserFormats().LongDayNames.front(),
        QString::fromUtf8(
            "\xd0\xbf\xd0\xbe\xd0\xbd\xd0\xb5\xd0\xb4\xd0\xb5\xd0\xbb\xd1\x8c\xd0\xbd\xd0\xb8\xd0\xba"));
  }
  SetUserFormats(SystemUserFormats());
}

}  // namespace
}  // namespace zelvane
