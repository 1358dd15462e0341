/*
 * Checks when TKeyboardHookLoader loads, what it reports as its reason, and how it lets go. The
 * plain test needs a platform other than X11, while those on the fixture skip themselves there, so
 * one run never covers both. The success case uses Qt's own X connection as the rival program,
 * which creates a grab conflict inside a single process.
 */
#include "ui/main/hook_loader.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include "tests/ui/controls/qt_test_app.h"
// Last: Xlib's macros (None, Status, Bool) clash with Qt's and GoogleTest's names.
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

namespace zelvane {
namespace {

// The low byte is the letter's ASCII code: 24660 is 0x6054 with 0x54 for T, and 24651 is 0x604B
// with 0x4B for K.
constexpr std::uint32_t kCtrlShiftT = 24660;
constexpr std::uint32_t kCtrlShiftK = 24651;

TEST(KeyboardHookLoaderOffX11, LoadsNothing) {
  if (test::OnRealDisplay()) GTEST_SKIP() << "off X11 only (offscreen)";
  TKeyboardHookLoader loader(QStringLiteral(ZELVANE_TARNWICK_PATH));
  EXPECT_FALSE(loader.Load(0x400007, {kCtrlShiftT}));
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.Reason(), "Global shortcuts need an X11 session.");
  EXPECT_TRUE(loader.TakenShortcuts().isEmpty());
}

class OnScreenKeyboardHook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs X11: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  }
  // winId() creates the native window on demand, so the widgets need not be shown. X11 window ids
  // fit in 32 bits, so the cast loses nothing.
  static std::uint32_t WindowId(QWidget& window) { return static_cast<std::uint32_t>(window.winId()); }
};

TEST_F(OnScreenKeyboardHook, AMissingLibraryLeavesTheProgramWithoutShortcuts) {
  TKeyboardHookLoader loader(QStringLiteral("/nonexistent/libTarnwick.so"));
  QWidget window;
  EXPECT_FALSE(loader.Load(WindowId(window), {kCtrlShiftT}));
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_FALSE(loader.IsActive());
  EXPECT_TRUE(loader.Reason().startsWith("The keyboard-hook library could not be loaded: ")) << loader.Reason().toStdString();
  loader.Unload();
  loader.Unload();
}

// zlib can be opened but does not export the name, so this failure comes from the symbol lookup,
// one step later than in the test before.
TEST_F(OnScreenKeyboardHook, ALibraryWithoutTheEntryPointsIsLetGo) {
  TKeyboardHookLoader loader(QStringLiteral("libz.so.1"));
  QWidget window;
  EXPECT_FALSE(loader.Load(WindowId(window), {kCtrlShiftT}));
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(loader.Reason(), "The keyboard-hook library has no GETHOOKRECPOINTER.");
}

TEST_F(OnScreenKeyboardHook, TheRealLibraryGrabsForTheWindowNamesWhatIsTakenAndLetsGo) {
  // Another client (Qt's own connection) holds Ctrl+Shift+K.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  Display* display = x11->display();
  ASSERT_NE(display, nullptr);
  const KeyCode k = XKeysymToKeycode(display, XK_k);
  XGrabKey(display, k, ControlMask | ShiftMask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  // XGrabKey is only queued in the client; without the sync the loader's grab could reach the X
  // server first and succeed.
  XSync(display, False);

  QWidget window;
  TKeyboardHookLoader loader(QStringLiteral(ZELVANE_TARNWICK_PATH));
  EXPECT_TRUE(loader.Load(WindowId(window), {kCtrlShiftT, kCtrlShiftK}));
  EXPECT_TRUE(loader.IsActive());
  EXPECT_EQ(loader.TakenShortcuts(), QList<std::uint32_t>{kCtrlShiftK});
  EXPECT_EQ(loader.Reason(), "Ctrl+Shift+K is taken by another program.");
  EXPECT_TRUE(loader.Load(WindowId(window), {kCtrlShiftT}));  // active: nothing changes

  loader.Rename({});
  EXPECT_FALSE(loader.IsActive());
  EXPECT_EQ(loader.Reason(), "Global shortcuts are off: no shortcut is enabled.");
  EXPECT_TRUE(loader.Load(WindowId(window), {kCtrlShiftT}));

  loader.Unload();
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_FALSE(loader.IsActive());
  loader.Unload();
  // Qt's connection outlives this test, so a grab left behind would keep Ctrl+Shift+K taken for
  // the rest of the process.
  XUngrabKey(display, k, ControlMask | ShiftMask, DefaultRootWindow(display));
  XSync(display, False);
}

}  // namespace
}  // namespace zelvane
