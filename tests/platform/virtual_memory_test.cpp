#include "platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace platform {
namespace {

TEST(VirtualMemoryTest, PagesAreZeroedWritableAndGivenBack) {
  constexpr std::size_t kBytes = 3 * 4096 + 5;  // not a whole number of pages
  auto* block = static_cast<unsigned char*>(AllocatePages(kBytes));
  ASSERT_NE(block, nullptr);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < kBytes; ++i) nonZero += block[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  block[0] = 1;
  block[kBytes - 1] = 2;
  EXPECT_EQ(block[0] + block[kBytes - 1], 3);
  ReleasePages(block, kBytes);
  ReleasePages(nullptr, kBytes);
}

TEST(VirtualMemoryTest, NothingOrTooMuchIsANullBlock) {
  EXPECT_EQ(AllocatePages(0), nullptr);
  EXPECT_EQ(AllocatePages(static_cast<std::size_t>(-1) / 2), nullptr);
}

}  // namespace
}  // namespace platform
