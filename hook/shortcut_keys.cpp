#include "hook/shortcut_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <cstdio>

namespace tarnwick {
namespace {

struct NamedKey {
  std::uint8_t virtualKey;
  std::uint32_t keysym;
  const char* name;
};

// Every key but letters, digits and F-keys, which follow their own rule.
constexpr std::array kNamedKeys{
    NamedKey{0x08, XK_BackSpace, "Backspace"}, NamedKey{0x09, XK_Tab, "Tab"},
    NamedKey{0x0C, XK_Clear, "Clear"},         NamedKey{0x0D, XK_Return, "Return"},
    NamedKey{0x13, XK_Pause, "Pause"},         NamedKey{0x1B, XK_Escape, "Esc"},
    NamedKey{0x20, XK_space, "Space"},         NamedKey{0x21, XK_Prior, "PgUp"},
    NamedKey{0x22, XK_Next, "PgDown"},         NamedKey{0x23, XK_End, "End"},
    NamedKey{0x24, XK_Home, "Home"},           NamedKey{0x25, XK_Left, "Left"},
    NamedKey{0x26, XK_Up, "Up"},               NamedKey{0x27, XK_Right, "Right"},
    NamedKey{0x28, XK_Down, "Down"},           NamedKey{0x2C, XK_Print, "Print"},
    NamedKey{0x2D, XK_Insert, "Ins"},          NamedKey{0x2E, XK_Delete, "Del"},
    NamedKey{0x2F, XK_Help, "Help"},           NamedKey{0x5D, XK_Menu, "Menu"},
    NamedKey{0x60, XK_KP_0, "Num 0"},          NamedKey{0x61, XK_KP_1, "Num 1"},
    NamedKey{0x62, XK_KP_2, "Num 2"},          NamedKey{0x63, XK_KP_3, "Num 3"},
    NamedKey{0x64, XK_KP_4, "Num 4"},          NamedKey{0x65, XK_KP_5, "Num 5"},
    NamedKey{0x66, XK_KP_6, "Num 6"},          NamedKey{0x67, XK_KP_7, "Num 7"},
    NamedKey{0x68, XK_KP_8, "Num 8"},          NamedKey{0x69, XK_KP_9, "Num 9"},
    NamedKey{0x6A, XK_KP_Multiply, "Num *"},   NamedKey{0x6B, XK_KP_Add, "Num +"},
    NamedKey{0x6C, XK_KP_Separator, "Num ,"},  NamedKey{0x6D, XK_KP_Subtract, "Num -"},
    NamedKey{0x6E, XK_KP_Decimal, "Num ."},    NamedKey{0x6F, XK_KP_Divide, "Num /"},
    NamedKey{0x91, XK_Scroll_Lock, "ScrollLock"},
    NamedKey{0xBA, XK_semicolon, ";"},         NamedKey{0xBB, XK_equal, "="},
    NamedKey{0xBC, XK_comma, ","},             NamedKey{0xBD, XK_minus, "-"},
    NamedKey{0xBE, XK_period, "."},            NamedKey{0xBF, XK_slash, "/"},
    NamedKey{0xC0, XK_grave, "`"},             NamedKey{0xDB, XK_bracketleft, "["},
    NamedKey{0xDC, XK_backslash, "\\"},        NamedKey{0xDD, XK_bracketright, "]"},
    NamedKey{0xDE, XK_apostrophe, "'"},
};

constexpr std::uint8_t kFirstFunctionKey = 0x70;  // F1
constexpr std::uint8_t kLastFunctionKey = 0x87;   // F24

const NamedKey* FindNamedKey(std::uint8_t virtualKey) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.virtualKey == virtualKey) return &key;
  }
  return nullptr;
}

}  // namespace

std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
  if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
  if (virtualKey >= kFirstFunctionKey && virtualKey <= kLastFunctionKey) {
    return XK_F1 + (virtualKey - kFirstFunctionKey);
  }
  const NamedKey* key = FindNamedKey(virtualKey);
  return key ? key->keysym : 0;
}

bool IsGrabbableShortcut(std::uint32_t code) {
  if ((code & ~(kVirtualKeyBits | kShiftBit | kCtrlBit | kAltBit)) != 0) return false;
  return KeysymOfVirtualKey(VirtualKeyOf(code)) != 0;
}

unsigned ModifierStateOf(std::uint32_t code, unsigned altMask) {
  unsigned state = 0;
  if (code & kShiftBit) state |= ShiftMask;
  if (code & kCtrlBit) state |= ControlMask;
  if (code & kAltBit) state |= altMask;
  return state;
}

std::uint32_t ShortcutCodeOf(std::uint8_t virtualKey, unsigned state, unsigned altMask) {
  std::uint32_t code = virtualKey;
  if (state & ShiftMask) code |= kShiftBit;
  if (state & ControlMask) code |= kCtrlBit;
  if (altMask != 0 && (state & altMask) == altMask) code |= kAltBit;
  return code;
}

std::string ShortcutName(std::uint32_t code) {
  std::string name;
  if (code & kCtrlBit) name += "Ctrl+";
  if (code & kAltBit) name += "Alt+";
  if (code & kShiftBit) name += "Shift+";
  const std::uint8_t virtualKey = VirtualKeyOf(code);
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    name += static_cast<char>(virtualKey);
  } else if (virtualKey >= kFirstFunctionKey && virtualKey <= kLastFunctionKey) {
    name += "F" + std::to_string(virtualKey - kFirstFunctionKey + 1);
  } else if (const NamedKey* key = FindNamedKey(virtualKey)) {
    name += key->name;
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "Key 0x%02X", virtualKey);
    name += number;
  }
  return name;
}

}  // namespace tarnwick
