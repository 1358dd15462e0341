/*
 * Packs a key release into the five values of an X client message and unpacks them again. The key
 * data word is built separately and travels as one of those values; decoding checks the message
 * number before it uses the rest.
 */
#include "hook/hook_report.h"

namespace tarnwick {
namespace {

// X key codes start at 8; the kernel's scan numbers at 0.
constexpr unsigned kXKeyCodeOffset = 8;

// Where long has 64 bits, a sign-extended 0xFFFFFFFFC0250001 becomes 0xC0250001 again.
std::uint32_t Low32(long value) {
  return static_cast<std::uint32_t>(static_cast<unsigned long>(value) & 0xFFFFFFFFu);
}

}  // namespace

std::uint32_t ReleaseKeyData(unsigned xKeyCode, bool altHeld) {
  // Key code 45 gives scan code 37 (0x25), so the result is 0xC0250001, or 0xE0250001 with Alt.
  // Codes below 8 give 0 instead of wrapping round.
  const std::uint32_t scanCode = xKeyCode >= kXKeyCodeOffset ? (xKeyCode - kXKeyCodeOffset) & 0xFF : 0;
  std::uint32_t data = 1;  // repeat count
  data |= scanCode << 16;
  if (altHeld) data |= 0x20000000u;
  data |= 0x40000000u;  // the key was down before
  data |= 0x80000000u;  // released
  return data;
}

std::array<long, kHookReportValues> EncodeHookReport(const THookReport& report) {
  return {static_cast<long>(kWmHookKey), static_cast<long>(report.VirtualKey),
          static_cast<long>(report.KeyData), static_cast<long>(report.ShortcutCode),
          static_cast<long>(report.Time)};
}

std::optional<THookReport> DecodeHookReport(std::span<const long, kHookReportValues> values) {
  if (Low32(values[0]) != kWmHookKey) return std::nullopt;
  return THookReport{.VirtualKey = Low32(values[1]),
                     .KeyData = Low32(values[2]),
                     .ShortcutCode = Low32(values[3]),
                     .Time = Low32(values[4])};
}

}  // namespace tarnwick
