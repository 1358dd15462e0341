/*
 * Drives a themed button with simulated mouse and keyboard input and checks its size, its checked
 * state, the rules for groups and the state it paints. TButtonWindow supplies two buttons and a
 * line edit in a shown window, with the focus and the pointer parked away from the buttons, so
 * each test starts from the normal look. The painted state is checked by name through
 * PaintedState, and at the end by comparing grabbed pictures.
 */
#include "ui/controls/themed_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/window_mouse.h"

namespace zelvane {
namespace {

using S = TThemeState;

// The window comes first because the pointers below are created with it as their parent. It
// deletes the three children when the struct goes.
struct TButtonWindow {
  QWidget window;
  TzqTBXButton* first = new TzqTBXButton(QStringLiteral("&Dismiss"), &window);
  TzqTBXButton* second = new TzqTBXButton(QStringLiteral("&Snooze"), &window);
  QLineEdit* other = new QLineEdit(&window);  // holds the focus until a test moves it
  int firstChanges = 0;
  TButtonWindow() {
    first->move(10, 10);
    second->move(10, 50);
    other->setGeometry(10, 88, 80, 24);
    window.resize(200, 120);
    QObject::connect(first, &TzqTBXButton::OnChange, [this] { ++firstChanges; });
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    // This point lies outside all three children, so no button starts out hovered. Together with
    // the focus on the line edit it gives both buttons the normal state.
    test::MouseMoveTo(window, QPoint(190, 110));
  }
};

// 85 by 25 is the size at creation, while the size hint has a floor of 75 by 25. With the long
// caption the hint must exceed the bare text width, so it includes some room around the text.
TEST(ThemedButton, MadeAt85By25AndNeverBelowTheStandardSize) {
  TzqTBXButton button(QStringLiteral("OK"));
  EXPECT_EQ(button.size(), QSize(85, 25));
  EXPECT_GE(button.sizeHint().width(), 75);
  EXPECT_GE(button.sizeHint().height(), 25);
  button.SetCaption(QStringLiteral("A caption far too long for the standard button width"));
  EXPECT_GT(button.sizeHint().width(), button.fontMetrics().horizontalAdvance(button.text()));
}

// OnChange reports the click and not a change of the checked state: two clicks count two although
// Checked stays false.
TEST(ThemedButton, WithoutCheckableAClickStillAnnouncesAChangeAndStaysUnchecked) {
  TButtonWindow w;
  test::MouseClickAt(*w.first);
  test::MouseClickAt(*w.first);
  EXPECT_EQ(w.firstChanges, 2);
  EXPECT_FALSE(w.first->Checked());
}

// Checking one button of a group releases the other. A click on the button that is already down
// has no effect until AllowAllUp is set, which then leaves the group with nothing checked.
TEST(ThemedButton, GroupedButtonsAreExclusiveAndAllowAllUpLetsTheLastOneGo) {
  TButtonWindow w;
  for (TzqTBXButton* button : {w.first, w.second}) {
    button->SetCheckable(true);
    button->SetGroupIndex(1);
  }
  test::MouseClickAt(*w.first);
  EXPECT_TRUE(w.first->Checked());
  test::MouseClickAt(*w.second);
  EXPECT_TRUE(w.second->Checked());
  EXPECT_FALSE(w.first->Checked());
  test::MouseClickAt(*w.second);
  EXPECT_TRUE(w.second->Checked()) << "without AllowAllUp a checked button stays down";

  w.second->SetAllowAllUp(true);
  test::MouseClickAt(*w.second);
  EXPECT_FALSE(w.first->Checked());
  EXPECT_FALSE(w.second->Checked());
}

// Buttons exclude each other only if both the group index and the parent match. The second button
// shares the parent but has index 2, and the stranger shares index 1 but has another parent, so
// checking the first button releases neither.
TEST(ThemedButton, ButtonsOfOtherGroupsOrParentsStayAsTheyAre) {
  TButtonWindow w;
  QWidget elsewhere;
  auto* stranger = new TzqTBXButton(&elsewhere);
  for (TzqTBXButton* button : {w.first, w.second, stranger}) {
    button->SetCheckable(true);
    button->SetGroupIndex(1);
  }
  w.second->SetGroupIndex(2);
  w.second->SetChecked(true);
  stranger->SetChecked(true);
  w.first->SetChecked(true);
  EXPECT_TRUE(w.second->Checked());
  EXPECT_TRUE(stranger->Checked());
}

// The point (150, 80) is outside the 85 by 25 button. The button keeps its pressed look while the
// mouse is held there, but the release then neither checks it nor fires OnChange.
TEST(ThemedButton, PressingAndLeavingKeepsDownAndReleasingOutsideChecksNothing) {
  TButtonWindow w;
  w.first->SetCheckable(true);
  test::MouseMoveTo(*w.first, QPoint(10, 10));
  test::MousePressAt(*w.first, QPoint(10, 10));
  EXPECT_EQ(w.first->PaintedState(), S::Down);
  test::MouseMoveTo(*w.first, QPoint(150, 80));
  EXPECT_EQ(w.first->PaintedState(), S::Down);
  test::MouseReleaseAt(*w.first, QPoint(150, 80));
  EXPECT_FALSE(w.first->Checked());
  EXPECT_EQ(w.firstChanges, 0);
}

// Follows one button through the order of precedence. The pointer stays on the button until the
// move to (190, 110), so the changes before that come from the hot tracking, focus and checked
// settings alone. Focus gives the hot look even with hot tracking off, as long as ShowFocus is on.
TEST(ThemedButton, HoverFocusAndCheckedLooks) {
  TButtonWindow w;
  w.first->SetCheckable(true);
  EXPECT_EQ(w.first->PaintedState(), S::Normal);
  test::MouseMoveTo(*w.first, QPoint(20, 10));
  EXPECT_EQ(w.first->PaintedState(), S::Over);
  w.first->SetHotTracking(false);
  EXPECT_EQ(w.first->PaintedState(), S::Normal) << "no hot tracking: hover is not shown";
  w.first->setFocus();
  EXPECT_EQ(w.first->PaintedState(), S::Over) << "focused with ShowFocus";
  w.first->SetShowFocus(false);
  EXPECT_EQ(w.first->PaintedState(), S::Normal);
  w.first->SetHotTracking(true);
  w.first->SetChecked(true);
  // The hot part comes from the pointer, not the focus: once the pointer moves away, the button
  // paints as Checked although nothing took the focus from it.
  EXPECT_EQ(w.first->PaintedState(), S::CheckedHot);
  test::MouseMoveTo(w.window, QPoint(190, 110));
  EXPECT_EQ(w.first->PaintedState(), S::Checked);
  w.first->SetChecked(false);
  w.first->setEnabled(false);
  EXPECT_EQ(w.first->PaintedState(), S::Normal);
}

// The check changes when the key goes down, before the release, and the whole press including its
// repeats counts as one click. AllowAllUp is on so that the last Space can clear the check again.
TEST(ThemedButton, SpaceChecksOnceEvenWhenHeld) {
  TButtonWindow w;
  w.first->SetCheckable(true);
  w.first->SetAllowAllUp(true);
  w.first->setFocus();
  int clicks = 0;
  QObject::connect(w.first, &QPushButton::clicked, [&] { ++clicks; });
  QTest::keyPress(w.first, Qt::Key_Space);
  EXPECT_EQ(w.first->PaintedState(), S::Checked);
  EXPECT_TRUE(w.first->Checked());
  // The key repeats while held.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(w.first, &repeat);
  QApplication::sendEvent(w.first, &repeat);
  EXPECT_TRUE(w.first->Checked());
  QTest::keyRelease(w.first, Qt::Key_Space);
  EXPECT_TRUE(w.first->Checked());
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(w.first, Qt::Key_Space);
  EXPECT_FALSE(w.first->Checked()) << "AllowAllUp: Space again lets it up";
}

// Themed and unthemed buttons must follow the same group rule, so turning theming off changes the
// look and not the behaviour.
TEST(ThemedButton, UnthemedButtonKeepsTheCheckAndGroupRules) {
  TButtonWindow w;
  for (TzqTBXButton* button : {w.first, w.second}) {
    button->SetThemed(false);
    button->SetCheckable(true);
    button->SetGroupIndex(3);
  }
  test::MouseClickAt(*w.first);
  test::MouseClickAt(*w.second);
  EXPECT_FALSE(w.first->Checked());
  EXPECT_TRUE(w.second->Checked());
}

TEST(ThemedButton, AutoSizeFollowsCaptionImageAndLayoutAndLosesAVanishedImageList) {
  // Held by a unique_ptr so that the test can destroy the list while the button still refers to
  // it. The button does not own the list.
  auto images = std::make_unique<TImageList>(QSize(16, 16));
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::blue);
  images->Add(QIcon(pixmap));
  TzqTBXButton button(QStringLiteral("Snooze"));
  button.SetImages(images.get());
  button.SetImageIndex(0);
  button.SetGlyphLayout(TGlyphLayout::glyTop);
  button.SetAutoSize(true);
  const QSize caption = button.fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, button.text());
  // With the image on top the heights add up; with it at the right the widths do. A 40 by 15
  // caption and a 16 by 16 image give 52 by 47 here, and 72 by 28 in the layout below.
  EXPECT_EQ(button.size(), QSize(std::max(caption.width(), 16) + 12, caption.height() + 16 + 4 + 12));
  button.SetGlyphLayout(TGlyphLayout::glyRight);
  EXPECT_EQ(button.size(), QSize(caption.width() + 16 + 4 + 12, std::max(caption.height(), 16) + 12));
  // No method of the button is called here: the button has to notice the new image size by itself
  // and resize.
  images->SetImageSize({32, 32});
  EXPECT_EQ(button.height(), std::max(caption.height(), 32) + 12);
  // Destroying the list must clear the pointer in the button and shrink it to the caption plus 12
  // in each direction. Without that the button would keep a dangling pointer.
  images.reset();
  EXPECT_EQ(button.Images(), nullptr);
  EXPECT_EQ(button.size(), caption + QSize(12, 12));
  button.SetCaption(QStringLiteral("Snooze for ten minutes"));
  EXPECT_GT(button.width(), caption.width() + 12);
}

