// ui/controls/themed_spin_edit.h
// TzqTBXCustomSpinEdit / TzqTBXSpinEdit: a themed edit for a whole number
// with a themed spin button inside its right edge; the value rules are
// TSpinEditValue's (spin_edit_value.h).
//
//  * Value reads the text (MinValue when it is no integer); setting it shows
//    CheckValue(value). Up and Down arrows and the button step by Increment,
//    an empty text counting as DefaultValue first; a read-only edit beeps.
//  * Typed characters other than signs, digits, the decimal separator and
//    control keys are dropped with a beep; so is Enter, which neither inserts
//    nor presses the dialog's default button. With EditorEnabled off the
//    text can only change through the arrows and the button: typing,
//    backspace, delete, cut and paste are refused.
//  * Leaving the edit puts a value outside the range back into it.
//  * It is never lower than its font needs; the button keeps inside the frame.
//  * The text starts as "0"; MaxLength 9; every change marks it modified.
// Threads: user-interface thread only.
#pragma once

#include "ui/controls/spin_edit_value.h"
#include "ui/controls/themed_edit.h"

namespace zelvane {

class TzqTBXSpinButton;

class TzqTBXCustomSpinEdit : public TzqTBXEdit {
  Q_OBJECT

 public:
  explicit TzqTBXCustomSpinEdit(QWidget* parent = nullptr);

  TzqTBXSpinButton& Button() const { return *m_button; }

  int Value() const { return m_rules.ValueOf(text()); }
  void SetValue(int value) { setText(m_rules.TextOf(value)); }
  int CheckValue(int value) const { return m_rules.CheckValue(value); }
  int MinValue() const { return m_rules.minValue; }
  void SetMinValue(int value) { m_rules.minValue = value; }
  int MaxValue() const { return m_rules.maxValue; }
  void SetMaxValue(int value) { m_rules.maxValue = value; }
  int Increment() const { return m_rules.increment; }
  void SetIncrement(int increment) { m_rules.increment = increment; }
  int DefaultValue() const { return m_rules.defaultValue; }
  // Keeps the default within the range, then shows the number given.
  void SetDefaultValue(int value);
  bool EditorEnabled() const { return m_rules.editorEnabled; }
  void SetEditorEnabled(bool on) { m_rules.editorEnabled = on; }

  virtual bool IsValidChar(QChar key) const;
  virtual void UpClick();
  virtual void DownClick();

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int MinimumHeight() const;
  void PlaceButton();
  void Step(int direction);

  TSpinEditValue m_rules;
  TzqTBXSpinButton* m_button;
};

class TzqTBXSpinEdit : public TzqTBXCustomSpinEdit {
  Q_OBJECT

 public:
  using TzqTBXCustomSpinEdit::TzqTBXCustomSpinEdit;
};

}  // namespace zelvane
