// ui/controls/shortcut_code.cpp
#include "ui/controls/shortcut_code.h"

#include <QKeySequence>
#include <array>
#include <utility>

namespace zelvane {

namespace {

// Virtual keys besides letters, digits and function keys.
constexpr std::array<std::pair<int, Qt::Key>, 41> kKeys = {{
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},       {0x0D, Qt::Key_Return},     {0x13, Qt::Key_Pause},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},     {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},       {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},     {0x28, Qt::Key_Down},      {0x2C, Qt::Key_Print},      {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},       {0xBA, Qt::Key_Semicolon},
    {0xBB, Qt::Key_Equal},     {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},      {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash},
    {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe}, {0x90, Qt::Key_NumLock}, {0x91, Qt::Key_ScrollLock},
    {0x14, Qt::Key_CapsLock},  {0x5D, Qt::Key_Menu},      {0x0D, Qt::Key_Enter},      {0x6F, Qt::Key_Slash},
    {0x6D, Qt::Key_Minus},     {0x6E, Qt::Key_Period},    {0xBB, Qt::Key_Plus},       {0xC0, Qt::Key_AsciiTilde},
    {0xBA, Qt::Key_Colon},
}};

// What Shift makes of the keys of a US keyboard.
constexpr std::array<std::pair<Qt::Key, Qt::Key>, 21> kShifted = {{
    {Qt::Key_Exclam, Qt::Key_1},      {Qt::Key_At, Qt::Key_2},           {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},      {Qt::Key_Percent, Qt::Key_5},      {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},   {Qt::Key_ParenLeft, Qt::Key_9},    {Qt::Key_ParenRight, Qt::Key_0},
    {Qt::Key_Underscore, Qt::Key_Minus}, {Qt::Key_Plus, Qt::Key_Equal},  {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    {Qt::Key_BraceRight, Qt::Key_BracketRight}, {Qt::Key_Bar, Qt::Key_Backslash}, {Qt::Key_Colon, Qt::Key_Semicolon},
    {Qt::Key_QuoteDbl, Qt::Key_Apostrophe}, {Qt::Key_Less, Qt::Key_Comma}, {Qt::Key_Greater, Qt::Key_Period},
    {Qt::Key_Question, Qt::Key_Slash}, {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft}, {Qt::Key_Backtab, Qt::Key_Tab},
}};

// Letters, digits and function keys are computed, since both numberings run without gaps there (F5
// is 0x70 + 4 = 0x74); the rest are looked up in kKeys by their Qt key. Several Qt keys may share
// one number: Return and Enter both give 0x0D. The result 0 stands for no virtual key.
int VirtualKeyOf(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  for (const auto& [virtualKey, qtKey] : kKeys) {
    if (qtKey == key) return virtualKey;
  }
  return 0;
}

// The inverse of VirtualKeyOf except for shared numbers: 0x0D comes back as Return even if it was
// made from Enter. The order of kKeys therefore matters, and a further alias must go after the
// entry that is to be returned.
Qt::Key QtKeyOf(int virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (virtualKey - 'A'));
  if (virtualKey >= '0' && virtualKey <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (virtualKey - '0'));
  // 0x87 is 0x70 + 23, the number of F24.
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - 0x70));
  for (const auto& [code, qtKey] : kKeys) {
    if (code == virtualKey) return qtKey;  // the first entry of a code is its own key
  }
  return Qt::Key_unknown;
}

}  // namespace

// Undoes the effect of Shift on the key, looks up the virtual key, then adds the modifier bits.
// Shift with "!" becomes the key 1, 0x31, and with the Shift bit 0x2031.
int ShortcutCodeOf(QKeyCombination key) {
  Qt::Key qtKey = key.key();
  const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
  // Only with Shift held, because some of these keys also have a number of their own: Plus without
  // Shift gives 0x6B, while Shift with Plus is taken as Equal and gives 0xBB.
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    for (const auto& [shifted, plain] : kShifted) {
      if (shifted == qtKey) {
        qtKey = plain;
        break;
      }
    }
  }
  const int virtualKey = VirtualKeyOf(qtKey);
  // Leaving before the modifier bits are added keeps 0 the single result for an unsupported key,
  // whatever modifiers are held.
  if (virtualKey == 0) return 0;
  int code = virtualKey;
  if (modifiers.testFlag(Qt::ShiftModifier)) code |= kShortcutShift;
  if (modifiers.testFlag(Qt::ControlModifier)) code |= kShortcutCtrl;
  if (modifiers.testFlag(Qt::AltModifier)) code |= kShortcutAlt;
  return code;
}

// Splits the code again: 24660 is 0x6054, so the low byte 0x54 is 'T' and the bits 0x2000 and
// 0x4000 are Shift and Ctrl. Other bits above the low byte are ignored.
QKeyCombination KeyOfShortcutCode(int code) {
  const Qt::Key key = QtKeyOf(code & 0xFF);
  if (key == Qt::Key_unknown) return QKeyCombination(Qt::Key_unknown);
  Qt::KeyboardModifiers modifiers;
  if (code & kShortcutShift) modifiers |= Qt::ShiftModifier;
  if (code & kShortcutCtrl) modifiers |= Qt::ControlModifier;
  if (code & kShortcutAlt) modifiers |= Qt::AltModifier;
  return QKeyCombination(modifiers, key);
}

// NativeText follows the platform and its language, so the result is for display; the number is
// the form to store.
QString ShortcutCodeText(int code) {
  const QKeyCombination key = KeyOfShortcutCode(code);
  if (key.key() == Qt::Key_unknown) return {};
  return QKeySequence(key).toString(QKeySequence::NativeText);
}

}  // namespace zelvane
