// ui/controls/hot_key_edit.cpp
#include "ui/controls/hot_key_edit.h"

#include <QKeyEvent>

#include "ui/controls/shortcut_code.h"

namespace zelvane {

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);  // keys are taken, not typed
  setContextMenuPolicy(Qt::NoContextMenu);
  // Read-only boxes look disabled in some styles; this one is for typing.
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

// The code is stored before setText, which emits textChanged, so a slot that reads Code() already
// gets the new value.
void THotKeyEdit::SetCode(int code) {
  m_code = code;
  setText(ShortcutCodeText(code));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
      (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Accepted even if no code results, so the key press does not travel on to the parent widget.
  event->accept();
  // Only the bare keys clear the box; Ctrl+Delete goes on to the conversion below.
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
    SetCode(0);
    return;
  }
  const int code = ShortcutCodeOf(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
  // Code 0 means the key gives no shortcut; the earlier one then stays.
  if (code != 0) SetCode(code);
}

}  // namespace zelvane
