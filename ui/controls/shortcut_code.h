// ui/controls/shortcut_code.h
// Shortcut codes as the settings keep them (the global shortcuts, the
// toolbar customiser): a virtual-key number in the low byte plus 0x2000
// for Shift, 0x4000 for Ctrl and 0x8000 for Alt (Ctrl+Shift+T is 24660).
// Virtual keys are the desktop's usual numbers: 'A'..'Z' and '0'..'9' their
// characters, F1..F24 0x70..0x87, the punctuation keys those of a US
// keyboard (the keyboard hook, hook/shortcut_keys.h, reads the same codes).
// One conversion between Qt's keys and these codes serves every user.
// Threads: pure functions.
#pragma once

#include <QKeyCombination>
#include <QString>

namespace zelvane {

inline constexpr int kShortcutShift = 0x2000;
inline constexpr int kShortcutCtrl = 0x4000;
inline constexpr int kShortcutAlt = 0x8000;

// The code of a key with its modifiers; 0 for a key without a virtual key
// (a modifier alone, a key the table lacks). A shifted punctuation key
// (Shift+1 reports "!") gives its unshifted key.
int ShortcutCodeOf(QKeyCombination key);
// The key of a code; Qt::Key_unknown (no modifiers) for 0 or an unknown key.
QKeyCombination KeyOfShortcutCode(int code);
// "Ctrl+Shift+T" as the desktop writes it; empty for 0.
QString ShortcutCodeText(int code);

}  // namespace zelvane
