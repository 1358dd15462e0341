/*
 * Fixes a window to the largest, in width and height apart, of layout hint, designed size and
 * present minimum; setFixedSize raises that minimum, so later calls cannot shrink the window.
 */
#include "ui/controls/dialog_fit.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>

#include "ui/controls/centring.h"

namespace zelvane {

void FitDialogToContents(QWidget& window, const QSize& least) {
  if (window.layout() != nullptr) window.layout()->activate();
  QSize wanted = window.sizeHint().expandedTo(least).expandedTo(window.minimumSize());
  // Wrapped texts need their height at the width the window gets.
  if (window.layout() != nullptr && window.layout()->hasHeightForWidth()) {
    wanted.setHeight(std::max(wanted.height(), window.layout()->totalHeightForWidth(wanted.width())));
  }
  if (wanted == window.minimumSize() && wanted == window.maximumSize()) return;
  // Compared before setFixedSize, which changes size().
  const bool grew = wanted != window.size();
  window.setFixedSize(wanted);
  if (grew && window.isVisible()) CenterOnMainWindow(window);
}

}  // namespace zelvane
