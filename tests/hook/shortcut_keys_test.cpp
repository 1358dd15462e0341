#include "hook/shortcut_keys.h"

// GoogleTest before X: X.h defines None, which GoogleTest uses as a name.
#include <gtest/gtest.h>
// clang-format off
#include <X11/X.h>
#include <X11/keysym.h>
// clang-format on

namespace tarnwick {
namespace {

struct KeyCase {
  std::uint32_t code;
  std::uint32_t keysym;
  unsigned state;  // with Alt on Mod1
  const char* name;
};

class ShortcutKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ShortcutKeys, CodeGivesItsKeyModifiersAndName) {
  const KeyCase& c = GetParam();
  EXPECT_TRUE(IsGrabbableShortcut(c.code));
  EXPECT_EQ(KeysymOfVirtualKey(VirtualKeyOf(c.code)), c.keysym);
  EXPECT_EQ(ModifierStateOf(c.code, Mod1Mask), c.state);
  EXPECT_EQ(ShortcutName(c.code), c.name);
  // Back from the key and the modifiers held, locks and Super ignored.
  EXPECT_EQ(ShortcutCodeOf(VirtualKeyOf(c.code), c.state | LockMask | Mod2Mask | Mod4Mask, Mod1Mask), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutKeys,
    ::testing::Values(
        // The five defaults of the settings.
        KeyCase{24641, XK_a, ShiftMask | ControlMask, "Ctrl+Shift+A"},
        KeyCase{24660, XK_t, ShiftMask | ControlMask, "Ctrl+Shift+T"},
        KeyCase{24659, XK_s, ShiftMask | ControlMask, "Ctrl+Shift+S"},
        KeyCase{24651, XK_k, ShiftMask | ControlMask, "Ctrl+Shift+K"},
        KeyCase{24654, XK_n, ShiftMask | ControlMask, "Ctrl+Shift+N"},
        // Letters at both ends, digits, function keys at both ends.
        KeyCase{'Z' | kAltBit, XK_z, Mod1Mask, "Alt+Z"}, KeyCase{'0' | kCtrlBit, XK_0, ControlMask, "Ctrl+0"},
        KeyCase{'9', XK_9, 0, "9"}, KeyCase{0x70 | kAltBit | kCtrlBit, XK_F1, ControlMask | Mod1Mask, "Ctrl+Alt+F1"},
        KeyCase{0x87 | kShiftBit, XK_F24, ShiftMask, "Shift+F24"},
        KeyCase{0x7B | kCtrlBit | kAltBit | kShiftBit, XK_F12, ShiftMask | ControlMask | Mod1Mask,
                "Ctrl+Alt+Shift+F12"},
        // Named keys, the keypad and punctuation.
        KeyCase{0x20 | kCtrlBit, XK_space, ControlMask, "Ctrl+Space"},
        KeyCase{0x2E | kCtrlBit | kAltBit, XK_Delete, ControlMask | Mod1Mask, "Ctrl+Alt+Del"},
        KeyCase{0x21, XK_Prior, 0, "PgUp"}, KeyCase{0x60 | kCtrlBit, XK_KP_0, ControlMask, "Ctrl+Num 0"},
        KeyCase{0x6B, XK_KP_Add, 0, "Num +"}, KeyCase{0xBD | kCtrlBit, XK_minus, ControlMask, "Ctrl+-"},
        KeyCase{0xDC, XK_backslash, 0, "\\"}));

TEST(ShortcutKeysAlt, AltFollowsTheModifierItLiesOn) {
  const std::uint32_t code = 'T' | kAltBit;
  EXPECT_EQ(ModifierStateOf(code, Mod3Mask), static_cast<unsigned>(Mod3Mask));
  EXPECT_EQ(ShortcutCodeOf('T', Mod3Mask, Mod3Mask), code);
  // Mod1 is not Alt on that keyboard.
  EXPECT_EQ(ShortcutCodeOf('T', Mod1Mask, Mod3Mask), static_cast<std::uint32_t>('T'));
}

TEST(ShortcutKeysInvalid, CodesWithoutAKeyOrWithStrayBitsAreNotGrabbed) {
  EXPECT_FALSE(IsGrabbableShortcut(0));                   // no key at all
  EXPECT_FALSE(IsGrabbableShortcut(kCtrlBit | kAltBit));  // modifiers only
  EXPECT_FALSE(IsGrabbableShortcut('T' | 0x1000));        // a bit no modifier has
  EXPECT_FALSE(IsGrabbableShortcut('T' | 0x10000));
  EXPECT_FALSE(IsGrabbableShortcut(0xE9));                // a virtual key we know no X key for
  EXPECT_EQ(KeysymOfVirtualKey(0xE9), 0u);
  EXPECT_EQ(ShortcutName(0xE9 | kCtrlBit), "Ctrl+Key 0xE9");
}

}  // namespace
}  // namespace tarnwick
