/*
 * Converts between a spin edit's text and its number, and filters typed characters. Step reads the
 * text with ValueOf, adds the increment and writes the result through TextOf, which applies
 * CheckValue.
 */
#include "ui/controls/spin_edit_value.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zelvane {

int TSpinEditValue::ValueOf(const QString& text) const {
  // Leading blanks are allowed, trailing ones are not, as the class
  // library's string-to-integer conversion reads them.
  qsizetype start = 0;
  while (start < text.size() && text[start] == u' ') ++start;
  bool ok = false;
  const int value = QStringView(text).mid(start).toInt(&ok, 10);
  if (!ok || start == text.size()) return minValue;
  // toInt takes blanks after the number too; an integer ends at its last digit.
  if (!text.back().isDigit()) return minValue;
  return value;
}

int TSpinEditValue::CheckValue(int value) const {
  if (minValue == maxValue) return value;
  if (value < minValue) return minValue;
  if (value > maxValue) return maxValue;
  return value;
}

QString TSpinEditValue::Step(const QString& text, int direction) const {
  const int current = text.isEmpty() ? CheckValue(defaultValue) : ValueOf(text);
  // Added in 64 bits, as the sum may exceed an int. With a range of 0..10 and an increment of 4,
  // "9" stepped up gives 13, which TextOf brings back to 10.
  const std::int64_t next = std::int64_t{current} + std::int64_t{direction} * increment;
  const auto saturated = static_cast<int>(std::clamp<std::int64_t>(next, std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max()));
  return TextOf(saturated);
}

int TSpinEditValue::ClampDefault(int value) const {
  if (value < minValue) value = minValue;
  if (value > maxValue) value = maxValue;
  return value;
}

bool TSpinEditValue::IsValidChar(QChar c, QChar decimalSeparator) const {
  const char16_t code = c.unicode();
  // Control characters pass because key combinations such as Ctrl+C arrive as codes below 32.
  bool valid = c == u'+' || c == u'-' || (code >= u'0' && code <= u'9') || c == decimalSeparator ||
               (code < 32 && code != kEnterChar);
  if (!editorEnabled && (code == kBackspaceChar || (code >= 32 && code <= 255))) valid = false;
  return valid;
}

}  // namespace zelvane
