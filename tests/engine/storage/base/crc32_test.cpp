#include "engine/storage/base/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vsx {
namespace {

TEST(CalcCRC32Test, KnownAnswersWithoutInversion) {
  const struct {
    std::string text;
    std::uint32_t crc;
  } cases[] = {{"abc", 0xCA6598D0u}, {"123456789", 0x2DFD2D88u}, {std::string(1, '\0'), 0u}};
  for (const auto& c : cases) {
    EXPECT_EQ(CalcCRC32(0, c.text.data(), static_cast<std::int32_t>(c.text.size())), c.crc) << c.text;
  }
}

TEST(CalcCRC32Test, NilOrEmptyReturnsStart) {
  EXPECT_EQ(CalcCRC32(0x12345678u, nullptr, 10), 0x12345678u);
  EXPECT_EQ(CalcCRC32(7, "abc", 0), 7u);
  EXPECT_EQ(CalcCRC32(7, "abc", -1), 7u);
}

TEST(CalcCRC32Test, ContinuesFromStart) {
  std::mt19937 rng(11);
  std::vector<unsigned char> data(1000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  const std::uint32_t whole = CalcCRC32(0, data.data(), 1000);
  for (int split : {1, 333, 999}) {
    const std::uint32_t first = CalcCRC32(0, data.data(), split);
    EXPECT_EQ(CalcCRC32(first, data.data() + split, 1000 - split), whole) << split;
  }
}

// The one-byte-at-a-time definition, bit by bit: the model the engine's
// stored CRCs were made with.
std::uint32_t BitwiseCrc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

TEST(CalcCRC32Test, AgreesWithTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  std::mt19937 rng(29);
  std::vector<unsigned char> data(4096 + 64);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (std::size_t offset = 0; offset < 9; ++offset) {
    for (std::size_t size : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 1000u, 4096u}) {
      const std::uint32_t start = static_cast<std::uint32_t>(rng());
      EXPECT_EQ(CalcCRC32(start, data.data() + offset, static_cast<std::int32_t>(size)),
                BitwiseCrc(start, data.data() + offset, size))
          << "offset " << offset << ", size " << size;
    }
  }
}

}  // namespace
}  // namespace vsx
