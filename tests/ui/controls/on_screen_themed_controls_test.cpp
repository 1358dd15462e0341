// The themed controls on a real display, driven by the mouse and the
// keyboard as a person uses them: each control in each of its states under
// each theme, grabbed from the display server and laid out as one sheet per
// theme in the screenshots folder (themed_controls_<theme>.png). The states
// must look different from each other, and a theme switch must change what
// every control shows. Skipped under offscreen; CTest runs these under Xvfb
// at 100 % and 200 %.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCursor>
#include <QPainter>
#include <QTest>
#include <map>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/themed_controls_gallery.h"
#include "tests/ui/controls/window_mouse.h"
#include "ui/controls/theme_registry.h"

namespace zelvane {
namespace {

const QStringList kColumns = {"normal", "over", "down", "checked", "checkedhot", "disabled"};

// Tiles of one theme: control name → column → the control's pixels.
using TSheet = std::map<QString, std::map<QString, QImage>>;

class OnScreenThemedControls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    // The real pointer rests in a far corner, away from the window.
    QCursor::setPos(test::kTestScreen.width() - 2, test::kTestScreen.height() - 2);
    m_gallery.window.move(40, 40);
    m_gallery.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_gallery.window));
    m_gallery.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_gallery.window));
  }
  void TearDown() override { TThemeRegistry::Instance().SetCurrent(kDefaultThemeName); }

  // Grabs the window and files the named controls' pixels under a column.
  void Shoot(TSheet& sheet, const QString& column, std::initializer_list<QWidget*> controls) {
    const QImage shot = test::GrabFromScreen(m_gallery.window);
    for (QWidget* control : controls) {
      sheet[control->objectName()][column] = shot.copy(test::AreaInShot(shot, m_gallery.window, *control));
    }
  }

  void Rest() {
    test::MouseMoveTo(*m_gallery.rest);
    m_gallery.rest->setFocus();
  }

  TSheet ShootEveryState() {
    test::TThemedGallery& g = m_gallery;
    TSheet sheet;
    Rest();
    Shoot(sheet, "normal", {g.panel, g.edit, g.richEdit, g.spinEdit, g.spinButton, g.button, g.progressBar,
                            g.comboBox});
    for (QWidget* control : {static_cast<QWidget*>(g.edit), static_cast<QWidget*>(g.richEdit),
                             static_cast<QWidget*>(g.spinEdit), static_cast<QWidget*>(g.spinButton),
                             static_cast<QWidget*>(g.button), static_cast<QWidget*>(g.comboBox)}) {
      test::MouseMoveTo(*control, QPoint(4, 4));
      Shoot(sheet, "over", {control});
      Rest();
    }
    // Pressed: the edits take the focus, the spin button its upper half, the
    // combo box opens its list.
    for (QWidget* control : {static_cast<QWidget*>(g.edit), static_cast<QWidget*>(g.richEdit),
                             static_cast<QWidget*>(g.spinButton), static_cast<QWidget*>(g.button)}) {
      test::MousePressAt(*control, QPoint(4, 4));
      Shoot(sheet, "down", {control});
      test::MouseReleaseAt(*control, QPoint(4, 4));
      Rest();
    }
    test::MousePressAt(g.spinEdit->Button(), QPoint(4, 2));
    Shoot(sheet, "down", {g.spinEdit});
    test::MouseReleaseAt(g.spinEdit->Button(), QPoint(4, 2));
    EXPECT_EQ(g.spinEdit->Value(), 41) << "a click on the upper half counts up once";
    g.spinEdit->SetValue(40);
    g.comboBox->setFocus();
    QTest::keyClick(g.comboBox, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(g.comboBox->DroppedDown());
    Shoot(sheet, "down", {g.comboBox});
    QTest::keyClick(g.comboBox->view(), Qt::Key_Escape);
    EXPECT_FALSE(g.comboBox->DroppedDown());
    Rest();

    // Checked: the button clicked, the panel in its button style.
    test::MouseClickAt(*g.button, QPoint(4, 4));
    EXPECT_TRUE(g.button->Checked());
    Shoot(sheet, "checkedhot", {g.button});
    g.panel->SetButtonStyle(true);
    Rest();
    Shoot(sheet, "checked", {g.button, g.panel});
    g.panel->SetButtonStyle(false);
    g.button->SetChecked(false);

    for (QWidget* control : g.Controls()) control->setEnabled(false);
    Shoot(sheet, "disabled", {g.panel, g.edit, g.richEdit, g.spinEdit, g.spinButton, g.button, g.progressBar,
                              g.comboBox});
    for (QWidget* control : g.Controls()) control->setEnabled(true);
    return sheet;
  }

  test::TThemedGallery m_gallery;
};

