// tests/ui/controls/control_window.h
// TControlWindow: a shown window holding the control under test above a
// plain edit that holds the focus, with the pointer resting in the window's
// empty corner, so a test starts from an unfocused, unhovered control and
// moves the pointer and the focus as a person would.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/ui/controls/window_mouse.h"

namespace zelvane::test {

template <typename TControl>
struct TControlWindow {
  static constexpr QPoint kRest{230, 190};

  QWidget window;
  TControl* control = new TControl(&window);
  QLineEdit* other = new QLineEdit(&window);

  TControlWindow() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(control);
    layout->addWidget(other);
    layout->addStretch();
    window.resize(240, 200);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    Away();
  }
  void Hover(QPoint at = {}) { MouseMoveTo(*control, at); }
  void Away() { MouseMoveTo(window, kRest); }
};

}  // namespace zelvane::test
