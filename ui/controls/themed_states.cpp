/*
 * Holds the state rules of the edit, combo box, spin button and push button as plain code without
 * widgets. The trackers remember a frame state and whether the pointer is inside, and their event
 * methods answer whether a redraw is due. The free functions then turn such a state plus focus,
 * hot tracking and similar flags into the theme's state name. For the push button
 * SettledButtonState runs first and ButtonStateName takes its result.
 */
#include "ui/controls/themed_states.h"

#include "ui/controls/theme.h"

namespace zelvane {

bool TEditFrameTracker::MouseEnter(bool focused, bool hotTracking) {
  if (focused) return false;
  m_mouseInside = true;
  m_frameState = fsOver;
  return hotTracking;
}

bool TEditFrameTracker::MouseLeave(bool focused, bool hotTracking) {
  if (focused) return false;
  m_mouseInside = false;
  m_frameState = fsNormal;
  return hotTracking;
}

bool TEditFrameTracker::MouseDown() {
  m_frameState = fsDown;
  return true;
}

bool TEditFrameTracker::MouseUp(bool focused) {
  if (focused) return false;
  m_frameState = m_mouseInside ? fsOver : fsNormal;
  return true;
}

bool TEditFrameTracker::FocusIn() {
  m_frameState = fsOver;
  return true;
}

bool TEditFrameTracker::FocusOut() {
  m_frameState = fsNormal;
  return true;
}

// Later tests win over earlier ones: a pressed edit with focus is Over, not Down, and a disabled
// one is Normal whatever else holds.
TThemeState EditStateName(int frameState, bool hotTracking, bool focused, bool enabled) {
  TThemeState state = TThemeState::Normal;
  if (frameState == fsOver && hotTracking) state = TThemeState::Over;
  if (frameState == fsDown) state = TThemeState::Down;
  if (focused) state = TThemeState::Over;
  if (!enabled) state = TThemeState::Normal;
  return state;
}

bool TComboFrameTracker::MouseEnter(bool open, bool focused, bool hotTracking) {
  // Recorded even while open or focused, because CloseUp and MouseUp choose between over and
  // normal from it later.
  m_mouseInside = true;
  if (open || focused) return false;
  m_frameState = fsOver;
  return hotTracking;
}

bool TComboFrameTracker::MouseLeave(bool open, bool focused, bool hotTracking) {
  m_mouseInside = false;
  if (open || focused) return false;
  m_frameState = fsNormal;
  return hotTracking;
}

bool TComboFrameTracker::MouseDown() {
  m_frameState = fsDown;
  return true;
}

bool TComboFrameTracker::MouseUp(bool open, bool focused) {
  if (!open && !focused) m_frameState = m_mouseInside ? fsOver : fsNormal;
  return true;
}

bool TComboFrameTracker::DropDown() {
  // After MouseDown the frame is already down, so a DropDown that follows asks for no second
  // redraw.
  const bool changed = m_frameState != fsDown;
  m_frameState = fsDown;
  return changed;
}

bool TComboFrameTracker::CloseUp() {
  m_frameState = m_mouseInside ? fsOver : fsNormal;
  return true;
}

bool TComboFrameTracker::ThemeChanged() {
  m_frameState = fsNormal;
  return true;
}

TThemeState ComboStateName(int frameState, bool hotTracking, bool focused, bool enabled) {
  TThemeState state = TThemeState::Normal;
  if (frameState == fsOver && (hotTracking || focused)) state = TThemeState::Over;
  if (frameState == fsDown) state = TThemeState::Down;
  if (focused && frameState != fsDown) state = TThemeState::Over;
  if (!enabled) state = TThemeState::Normal;
  return state;
}

// For a height of 22 the split is 11: y 11 is the upper half, y 12 the lower. A y above the
// control counts as upper and one below it as lower, so a drag outside still has a half.
int SpinHalfAt(int y, int height) { return y <= height / 2 ? shUpper : shLower; }

TThemeState SpinButtonStateName(int state, bool hotTracking, bool focused) {
  if (state == 2) return TThemeState::Down;
  if (state == 1 && (hotTracking || focused)) return TThemeState::Over;
  return TThemeState::Normal;
}

int SpinButtonPartState(TThemeState state, int pressedHalf) {
  switch (state) {
    case TThemeState::Over: return kEditButtonHot;
    case TThemeState::Down:
      if (pressedHalf == shUpper) return kEditButtonUpPressed;
      if (pressedHalf == shLower) return kEditButtonDownPressed;
      return kEditButtonNone;
    default: return kEditButtonNone;
  }
}

int SettledButtonState(const TButtonInputs& in) {
  int state = in.state;
  // Focus is applied before the checked test, so it lifts only an unchecked button: a focused,
  // checked one with the pointer away becomes bsChecked. A disabled unchecked button drops back to
  // bsNormal even with focus.
  if (in.showFocus && in.focused && state != bsDown && !in.mousePressed) state = bsOver;
  if (!in.checked) {
    if (!in.enabled) state = bsNormal;
  } else if (!in.mouseInside) {
    state = bsChecked;
  } else {
    state = in.hotTracking ? bsCheckedHot : bsChecked;
  }
  return state;
}

TThemeState ButtonStateName(int settledState, const TButtonInputs& in) {
  switch (settledState) {
    case bsOver:
      return in.hotTracking || (in.focused && in.showFocus) ? TThemeState::Over : TThemeState::Normal;
    case bsDown: return TThemeState::Down;
    case bsChecked: return TThemeState::Checked;
    case bsCheckedHot: return in.hotTracking ? TThemeState::CheckedHot : TThemeState::Checked;
    default: return TThemeState::Normal;
  }
}

}  // namespace zelvane
