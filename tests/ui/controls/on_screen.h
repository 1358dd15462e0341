// tests/ui/controls/on_screen.h
// The base of the tests named OnScreen*, which run only on a display server
// (CTest runs them under a private Xvfb at 100 % and 200 %; under offscreen
// they are skipped), and what they share: finding a window's control by its
// object name, checking that text controls show ink on the screen, and
// waiting for what input sets off.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"

namespace zelvane::test {

class TOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  }
};

template <typename T>
T& Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) throw std::runtime_error(std::string("no child ") + name);
  return *child;
}

// Every named text control of the window shows ink on the screen.
inline void ExpectTextsDrawn(const QImage& shot, QWidget& window, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    EXPECT_GT(InkOf(shot, window, Child<QWidget>(window, name)), 8) << name << " shows no text on the screen";
  }
}

// Lets events run until the condition holds (a button's accelerator clicks
// it only after a short animation) or 2 s (or milliseconds) have passed;
// the condition's value.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 2000) {
  const QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(10);
  return condition();
}

}  // namespace zelvane::test
