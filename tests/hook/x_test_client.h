// tests/hook/x_test_client.h
// TXTestClient: another X client beside the hook, on a connection of its
// own: it owns the window the reports go to, types with the XTEST extension
// (as a person types: the server's grabs see these keys), sets lock keys,
// and grabs keys itself to see whether the hook holds them. Its grabs are
// released and the server waited for before it closes, so the next test
// finds every key free.
#pragma once

#include <gtest/gtest.h>
// clang-format off
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
// clang-format on

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hook/hook_report.h"
#include "hook/shortcut_keys.h"
#include "hook/x_connection.h"

namespace tarnwick::test {

class TXTestClient {
 public:
  TXTestClient() {
    std::string reason;
    m_connection = TXConnection::Open(reason);
    if (!m_connection) return;
    Display* display = m_connection->display();
    int event, error, major = 2, minor = 2;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
      m_connection.reset();
      return;
    }
    m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    m_reportType = XInternAtom(display, kHookKeyAtomName, False);
    m_connection->Sync();
  }
  ~TXTestClient() {
    if (!m_connection) return;
    Display* display = m_connection->display();
    for (const std::uint32_t code : m_grabbed) XUngrabKey(display, KeyOf(code), ModifierStateOf(code, Mod1Mask), Root());
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask | NumLockMask(), 0);
    for (auto swap = m_swapped.rbegin(); swap != m_swapped.rend(); ++swap) SwapKeyCodes(swap->first, swap->second);
    XDestroyWindow(display, m_window);
    m_connection->Sync();
  }
  TXTestClient(const TXTestClient&) = delete;
  TXTestClient& operator=(const TXTestClient&) = delete;

  bool Ready() const { return m_connection != nullptr; }
  Display* display() const { return m_connection->display(); }
  std::uint32_t window() const { return static_cast<std::uint32_t>(m_window); }

  // Presses the code's modifiers and key, lets the key go after `held`, then the modifiers.
  void Type(std::uint32_t code, std::chrono::milliseconds held = std::chrono::milliseconds(0)) {
    const std::vector<KeySym> modifiers = ModifiersOf(code);
    for (const KeySym modifier : modifiers) Fake(XKeysymToKeycode(display(), modifier), true);
    Fake(KeyOf(code), true);
    if (held.count() > 0) {
      XFlush(display());
      std::this_thread::sleep_for(held);
    }
    Fake(KeyOf(code), false);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
      Fake(XKeysymToKeycode(display(), *modifier), false);
    }
    XFlush(display());
  }

  // Presses the code's modifiers and key and waits until the server has
  // handled them; Release() lets them go.
  void Press(std::uint32_t code) {
    for (const KeySym modifier : ModifiersOf(code)) Fake(XKeysymToKeycode(display(), modifier), true);
    Fake(KeyOf(code), true);
    m_connection->Sync();
  }
  void Release(std::uint32_t code) {
    Fake(KeyOf(code), false);
    const std::vector<KeySym> modifiers = ModifiersOf(code);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
      Fake(XKeysymToKeycode(display(), *modifier), false);
    }
    XFlush(display());
  }

  // Caps Lock, Num Lock or both on (`mask` LockMask and/or NumLockMask()).
  void LockModifiers(unsigned mask) {
    XkbLockModifiers(display(), XkbUseCoreKbd, mask, mask);
    m_connection->Sync();
  }
  unsigned NumLockMask() const { return XkbKeysymToModifiers(display(), XK_Num_Lock); }

  // Auto-repeat soon and fast, so that a key held for a moment repeats.
  void RepeatFast() {
    XkbSetAutoRepeatRate(display(), XkbUseCoreKbd, 30, 10);
    m_connection->Sync();
  }

  // Grabs the code's key as the hook does (without lock keys); false when the
  // server refuses (another client holds it).
  bool Grab(std::uint32_t code) {
    const unsigned long first = m_connection->NextSerial();
    XGrabKey(display(), KeyOf(code), ModifierStateOf(code, Mod1Mask), Root(), False, GrabModeAsync, GrabModeAsync);
    m_connection->Sync();
    if (!m_connection->ErrorsSince(first).empty()) return false;
    m_grabbed.push_back(code);
    return true;
  }

  // Swaps the keysyms of two keys of the keyboard map (as a new layout
  // would); the destructor swaps them back.
  void SwapKeys(KeySym first, KeySym second) {
    const KeyCode a = XKeysymToKeycode(display(), first);
    const KeyCode b = XKeysymToKeycode(display(), second);
    SwapKeyCodes(a, b);
    m_swapped.emplace_back(a, b);
  }

  // Whether another client holds `key` with exactly `modifiers`: we try it.
  bool KeyTaken(KeyCode key, unsigned modifiers) {
    const unsigned long first = m_connection->NextSerial();
    XGrabKey(display(), key, modifiers, Root(), False, GrabModeAsync, GrabModeAsync);
    XUngrabKey(display(), key, modifiers, Root());
    m_connection->Sync();
    return !m_connection->ErrorsSince(first).empty();
  }

  // The reports that reach the window, up to the first of `lastCode`; a
  // failure when it does not come within a few seconds.
  std::vector<THookReport> ReportsUntil(std::uint32_t lastCode) {
    std::vector<THookReport> reports;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(display()) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        if (event.type != ClientMessage || event.xclient.message_type != m_reportType) continue;
        const auto report = DecodeHookReport(std::span<const long, kHookReportValues>(event.xclient.data.l, 5));
        if (!report) continue;
        reports.push_back(*report);
        if (report->ShortcutCode == lastCode) return reports;
      }
      pollfd readable{ConnectionNumber(display()), POLLIN, 0};
      poll(&readable, 1, 50);
    }
    ADD_FAILURE() << "no report of " << ShortcutName(lastCode) << " came";
    return reports;
  }

  // A window id that was valid a moment ago and is not any more.
  std::uint32_t GoneWindow() {
    const Window gone = XCreateSimpleWindow(display(), Root(), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display(), gone);
    m_connection->Sync();
    return static_cast<std::uint32_t>(gone);
  }

 private:
  Window Root() const { return DefaultRootWindow(display()); }
  KeyCode KeyOf(std::uint32_t code) const {
    return XKeysymToKeycode(display(), KeysymOfVirtualKey(VirtualKeyOf(code)));
  }
  static std::vector<KeySym> ModifiersOf(std::uint32_t code) {
    std::vector<KeySym> modifiers;
    if (code & kCtrlBit) modifiers.push_back(XK_Control_L);
    if (code & kAltBit) modifiers.push_back(XK_Alt_L);
    if (code & kShiftBit) modifiers.push_back(XK_Shift_L);
    return modifiers;
  }
  void SwapKeyCodes(KeyCode a, KeyCode b) {
    int perKey = 0;
    KeySym* symsA = XGetKeyboardMapping(display(), a, 1, &perKey);
    KeySym* symsB = XGetKeyboardMapping(display(), b, 1, &perKey);
    XChangeKeyboardMapping(display(), a, perKey, symsB, 1);
    XChangeKeyboardMapping(display(), b, perKey, symsA, 1);
    XFree(symsA);
    XFree(symsB);
    m_connection->Sync();
  }
  void Fake(KeyCode key, bool press) { XTestFakeKeyEvent(display(), key, press ? True : False, CurrentTime); }

  std::unique_ptr<TXConnection> m_connection;
  Window m_window = 0;
  Atom m_reportType = 0;
  std::vector<std::uint32_t> m_grabbed;
  std::vector<std::pair<KeyCode, KeyCode>> m_swapped;
};

}  // namespace tarnwick::test
