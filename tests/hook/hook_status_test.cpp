/*
 * Pins the exact text built from a reason and a list of shortcut states: an optional reason line,
 * then one line per shortcut not grabbed.
 */
#include "hook/hook_status.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using S = TShortcutState;

TEST(HookStatus, AllHeldSaysNothing) {
  EXPECT_EQ(HookStatusText("", {{24660, S::Grabbed}, {24654, S::Grabbed}}), "");
  EXPECT_EQ(HookStatusText("", {}), "");
}

TEST(HookStatus, NamesEveryShortcutNotHeldInTheOrderAsked) {
  // Codes hold a key in the low byte and modifiers above: 24651 is 0x604B, Ctrl+Shift+K. 0x1054
  // carries a stray 0x1000 bit, so it is reported as decimal 4180.
  EXPECT_EQ(HookStatusText("", {{24660, S::Grabbed},
                                {24651, S::TakenElsewhere},
                                {0x87 | 0x4000, S::NoSuchKey},
                                {0x1054, S::Invalid},
                                {24654, S::TakenElsewhere}}),
            "Ctrl+Shift+K is taken by another program.\n"
            "Ctrl+F24 has no key on this keyboard.\n"
            "Shortcut code 4180 is not one that can be grabbed.\n"
            "Ctrl+Shift+N is taken by another program.");
}

TEST(HookStatus, ReasonComesFirst) {
  EXPECT_EQ(HookStatusText("no X display", {}), "Global shortcuts are off: no X display.");
  // Newlines only separate lines; none ends the text.
  EXPECT_EQ(HookStatusText("none of the shortcuts could be grabbed", {{24651, S::TakenElsewhere}}),
            "Global shortcuts are off: none of the shortcuts could be grabbed.\n"
            "Ctrl+Shift+K is taken by another program.");
}

}  // namespace
}  // namespace tarnwick
