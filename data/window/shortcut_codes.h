// data/window/shortcut_codes.h
// Keyboard shortcuts in their stored form: one number, the key's virtual-key
// code in the low byte with 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for
// Alt (Ctrl+P is 16464), 0 for none. Letters, digits, F1-F24 and the
// editing and moving keys are known; any other key has no stored form
// (ShortCutOf gives 0 and the shortcut is not stored).
#pragma once

#include <QKeySequence>

namespace zelvane {

// The first key combination of the sequence.
int ShortCutOf(const QKeySequence& keys);
// An empty sequence for 0 or a code of an unknown key.
QKeySequence KeySequenceOf(int shortCut);

}  // namespace zelvane
