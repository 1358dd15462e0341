/*
 * Checks the frame state of a themed combo box under hover, focus, an open list and a theme
 * change, and compares its pictures with those of a standard box. FrameState is what the box has
 * tracked and PaintedState is what it shows, after focus, hot tracking and the enabled flag are
 * taken into account, so the two can differ.
 */
#include "ui/controls/themed_combo_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/control_window.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

using S = TThemeState;

// The language list of the language dialog, beside another control.
struct TComboWindow : test::TControlWindow<TzqTBXComboBox> {
  // The base part is built first, so control is already there when this second name for it is set.
  TzqTBXComboBox* combo = control;
  TComboWindow() {
    combo->addItems({QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Français")});
  }
};

// The pointer does not move when hot tracking is turned off, so the return to Normal comes from
// that setting alone.
TEST(ThemedComboBox, HoverShowsOverOnlyWithHotTracking) {
  TComboWindow w;
  EXPECT_EQ(w.combo->PaintedState(), S::Normal);
  w.Hover(QPoint(10, 5));
  EXPECT_TRUE(w.combo->MouseInside());
  EXPECT_EQ(w.combo->PaintedState(), S::Over);
  w.combo->SetHotTracking(false);
  EXPECT_EQ(w.combo->PaintedState(), S::Normal);
  w.Away();
  EXPECT_FALSE(w.combo->MouseInside());
}

// Focus outranks the hot tracking setting, and being disabled outranks both.
TEST(ThemedComboBox, FocusedLooksOverWhereverTheMouseIsAndDisabledAlwaysNormal) {
  TComboWindow w;
  w.combo->setFocus();
  EXPECT_EQ(w.combo->PaintedState(), S::Over);
  w.combo->SetHotTracking(false);
  EXPECT_EQ(w.combo->PaintedState(), S::Over);
  w.combo->setEnabled(false);
  EXPECT_EQ(w.combo->PaintedState(), S::Normal);
}

TEST(ThemedComboBox, TheOpenListShowsDownUntilItClosesAndIsAnnounced) {
  TComboWindow w;
  QSignalSpy drops(w.combo, &TzqTBXComboBox::OnDropDown);
  w.combo->setFocus();
  QTest::keyClick(w.combo, Qt::Key_Down, Qt::AltModifier);
  // An ASSERT, since the checks below mean nothing unless the list has opened.
  ASSERT_TRUE(w.combo->DroppedDown());
  EXPECT_EQ(drops.count(), 1);
  EXPECT_EQ(w.combo->PaintedState(), S::Down);
  w.combo->hidePopup();
  EXPECT_FALSE(w.combo->DroppedDown());
  // The frame itself is back to normal once the list closes; the Over look below comes from the
  // focus.
  EXPECT_EQ(w.combo->FrameState(), fsNormal);
  EXPECT_EQ(w.combo->PaintedState(), S::Over) << "still focused";
}

// The pointer still rests on the box when the theme changes, yet the frame state drops to normal.
// No fixture restores the theme here, so the last line does.
TEST(ThemedComboBox, AThemeChangeResetsTheFrameAndRepaints) {
  TComboWindow w;
  w.Hover(QPoint(10, 5));
  ASSERT_EQ(w.combo->FrameState(), fsOver);
  const QImage vista = w.combo->grab().toImage();
  TThemeRegistry::Instance().SetCurrent(QStringLiteral("Xito"));
  EXPECT_EQ(w.combo->FrameState(), fsNormal);
  EXPECT_NE(w.combo->grab().toImage(), vista);
  TThemeRegistry::Instance().SetCurrent(kDefaultThemeName);
}

TEST(ThemedComboBox, AListOnlyBoxShowsItsCurrentItemAndUnthemedIsStandard) {
  TComboWindow w;
  w.combo->setCurrentIndex(2);
  const QImage themed = w.combo->grab().toImage();
  w.combo->SetThemed(false);
  const QImage plain = w.combo->grab().toImage();
  EXPECT_NE(themed, plain);
  // The reference box gets the same parent, items, index and size, because the pictures are
  // compared pixel by pixel.
  auto* standard = new QComboBox(&w.window);
  standard->addItems({QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Français")});
  standard->setCurrentIndex(2);
  standard->setGeometry(0, 150, w.combo->width(), w.combo->height());
  standard->show();
  EXPECT_EQ(standard->grab().toImage(), plain);
}

}  // namespace
}  // namespace zelvane
