// The real library on an X server of its own (Xvfb): loaded with dlopen as
// the program loads it, keys typed with XTEST, reports received by a window
// of another client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "hook/shortcut_state.h"
#include "tests/hook/tarnwick_library.h"
#include "tests/hook/x_test_client.h"

namespace tarnwick::test {
namespace {

constexpr std::uint32_t kCtrlShiftT = 'T' | kCtrlBit | kShiftBit;
constexpr std::uint32_t kCtrlShiftN = 'N' | kCtrlBit | kShiftBit;
constexpr std::uint32_t kCtrlShiftK = 'K' | kCtrlBit | kShiftBit;
constexpr std::uint32_t kCtrlShiftX = 'X' | kCtrlBit | kShiftBit;
constexpr std::uint32_t kCtrlAltD = 'D' | kCtrlBit | kAltBit;
constexpr std::uint32_t kShiftF5 = 0x74 | kShiftBit;

constexpr int kGrabbed = static_cast<int>(TShortcutState::Grabbed);
constexpr int kTaken = static_cast<int>(TShortcutState::TakenElsewhere);

class OnScreenHook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("ZELVANE_HOOK_ON_XVFB") == nullptr) {
      GTEST_SKIP() << "needs an X server of its own: run by CTest as hook_tests.xvfb";
    }
    ASSERT_TRUE(library.Loaded());
    ASSERT_TRUE(client.Ready()) << "no X display with the XTEST extension";
    library.SetField(kTargetWindowOffset, client.window());
  }

  void StartWith(std::initializer_list<std::uint32_t> codes) {
    library.Name(codes);
    library.Start();
    ASSERT_TRUE(library.Running()) << library.StatusText();
  }

  // Declared first, gone last: the hook stops before the window goes.
  TXTestClient client;
  TTarnwickLibrary library;
};

TEST_F(OnScreenHook, EachReleaseOfAGrabbedShortcutIsReportedOnceAndNoPress) {
  StartWith({kCtrlShiftT, kCtrlAltD, kShiftF5, kCtrlShiftN});
  EXPECT_EQ(library.StatusText(), "");
  EXPECT_EQ(library.StateOf(kCtrlShiftT), kGrabbed);

  client.Type(kCtrlShiftT);
  client.Type(kCtrlShiftX);  // not grabbed: its keys reach whoever has the focus
  client.Type(kCtrlAltD);
  client.Type(kShiftF5);
  client.Type(kCtrlShiftN);
  const std::vector<THookReport> reports = client.ReportsUntil(kCtrlShiftN);

  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].ShortcutCode, kCtrlShiftT);
  EXPECT_EQ(reports[0].VirtualKey, static_cast<std::uint32_t>('T'));
  EXPECT_TRUE(IsRelease(reports[0].KeyData));
  EXPECT_FALSE(AltHeld(reports[0].KeyData));
  EXPECT_EQ(reports[1].ShortcutCode, kCtrlAltD);
  EXPECT_TRUE(AltHeld(reports[1].KeyData));
  EXPECT_EQ(reports[2].ShortcutCode, kShiftF5);
  EXPECT_EQ(reports[2].VirtualKey, 0x74u);
  EXPECT_EQ(reports[3].ShortcutCode, kCtrlShiftN);
}

TEST_F(OnScreenHook, EachReleaseIsReportedWhenKeysComeOneByOne) {
  // The hook's thread waits on its socket between keys: a release that Xlib
  // had already read must not be left waiting for the next key.
  StartWith({kCtrlShiftT});
  for (int i = 0; i < 2000; ++i) {
    client.Press(kCtrlShiftT);
    client.Release(kCtrlShiftT);
    ASSERT_EQ(client.ReportsUntil(kCtrlShiftT).size(), 1u) << "release " << i;
  }
}

class OnScreenHookLocks : public OnScreenHook, public ::testing::WithParamInterface<int> {};

TEST_P(OnScreenHookLocks, LockKeysLeaveTheShortcutsWorking) {
  StartWith({kCtrlShiftT});
  const unsigned masks[] = {LockMask, client.NumLockMask(), LockMask | client.NumLockMask()};
  ASSERT_NE(client.NumLockMask(), 0u);
  client.LockModifiers(masks[GetParam()]);
  client.Type(kCtrlShiftT);
  EXPECT_EQ(client.ReportsUntil(kCtrlShiftT).size(), 1u);
}

// Caps Lock, Num Lock, both.
INSTANTIATE_TEST_SUITE_P(Locks, OnScreenHookLocks, ::testing::Values(0, 1, 2));

TEST_F(OnScreenHook, AKeyHeldDownIsReportedOnce) {
  client.RepeatFast();  // repeats after 30 ms, every 10 ms
  StartWith({kCtrlShiftT, kCtrlShiftN});
  client.Type(kCtrlShiftT, std::chrono::milliseconds(200));
  client.Type(kCtrlShiftN);
  const std::vector<THookReport> reports = client.ReportsUntil(kCtrlShiftN);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].ShortcutCode, kCtrlShiftT);
}

