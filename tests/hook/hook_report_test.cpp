#include "hook/hook_report.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(HookReport, ReleaseKeyDataHasTheDesktopsBits) {
  // X key code 36 is the kernel's scan code 28.
  const std::uint32_t data = ReleaseKeyData(36, false);
  EXPECT_EQ(data & 0xFFFF, 1u);           // repeat count
  EXPECT_EQ((data >> 16) & 0xFF, 28u);    // scan code
  EXPECT_TRUE(IsRelease(data));
  EXPECT_TRUE(data & 0x40000000u);        // was down before
  EXPECT_FALSE(AltHeld(data));
  EXPECT_TRUE(AltHeld(ReleaseKeyData(36, true)));
  // Key codes past the byte keep its low bits; none below 8 exist.
  EXPECT_EQ((ReleaseKeyData(8 + 0x1FF, false) >> 16) & 0xFF, 0xFFu);
  EXPECT_EQ((ReleaseKeyData(3, false) >> 16) & 0xFF, 0u);
}

TEST(HookReport, RoundTripsThroughXlibsSignExtendedLongs) {
  const THookReport report{.VirtualKey = 'T', .KeyData = ReleaseKeyData(28, true), .ShortcutCode = 24660 | 0x8000,
                           .Time = 0xFFFFFFF0u};
  auto values = EncodeHookReport(report);
  EXPECT_EQ(values[0], 1126);
  EXPECT_EQ(values[1], 'T');
  // Xlib hands format-32 data to the receiver sign-extended from 32 bits.
  for (long& value : values) value = static_cast<long>(static_cast<std::int32_t>(value));
  EXPECT_LT(values[2], 0);
  EXPECT_EQ(DecodeHookReport(values), report);
}

TEST(HookReport, OtherMessagesAreNoReport) {
  std::array<long, kHookReportValues> values = EncodeHookReport({.VirtualKey = 'T'});
  values[0] = 1127;
  EXPECT_FALSE(DecodeHookReport(values).has_value());
  values[0] = 1126 + (1L << 32);  // only the low 32 bits travel
  EXPECT_TRUE(DecodeHookReport(values).has_value());
}

}  // namespace
}  // namespace tarnwick
