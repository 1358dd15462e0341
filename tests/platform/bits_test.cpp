#include "platform/bits.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(BitsTest, OpenBitIsTheLowestFreeNumber) {
  TBits bits;
  EXPECT_EQ(bits.OpenBit(), 0);
  bits.Set(0, true);
  bits.Set(1, true);
  bits.Set(3, true);  // grows the set
  EXPECT_EQ(bits.Size(), 4);
  EXPECT_FALSE(bits.Get(2));
  EXPECT_EQ(bits.OpenBit(), 2);
  bits.Set(2, true);
  EXPECT_EQ(bits.OpenBit(), 4);
  bits.Set(1, false);
  EXPECT_EQ(bits.OpenBit(), 1);
  bits.SetSize(1);
  bits.SetSize(3);
  EXPECT_FALSE(bits.Get(1));  // dropped bits come back false
  EXPECT_THROW(bits.Get(3), EBitsError);
  EXPECT_THROW(bits.Set(-1, true), EBitsError);
}

}  // namespace
}  // namespace platform
