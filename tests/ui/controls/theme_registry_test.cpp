/*
 * Checks the choice of the current theme, its announcement and its storage in the settings, then
 * the mapping of theme states to item descriptions and the look of each state. The registry and
 * the settings are shared by the whole process, so a change made in one test would reach the next.
 * The fixture therefore puts the default theme back, and tests that change the Style setting or
 * run without the fixture have to clean up themselves.
 */
#include "ui/controls/theme_registry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "data/settings/program_settings.h"
#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

class ThemeRegistryTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test may stop early without leaving its theme to the
  // next one.
  void TearDown() override { TThemeRegistry::Instance().SetCurrent(kDefaultThemeName); }
};

// Sets no theme first, so it relies on the default being in place, either from the start or
// restored by the tests before it.
TEST_F(ThemeRegistryTest, ShipsTheThreeThemesSortedWithVistaCurrent) {
  EXPECT_EQ(TThemeRegistry::Instance().Names(), QStringList({"Default", "Vista", "Xito"}));
  EXPECT_EQ(CurrentTheme().Name(), "Vista");
}

struct TChoiceCase {
  const char* asked;
  const char* inUse;
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// Test base beside the one of the fixture.
class ThemeChoice : public ThemeRegistryTest, public ::testing::WithParamInterface<TChoiceCase> {};

TEST_P(ThemeChoice, AnUnknownNameGivesTheDefault) {
  // Starts from a theme that is not the default, so an unknown name proves that it leads to Vista
  // and does not simply keep the current theme.
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Xito"));
  EXPECT_EQ(TThemeRegistry::Instance().SetCurrent(QString::fromUtf8(GetParam().asked)), GetParam().inUse);
  EXPECT_EQ(CurrentTheme().Name(), GetParam().inUse);
}

// Upper and lower case do not matter, and the answer is the registered spelling: "xito" gives
// "Xito". A name with a path in front of it is just another unknown name.
INSTANTIATE_TEST_SUITE_P(Names, ThemeChoice,
                         ::testing::Values(TChoiceCase{"Default", "Default"}, TChoiceCase{"Vista", "Vista"},
                                           TChoiceCase{"Xito", "Xito"}, TChoiceCase{"xito", "Xito"},
                                           TChoiceCase{"Office2003", "Vista"}, TChoiceCase{"", "Vista"},
                                           TChoiceCase{"../Xito", "Vista"}));

// From Vista, "Xito" is the first change. "XITO" names the theme already in use and announces
// nothing, and the unknown name falls back to Vista, which is the second change.
TEST_F(ThemeRegistryTest, ChangeIsAnnouncedOnceAndOnlyWhenTheThemeChanges) {
  QSignalSpy changes(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged);
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Xito"));
  EXPECT_EQ(changes.count(), 1);
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("XITO"));
  EXPECT_EQ(changes.count(), 1);
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("no such theme"));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(CurrentTheme().Name(), "Vista");
}

// ApplyThemeSetting goes from the setting to the registry and StoreThemeSetting goes the other
// way. Each is checked on the opposite side from the one that was set.
TEST_F(ThemeRegistryTest, StyleSettingChoosesAndKeepsTheTheme) {
  Settings().Values().SetValue(QStringLiteral("Style"), QStringLiteral("Xito"));
  EXPECT_EQ(ApplyThemeSetting(), "Xito");
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Default"));
  StoreThemeSetting();
  EXPECT_EQ(Settings().Values().GetString(QStringLiteral("Style")), "Default");
  // A damaged settings file names a theme that does not exist.
  Settings().Values().SetValue(QStringLiteral("Style"), QStringLiteral("Luna Blue"));
  EXPECT_EQ(ApplyThemeSetting(), "Vista");
  // The fixture restores the theme but not the setting, so the setting is put back here.
  Settings().Values().SetValue(QStringLiteral("Style"), QStringLiteral("Vista"));
}

// Each name must survive the trip to a state and back. The view type and options stay the same for
// every row, and the enabled flag is passed through whatever the state is.
TEST(ThemeItem, StateNamesMapToTheirDescriptions) {
  struct TRow {
    const char* name;
    bool pushed;
    THoverKind hover;
    bool selected;
  };
  const TRow rows[] = {{"normal", false, THoverKind::None, false},
                       {"over", false, THoverKind::Mouse, false},
                       {"down", true, THoverKind::Mouse, false},
                       {"checked", false, THoverKind::None, true},
                       {"checkedhot", false, THoverKind::Mouse, true}};
  for (const TRow& row : rows) {
    const std::optional<TThemeState> state = ThemeStateFromName(QString::fromUtf8(row.name));
    ASSERT_TRUE(state.has_value()) << row.name;
    EXPECT_EQ(ThemeStateName(*state), row.name);
    for (bool enabled : {true, false}) {
      const TThemeItem item = ItemForState(*state, enabled);
      EXPECT_EQ(item.viewType, 4097) << row.name;
      EXPECT_EQ(item.itemOptions, 33) << row.name;
      EXPECT_EQ(item.enabled, enabled) << row.name;
      EXPECT_EQ(item.pushed, row.pushed) << row.name;
      EXPECT_EQ(item.hoverKind, row.hover) << row.name;
      EXPECT_EQ(item.selected, row.selected) << row.name;
    }
  }
  // State names are matched exactly, hyphen and case included, unlike theme names, where case is
  // ignored.
  EXPECT_FALSE(ThemeStateFromName(u"checked-hot").has_value());
  EXPECT_FALSE(ThemeStateFromName(u"Normal").has_value());
}

TEST(ThemeItem, EveryThemeDrawsEachStateDifferentlyAndDisabledApart) {
  for (const QString& name : TThemeRegistry::Instance().Names()) {
    TThemeRegistry::Instance().SetCurrent(name);
    // The list starts empty for each theme, so looks are compared within one theme and two themes
    // may share a look.
    std::vector<QImage> looks;
    for (TThemeState state : kThemeStates) {
      for (bool enabled : {true, false}) {
        // The disabled look is drawn for the normal state alone, so the other disabled states are
        // not compared.
        if (!enabled && state != TThemeState::Normal) continue;
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        CurrentTheme().PaintButton(painter, image.rect(), ItemForState(state, enabled));
        painter.end();
        for (const QImage& other : looks) EXPECT_NE(image, other) << name.toStdString();
        looks.push_back(image);
      }
    }
  }
  // Restored by hand because this test does not use the fixture. The checks above are EXPECTs, so
  // a failure does not skip this line.
  TThemeRegistry::Instance().SetCurrent(kDefaultThemeName);
}

}  // namespace
}  // namespace zelvane
