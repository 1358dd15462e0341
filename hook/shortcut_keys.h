// hook/shortcut_keys.h
// Shortcut codes as the program's settings keep them, and the X keys they
// stand for.
//
// A shortcut code is a virtual-key number (low byte) plus 0x2000 for Shift,
// 0x4000 for Ctrl and 0x8000 for Alt: Ctrl+Shift+T is 0x54 + 0x2000 + 0x4000
// = 24660. Virtual keys are the desktop's usual numbers: 'A'..'Z' and
// '0'..'9' are their characters, F1..F24 0x70..0x87, the punctuation keys
// those of a US keyboard.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

inline constexpr std::uint32_t kShiftBit = 0x2000;
inline constexpr std::uint32_t kCtrlBit = 0x4000;
inline constexpr std::uint32_t kAltBit = 0x8000;
inline constexpr std::uint32_t kVirtualKeyBits = 0x00FF;

// The virtual key of a code (its low byte).
constexpr std::uint8_t VirtualKeyOf(std::uint32_t code) {
  return static_cast<std::uint8_t>(code & kVirtualKeyBits);
}

// The X keysym (XK_...) a virtual key stands for; 0 for one we have no key for.
// Letters give the lower-case keysym, which names the same key as the upper.
std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey);

// A code we can grab: a known virtual key, no bits but the key and the three
// modifiers.
bool IsGrabbableShortcut(std::uint32_t code);

// The X modifier state a code asks for: ShiftMask, ControlMask, and `altMask`
// (the modifier Alt lies on, Mod1Mask on almost every keyboard).
unsigned ModifierStateOf(std::uint32_t code, unsigned altMask);

// The code a key with that virtual key and X modifier state makes; the
// other modifiers in `state` (locks, Super) are ignored.
std::uint32_t ShortcutCodeOf(std::uint8_t virtualKey, unsigned state, unsigned altMask);

// "Ctrl+Alt+Shift+T", modifiers in the order the program's menus show them;
// an unknown key is named by its number ("Ctrl+Key 0xE9").
std::string ShortcutName(std::uint32_t code);

}  // namespace tarnwick