// Takes six pictures in the order in which a user would meet the states, so each step relies on
// the one before: the release after the press is what checks the button.
TEST(ThemedButton, EveryStateLooksDifferent) {
  TButtonWindow w;
  w.first->SetCheckable(true);
  std::vector<QImage> looks;
  auto look = [&] { looks.push_back(w.first->grab().toImage()); };
  look();                                          // normal
  test::MouseMoveTo(*w.first, QPoint(20, 10));
  look();                                          // over
  test::MousePressAt(*w.first, QPoint(20, 10));
  look();                                          // down
  test::MouseReleaseAt(*w.first, QPoint(20, 10));
  look();                                          // checkedhot
  // Focus and pointer both leave the button, so the checked look is taken without either of them.
  w.second->setFocus();
  test::MouseMoveTo(w.window, QPoint(190, 110));
  look();                                          // checked
  // The check is cleared first so that the last picture shows a disabled button that is not
  // checked.
  w.first->SetChecked(false);
  w.first->setEnabled(false);
  look();                                          // disabled
  // Compares each pair once, 15 comparisons for the six pictures.
  for (std::size_t i = 0; i < looks.size(); ++i) {
    for (std::size_t j = i + 1; j < looks.size(); ++j) EXPECT_NE(looks[i], looks[j]) << i << " and " << j;
  }
}

}  // namespace
}  // namespace zelvane
