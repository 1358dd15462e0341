#include "engine/storage/file/internal_file_layout.h"

#include <gtest/gtest.h>

#include <array>

namespace vsx {
namespace {

constexpr std::int32_t kData = 4056;  // 4096-byte pages

struct TSizeCase {
  std::int64_t size;
  std::int32_t pages;
};

TEST(InternalFileLayout, PagesForASize) {
  const TSizeCase cases[] = {
      {-5, 1}, {0, 1}, {kData - 10, 1}, {kData - 9, 2}, {2 * kData - 10, 2}, {6000, 2}, {2 * kData - 9, 3}};
  for (const auto& c : cases) EXPECT_EQ(InternalFilePageCount(c.size, kData), c.pages) << c.size;
}

struct TPositionCase {
  std::int64_t position;
  std::int32_t chainPage;
  std::int32_t dataOffset;
};

TEST(InternalFileLayout, PositionsInTheChain) {
  const TPositionCase cases[] = {{0, 0, 10}, {4045, 0, 4055}, {4046, 1, 0}, {4046 + kData, 2, 0}};
  for (const auto& c : cases) {
    const auto at = MapInternalFilePosition(c.position, kData);
    EXPECT_EQ(at.ChainPage, c.chainPage) << c.position;
    EXPECT_EQ(at.DataOffset, c.dataOffset) << c.position;
  }
}

TEST(InternalFileLayout, RunsSplitAtPageBoundaries) {
  EXPECT_TRUE(InternalFileRuns(5, 0, kData).empty());
  const auto one = InternalFileRuns(100, 50, kData);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].DataOffset, 110);
  const auto across = InternalFileRuns(4040, 6 + kData + 3, kData);
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[0].ChainPage, 0);
  EXPECT_EQ(across[0].DataOffset, 4050);
  EXPECT_EQ(across[0].Count, 6);
  EXPECT_EQ(across[1].DataOffset, 0);
  EXPECT_EQ(across[1].Count, kData);
  EXPECT_EQ(across[2].ChainPage, 2);
  EXPECT_EQ(across[2].Count, 3);
}

TEST(InternalFileLayout, HeaderBytes) {
  std::array<std::byte, kInternalFileHeaderSize> bytes{};
  EncodeInternalFileHeader({0x01020304, 7, 2}, bytes);
  const std::array<std::uint8_t, 10> expected = {10, 4, 3, 2, 1, 7, 0, 0, 0, 2};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(bytes[i], std::byte{expected[i]}) << i;
  const auto back = DecodeInternalFileHeader(bytes);
  EXPECT_EQ(back.StoredSize, 0x01020304);
  EXPECT_EQ(back.UncompressedSize, 7);
  EXPECT_EQ(back.Compression, 2);
}

}  // namespace
}  // namespace vsx
