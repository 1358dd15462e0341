#include "engine/storage/base/temporary_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsx {
namespace {

std::vector<char> Pattern(std::size_t size) {
  std::vector<char> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

TEST(TemporaryStreamTest, MovesToFileWhenWriteCrossesThreshold) {
  const auto data = Pattern(1048580);
  TVSXTemporaryStream stream(false);
  EXPECT_EQ(stream.BlockSize(), 102400);
  ASSERT_EQ(stream.Write(data.data(), 1048570), 1048570);
  EXPECT_TRUE(stream.InMemory());
  stream.Seek(100, 0);
  stream.Seek(1048570, 0);
  ASSERT_EQ(stream.Write(data.data() + 1048570, 10), 10);
  EXPECT_FALSE(stream.InMemory());
  EXPECT_EQ(stream.MemoryStream(), nullptr);
  ASSERT_NE(stream.FileStream(), nullptr);
  EXPECT_NE(stream.FileName().find("/VSX"), std::string::npos);
  EXPECT_EQ(stream.GetSize(), 1048580);
  EXPECT_EQ(stream.Position(), 1048580);

  std::vector<char> back(data.size());
  stream.Seek(0, 0);
  ASSERT_EQ(stream.Read(back.data(), static_cast<std::int32_t>(back.size())), 1048580);
  EXPECT_EQ(back, data);

  stream.SetSize(10);
  EXPECT_FALSE(stream.InMemory()) << "a file stream never returns to memory";
  EXPECT_EQ(stream.GetSize(), 10);
  EXPECT_NO_THROW(stream.Close());
}

TEST(TemporaryStreamTest, PositionIsKeptAcrossTheMove) {
  const auto data = Pattern(1048576);
  TVSXTemporaryStream stream(false);
  stream.Write(data.data(), 1048576);
  EXPECT_TRUE(stream.InMemory());
  // The check counts Size + Count even when the write lands inside.
  stream.Seek(5, 0);
  stream.Write("XY", 2);
  EXPECT_FALSE(stream.InMemory());
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_EQ(stream.GetSize(), 1048576);
  char got[4] = {};
  stream.Seek(4, 0);
  stream.Read(got, 4);
  EXPECT_EQ(std::string(got, 4), std::string(1, data[4]) + "XY" + data[7]);
}

TEST(TemporaryStreamTest, DisableTempFilesStaysInMemory) {
  const auto data = Pattern(1048580);
  TVSXTemporaryStream stream(true);
  ASSERT_EQ(stream.Write(data.data(), static_cast<std::int32_t>(data.size())), 1048580);
  EXPECT_TRUE(stream.InMemory());
  EXPECT_EQ(stream.GetSize(), 1048580);
}

}  // namespace
}  // namespace vsx
