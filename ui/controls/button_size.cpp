/*
 * Finds a common button size by growing width and height separately: hints of 90 x 20 and 60 x 30
 * give 90 x 30, and an empty list the standard size.
 */
#include "ui/controls/button_size.h"

#include <QAbstractButton>

namespace zelvane {

QSize UniformButtonSize(std::initializer_list<const QAbstractButton*> buttons) {
  QSize size = kStandardButtonSize;
  for (const QAbstractButton* button : buttons) size = size.expandedTo(button->sizeHint());
  return size;
}

void SetUniformButtonSize(std::initializer_list<QAbstractButton*> buttons) {
  QSize size = kStandardButtonSize;
  for (const QAbstractButton* button : buttons) size = size.expandedTo(button->sizeHint());
  for (QAbstractButton* button : buttons) button->setMinimumSize(size);
}

}  // namespace zelvane