// One sheet for review: a row per control, a column per state.
QImage Compose(const TSheet& sheet, const QString& theme, double ratio) {
  const int label = 110;
  int cell = 0;
  int height = 24;
  std::map<QString, int> rowHeight;
  for (const auto& [name, tiles] : sheet) {
    for (const auto& [column, tile] : tiles) {
      cell = std::max(cell, static_cast<int>(tile.width() / ratio) + 12);
      rowHeight[name] = std::max(rowHeight[name], static_cast<int>(tile.height() / ratio) + 12);
    }
    height += rowHeight[name];
  }
  QImage image(QSize(label + cell * kColumns.size(), height) * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(0xF4, 0xF4, 0xF4));
  QPainter painter(&image);
  painter.drawText(QRect(4, 0, label, 24), Qt::AlignVCenter, theme);
  for (int c = 0; c < kColumns.size(); ++c) {
    painter.drawText(QRect(label + c * cell, 0, cell, 24), Qt::AlignCenter, kColumns[c]);
  }
  int y = 24;
  for (const auto& [name, tiles] : sheet) {
    painter.drawText(QRect(4, y, label, rowHeight[name]), Qt::AlignVCenter, name);
    for (int c = 0; c < kColumns.size(); ++c) {
      const auto tile = tiles.find(kColumns[c]);
      if (tile == tiles.end()) continue;
      QImage scaled = tile->second;
      scaled.setDevicePixelRatio(ratio);
      painter.drawImage(QPoint(label + c * cell + 6, y + 6), scaled);
    }
    y += rowHeight[name];
  }
  return image;
}

void ExpectDifferent(const TSheet& sheet, const QString& control, const QString& a, const QString& b) {
  const auto& tiles = sheet.at(control);
  ASSERT_TRUE(tiles.contains(a) && tiles.contains(b)) << control.toStdString();
  EXPECT_NE(tiles.at(a), tiles.at(b)) << control.toStdString() << " looks the same " << a.toStdString() << " and "
                                      << b.toStdString();
}

TEST_F(OnScreenThemedControls, EveryStateUnderEveryThemeIsSeenAndTheThemeSwitchRepaintsThemAll) {
  std::map<QString, TSheet> sheets;
  for (const QString& theme : TThemeRegistry::Instance().Names()) {
    TThemeRegistry::Instance().SetCurrent(theme);
    const TSheet sheet = ShootEveryState();
    const QImage page = Compose(sheet, theme, m_gallery.window.devicePixelRatioF());
    test::SaveScreenshot(page, QStringLiteral("themed_controls_") + theme);
    Rest();
    test::SaveScreenshot(test::GrabFromScreen(m_gallery.window), QStringLiteral("themed_gallery_") + theme);
    test::ExpectNothingClipped(m_gallery.window);

    for (const char* control : {"Edit1", "Memo1", "SpinEdit1", "SpinButton1", "btnSnooze", "ComboBox1"}) {
      ExpectDifferent(sheet, control, "normal", "over");
    }
    for (const char* control : {"SpinButton1", "btnSnooze", "ComboBox1"}) ExpectDifferent(sheet, control, "over", "down");
    ExpectDifferent(sheet, "SpinEdit1", "normal", "down");
    for (const char* control : {"btnSnooze", "pnlTodoCaption"}) ExpectDifferent(sheet, control, "normal", "checked");
    ExpectDifferent(sheet, "btnSnooze", "checked", "checkedhot");
    for (QWidget* control : m_gallery.Controls()) ExpectDifferent(sheet, control->objectName(), "normal", "disabled");
    // The caption and the texts are drawn.
    EXPECT_GT(test::InkPixels(sheet.at("btnSnooze").at("normal"), sheet.at("btnSnooze").at("normal").rect()), 8);
    EXPECT_GT(test::InkPixels(sheet.at("ProgressBar1").at("normal"), sheet.at("ProgressBar1").at("normal").rect()),
              4);
    EXPECT_GT(test::InkPixels(sheet.at("pnlTodoCaption").at("normal"), sheet.at("pnlTodoCaption").at("normal").rect()),
              4);
    sheets[theme] = sheet;
  }
  // The same controls in the same state look different under each theme.
  const QStringList themes = TThemeRegistry::Instance().Names();
  for (QWidget* control : m_gallery.Controls()) {
    for (int a = 0; a < themes.size(); ++a) {
      for (int b = a + 1; b < themes.size(); ++b) {
        EXPECT_NE(sheets[themes[a]][control->objectName()]["normal"], sheets[themes[b]][control->objectName()]["normal"])
            << control->objectName().toStdString() << " unchanged between " << themes[a].toStdString() << " and "
            << themes[b].toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace zelvane
