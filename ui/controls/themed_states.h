// ui/controls/themed_states.h
// The rules by which each themed control turns what the mouse, the keyboard
// and the focus did into the state name it asks the theme to draw. Plain
// logic, no widgets: each control feeds its events in and paints the name
// that comes out, and the tests check the rules as tables.
#pragma once

#include "ui/controls/theme_item.h"

namespace zelvane {

// The frame state the edits, the rich edit and the combo box keep.
enum TFrameState : int { fsNormal = 0, fsOver = 1, fsDown = 2 };

// The frame state of the edit and the rich edit. Each event returns whether
// the frame must be redrawn.
class TEditFrameTracker {
 public:
  int FrameState() const { return m_frameState; }
  bool MouseInside() const { return m_mouseInside; }

  // Hovering a focused edit changes nothing: it keeps its focused look.
  bool MouseEnter(bool focused, bool hotTracking);
  bool MouseLeave(bool focused, bool hotTracking);
  bool MouseDown();
  bool MouseUp(bool focused);
  bool FocusIn();
  bool FocusOut();

 private:
  int m_frameState = fsNormal;
  bool m_mouseInside = false;
};

// "normal", "over" (with hot tracking) or "down" by the frame state; a
// focused edit looks "over"; a disabled one "normal".
TThemeState EditStateName(int frameState, bool hotTracking, bool focused, bool enabled);

// The frame state of the combo box; "open" is whether its list is dropped down.
class TComboFrameTracker {
 public:
  int FrameState() const { return m_frameState; }
  bool MouseInside() const { return m_mouseInside; }

  bool MouseEnter(bool open, bool focused, bool hotTracking);
  bool MouseLeave(bool open, bool focused, bool hotTracking);
  bool MouseDown();
  bool MouseUp(bool open, bool focused);
  bool DropDown();
  bool CloseUp();
  bool ThemeChanged();

 private:
  int m_frameState = fsNormal;
  bool m_mouseInside = false;
};

// As EditStateName, except that without hot tracking a focused combo box
// still looks "over", and one in the "down" state keeps it while focused.
TThemeState ComboStateName(int frameState, bool hotTracking, bool focused, bool enabled);

// The spin button's halves; the upper one counts up.
enum TSpinHalf : int { shLower = 0, shUpper = 1, shNone = 2 };

// The half under the pointer: the upper one down to half the height.
int SpinHalfAt(int y, int height);
// 0 "normal", 1 "over" with hot tracking or when focused, 2 "down".
TThemeState SpinButtonStateName(int state, bool hotTracking, bool focused);
// The part state the theme's spin painter takes for a state and the pressed half.
int SpinButtonPartState(TThemeState state, int pressedHalf);

// The themed button's states.
enum TButtonState : int { bsNormal = 0, bsOver = 1, bsDown = 2, bsChecked = 3, bsCheckedHot = 4 };

struct TButtonInputs {
  int state = bsNormal;
  bool checked = false;
  bool enabled = true;
  bool focused = false;
  bool mouseInside = false;
  bool mousePressed = false;
  bool showFocus = true;
  bool hotTracking = true;
};

// The state the button is painted in: a focused button looks hot (with
// ShowFocus), a disabled unchecked one normal, a checked one "checked" or,
// under the pointer and with hot tracking, "checkedhot".
int SettledButtonState(const TButtonInputs& in);
TThemeState ButtonStateName(int settledState, const TButtonInputs& in);

}  // namespace zelvane
