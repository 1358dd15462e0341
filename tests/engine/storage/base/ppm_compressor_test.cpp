#include "engine/storage/base/ppm_compressor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/compression.h"

namespace vsx {
namespace {

std::vector<std::uint8_t> TextLike(std::size_t size, unsigned seed) {
  static const char* const kWords[] = {"meeting ", "with ", "the ",  "team ",  "on ",      "Monday ", "at ",
                                       "noon. ",   "Call ", "back ", "about ", "invoice ", "#",       "42\n"};
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> data;
  while (data.size() < size) {
    for (const char* w = kWords[rng() % 14]; *w && data.size() < size; ++w)
      data.push_back(static_cast<std::uint8_t>(*w));
  }
  return data;
}

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& in, int order, int memoryMB) {
  std::vector<std::uint8_t> out(in.size() + in.size() / 20 + 50);
  const std::int32_t n = PPMCompress(in.data(), static_cast<std::int32_t>(in.size()), out.data(),
                                     static_cast<std::int32_t>(out.size()), order, memoryMB);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::vector<std::uint8_t> Decompress(const std::vector<std::uint8_t>& in, std::size_t expected) {
  std::vector<std::uint8_t> out(expected);
  const std::int32_t n = PPMDecompress(in.data(), static_cast<std::int32_t>(in.size()), out.data(),
                                       static_cast<std::int32_t>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(PPMCompressorTest, InfoWordKnownAnswers) {
  const auto input = TextLike(1000, 1);
  const struct {
    std::uint8_t level;
    std::uint8_t bytes[4];
  } cases[] = {{4, {0xF4, 0x60, 0x00, 0x00}}, {9, {0x3F, 0x66, 0x00, 0x00}}, {1, {0x11, 0x60, 0x00, 0x00}}};
  for (const auto& c : cases) {
    HeapBuffer out;
    std::int32_t size = 0;
    ASSERT_TRUE(CompressBuffer(kCompressionPPM, c.level, input.data(), 1000, out, size));
    ASSERT_GT(size, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(static_cast<std::uint8_t>(out[i]), c.bytes[i]) << "level " << int(c.level) << " byte " << i;
    }
  }
}

TEST(PPMCompressorTest, EveryLevelDecodesWithoutBeingTold) {
  const auto input = TextLike(50000, 2);
  for (std::uint8_t level = 1; level <= 9; ++level) {
    HeapBuffer packed;
    std::int32_t packedSize = 0;
    ASSERT_TRUE(CompressBuffer(kCompressionPPM, level, input.data(), 50000, packed, packedSize));
    EXPECT_LT(packedSize, 50000 / 3) << "text-like input compresses well at level " << int(level);
    HeapBuffer plain;
    std::int32_t plainSize = 50000;
    ASSERT_TRUE(DecompressBuffer(kCompressionPPM, packed.get(), packedSize, plainSize, plain)) << int(level);
    ASSERT_EQ(plainSize, 50000);
    EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(plain.get()),
                                        reinterpret_cast<std::uint8_t*>(plain.get()) + plainSize),
              input)
        << int(level);
  }
}

TEST(PPMCompressorTest, ArenaExhaustionRestartsBothSidesInStep) {
  // Order 16 in 1 MB on varied input fills the arena many times over.
  std::mt19937 rng(3);
  std::vector<std::uint8_t> input = TextLike(400000, 4);
  for (std::size_t i = 0; i < input.size(); i += 7) input[i] = static_cast<std::uint8_t>(rng());
  const auto packed = Compress(input, 16, 1);
  ASSERT_GT(packed.size(), 4u);
  EXPECT_EQ(Decompress(packed, input.size()), input);
}

TEST(PPMCompressorTest, ParametersOutOfRangeAreRefused) {
  const auto input = TextLike(100, 5);
  std::vector<std::uint8_t> out(200);
  const struct { int order, memory; } cases[] = {{0, 0}, {1, 2}, {17, 2}, {2, 0}, {2, 257}, {-3, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(PPMCompress(input.data(), 100, out.data(), 200, c.order, c.memory), 0)
        << c.order << "/" << c.memory;
  }
  EXPECT_EQ(PPMCompress(input.data(), 100, out.data(), 3, 4, 2), 0);
}

TEST(PPMCompressorTest, OutputBoundsEndTheCall) {
  const auto input = TextLike(5000, 6);
  const auto packed = Compress(input, 5, 2);
  ASSERT_GT(packed.size(), 10u);
  std::vector<std::uint8_t> small(packed.size() - 1);
  EXPECT_EQ(PPMCompress(input.data(), 5000, small.data(), static_cast<std::int32_t>(small.size()), 5, 2), 0);
  std::vector<std::uint8_t> exact(packed.size());
  EXPECT_EQ(PPMCompress(input.data(), 5000, exact.data(), static_cast<std::int32_t>(exact.size()), 5, 2),
            static_cast<std::int32_t>(packed.size()));
  EXPECT_EQ(exact, packed);
  EXPECT_TRUE(Decompress(packed, 4999).empty()) << "one byte short of the expected size";
  EXPECT_EQ(Decompress(packed, 6000).size(), 5000u);
}

TEST(PPMCompressorTest, VariantAndDamage) {
  const auto input = TextLike(3000, 7);
  auto packed = Compress(input, 8, 4);
  ASSERT_GT(packed.size(), 4u);
  auto other = packed;
  other[1] = static_cast<std::uint8_t>((other[1] & 0x0F) | 0x70);  // variant 7
  EXPECT_TRUE(Decompress(other, 3000).empty());
  EXPECT_TRUE(Decompress(std::vector<std::uint8_t>(packed.begin(), packed.begin() + 3), 3000).empty());

  // Damaged or random data never reads or writes out of bounds and never
  // pretends to be the original.
  std::mt19937 rng(8);
  for (int trial = 0; trial < 40; ++trial) {
    auto damaged = packed;
    damaged[4 + rng() % (damaged.size() - 4)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    const auto result = Decompress(damaged, 3000);
    EXPECT_LE(result.size(), 3000u);
    std::vector<std::uint8_t> noise(200);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    noise[0] = 0x21;
    noise[1] = 0x60;
    noise[2] = noise[3] = 0;
    EXPECT_LE(Decompress(noise, 500).size(), 500u);
  }
}

TEST(PPMCompressorTest, EmptyAndTinyInputs) {
  std::vector<std::uint8_t> out(60);
  const std::int32_t n = PPMCompress(nullptr, 0, out.data(), 60, 4, 2);
  EXPECT_GT(n, 4) << "the end marker alone is coded";
  std::uint8_t one = 0;
  EXPECT_EQ(PPMDecompress(out.data(), n, &one, 1), 0) << "no bytes decode to 0";
  for (int byte : {0, 97, 255}) {
    const std::vector<std::uint8_t> input{static_cast<std::uint8_t>(byte)};
    EXPECT_EQ(Decompress(Compress(input, 2, 2), 1), input);
  }
}

// Each shorter prefix sits in a buffer of exactly its size, so the sanitizers
// see any read of the info word past the end.
TEST(PPMCompressorTest, InputShorterThanTheInfoWordIsRefused) {
  const std::vector<std::uint8_t> packed = Compress(TextLike(100, 3), 4, 2);
  ASSERT_GT(packed.size(), 4u);
  for (std::size_t size = 0; size < 4; ++size) {
    const std::vector<std::uint8_t> prefix(packed.begin(),
                                           packed.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_TRUE(Decompress(prefix, 100).empty()) << size;
  }
  EXPECT_EQ(PPMDecompress(packed.data(), -1, std::vector<std::uint8_t>(100).data(), 100), 0);
}

}  // namespace
}  // namespace vsx
