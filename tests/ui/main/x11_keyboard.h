// tests/ui/main/x11_keyboard.h
// TKeyboard: a keyboard of its own on the test's display: focus given to a
// window, keys typed through XTEST as a person types them, so they reach
// the real program in its own process. Include it last: Xlib defines names
// (None, Bool, Status) that Qt's headers use.
#pragma once

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <cstdint>

namespace zelvane::test {

class TKeyboard {
 public:
  TKeyboard() : m_display(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 2, minor = 2;
    if (m_display != nullptr && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
      XCloseDisplay(m_display);
      m_display = nullptr;
    }
  }
  ~TKeyboard() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  TKeyboard(const TKeyboard&) = delete;
  TKeyboard& operator=(const TKeyboard&) = delete;

  bool Ready() const { return m_display != nullptr; }

  void Focus(std::uint32_t window) {
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
  }
  // The key alone.
  void Type(KeySym key) {
    Fake(key, true);
    Fake(key, false);
    XSync(m_display, False);
  }
  // The key with a modifier held (XK_Control_L, XK_Alt_L).
  void TypeWith(KeySym modifier, KeySym key) {
    Fake(modifier, true);
    Fake(key, true);
    Fake(key, false);
    Fake(modifier, false);
    XSync(m_display, False);
  }
  void TypeWithControl(KeySym key) { TypeWith(XK_Control_L, key); }

 private:
  void Fake(KeySym key, bool down) { XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down, 0); }

  Display* m_display;
};

}  // namespace zelvane::test
