/*
 * Checks how minutes become duration texts and how typed texts become minutes again. Both
 * directions depend on process-wide state: the decimal separator in the user formats and the unit
 * names from the text provider. The WithFormats fixture sets a known separator before each of its
 * tests and resets both afterwards, so a test may change either one freely.
 */
#include "data/shared/durations.h"

#include <gtest/gtest.h>

#include <ostream>

#include "data/shared/user_formats.h"
#include "data/texts/data_texts.h"

namespace zelvane {
namespace {

class WithFormats : public ::testing::Test {
 protected:
  void SetUp() override { Use('.'); }
  void TearDown() override {
    SetUserFormats(SystemUserFormats());
    SetDataModuleTextProvider({});
  }
  // Replaces just the separator and takes the rest from the system formats, so results like "4.2
  // h" do not vary with the desktop's locale.
  static void Use(QChar separator) {
    TUserFormats formats = SystemUserFormats();
    formats.DecimalSeparator = separator;
    SetUserFormats(formats);
  }
};

struct FormatCase {
  int minutes;
  const char* longText;
  const char* shortText;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.minutes;
}

// Adds WithParamInterface and not TestWithParam, because WithFormats already derives from Test and
// a second Test base would be ambiguous.
class FormatDurationTest : public WithFormats, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatDurationTest, LongAndShort) {
  EXPECT_EQ(FormatDuration(GetParam().minutes, false), GetParam().longText) << GetParam().minutes;
  EXPECT_EQ(FormatDuration(GetParam().minutes, true), GetParam().shortText) << GetParam().minutes;
}

// Zero and negative values give empty text. Just over an hour stays in minutes (61, 90), while 250
// / 60 = 4.17 is rounded to 4.2 hours. Larger units start late: 199 hours is still hours, but
// 12000 minutes, or 200 hours, becomes 8.3 days; likewise 7 days is not yet a week.
INSTANTIATE_TEST_SUITE_P(
    Minutes, FormatDurationTest,
    ::testing::Values(FormatCase{0, "", ""}, FormatCase{-5, "", ""}, FormatCase{1, "1 minute", "1 min"},
                      FormatCase{45, "45 minutes", "45 min"}, FormatCase{60, "1 hour", "1 h"},
                      FormatCase{61, "61 minutes", "61 min"}, FormatCase{90, "90 minutes", "90 min"},
                      FormatCase{120, "2 hours", "2 h"}, FormatCase{180, "3 hours", "3 h"},
                      FormatCase{250, "4.2 hours", "4.2 h"}, FormatCase{1440, "1 day", "1 d"},
                      FormatCase{10080, "7 days", "7 d"}, FormatCase{11940, "199 hours", "199 h"},
                      FormatCase{12000, "8.3 days", "8.3 d"}, FormatCase{300 * 1440, "42.9 weeks", "42.9 w"},
                      FormatCase{200 * 7 * 1440, "200 weeks", "200 w"}));

// The second duration goes in brackets, and a zero on either side leaves out its part together
// with the space between them.
TEST_F(WithFormats, TwoDurations) {
  EXPECT_EQ(FormatTwoDurations(60, 90), "1 h (90 min)");
  EXPECT_EQ(FormatTwoDurations(0, 90), "(90 min)");
  EXPECT_EQ(FormatTwoDurations(60, 0), "1 h");
  EXPECT_EQ(FormatTwoDurations(0, 0), "");
}

struct ParseCase {
  const char* text;
  int minutes;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.text;
}

class ParseDurationTest : public WithFormats, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseDurationTest, Minutes) {
  EXPECT_EQ(ParseDuration(GetParam().text), GetParam().minutes) << GetParam().text;
}

// A number without a unit is minutes, and so is one with an unknown unit ("3x"). Unit letters are
// case-sensitive, so "2H" is 2 and not 120. Text without a number and negative values give 0, and
// a result too large for an int stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDurationTest,
                         ::testing::Values(ParseCase{"45", 45}, ParseCase{"2d", 2880}, ParseCase{"1.5 h", 90},
                                           ParseCase{"1w", 10080}, ParseCase{"3x", 3}, ParseCase{"w", 0},
                                           ParseCase{"", 0}, ParseCase{"abc", 0}, ParseCase{"10 m", 10},
                                           ParseCase{"2H", 2}, ParseCase{"0.4", 0}, ParseCase{"-5h", 0},
                                           ParseCase{"99999999999999w", 2147483647}));

TEST_F(WithFormats, ParseUsesTheUserDecimalSeparator) {
  Use(',');
  EXPECT_EQ(ParseDuration("1,5 h"), 90);
  EXPECT_EQ(FormatDuration(250, true), "4,2 h");
}

// Text 3 names the hour in full and text 51 supplies the unit letters. The "s" from it is used for
// hours both when writing and when parsing, so "2 s" and "2s" are 120 minutes. An empty answer
// keeps the English name.
TEST_F(WithFormats, UnitNamesComeFromTheTextProvider) {
  SetDataModuleTextProvider([](int ids) {
    switch (ids) {
      case 3:
        return QStringLiteral("Stunde");
      case 51:
        return QStringLiteral("mstw");
      default:
        return QString();  // untranslated: English
    }
  });
  EXPECT_EQ(FormatDuration(60, false), "1 Stunde");
  EXPECT_EQ(FormatDuration(120, true), "2 s");
  EXPECT_EQ(ParseDuration("2s"), 120);
  EXPECT_EQ(FormatDuration(1440, false), "1 day");
}

TEST(DurationSpanTest, DaysAndMinutes) {
  EXPECT_DOUBLE_EQ(MinutesToDays(720), 0.5);
  EXPECT_EQ(DaysToMinutes(0.5), 720);
  // 0.6 of a minute rounds to 1; cutting off the fraction would give 0.
  EXPECT_EQ(DaysToMinutes(1.0 / 1440 * 0.6), 1);
}

}  // namespace
}  // namespace zelvane
