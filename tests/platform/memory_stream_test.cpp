#include "platform/memory_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(MemoryStreamTest, ReadsWritesAndSeeksLikeAStream) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Write("hello", 5), 5);
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_EQ(stream.Seek(2, TStream::kFromEnd), 7);  // past the end is allowed
  EXPECT_EQ(stream.Write("!", 1), 1);
  EXPECT_EQ(stream.Size(), 8);
  EXPECT_EQ(stream.Seek(-1, TStream::kFromBeginning), 8);  // before the start: stays
  stream.SetPosition(0);
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 16), 8);
  EXPECT_EQ(std::string(buffer, 8), std::string("hello\0\0!", 8));
  EXPECT_EQ(stream.Read(buffer, 16), 0);
  stream.SetSize(3);
  EXPECT_EQ(stream.Position(), 3);
  TMemoryStream copy;
  stream.SetPosition(1);
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.Size(), 2);
  EXPECT_EQ(copy.Position(), 0);
  EXPECT_EQ(CopyStreamToEnd(copy, stream), 2);
  EXPECT_EQ(stream.Size(), 5);
}

}  // namespace
}  // namespace platform