TEST_F(OnScreenHook, ANewKeyboardMapMovesTheGrabToTheShortcutsNewKey) {
  StartWith({kCtrlShiftT});
  const KeyCode oldKey = XKeysymToKeycode(client.display(), XK_t);
  const unsigned modifiers = ControlMask | ShiftMask;
  client.SwapKeys(XK_t, XK_y);
  const KeyCode newKey = XKeysymToKeycode(client.display(), XK_t);
  ASSERT_NE(newKey, oldKey);
  // The hook answers the new map on its own thread: wait (bounded) until it has.
  for (int i = 0; i < 200 && !client.KeyTaken(newKey, modifiers); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(client.KeyTaken(newKey, modifiers));
  EXPECT_FALSE(client.KeyTaken(oldKey, modifiers));
  client.Type(kCtrlShiftT);
  EXPECT_EQ(client.ReportsUntil(kCtrlShiftT).size(), 1u);
}

TEST_F(OnScreenHook, AShortcutAnotherProgramHoldsIsNamedAndTheOthersWork) {
  ASSERT_TRUE(client.Grab(kCtrlShiftK));
  StartWith({kCtrlShiftT, kCtrlShiftK});
  EXPECT_EQ(library.StateOf(kCtrlShiftT), kGrabbed);
  EXPECT_EQ(library.StateOf(kCtrlShiftK), kTaken);
  EXPECT_EQ(library.StatusText(), "Ctrl+Shift+K is taken by another program.");
  client.Type(kCtrlShiftT);
  EXPECT_EQ(client.ReportsUntil(kCtrlShiftT).size(), 1u);
}

TEST_F(OnScreenHook, WithEveryShortcutTakenTheHookDoesNotRun) {
  ASSERT_TRUE(client.Grab(kCtrlShiftK));
  library.Name({kCtrlShiftK});
  library.Start();
  EXPECT_FALSE(library.Running());
  EXPECT_EQ(library.StateOf(kCtrlShiftK), kTaken);
  EXPECT_EQ(library.StatusText(),
            "Global shortcuts are off: none of the shortcuts could be grabbed.\n"
            "Ctrl+Shift+K is taken by another program.");
}

TEST_F(OnScreenHook, TheHooksKeysAreRefusedToOthersUntilItStops) {
  StartWith({kCtrlShiftT});
  const std::uint32_t handle = library.Field(kHookHandleOffset);
  library.Start();  // running already: nothing changes
  EXPECT_EQ(library.Field(kHookHandleOffset), handle);
  EXPECT_FALSE(client.Grab(kCtrlShiftT));

  library.Stop();
  EXPECT_EQ(library.Field(kHookHandleOffset), 0u);
  EXPECT_EQ(library.StateOf(kCtrlShiftT), static_cast<int>(TShortcutState::NotGrabbed));
  EXPECT_TRUE(client.Grab(kCtrlShiftT));
  library.Stop();
  EXPECT_EQ(library.Field(kHookHandleOffset), 0u);
}

TEST_F(OnScreenHook, RenamingWhileRunningReleasesTheShortcutsLeftOut) {
  StartWith({kCtrlShiftT, kCtrlShiftN});
  library.Name({kCtrlShiftN});
  EXPECT_TRUE(library.Running());
  EXPECT_TRUE(client.Grab(kCtrlShiftT));
  EXPECT_FALSE(client.Grab(kCtrlShiftN));
  library.Name({});
  EXPECT_FALSE(library.Running());
  EXPECT_TRUE(client.Grab(kCtrlShiftN));
}

TEST_F(OnScreenHook, UnloadingTheLibraryWhileItRunsReleasesTheKeys) {
  StartWith({kCtrlShiftT});
  library.Abandon();
  EXPECT_TRUE(client.Grab(kCtrlShiftT));
}

TEST_F(OnScreenHook, KeyboardProcReportsAReleaseAndNoPress) {
  StartWith({kCtrlShiftT});
  const intptr_t press = 0x00140001;
  const intptr_t release = static_cast<intptr_t>(0xC0140001u);
  EXPECT_EQ(library.KeyboardProc(0, kCtrlShiftN, press), 0);
  EXPECT_EQ(library.KeyboardProc(0, kCtrlShiftN, release), 0);
  const std::vector<THookReport> reports = client.ReportsUntil(kCtrlShiftN);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].VirtualKey, static_cast<std::uint32_t>('N'));
  EXPECT_EQ(reports[0].KeyData, 0xC0140001u);
}

TEST_F(OnScreenHook, AWindowThatIsGoneIsRefused) {
  const std::uint32_t gone = client.GoneWindow();
  library.SetField(kTargetWindowOffset, gone);
  library.Name({kCtrlShiftT});
  library.Start();
  EXPECT_FALSE(library.Running());
  char expected[128];
  std::snprintf(expected, sizeof expected, "Global shortcuts are off: the program's window 0x%X does not exist.", gone);
  EXPECT_EQ(library.StatusText(), expected);
  EXPECT_TRUE(client.Grab(kCtrlShiftT));
}

TEST_F(OnScreenHook, StartStopAndNamingFromSeveralThreadsAtOnce) {
  library.Name({kCtrlShiftT});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) {
        library.Start();
        if (t == 0) library.Name({(i % 2) != 0 ? kCtrlShiftT : kCtrlShiftN});
        library.Stop();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(library.Running());
  EXPECT_TRUE(client.Grab(kCtrlShiftT));
  EXPECT_TRUE(client.Grab(kCtrlShiftN));
}

}  // namespace
}  // namespace tarnwick::test
