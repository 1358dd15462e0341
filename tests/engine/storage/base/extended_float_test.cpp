#include "engine/storage/base/extended_float.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace vsx {
namespace {

using Bytes = std::array<std::byte, kExtendedSize>;

Bytes Hex(std::initializer_list<int> values) {
  Bytes b{};
  std::size_t i = 0;
  for (int v : values) b[i++] = static_cast<std::byte>(v);
  return b;
}

TEST(ExtendedFloatTest, GoldenX87Bytes) {
  const struct {
    long double value;
    Bytes bytes;
  } cases[] = {
      {0.0L, Hex({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00})},
      {1.0L, Hex({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {-2.0L, Hex({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
      {0.5L, Hex({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F})},
      {10.0L, Hex({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x02, 0x40})},
      {3.0L, Hex({0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40})},
      {std::numeric_limits<long double>::infinity(), Hex({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
      {-std::numeric_limits<long double>::infinity(), Hex({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    Bytes out{};
    StoreExtended(out.data(), c.value);
    EXPECT_EQ(out, c.bytes) << static_cast<double>(c.value);
    EXPECT_EQ(LoadExtended(c.bytes.data()), c.value) << static_cast<double>(c.value);
  }
  // Pi to 64 bits as the x87 loads it: significand C90FDAA22168C235, exponent 0x4000.
  const Bytes pi = Hex({0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40});
  EXPECT_NEAR(static_cast<double>(LoadExtended(pi.data())), 3.141592653589793, 1e-15);
}

TEST(ExtendedFloatTest, NaNAndNegativeZeroSurvive) {
  Bytes out{};
  StoreExtended(out.data(), std::numeric_limits<long double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(LoadExtended(out.data())));
  StoreExtended(out.data(), -0.0L);
  EXPECT_EQ(out, Hex({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}));
  EXPECT_TRUE(std::signbit(LoadExtended(out.data())));
}

TEST(ExtendedFloatTest, DoublesRoundTripExactly) {
  std::mt19937_64 rng(14);
  Bytes out{};
  for (int i = 0; i < 5000; ++i) {
    double d;
    const std::uint64_t bits = rng();
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    if (std::isnan(d)) continue;
    StoreExtended(out.data(), d);
    ASSERT_EQ(static_cast<double>(LoadExtended(out.data())), d) << "seed 14, case " << i;
  }
  for (double d : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 1e-310}) {
    StoreExtended(out.data(), d);
    EXPECT_EQ(static_cast<double>(LoadExtended(out.data())), d);
  }
}

}  // namespace
}  // namespace vsx
