/*
 * Drives TzqTBXSpinEdit with real key and mouse events, mostly inside a small dialog with a second
 * field and a default button, so that focus changes and Enter behave as in use. The last two tests
 * take TzqTBXSpinButton alone and count its signals. Typed text may pass the range while the field
 * has the focus; the tests move the focus away to see it clamped.
 */
#include "ui/controls/themed_spin_edit.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/window_mouse.h"
#include "ui/controls/themed_spin_button.h"

namespace zelvane {
namespace {

// The percent-completed field as the item dialog holds it: 0 to 100 beside
// an OK button that is the dialog's default.
struct TPercentDialog {
  // Declared first because the widgets below take it as their parent while the members are
  // initialised; it also deletes them at the end.
  QDialog dialog;
  TzqTBXSpinEdit* spin = new TzqTBXSpinEdit(&dialog);
  QLineEdit* other = new QLineEdit(&dialog);
  QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  TPercentDialog() {
    spin->SetMinValue(0);
    spin->SetMaxValue(100);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(spin);
    layout->addWidget(other);
    layout->addWidget(ok);
    // Makes Enter close the dialog wherever a field lets the key through, which the Enter test
    // relies on.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    spin->setFocus();
  }
};

TEST(ThemedSpinEdit, StartsAtZeroWithItsButtonInsideTheFrame) {
  TPercentDialog d;
  EXPECT_EQ(d.spin->text(), "0");
  EXPECT_EQ(d.spin->Value(), 0);
  EXPECT_EQ(d.spin->Increment(), 1);
  EXPECT_TRUE(d.spin->EditorEnabled());
  EXPECT_EQ(d.spin->MaxLength(), 9);
  const QRect button = d.spin->Button().geometry();
  // Two pixels on each side belong to the frame.
  EXPECT_TRUE(d.spin->rect().adjusted(2, 2, -2, -2).contains(button)) << "the button covers the themed frame";
  EXPECT_GE(d.spin->height(), d.spin->fontMetrics().height() + 4);
  EXPECT_EQ(d.spin->Button().focusPolicy(), Qt::NoFocus);
}

TEST(ThemedSpinEdit, ArrowKeysStepWithinTheRange) {
  TPercentDialog d;
  d.spin->SetValue(99);
  QTest::keyClick(d.spin, Qt::Key_Up);
  EXPECT_EQ(d.spin->Value(), 100);
  // Already at the maximum: the step is lost, not wrapped round to 0.
  QTest::keyClick(d.spin, Qt::Key_Up);
  EXPECT_EQ(d.spin->Value(), 100);
  d.spin->SetIncrement(25);
  QTest::keyClick(d.spin, Qt::Key_Down);
  EXPECT_EQ(d.spin->Value(), 75);
  d.spin->clear();
  d.spin->SetDefaultValue(40);
  // Cleared again because SetDefaultValue also puts the default into the text. The step down then
  // starts from 40, and 40 - 25 gives 15.
  d.spin->clear();
  QTest::keyClick(d.spin, Qt::Key_Down);
  EXPECT_EQ(d.spin->text(), "15") << "an empty text counts as the default first";
}

TEST(ThemedSpinEdit, LettersReadAsTheMinimumAndTypingBeyondTheRangeIsClampedOnLeaving) {
  TPercentDialog d;
  // setText goes past the key filter, so letters can get in this way although typing them is
  // refused.
  d.spin->setText(QStringLiteral("abc"));
  EXPECT_EQ(d.spin->Value(), 0);
  d.spin->selectAll();
  QTest::keyClicks(d.spin, QStringLiteral("150"));
  // Beyond the maximum, but left alone until Tab takes the focus away; clamping at each key would
  // disturb the typing.
  EXPECT_EQ(d.spin->text(), "150");
  QTest::keyClick(d.spin, Qt::Key_Tab);
  EXPECT_FALSE(d.spin->hasFocus());
  EXPECT_EQ(d.spin->text(), "100");
}

TEST(ThemedSpinEdit, WithoutARangeEveryNumberStands) {
  TPercentDialog d;
  // Both ends are now 0, which means no range at all and not a range holding only 0.
  d.spin->SetMaxValue(0);
  d.spin->selectAll();
  QTest::keyClicks(d.spin, QStringLiteral("-12345"));
  d.other->setFocus();
  EXPECT_EQ(d.spin->Value(), -12345);
}

TEST(ThemedSpinEdit, LettersAndEnterAreDroppedAndEnterDoesNotCloseTheDialog) {
  TPercentDialog d;
  d.spin->selectAll();
  QTest::keyClicks(d.spin, QStringLiteral("4x2 a"));
  EXPECT_EQ(d.spin->text(), "42");
  QTest::keyClick(d.spin, Qt::Key_Return);
  QTest::keyClick(d.spin, Qt::Key_Enter);
  EXPECT_EQ(d.spin->text(), "42");
  EXPECT_TRUE(d.dialog.isVisible()) << "Enter in the spin edit must not press OK";
  // The counter-check: Enter in an ordinary line edit does press OK, so the dialog stayed open
  // above because the spin edit kept the key.
  QTest::keyClick(d.other, Qt::Key_Return);
  EXPECT_FALSE(d.dialog.isVisible());
}

TEST(ThemedSpinEdit, WithTheEditorDisabledOnlyTheArrowsChangeTheValue) {
  TPercentDialog d;
  d.spin->SetValue(30);
  d.spin->SetEditorEnabled(false);
  // Puts the cursor behind the 30, where a typed 7 or a Backspace would change the text if it were
  // let through.
  d.spin->end(false);
  QTest::keyClicks(d.spin, QStringLiteral("7"));
  QTest::keyClick(d.spin, Qt::Key_Backspace);
  // Moves to the front, so that Delete has a digit it could remove.
  QTest::keyClick(d.spin, Qt::Key_Home);
  QTest::keyClick(d.spin, Qt::Key_Delete);
  d.spin->selectAll();
  QTest::keySequence(d.spin, QKeySequence::Cut);
  QTest::keySequence(d.spin, QKeySequence::Paste);
  EXPECT_EQ(d.spin->text(), "30");
  QTest::keyClick(d.spin, Qt::Key_Up);
  EXPECT_EQ(d.spin->text(), "31");
}

TEST(ThemedSpinEdit, ReadOnlyRefusesTheArrows) {
  TPercentDialog d;
  d.spin->SetValue(5);
  d.spin->setReadOnly(true);
  QTest::keyClick(d.spin, Qt::Key_Up);
  test::MouseClickAt(d.spin->Button(), QPoint(5, 2));
  EXPECT_EQ(d.spin->Value(), 5);
}

TEST(ThemedSpinEdit, SetDefaultValueClampsTheDefaultButShowsTheNumberChecked) {
  TzqTBXSpinEdit spin;
  spin.SetMinValue(0);
  spin.SetMaxValue(100);
  spin.SetDefaultValue(150);
  EXPECT_EQ(spin.DefaultValue(), 100);
  EXPECT_EQ(spin.Value(), 100);
  // With both ends 0 the two numbers part: the stored default is still clamped, to 0, while the
  // value is checked against no range and stays 150.
  spin.SetMaxValue(0);
  spin.SetDefaultValue(150);
  EXPECT_EQ(spin.DefaultValue(), 0);
  EXPECT_EQ(spin.Value(), 150);
}

TEST(ThemedSpinEdit, EveryChangeMarksItModified) {
  TzqTBXSpinEdit spin;
  spin.setModified(false);
  spin.SetValue(12);
  EXPECT_TRUE(spin.isModified());
}

TEST(ThemedSpinEdit, ButtonHalvesStepUpAndDown) {
  TPercentDialog d;
  d.spin->SetValue(50);
  TzqTBXSpinButton& button = d.spin->Button();
  // One pixel from the top lies in the upper half; two less than the height, used below, lies in
  // the lower.
  test::MouseClickAt(button, QPoint(button.width() / 2, 1));
  EXPECT_EQ(d.spin->Value(), 51);
  test::MouseClickAt(button, QPoint(button.width() / 2, button.height() - 2));
  EXPECT_EQ(d.spin->Value(), 50);
}

// The press only changes the look and notes the half; the signal comes with the release, unless
// the button was held long enough to repeat.
TEST(ThemedSpinButton, AQuickClickFiresOnceOnRelease) {
  TzqTBXSpinButton button;
  button.show();
  int ups = 0;
  QObject::connect(&button, &TzqTBXSpinButton::OnUpClick, [&] { ++ups; });
  test::MousePressAt(button, QPoint(4, 2));
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(button.PaintedState(), TThemeState::Down);
  EXPECT_EQ(button.PressedHalf(), shUpper);
  test::MouseReleaseAt(button, QPoint(4, 2));
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(button.PressedHalf(), shNone);
}

TEST(ThemedSpinButton, HoldingTheUpperHalfRepeatsEvery120Milliseconds) {
  TzqTBXSpinButton button;
  button.show();
  int ups = 0;
  int downs = 0;
  QObject::connect(&button, &TzqTBXSpinButton::OnUpClick, [&] { ++ups; });
  QObject::connect(&button, &TzqTBXSpinButton::OnDownClick, [&] { ++downs; });
  QElapsedTimer held;
  // Started before the press and read after the release, so it never shows less than the time the
  // button was held.
  held.start();
  test::MousePressAt(button, QPoint(4, 2));
  QTest::qWait(500);
  test::MouseReleaseAt(button, QPoint(4, 2));
  // Four ticks in 500 ms: never more than the time held allows, and a
  // repeat, not a single click, even when a loaded machine delays a tick.
  EXPECT_GE(ups, 2);
  // 500 / 120 allows four. A further click on release after four ticks would make five and break
  // this bound.
  EXPECT_LE(ups, held.elapsed() / TzqTBXSpinButton::kRepeatInterval);
  EXPECT_EQ(downs, 0);
}

}  // namespace
}  // namespace zelvane
