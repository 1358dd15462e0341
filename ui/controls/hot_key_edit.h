// ui/controls/hot_key_edit.h
// THotKeyEdit: a box that takes one key combination as it is pressed and
// keeps it as a shortcut code (shortcut_code.h), showing its name
// ("Ctrl+Shift+A"). A modifier alone shows nothing new; Backspace or
// Delete without modifiers clears it (code 0). Tab and Shift+Tab move the
// focus as usual. Every change of the code emits textChanged.
// Threads: user-interface thread only.
#pragma once

#include <QLineEdit>

namespace zelvane {

class THotKeyEdit : public QLineEdit {
 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);

  int Code() const { return m_code; }
  void SetCode(int code);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int m_code = 0;
};

}  // namespace zelvane
