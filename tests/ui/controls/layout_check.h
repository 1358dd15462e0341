// tests/ui/controls/layout_check.h
// ExpectNothingClipped: the geometry check that a window shows all of its
// texts and controls, as a person would see it. For every control visible in
// the window:
//  * it lies wholly inside the window's client area;
//  * a text label is at least as large as its text needs (a wrapping label
//    at least as tall as its text at its width); a button or check box with
//    a caption at least its size hint; a caption-less check box at least its
//    indicator; any other control at least its minimum size hint;
//  * it overlaps no other visible control of the same parent;
// and the shown window lies wholly on its screen's available area. The parts
// that a spin box, date edit, combo box or list lays out inside itself (its
// line edit, viewport, scroll bars) are that control's own: the control is
// checked as a whole.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <string>
#include <vector>

namespace zelvane::test {

inline std::string Describe(const QWidget& widget) {
  const QRect r = widget.geometry();
  return widget.metaObject()->className() + std::string(" ") + widget.objectName().toStdString() + " at " +
         std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Whether the widget is a part of a control Qt composes itself.
inline bool IsPartOfComposedControl(const QWidget& widget, const QWidget& window) {
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr && parent != &window;
       parent = parent->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(parent) != nullptr || qobject_cast<const QComboBox*>(parent) != nullptr ||
        qobject_cast<const QAbstractScrollArea*>(parent) != nullptr) {
      return true;
    }
  }
  return false;
}

inline void ExpectNothingClipped(QWidget& window) {
  if (window.isVisible() && window.screen() != nullptr) {
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()))
        << Describe(window) << " is not wholly on the screen";
  }
  const QRect client = window.rect();
  std::vector<QWidget*> shown;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->isWindow() || !widget->isVisibleTo(&window) || IsPartOfComposedControl(*widget, window)) continue;
    shown.push_back(widget);
    const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(client.contains(inWindow)) << Describe(*widget) << " outside the client area " << client.width()
                                           << "x" << client.height();
    const QSize size = widget->size();
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->text().isEmpty()) {
      if (label->wordWrap()) {
        EXPECT_GE(size.height(), label->heightForWidth(size.width())) << Describe(*widget);
      } else {
        EXPECT_GE(size.width(), label->sizeHint().width()) << Describe(*widget);
        EXPECT_GE(size.height(), label->sizeHint().height()) << Describe(*widget);
      }
    } else if (auto* box = qobject_cast<QCheckBox*>(widget); box != nullptr && box->text().isEmpty()) {
      EXPECT_GE(size.width(), box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)) << Describe(*box);
      EXPECT_GE(size.height(), box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box))
          << Describe(*box);
    } else if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
      EXPECT_GE(size.width(), widget->sizeHint().width()) << Describe(*widget);
      EXPECT_GE(size.height(), widget->sizeHint().height()) << Describe(*widget);
    } else if (qobject_cast<QLabel*>(widget) == nullptr) {
      EXPECT_GE(size.width(), widget->minimumSizeHint().width()) << Describe(*widget);
      EXPECT_GE(size.height(), widget->minimumSizeHint().height()) << Describe(*widget);
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->parentWidget() != shown[j]->parentWidget()) continue;
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << Describe(*shown[i]) << " overlaps " << Describe(*shown[j]);
    }
  }
}

}  // namespace zelvane::test
