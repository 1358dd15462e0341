/*
 * Grabs TzqTBXPanel into images and compares them, while the static SurfaceBuilds and
 * SurfaceCached tell whether a grab built a new surface or painted the shared one. That surface
 * and the current theme outlive a single test, so the fixture empties the first before each test
 * and puts the default theme back afterwards. Build counts are compared with a number read in the
 * same test, so what earlier tests painted does not matter.
 */
#include "ui/controls/themed_panel.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "tests/ui/controls/qt_test_app.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

class ThemedPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any panel's end empties the shared surface: start each test afresh.
    TzqTBXPanel dropper;
  }
  // Runs even after a failed expectation, so a test that switched the theme cannot pass it on to
  // the next one through the single registry.
  void TearDown() override { TThemeRegistry::Instance().SetCurrent(kDefaultThemeName); }
};

TEST_F(ThemedPanelTest, PanelsOfOneSizeShareOneSurfaceRebuiltOnceAfterAThemeSwitch) {
  QWidget window;
  auto* first = new TzqTBXPanel(&window);
  auto* second = new TzqTBXPanel(&window);
  first->setGeometry(0, 0, 120, 24);
  second->setGeometry(0, 30, 120, 24);
  const int before = TzqTBXPanel::SurfaceBuilds();
  const QImage firstImage = first->grab().toImage();
  const QImage secondImage = second->grab().toImage();
  // Both panels are 120 by 24 and otherwise alike, so two grabs add one build, not two.
  EXPECT_EQ(TzqTBXPanel::SurfaceBuilds(), before + 1) << "the second panel paints the first one's surface";
  EXPECT_EQ(firstImage, secondImage);

  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Xito"));
  const QImage firstXito = first->grab().toImage();
  // The first panel's grab has already rebuilt the surface for the new theme; this one must add
  // nothing, which leaves the count at before + 2.
  second->grab();
  EXPECT_EQ(TzqTBXPanel::SurfaceBuilds(), before + 2);
  EXPECT_NE(firstXito, firstImage) << "the new theme shows";
}

TEST_F(ThemedPanelTest, DestroyingAnyPanelEmptiesTheSharedSurface) {
  QWidget window;
  auto* kept = new TzqTBXPanel(&window);
  kept->resize(80, 20);
  kept->grab();
  EXPECT_TRUE(TzqTBXPanel::SurfaceCached());
  // This panel is never painted: its destructor alone empties the surface that the other panel
  // filled.
  delete new TzqTBXPanel(&window);
  EXPECT_FALSE(TzqTBXPanel::SurfaceCached());
  const int before = TzqTBXPanel::SurfaceBuilds();
  kept->grab();
  EXPECT_EQ(TzqTBXPanel::SurfaceBuilds(), before + 1);
}

// Each look is first painted alone, then all are painted in turn in one window. A surface reused
// in spite of another caption, colour, style or enabled state would make the second image differ
// from the first.
TEST_F(ThemedPanelTest, APanelNeverShowsAnotherPanelsCaptionColourOrLook) {
  using TSetUp = std::function<void(TzqTBXPanel&)>;
  const std::vector<TSetUp> looks = {
      [](TzqTBXPanel& p) {
        p.SetCaption(QStringLiteral("To-Do"));
        p.SetColor(Qt::red);
      },
      [](TzqTBXPanel& p) {
        p.SetCaption(QStringLiteral("Schedule"));
        p.SetButtonStyle(true);
      },
      [](TzqTBXPanel& p) { p.SetThemeBackground(true); },
      [](TzqTBXPanel& p) { p.setEnabled(false); },
  };
  // What each panel looks like painted with nothing cached.
  std::vector<QImage> alone;
  for (const TSetUp& setUp : looks) {
    QWidget window;
    auto* panel = new TzqTBXPanel(&window);
    panel->resize(140, 26);
    setUp(*panel);
    delete new TzqTBXPanel(&window);  // empties the shared surface
    alone.push_back(panel->grab().toImage());
  }
  // The same panels side by side, each painted right after another.
  QWidget window;
  std::vector<TzqTBXPanel*> panels;
  for (const TSetUp& setUp : looks) {
    panels.push_back(new TzqTBXPanel(&window));
    panels.back()->resize(140, 26);
    setUp(*panels.back());
  }
  for (std::size_t i = 0; i < looks.size(); ++i) EXPECT_EQ(panels[i]->grab().toImage(), alone[i]) << i;
  // Without this the comparison above would prove little: two neighbours that look the same could
  // swap surfaces unnoticed.
  for (std::size_t i = 1; i < looks.size(); ++i) EXPECT_NE(alone[i - 1], alone[i]) << i;
}

TEST_F(ThemedPanelTest, ThemeRingOnlyWhenThemedAndTheFaceWithThemeBackground) {
  TzqTBXPanel panel;
  panel.resize(100, 30);
  panel.SetColor(Qt::white);
  panel.SetThemed(false);
  const QImage plain = panel.grab().toImage();
  panel.SetThemed(true);
  const QImage themed = panel.grab().toImage();
  panel.SetThemeBackground(true);
  const QImage face = panel.grab().toImage();
  // The middle of the 100 by 30 panel, well away from a ring along its edges.
  const QPoint centre(50, 15);
  EXPECT_NE(plain, themed);
  EXPECT_EQ(themed.pixelColor(centre), QColor(Qt::white)) << "a ring only: the panel's colour inside";
  EXPECT_NE(face.pixelColor(centre), QColor(Qt::white)) << "the theme's face fills the panel";
}

TEST_F(ThemedPanelTest, NeverNarrowerOrLowerThanItsCaption) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  // Made without a parent: addWidget hands it to the window, which then deletes it.
  auto* panel = new TzqTBXPanel;
  panel->SetCaption(QStringLiteral("A rather long caption of a pane"));
  layout->addWidget(panel);
  // Asks for far less than the caption needs, so the panel's size comes from its own minimum and
  // not from spare room.
  window.resize(10, 10);
  window.show();
  const QSize text = panel->fontMetrics().size(Qt::TextSingleLine, panel->Caption());
  EXPECT_GT(panel->width(), text.width());
  EXPECT_GT(panel->height(), text.height());
}

}  // namespace
}  // namespace zelvane
