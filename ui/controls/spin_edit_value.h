// ui/controls/spin_edit_value.h
// TSpinEditValue: the value rules of the themed spin edit, apart from the
// widget: how its text reads as a number, how a number is kept in range, what
// the arrows do and which typed characters it takes.
//
//  * ValueOf(text): the text as a decimal integer (an optional sign, leading
//    blanks allowed), or MinValue when it is no integer of 32 bits.
//  * CheckValue(v): v kept within MinValue..MaxValue; with MinValue equal to
//    MaxValue every value passes unchanged (no range).
//  * Step(text, +1 or -1): the text after an arrow: an empty text counts as
//    DefaultValue, then Value ± Increment, kept in range. Sums beyond the
//    32-bit range stop at its ends instead of wrapping.
//  * ClampDefault(v): a new default kept within the range, first against the
//    minimum, then against the maximum (also when there is no range).
//  * IsValidChar(c): '+', '-', the digits, the decimal separator and control
//    characters other than Enter; with the editor disabled, backspace and
//    every character from 32 to 255 are refused too.
#pragma once

#include <QChar>
#include <QString>

namespace zelvane {

struct TSpinEditValue {
  int minValue = 0;
  int maxValue = 0;
  int increment = 1;
  int defaultValue = 0;
  bool editorEnabled = true;

  int ValueOf(const QString& text) const;
  int CheckValue(int value) const;
  QString TextOf(int value) const { return QString::number(CheckValue(value)); }
  QString Step(const QString& text, int direction) const;
  int ClampDefault(int value) const;
  bool IsValidChar(QChar c, QChar decimalSeparator) const;
};

inline constexpr char16_t kBackspaceChar = 8;
inline constexpr char16_t kEnterChar = 13;

}  // namespace zelvane
