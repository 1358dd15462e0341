// hook/hook_report.h
// The report of one shortcut key release: what the library sends to the
// program's window as an X ClientMessage event.
//
// Message (sent with XSendEvent to TargetWindow, event mask 0, so only the
// window's own client receives it):
//   message_type  the atom named kHookKeyAtomName ("_ZELVANE_WM_HOOKKEY")
//   format        32; five 32-bit unsigned values (xcb: data.data32[i]; Xlib:
//                 data.l[i], which Xlib sign-extends: mask with 0xFFFFFFFF)
//   [0]  1126, the message number (WM_HOOKKEY); anything else is not a report
//   [1]  wParam: the virtual key (hook/shortcut_keys.h)
//   [2]  lParam: key data as for a key release: bits 0-15 repeat count (1),
//        bits 16-23 scan code (the X key code less 8, as the kernel numbers
//        keys), bit 29 Alt was held, bit 30 and bit 31 set (released)
//   [3]  the shortcut code that was pressed: virtual key + 0x2000 Shift +
//        0x4000 Ctrl + 0x8000 Alt, as held when the key went down (the
//        program cannot ask for the key state later: the report is not
//        handled while the keys are down)
//   [4]  the X server time of the release, in milliseconds (wraps)
// One report per release: a key held down repeats nothing.
// Any X client can send such a message (as any can fake keys with XTEST), so
// a report is a request, never a proof of a key press.
// Threads: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tarnwick {

inline constexpr const char* kHookKeyAtomName = "_ZELVANE_WM_HOOKKEY";
inline constexpr std::uint32_t kWmHookKey = 1126;
inline constexpr std::size_t kHookReportValues = 5;

struct THookReport {
  std::uint32_t VirtualKey = 0;
  std::uint32_t KeyData = 0;
  std::uint32_t ShortcutCode = 0;
  std::uint32_t Time = 0;
  bool operator==(const THookReport&) const = default;
};

// Key data (the report's lParam) of a release; `xKeyCode` as the X server numbers keys.
std::uint32_t ReleaseKeyData(unsigned xKeyCode, bool altHeld);
// Bit 31 of key data: set for a release, clear for a press.
constexpr bool IsRelease(std::uint32_t keyData) { return (keyData & 0x80000000u) != 0; }
// Bit 29: Alt was held.
constexpr bool AltHeld(std::uint32_t keyData) { return (keyData & 0x20000000u) != 0; }

std::array<long, kHookReportValues> EncodeHookReport(const THookReport& report);
// Nothing unless the first value is kWmHookKey. Takes Xlib's sign-extended longs.
std::optional<THookReport> DecodeHookReport(std::span<const long, kHookReportValues> values);

}  // namespace tarnwick
