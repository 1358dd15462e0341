/*
 * Pins down the rules that turn mouse, focus, checked and enabled flags into the state a themed
 * control is painted in. The free functions are checked against tables of inputs and expected
 * names. The two frame trackers hold state of their own, so their tests are sequences in which
 * each step depends on those before it. A tracker's event methods return whether the frame must be
 * redrawn, which is separate from whether its state changed.
 */
#include "ui/controls/themed_states.h"

#include <gtest/gtest.h>

#include "ui/controls/theme.h"

namespace zelvane {
namespace {

using S = TThemeState;

struct TNameCase {
  int frameState;
  bool hotTracking, focused, enabled;
  TThemeState edit, combo;
};

class FrameStateNames : public ::testing::TestWithParam<TNameCase> {};

// One row feeds both functions, since edit and combo box differ in just one listed case: pressed
// while focused, where the edit shows Over and the combo box Down.
TEST_P(FrameStateNames, EditAndComboBox) {
  const TNameCase& c = GetParam();
  EXPECT_EQ(EditStateName(c.frameState, c.hotTracking, c.focused, c.enabled), c.edit);
  EXPECT_EQ(ComboStateName(c.frameState, c.hotTracking, c.focused, c.enabled), c.combo);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameStateNames,
    ::testing::Values(
        //       frame   hot    focus  enabled  edit        combo
        TNameCase{fsNormal, true, false, true, S::Normal, S::Normal},
        TNameCase{fsOver, true, false, true, S::Over, S::Over},
        TNameCase{fsOver, false, false, true, S::Normal, S::Normal},
        TNameCase{fsDown, true, false, true, S::Down, S::Down},
        // Focused: "over" wherever the mouse is; a pressed combo box keeps "down".
        TNameCase{fsNormal, true, true, true, S::Over, S::Over},
        TNameCase{fsNormal, false, true, true, S::Over, S::Over},
        TNameCase{fsDown, true, true, true, S::Over, S::Down},
        // Disabled: always "normal".
        TNameCase{fsOver, true, true, false, S::Normal, S::Normal},
        TNameCase{fsDown, true, false, false, S::Normal, S::Normal}));

TEST(EditFrameTracker, HoverFollowsTheMouseUnlessFocused) {
  TEditFrameTracker frame;
  // The first argument tells whether the edit is focused, the second whether hot tracking is on.
  EXPECT_TRUE(frame.MouseEnter(false, true));
  EXPECT_EQ(frame.FrameState(), fsOver);
  EXPECT_TRUE(frame.MouseInside());
  EXPECT_FALSE(frame.MouseLeave(false, false)) << "without hot tracking nothing is redrawn";
  // The state moved back to normal although no redraw was asked for.
  EXPECT_EQ(frame.FrameState(), fsNormal);

  // A focused edit ignores the mouse coming and going: it keeps its look.
  EXPECT_TRUE(frame.FocusIn());
  EXPECT_FALSE(frame.MouseEnter(true, true));
  // While focused the tracker does not even note that the mouse came in.
  EXPECT_FALSE(frame.MouseInside());
  EXPECT_EQ(frame.FrameState(), fsOver);
  EXPECT_FALSE(frame.MouseLeave(true, true));
  EXPECT_EQ(frame.FrameState(), fsOver);
  EXPECT_TRUE(frame.FocusOut());
  // Losing the focus settles on normal because the mouse counts as outside.
  EXPECT_EQ(frame.FrameState(), fsNormal);
}

TEST(EditFrameTracker, ReleaseSettlesByWhereTheMouseIsUnlessFocused) {
  TEditFrameTracker frame;
  // Puts the mouse inside, which is why the release below settles on fsOver and not on fsNormal.
  frame.MouseEnter(false, true);
  EXPECT_TRUE(frame.MouseDown());
  EXPECT_EQ(frame.FrameState(), fsDown);
  EXPECT_TRUE(frame.MouseUp(false));
  EXPECT_EQ(frame.FrameState(), fsOver);
  frame.MouseDown();
  EXPECT_FALSE(frame.MouseUp(true));
  // Nothing to redraw: a focused edit is painted Over for fsDown too, as the table above has it.
  EXPECT_EQ(frame.FrameState(), fsDown);
}

TEST(ComboFrameTracker, TheOpenListHoldsDownUntilItCloses) {
  TComboFrameTracker frame;
  EXPECT_TRUE(frame.MouseEnter(false, false, true));
  EXPECT_EQ(frame.FrameState(), fsOver);
  EXPECT_TRUE(frame.MouseDown());
  // The press has already set fsDown, so opening the list changes nothing on screen.
  EXPECT_FALSE(frame.DropDown()) << "already down";
  EXPECT_FALSE(frame.MouseLeave(true, false, true));
  EXPECT_EQ(frame.FrameState(), fsDown);
  // The leaving is noted even though the state stays down; that is how CloseUp knows to settle on
  // normal and not on over.
  EXPECT_FALSE(frame.MouseInside());
  EXPECT_TRUE(frame.CloseUp());
  EXPECT_EQ(frame.FrameState(), fsNormal);
  EXPECT_TRUE(frame.DropDown()) << "opened from the keyboard";
  // A theme change drops the down state even though the list was never closed here.
  EXPECT_TRUE(frame.ThemeChanged());
  EXPECT_EQ(frame.FrameState(), fsNormal);
}

TEST(SpinButtonStates, HalvesNamesAndPartStates) {
  EXPECT_EQ(SpinHalfAt(0, 22), shUpper);
  // The middle row belongs to the upper half: at height 22, row 11 is upper and row 12 is the
  // first lower one.
  EXPECT_EQ(SpinHalfAt(11, 22), shUpper);
  EXPECT_EQ(SpinHalfAt(12, 22), shLower);
  EXPECT_EQ(SpinHalfAt(21, 22), shLower);

  EXPECT_EQ(SpinButtonStateName(0, true, true), S::Normal);
  EXPECT_EQ(SpinButtonStateName(1, true, false), S::Over);
  // State 1 needs at least one of the two flags to show as Over. State 0 stays Normal with both
  // set, and state 2 is Down with neither.
  EXPECT_EQ(SpinButtonStateName(1, false, false), S::Normal);
  EXPECT_EQ(SpinButtonStateName(1, false, true), S::Over);
  EXPECT_EQ(SpinButtonStateName(2, false, false), S::Down);

  EXPECT_EQ(SpinButtonPartState(S::Normal, shUpper), kEditButtonNone);
  // Hot does not depend on a half. Pressed does, so Down without a half falls back to
  // kEditButtonNone.
  EXPECT_EQ(SpinButtonPartState(S::Over, shNone), kEditButtonHot);
  EXPECT_EQ(SpinButtonPartState(S::Down, shUpper), kEditButtonUpPressed);
  EXPECT_EQ(SpinButtonPartState(S::Down, shLower), kEditButtonDownPressed);
  EXPECT_EQ(SpinButtonPartState(S::Down, shNone), kEditButtonNone);
}

// One row: the inputs, the state they settle to and the state painted. The last two are kept apart
// because they can disagree.
struct TButtonCase {
  const char* name;
  TButtonInputs in;
  int settled;
  TThemeState painted;
};

TButtonInputs Inputs(int state, bool checked, bool enabled, bool focused, bool inside, bool pressed, bool showFocus,
                     bool hotTracking) {
  // Filled by position, so the parameters must keep the order of the members of TButtonInputs.
  return {state, checked, enabled, focused, inside, pressed, showFocus, hotTracking};
}

class ButtonStates : public ::testing::TestWithParam<TButtonCase> {};

TEST_P(ButtonStates, SettleAndName) {
  const TButtonCase& c = GetParam();
  const int settled = SettledButtonState(c.in);
  EXPECT_EQ(settled, c.settled);
  // Naming needs the inputs again besides the settled state: a hovered button without hot tracking
  // settles as bsOver but is painted Normal, while a focused one with showFocus settles as bsOver
  // and is painted Over.
  EXPECT_EQ(ButtonStateName(settled, c.in), c.painted);
}

// The rows also fix which flag wins: a press holds bsDown after the mouse has left, a checked
// button shows CheckedHot and not Down when pressed, and a disabled one ignores the mouse. The
// first column becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonStates,
    ::testing::Values(
        //                        state     chk    en     focus  inside press  showF  hot
        TButtonCase{"Normal", Inputs(bsNormal, false, true, false, false, false, true, true), bsNormal, S::Normal},
        TButtonCase{"Hovered", Inputs(bsOver, false, true, false, true, false, true, true), bsOver, S::Over},
        TButtonCase{"HoveredNoTracking", Inputs(bsOver, false, true, false, true, false, true, false), bsOver,
                    S::Normal},
        TButtonCase{"FocusedNoTracking", Inputs(bsNormal, false, true, true, false, false, true, false), bsOver,
                    S::Over},
        TButtonCase{"FocusedWithoutShowFocus", Inputs(bsNormal, false, true, true, false, false, false, false),
                    bsNormal, S::Normal},
        TButtonCase{"PressedAndLeft", Inputs(bsDown, false, true, true, false, true, true, true), bsDown, S::Down},
        TButtonCase{"DisabledUnchecked", Inputs(bsOver, false, false, false, true, false, true, true), bsNormal,
                    S::Normal},
        TButtonCase{"CheckedOutside", Inputs(bsNormal, true, true, false, false, false, true, true), bsChecked,
                    S::Checked},
        TButtonCase{"CheckedHovered", Inputs(bsOver, true, true, false, true, false, true, true), bsCheckedHot,
                    S::CheckedHot},
        TButtonCase{"CheckedHoveredNoTracking", Inputs(bsOver, true, true, false, true, false, true, false),
                    bsChecked, S::Checked},
        TButtonCase{"CheckedPressed", Inputs(bsDown, true, true, true, true, true, true, true), bsCheckedHot,
                    S::CheckedHot},
        TButtonCase{"CheckedDisabled", Inputs(bsNormal, true, false, false, false, false, true, true), bsChecked,
                    S::Checked}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
