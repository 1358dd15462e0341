// A theme switch repaints every themed control that is alive, and only
// controls that are alive hear of it.
#include <gtest/gtest.h>

#include <QTest>
#include <map>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/themed_controls_gallery.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

// Counts paint events for each watched object. It is an event filter, so it sees a paint before
// the control does.
class TPaintCounter : public QObject {
 public:
  std::map<QObject*, int> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    // False passes the event on; true would swallow it and leave the control unpainted.
    return false;
  }
};

class ThemeSwitchTest : public ::testing::Test {
 protected:
  void TearDown() override { TThemeRegistry::Instance().SetCurrent(kDefaultThemeName); }
};

TEST_F(ThemeSwitchTest, RepaintsEveryLiveThemedControl) {
  test::TThemedGallery gallery;
  gallery.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery.window));
  // One control goes before the switch: the registry must not reach it.
  delete gallery.spinButton;
  // Nulled before Controls() is asked, and null entries are erased below, because a filter is
  // installed through each pointer that is left.
  gallery.spinButton = nullptr;
  std::vector<QWidget*> controls = gallery.Controls();
  std::erase(controls, nullptr);
  TPaintCounter counter;
  for (QWidget* control : controls) control->installEventFilter(&counter);
  // Lets paints still pending from the first showing arrive, so that clearing the counts leaves
  // only those caused by a switch.
  QTest::qWait(20);
  counter.paints.clear();

  for (const char* theme : {"Xito", "Default", "Vista"}) {
    TThemeRegistry::Instance().SetCurrent(QString::fromUtf8(theme));
    for (QWidget* control : controls) {
      // Paints arrive through the event loop, so each control gets up to two seconds. The counts
      // are cleared after each theme, so an earlier paint cannot stand in for a later one.
      EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints[control] > 0; }, 2000))
          << control->objectName().toStdString() << " was not repainted for " << theme;
    }
    counter.paints.clear();
  }
}

TEST_F(ThemeSwitchTest, GalleryLayoutShowsEveryControlWholeUnderEveryTheme) {
  test::TThemedGallery gallery;
  gallery.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery.window));
  for (const QString& theme : TThemeRegistry::Instance().Names()) {
    TThemeRegistry::Instance().SetCurrent(theme);
    test::ExpectNothingClipped(gallery.window);
  }
}

}  // namespace
}  // namespace zelvane
