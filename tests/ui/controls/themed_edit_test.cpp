/*
 * Checks the frame, typing and focus behaviour of the themed edits. The typed suite runs the same
 * frame tests on the single-line edit and the rich edit, so both must follow one set of rules; the
 * plain tests below it cover the single-line edit alone. The windows start with the focus
 * elsewhere, and the tests move the pointer and the focus step by step, comparing the tracked
 * FrameState with the PaintedState that is shown.
 */
#include "ui/controls/themed_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/control_window.h"
#include "tests/ui/controls/window_mouse.h"
#include "ui/controls/themed_rich_edit.h"

namespace zelvane {
namespace {

using S = TThemeState;

// The edit under test above a second edit that takes the focus.
template <typename TEdit>
struct TEditWindow : test::TControlWindow<TEdit> {
  // The this-> is required: the base depends on the template parameter, so the compiler would not
  // find control by its bare name.
  TEdit* edit = this->control;
};

template <typename TEdit>
class ThemedEditFrames : public ::testing::Test {};

using TFramedEdits = ::testing::Types<TzqTBXEdit, TzqTBXJvRichEdit>;
// Each TYPED_TEST below runs once for each type in the list, with TypeParam as the edit class.
TYPED_TEST_SUITE(ThemedEditFrames, TFramedEdits);

TYPED_TEST(ThemedEditFrames, HoverPressAndFocusAsAPersonUsesThem) {
  TEditWindow<TypeParam> w;
  EXPECT_EQ(w.edit->PaintedState(), S::Normal);
  w.Hover();
  EXPECT_TRUE(w.edit->MouseInside());
  EXPECT_EQ(w.edit->PaintedState(), S::Over);
  w.Away();
  EXPECT_EQ(w.edit->PaintedState(), S::Normal);

  // Without hot tracking the hover is not shown.
  w.edit->SetHotTracking(false);
  w.Hover();
  // The hover is still tracked while hot tracking is off; it is only left out of the painted
  // state.
  EXPECT_EQ(w.edit->FrameState(), fsOver);
  EXPECT_EQ(w.edit->PaintedState(), S::Normal);
  w.Away();
  w.edit->SetHotTracking(true);

  // Pressed unfocused edits look "down" until the focus arrives; focused ones "over".
  test::MousePressAt(*w.edit, w.edit->rect().center());
  // The press brings the focus at once, so the state is already Over when it can be checked, even
  // though the button is still held.
  EXPECT_TRUE(w.edit->hasFocus());
  EXPECT_EQ(w.edit->PaintedState(), S::Over);
  test::MouseReleaseAt(*w.edit, w.edit->rect().center());

  // Hovering or leaving a focused edit changes nothing.
  w.Away();
  EXPECT_EQ(w.edit->PaintedState(), S::Over);
  w.Hover();
  EXPECT_EQ(w.edit->PaintedState(), S::Over);

  w.other->setFocus();
  // The pointer is still over the edit here, yet losing the focus sets the frame back to normal.
  EXPECT_EQ(w.edit->FrameState(), fsNormal);
  w.edit->setEnabled(false);
  w.edit->setFocus();
  w.Hover();
  EXPECT_EQ(w.edit->PaintedState(), S::Normal) << "a disabled edit is always normal";
}

// The plain picture is taken while the edit still has the focus, so it differs from the focused
// one through theming alone.
TYPED_TEST(ThemedEditFrames, TheThemedFrameDiffersFromTheStandardOneAndFollowsTheState) {
  TEditWindow<TypeParam> w;
  const QImage normal = w.edit->grab().toImage();
  w.edit->setFocus();
  const QImage focused = w.edit->grab().toImage();
  w.edit->SetThemed(false);
  const QImage plain = w.edit->grab().toImage();
  EXPECT_NE(normal, focused);
  EXPECT_NE(plain, focused);
}

TEST(ThemedEdit, UnthemedPaintsExactlyAsAStandardEdit) {
  QWidget window;
  auto* themed = new TzqTBXEdit(&window);
  auto* standard = new QLineEdit(&window);
  // Goes through the common base class so that both edits get the same text and size; any other
  // difference would break the pixel comparison.
  for (QLineEdit* edit : {static_cast<QLineEdit*>(themed), standard}) {
    edit->setText(QStringLiteral("Buy milk"));
    edit->resize(150, 24);
  }
  themed->SetThemed(false);
  EXPECT_EQ(themed->grab().toImage(), standard->grab().toImage());
  themed->SetThemed(true);
  // Shows that the comparison above can tell the two looks apart.
  EXPECT_NE(themed->grab().toImage(), standard->grab().toImage());
}

// The limit of 5 applies to typing, not to setText. After "abc" there is room for two more, so
// "defgh" adds just "de". From the seven letters of "toolong" a backspace leaves six, which is
// still over the limit, so the X is refused.
TEST(ThemedEdit, MaxLengthLimitsTypingButNeverCutsTheProgramsText) {
  TzqTBXEdit edit;
  edit.SetMaxLength(5);
  edit.setText(QStringLiteral("longer than five"));
  EXPECT_EQ(edit.text(), "longer than five");
  edit.setText(QStringLiteral("abc"));
  edit.setFocus();
  QTest::keyClicks(&edit, QStringLiteral("defgh"));
  EXPECT_EQ(edit.text(), "abcde");
  edit.setText(QStringLiteral("toolong"));
  // Moves the cursor to the end without selecting, so that the backspace removes one letter and
  // not a selection.
  edit.end(false);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "toolon") << "deleting from an over-long text still works";
  QTest::keyClick(&edit, Qt::Key_X);
  EXPECT_EQ(edit.text(), "toolon");
}

TEST(ThemedEdit, AlignmentPasswordAndAutoSelect) {
  QWidget window;
  auto* first = new QLineEdit(&window);
  auto* edit = new TzqTBXEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(first);
  layout->addWidget(edit);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Keyboard focus depends on the active window, and the Tab key below must move it from the first
  // edit to the second.
  QApplication::setActiveWindow(&window);
  edit->SetAlignment(Qt::AlignRight);
  EXPECT_EQ(edit->Alignment(), Qt::AlignRight);
  edit->SetDefaultPasswordSymbol(true);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  edit->SetDefaultPasswordSymbol(false);

  edit->setText(QStringLiteral("Dentist"));
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), "Dentist");
  first->setFocus();
  edit->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(edit->selectedText(), "Dentist") << "focus from the program selects too";
  first->setFocus();
  edit->SetAutoSelect(false);
  // The earlier selection has to be cleared by hand, or it would still be there and hide whether
  // the Tab key selected anything.
  edit->deselect();
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(edit->selectedText(), "");
}

TEST(ThemedEdit, ResizeIsAnnounced) {
  TzqTBXEdit edit;
  int resizes = 0;
  QObject::connect(&edit, &TzqTBXEdit::OnResize, [&] { ++resizes; });
  edit.resize(200, 30);
  edit.show();
  edit.resize(220, 30);
  // Expects at least one and not an exact number, because Qt holds back the resize event of a
  // hidden widget until it is shown.
  EXPECT_GE(resizes, 1);
}

}  // namespace
}  // namespace zelvane
