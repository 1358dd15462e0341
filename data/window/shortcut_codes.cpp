#include "data/window/shortcut_codes.h"

#include <array>
#include <utility>

namespace zelvane {

namespace {

constexpr int kShift = 0x2000;
constexpr int kCtrl = 0x4000;
constexpr int kAlt = 0x8000;

// Keys with a code of their own (letters, digits and F keys are ranges).
constexpr std::array<std::pair<Qt::Key, int>, 15> kNamedKeys{{
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
}};

int VirtualKeyOf(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  if (key == Qt::Key_Enter) return 0x0D;
  for (const auto& [named, code] : kNamedKeys) {
    if (named == key) return code;
  }
  return 0;
}

Qt::Key KeyOfVirtualKey(int code) {
  if (code >= 0x41 && code <= 0x5A) return static_cast<Qt::Key>(Qt::Key_A + (code - 0x41));
  if (code >= 0x30 && code <= 0x39) return static_cast<Qt::Key>(Qt::Key_0 + (code - 0x30));
  if (code >= 0x70 && code <= 0x87) return static_cast<Qt::Key>(Qt::Key_F1 + (code - 0x70));
  for (const auto& [named, value] : kNamedKeys) {
    if (value == code) return named;
  }
  return Qt::Key_unknown;
}

}  // namespace

int ShortCutOf(const QKeySequence& keys) {
  if (keys.isEmpty()) return 0;
  const QKeyCombination combination = keys[0];
  const int code = VirtualKeyOf(combination.key());
  if (code == 0) return 0;
  int result = code;
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  if (modifiers.testFlag(Qt::ShiftModifier)) result |= kShift;
  if (modifiers.testFlag(Qt::ControlModifier)) result |= kCtrl;
  if (modifiers.testFlag(Qt::AltModifier)) result |= kAlt;
  return result;
}

QKeySequence KeySequenceOf(int shortCut) {
  const Qt::Key key = KeyOfVirtualKey(shortCut & 0xFF);
  if (key == Qt::Key_unknown || (shortCut & ~0xE0FF) != 0) return {};
  Qt::KeyboardModifiers modifiers;
  if ((shortCut & kShift) != 0) modifiers |= Qt::ShiftModifier;
  if ((shortCut & kCtrl) != 0) modifiers |= Qt::ControlModifier;
  if ((shortCut & kAlt) != 0) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, key));
}

}  // namespace zelvane
