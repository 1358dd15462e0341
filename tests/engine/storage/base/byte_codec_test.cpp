#include "engine/storage/base/byte_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

namespace vsx::codec {
namespace {

TEST(ByteCodecTest, IntegersAreLittleEndianBothWays) {
  std::vector<std::byte> out;
  PutU32LE(out, 0x11223344u);
  PutI32LE(out, -2);
  PutU16LE(out, 0xABCD);
  const std::vector<std::byte> expected = {std::byte{0x44}, std::byte{0x33}, std::byte{0x22}, std::byte{0x11},
                                           std::byte{0xFE}, std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF},
                                           std::byte{0xCD}, std::byte{0xAB}};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(GetU32LE(out), 0x11223344u);
  EXPECT_EQ(GetI32LE(out, 4), -2);
  EXPECT_EQ(GetU16LE(out, 8), 0xABCD);
}

TEST(ByteCodecTest, ShortInputIsReportedNotRead) {
  const std::vector<std::byte> three(3);
  EXPECT_FALSE(GetU32LE(three).has_value());
  EXPECT_FALSE(GetU16LE(three, 2).has_value());
  EXPECT_FALSE(GetU16LE(three, 7).has_value());
  EXPECT_TRUE(GetU16LE(three, 1).has_value());
}

TEST(ByteCodecTest, DoublesAndBooleans) {
  std::byte buffer[9];
  StoreF64LE(buffer, -1.5);
  EXPECT_EQ(LoadF64LE(buffer), -1.5);
  StoreBool(buffer + 8, true);
  EXPECT_EQ(buffer[8], std::byte{0xFF});
  EXPECT_TRUE(LoadBool(buffer + 8));
}

TEST(ByteCodecTest, FixedFormsAtConstantOffsets) {
  std::array<std::byte, 6> form{};
  StoreAt<0>(std::span<std::byte, 6>(form), std::uint16_t{0xABCD});
  StoreAt<2>(std::span<std::byte, 6>(form), std::int32_t{-2});
  const std::array<std::byte, 6> expected = {std::byte{0xCD}, std::byte{0xAB}, std::byte{0xFE},
                                             std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}};
  EXPECT_EQ(form, expected);
  const std::span<const std::byte, 6> in(form);
  EXPECT_EQ((LoadAt<std::uint16_t, 0>(in)), 0xABCD);
  EXPECT_EQ((LoadAt<std::int32_t, 2>(in)), -2);
  // LoadAt<std::int32_t, 3>(in) would not compile: the field ends past the form.
}

}  // namespace
}  // namespace vsx::codec
