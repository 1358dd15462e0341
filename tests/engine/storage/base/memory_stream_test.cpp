#include "engine/storage/base/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/memory_manager.h"

namespace vsx {
namespace {

std::string ReadAll(TVSXMemoryStream& stream) {
  std::string out(static_cast<std::size_t>(stream.GetSize()), '\0');
  stream.Seek(0, 0);
  EXPECT_EQ(stream.Read(out.data(), static_cast<std::int32_t>(out.size())),
            static_cast<std::int32_t>(out.size()));
  return out;
}

TEST(MemoryStreamTest, CapacityDoublesOnGrowth) {
  TVSXMemoryStream stream;
  EXPECT_EQ(stream.Write("0123456789", 10), 10);
  EXPECT_EQ(stream.Capacity(), 10);
  EXPECT_EQ(stream.Write("x", 1), 1);
  EXPECT_EQ(stream.Capacity(), 22);
  EXPECT_EQ(stream.GetSize(), 11);
  stream.SetSize(3);
  EXPECT_EQ(stream.Capacity(), 22) << "shrinking keeps the block";
  EXPECT_EQ(stream.Position(), 3);
  stream.SetSize(0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(MemoryStreamTest, WriteBeyondEndFillsGapWithZeros) {
  TVSXMemoryStream stream;
  stream.Write("abcdefgh", 8);
  stream.SetSize(2);  // the block still holds "cdefgh" behind the end
  stream.Seek(6, 0);
  EXPECT_EQ(stream.Write("Z", 1), 1);
  EXPECT_EQ(ReadAll(stream), std::string("ab\0\0\0\0Z", 7));
}

TEST(MemoryStreamTest, SetSizeGrowthReadsAsZeros) {
  TVSXMemoryStream stream;
  stream.Write("abcdef", 6);
  stream.SetSize(1);
  stream.SetSize(5);
  EXPECT_EQ(ReadAll(stream), std::string("a\0\0\0\0", 5));
}

TEST(MemoryStreamTest, ReadAndSeekEdges) {
  TVSXMemoryStream stream;
  stream.Write("hello", 5);
  char buffer[8] = {};
  EXPECT_EQ(stream.Seek(10, 0), 10) << "seek does not clamp";
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  EXPECT_EQ(stream.Seek(-2, 2), 3);
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "lo");
  EXPECT_EQ(stream.Seek(-4, 1), 1);
  EXPECT_EQ(stream.Read(buffer, 0), 0);
  EXPECT_EQ(stream.Seek(5, 7), 1) << "an unknown origin keeps the position";
  stream.Seek(-1, 0);
  EXPECT_EQ(stream.Write("x", 1), 0) << "a negative position is never written";
  EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST(MemoryStreamTest, AdoptsAndReleasesEngineBlock) {
  void* block = EngineMemoryManager().GetMem(4);
  std::memcpy(block, "wxyz", 4);
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  {
    TVSXMemoryStream stream(block);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.Capacity(), 4);
    EXPECT_EQ(ReadAll(stream), "wxyz");
  }
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before - 4);

  TVSXMemoryStream withCapacity(nullptr, 100);
  EXPECT_EQ(withCapacity.GetSize(), 0);
  EXPECT_EQ(withCapacity.Capacity(), 100);
  withCapacity.Write("q", 1);
  void* released = withCapacity.ReleaseMemory();
  EXPECT_EQ(withCapacity.GetSize(), 0);
  EXPECT_EQ(static_cast<char*>(released)[0], 'q');
  EngineMemoryManager().FreeAndNillMem(released);
}

// Random writes, seeks and resizes against a std::string model.
TEST(MemoryStreamTest, MatchesStringModel) {
  std::mt19937 rng(2024);
  TVSXMemoryStream stream;
  std::string model;
  std::int64_t position = 0;
  for (int step = 0; step < 3000; ++step) {
    switch (rng() % 4) {
      case 0: {
        std::string data(rng() % 40 + 1, '\0');
        for (auto& c : data) c = static_cast<char>('a' + rng() % 26);
        ASSERT_EQ(stream.Write(data.data(), static_cast<std::int32_t>(data.size())),
                  static_cast<std::int32_t>(data.size()));
        if (position > static_cast<std::int64_t>(model.size())) model.resize(position, '\0');
        model.replace(position, std::min(data.size(), model.size() - position), data);
        position += static_cast<std::int64_t>(data.size());
        break;
      }
      case 1:
        position = rng() % (model.size() + 30);
        stream.Seek(position, 0);
        break;
      case 2: {
        const std::size_t size = rng() % (model.size() + 20);
        stream.SetSize(static_cast<std::int64_t>(size));
        model.resize(size, '\0');
        position = std::min<std::int64_t>(position, static_cast<std::int64_t>(size));
        break;
      }
      default: {
        std::string got(rng() % 50, '\0');
        const std::int32_t n = stream.Read(got.data(), static_cast<std::int32_t>(got.size()));
        const std::int64_t available =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(model.size()) - position);
        ASSERT_EQ(n, std::min<std::int64_t>(available, static_cast<std::int64_t>(got.size())));
        ASSERT_EQ(got.substr(0, n), model.substr(std::min<std::size_t>(position, model.size()), n));
        position += n;
        break;
      }
    }
    ASSERT_EQ(stream.Position(), position);
    ASSERT_EQ(stream.GetSize(), static_cast<std::int64_t>(model.size()));
  }
  EXPECT_EQ(ReadAll(stream), model);
}

}  // namespace
}  // namespace vsx
