// The library through its entry points, where no display is needed: what it
// does when it cannot start, and the record's life.
#include <gtest/gtest.h>

#include "hook/shortcut_state.h"
#include "tests/hook/tarnwick_library.h"

namespace tarnwick::test {
namespace {

constexpr std::uint32_t kCtrlShiftT = 24660;

class Tarnwick : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.Loaded()); }
  TTarnwickLibrary library;
};

TEST_F(Tarnwick, RecordIsTheSameForEveryLoadAndNamesTheLibrary) {
  TTarnwickLibrary second;
  ASSERT_TRUE(second.Loaded());
  EXPECT_EQ(second.GetHookRecPointer(), library.GetHookRecPointer());
  EXPECT_EQ(library.Field(kHookHandleOffset), 0u);
  EXPECT_EQ(library.Field(kInstanceOffset), kInstanceHandle);
  EXPECT_EQ(library.Field(kHookProcOffset), kKeyboardProcHandle);
  // What the program writes is what a second loader reads.
  library.SetField(kTargetWindowOffset, 0x04A00007);
  EXPECT_EQ(second.Field(kTargetWindowOffset), 0x04A00007u);
}

struct RefusalCase {
  const char* display;
  const char* waylandDisplay;
  std::uint32_t targetWindow;
  bool nameShortcut;
  const char* status;
};

class TarnwickRefuses : public Tarnwick, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TarnwickRefuses, StartFailsCleanlyWithAReason) {
  const RefusalCase& c = GetParam();
  TScopedEnv display("DISPLAY", c.display);
  TScopedEnv wayland("WAYLAND_DISPLAY", c.waylandDisplay);
  library.SetField(kTargetWindowOffset, c.targetWindow);
  if (c.nameShortcut) library.Name({kCtrlShiftT});
  library.Start();
  EXPECT_FALSE(library.Running());
  EXPECT_EQ(library.StatusText(), c.status);
  EXPECT_EQ(library.StateOf(kCtrlShiftT), static_cast<int>(TShortcutState::NotGrabbed));
  // Nothing to stop, and stopping says nothing more.
  library.Stop();
  library.Stop();
  EXPECT_EQ(library.StatusText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TarnwickRefuses,
    ::testing::Values(
        RefusalCase{nullptr, nullptr, 0x400007, true, "Global shortcuts are off: no X display (DISPLAY is not set)."},
        RefusalCase{"", nullptr, 0x400007, true, "Global shortcuts are off: no X display (DISPLAY is not set)."},
        // An X server under Wayland sees the keys of X programs only.
        RefusalCase{":0", "wayland-0", 0x400007, true,
                    "Global shortcuts are off: this is a Wayland session, where an X11 grab sees only X programs' "
                    "keys."},
        RefusalCase{nullptr, "wayland-0", 0x400007, true,
                    "Global shortcuts are off: this is a Wayland session, where an X11 grab sees only X programs' "
                    "keys."},
        RefusalCase{":0", nullptr, 0, true, "Global shortcuts are off: no window to report to."},
        RefusalCase{":0", nullptr, 0x400007, false, "Global shortcuts are off: no shortcut is enabled."}));

TEST_F(Tarnwick, NamingRejectsABadList) {
  const std::uint32_t codes[] = {kCtrlShiftT};
  EXPECT_EQ(library.SetShortcuts(nullptr, 1), 0);
  EXPECT_EQ(library.SetShortcuts(codes, -1), 0);
  EXPECT_EQ(library.SetShortcuts(codes, 257), 0);
  EXPECT_EQ(library.SetShortcuts(nullptr, 0), 1);
  EXPECT_EQ(library.SetShortcuts(codes, 1), 1);
}

TEST_F(Tarnwick, StatusIsCutToTheBufferAndZeroEnded) {
  TScopedEnv display("DISPLAY", nullptr);
  TScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  library.Start();
  const std::string full = library.StatusText();
  ASSERT_GT(full.size(), 8u);
  char text[8];
  std::fill(std::begin(text), std::end(text), 'x');
  EXPECT_EQ(library.HookStatus(text, sizeof text), static_cast<int>(full.size()));
  EXPECT_EQ(std::string(text), full.substr(0, 7));
  EXPECT_EQ(library.HookStatus(nullptr, 0), static_cast<int>(full.size()));
}

TEST_F(Tarnwick, KeyboardProcSwallowsNothingAndSendsNothingWhileStopped) {
  const intptr_t release = static_cast<intptr_t>(0xC0000001u);
  EXPECT_EQ(library.KeyboardProc(0, kCtrlShiftT, release), 0);
  EXPECT_EQ(library.KeyboardProc(0, kCtrlShiftT, 1), 0);
  EXPECT_EQ(library.KeyboardProc(3, kCtrlShiftT, release), 0);
  EXPECT_EQ(library.KeyboardProc(-1, kCtrlShiftT, release), 0);
}

}  // namespace
}  // namespace tarnwick::test
