#include "engine/storage/base/compressed_stream_block_headers.h"

#include <gtest/gtest.h>

#include <array>

namespace vsx {
namespace {

TEST(CompressedStreamBlockHeaderTest, GoldenBytes) {
  TVSXCompressedStreamBlockHeader header;
  header.compressedSize = 0x0102;
  header.uncompressedSize = 0x030405;
  header.crc32 = 0xCA6598D0u;
  header.nextBlockDistance = 20 + 0x0102;
  std::array<std::byte, 20> raw{};
  header.Encode(raw);
  const std::array<std::uint8_t, 20> expected = {0x02, 0x01, 0,    0,    0x05, 0x04, 0x03, 0, 0xD0, 0x98,
                                                 0x65, 0xCA, 0x16, 0x01, 0,    0,    0,    0, 0,    0};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<std::uint8_t>(raw[i]), expected[i]) << i;
  const auto back = TVSXCompressedStreamBlockHeader::Decode(raw);
  EXPECT_EQ(back.compressedSize, header.compressedSize);
  EXPECT_EQ(back.uncompressedSize, header.uncompressedSize);
  EXPECT_EQ(back.crc32, header.crc32);
  EXPECT_EQ(back.nextBlockDistance, header.nextBlockDistance);
}

TEST(CompressedStreamBlockHeadersArrayTest, FindBlockAtPosition) {
  TVSXCompressedStreamBlockHeadersArray blocks;
  EXPECT_EQ(blocks.FindBlockAtPosition(50), 0);
  for (std::int64_t position : {0, 100, 250}) blocks.Append({}, position);
  const struct {
    std::int64_t position, block;
  } cases[] = {{-5, 0}, {0, 0}, {99, 0}, {100, 1}, {249, 1}, {250, 2}, {1000, 2}};
  for (const auto& c : cases) EXPECT_EQ(blocks.FindBlockAtPosition(c.position), c.block) << c.position;

  TVSXCompressedStreamBlockHeadersArray late;
  late.Append({}, 40);
  EXPECT_EQ(late.FindBlockAtPosition(10), 0) << "before the first block";
}

TEST(CompressedStreamBlockHeadersArrayTest, EndOfChainFollowsTheLastDistance) {
  TVSXCompressedStreamBlockHeadersArray blocks;
  EXPECT_EQ(blocks.EndOfChain(6), 6) << "no block: the start position";
  TVSXCompressedStreamBlockHeader header;
  header.nextBlockDistance = 50;
  blocks.Append(header, 6);
  header.nextBlockDistance = 31;
  blocks.Append(header, 90);  // a gap before it: the distance counts, not adjacency
  EXPECT_EQ(blocks.EndOfChain(6), 121);
}

TEST(CompressedStreamBlockHeadersArrayTest, CapacitySteps) {
  TVSXCompressedStreamBlockHeadersArray blocks;
  EXPECT_EQ(blocks.Capacity(), 0);
  blocks.Append({}, 0);
  EXPECT_EQ(blocks.Capacity(), 20);
  for (int i = 1; i < 21; ++i) blocks.Append({}, i);
  EXPECT_EQ(blocks.Count(), 21);
  EXPECT_EQ(blocks.Capacity(), 60);
  EXPECT_EQ(blocks.Position(20), 20);
  blocks.SetSize(1000000);
  EXPECT_EQ(blocks.Capacity(), 1000000) << "a jump past the step takes the size asked for";
  blocks.SetSize(0);
  EXPECT_EQ(blocks.Capacity(), 0);
  EXPECT_EQ(blocks.Count(), 0);
  blocks.Append({}, 5);
  EXPECT_EQ(blocks.Capacity(), 160) << "the doubled step is kept";
  EXPECT_EQ(blocks.Position(0), 5);
}

}  // namespace
}  // namespace vsx
