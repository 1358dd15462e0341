#include "engine/storage/base/compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vsx {
namespace {

enum class Content { Text, Zeros, Random };

std::vector<std::byte> MakeInput(Content content, std::size_t size, unsigned seed = 7) {
  static const char* const kWords[] = {"the ",   "quick ", "brown ",  "fox ",         "jumps ",
                                       "over ",  "lazy ",  "dog. ",   "Appointment ", "at ",
                                       "10:30 ", "with ",  "Anna\r\n"};
  std::mt19937 rng(seed);
  std::vector<std::byte> data(size);
  std::size_t i = 0;
  while (i < size) {
    if (content == Content::Zeros) {
      data[i++] = std::byte{0};
    } else if (content == Content::Random) {
      data[i++] = static_cast<std::byte>(rng());
    } else {
      for (const char* w = kWords[rng() % 13]; *w && i < size; ++w) data[i++] = static_cast<std::byte>(*w);
    }
  }
  return data;
}

std::vector<std::byte> RoundTrip(std::uint8_t algorithm, std::uint8_t level,
                                 const std::vector<std::byte>& in) {
  HeapBuffer packed;
  std::int32_t packedSize = -1;
  EXPECT_TRUE(
      CompressBuffer(algorithm, level, in.data(), static_cast<std::int32_t>(in.size()), packed, packedSize));
  EXPECT_GT(packedSize, 0);
  HeapBuffer unpacked;
  std::int32_t size = static_cast<std::int32_t>(in.size());
  EXPECT_TRUE(DecompressBuffer(algorithm, packed.get(), packedSize, size, unpacked));
  return std::vector<std::byte>(unpacked.get(), unpacked.get() + size);
}

using RoundTripCase = std::tuple<std::uint8_t, std::uint8_t>;  // algorithm, level

class CompressionRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CompressionRoundTripTest, RestoresEveryInput) {
  const auto [algorithm, level] = GetParam();
  for (Content content : {Content::Text, Content::Zeros, Content::Random}) {
    for (std::size_t size : {std::size_t{1}, std::size_t{255}, std::size_t{102400}, std::size_t{300001}}) {
      const auto input = MakeInput(content, size);
      EXPECT_EQ(RoundTrip(algorithm, level, input), input)
          << "content " << static_cast<int>(content) << " size " << size;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  static const char* const kNames[] = {"NONE", "ZLIB", "BZIP", "PPM"};
  return std::string(kNames[std::get<0>(info.param)]) + "_level" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Zlib, CompressionRoundTripTest,
                         ::testing::Combine(::testing::Values(kCompressionZlib),
                                            ::testing::Range<std::uint8_t>(0, 10)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Bzip, CompressionRoundTripTest,
                         ::testing::Combine(::testing::Values(kCompressionBzip),
                                            ::testing::Range<std::uint8_t>(1, 10)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(PPM, CompressionRoundTripTest,
                         ::testing::Combine(::testing::Values(kCompressionPPM),
                                            ::testing::Range<std::uint8_t>(1, 10)),
                         CaseName);

TEST(CompressionTest, NothingToDoIsFalse) {
  const std::byte data[4] = {};
  HeapBuffer out;
  std::int32_t outSize = 99;
  EXPECT_FALSE(CompressBuffer(kCompressionNone, 5, data, 4, out, outSize));
  EXPECT_EQ(outSize, 0);
  outSize = 99;
  EXPECT_FALSE(CompressBuffer(kCompressionZlib, 5, data, 0, out, outSize));
  EXPECT_EQ(outSize, 0);
  EXPECT_EQ(out, nullptr);
  std::int32_t expected = 4;
  EXPECT_FALSE(DecompressBuffer(kCompressionNone, data, 4, expected, out));
  EXPECT_FALSE(DecompressBuffer(kCompressionZlib, data, 0, expected, out));
}

TEST(CompressionTest, LevelsThatLibrariesRefuse) {
  const auto input = MakeInput(Content::Text, 1000);
  const struct {
    std::uint8_t algorithm, level;
  } refused[] = {{kCompressionBzip, 0},  {kCompressionPPM, 0},  {kCompressionZlib, 10},
                 {kCompressionBzip, 10}, {kCompressionPPM, 10}, {7, 5}};
  for (const auto& c : refused) {
    HeapBuffer out;
    std::int32_t outSize = 5;
    EXPECT_FALSE(CompressBuffer(c.algorithm, c.level, input.data(), 1000, out, outSize))
        << int(c.algorithm) << "/" << int(c.level);
    EXPECT_EQ(outSize, 0);
    EXPECT_EQ(out, nullptr);
  }
}

// Capacities are computed in 64 bits: an input whose output could not fit a
// 32-bit size is refused before any byte of it is read (ASan would see a
// read past the 16 bytes here).
TEST(CompressionTest, OversizedInputIsRefusedUpFront) {
  const std::byte small[16] = {};
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip, kCompressionPPM}) {
    HeapBuffer out;
    std::int32_t outSize = 0;
    EXPECT_FALSE(CompressBuffer(algorithm, 1, small, 2147483600, out, outSize)) << int(algorithm);
    EXPECT_EQ(outSize, 0);
  }
}

TEST(CompressionTest, CorruptOrTruncatedInputFails) {
  const auto input = MakeInput(Content::Text, 20000);
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip}) {
    HeapBuffer packed;
    std::int32_t packedSize = 0;
    ASSERT_TRUE(CompressBuffer(algorithm, 6, input.data(), 20000, packed, packedSize));
    for (std::int32_t cut : {1, packedSize / 2, packedSize - 1}) {
      HeapBuffer out;
      std::int32_t outSize = 20000;
      EXPECT_FALSE(DecompressBuffer(algorithm, packed.get(), cut, outSize, out))
          << int(algorithm) << " " << cut;
      EXPECT_EQ(outSize, 0);
    }
    std::vector<std::byte> garbage = MakeInput(Content::Random, 5000, 3);
    HeapBuffer out;
    std::int32_t outSize = 0;
    EXPECT_FALSE(DecompressBuffer(algorithm, garbage.data(), 5000, outSize, out));
  }
}

TEST(CompressionTest, DecompressionGrowsBeyondExpectedSize) {
  const auto input = MakeInput(Content::Zeros, 200000);
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip}) {
    HeapBuffer packed;
    std::int32_t packedSize = 0;
    ASSERT_TRUE(CompressBuffer(algorithm, 9, input.data(), 200000, packed, packedSize));
    for (std::int32_t expected : {0, 1, 7, 10000, 150000}) {
      HeapBuffer out;
      std::int32_t outSize = expected;
      ASSERT_TRUE(DecompressBuffer(algorithm, packed.get(), packedSize, outSize, out)) << expected;
      EXPECT_EQ(outSize, 200000) << "callers compare sizes; the decoder reports what it found";
    }
  }
}

TEST(CompressionTest, AlgorithmByName) {
  const struct {
    const char* name;
    std::uint8_t value;
  } cases[] = {{"NONE", 0}, {"zlib", 1}, {"bzip", 2},  {"BZip", 2}, {"ppm", 3},
               {"PPMD", 0}, {"", 0},     {"bzip2", 0}, {"ZLIB ", 0}};
  for (const auto& c : cases) EXPECT_EQ(CompressionAlgorithmByName(c.name), c.value) << c.name;
}

TEST(CompressionTest, PPMParameterTable) {
  const int orders[] = {0, 2, 3, 4, 5, 7, 8, 10, 13, 16};
  const int memory[] = {0, 2, 3, 7, 16, 22, 25, 40, 100, 100};
  for (std::uint8_t level = 0; level < 10; ++level) {
    EXPECT_EQ(PPMParametersForLevel(level).modelOrder, orders[level]);
    EXPECT_EQ(PPMParametersForLevel(level).memoryMB, memory[level]);
  }
  EXPECT_EQ(PPMParametersForLevel(10).modelOrder, 0);
}

}  // namespace
}  // namespace vsx
