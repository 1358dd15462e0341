/*
 * Checks that the user formats are taken from the shared platform settings and that date and time
 * patterns are translated into Qt's notation.
 */
#include "data/shared/user_formats.h"

#include <gtest/gtest.h>

#include "platform/format_settings.h"

namespace zelvane {
namespace {

TEST(UserFormatsTest, FollowTheSharedFormatSettings) {
  platform::TFormatSettings settings = platform::DefaultFormatSettings();
  settings.DecimalSeparator = ',';
  settings.ShortDateFormat = "dd.MM.yyyy";
  settings.ShortTimeFormat = "hh:nn";
  settings.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  platform::ScopedFormatSettings scoped(settings);
  const TUserFormats formats = SystemUserFormats();
  EXPECT_EQ(formats.DecimalSeparator, QChar(','));
  EXPECT_EQ(formats.ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
  EXPECT_EQ(formats.ShortTimeFormat, QStringLiteral("hh:mm"));
  // The settings list the days from Sunday and TUserFormats lists them from Monday, so "So" moves
  // from the front to the back.
  EXPECT_EQ(formats.ShortDayNames.front(), QStringLiteral("Mo"));
  EXPECT_EQ(formats.ShortDayNames.back(), QStringLiteral("So"));
}

TEST(UserFormatsTest, ClassLibraryPatternsBecomeQtPatterns) {
  // Minutes are nn in the source patterns and mm in Qt. The AM/PM mark keeps its case: AMPM
  // becomes AP, am/pm becomes ap.
  const std::pair<const char*, const char*> cases[] = {
      {"M/d/yyyy", "M/d/yyyy"}, {"h:mm AMPM", "h:mm AP"}, {"hh:nn:ss", "hh:mm:ss"}, {"h:mm am/pm", "h:mm ap"}};
  for (const auto& [from, to] : cases) EXPECT_EQ(QtDateTimePattern(from), QString::fromLatin1(to)) << from;
}

}  // namespace
}  // namespace zelvane
