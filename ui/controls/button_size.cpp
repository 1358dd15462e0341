#include "ui/controls/button_size.h"

#include <QAbstractButton>

namespace zelvane {

QSize UniformButtonSize(std::initializer_list<const QAbstractButton*> buttons) {
  QSize size = kStandardButtonSize;
  for (const QAbstractButton* button : buttons) size = size.expandedTo(button->sizeHint());
  return size;
}

}  // namespace zelvane
