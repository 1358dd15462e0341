// SaveToStream, LoadFromStreamRange and the exact-transfer routines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/base/stream_exact.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::NativeErrorOf;

std::string Content(TVSXMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<std::size_t>(stream.GetSize()));
}

// A stream that accepts at most `limit` bytes in total, to provoke short writes.
class LimitedStream : public TVSXMemoryStream {
 public:
  explicit LimitedStream(std::int64_t limit) : m_limit(limit) {}
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, m_limit - GetSize()));
    return n > 0 ? TVSXMemoryStream::Write(buffer, n) : 0;
  }

 private:
  std::int64_t m_limit;
};

TEST(StreamCopyTest, SaveToStreamCopiesAllAndRestoresPositions) {
  TVSXMemoryStream source;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('A' + i % 26);
  source.Write(text.data(), 1000);
  source.SetBlockSize(300);
  source.Seek(17, 0);
  std::vector<double> progress;
  source.SetOnProgress([&](TVSXStream&, double percent) { progress.push_back(percent); });

  TVSXMemoryStream dest;
  dest.Write("head", 4);
  dest.Seek(2, 0);
  source.SaveToStream(dest);
  EXPECT_EQ(Content(dest), "he" + text);
  EXPECT_EQ(source.Position(), 17);
  EXPECT_EQ(dest.Position(), 2);
  EXPECT_EQ(progress, (std::vector<double>{0, 30, 60, 90, 100, 100}));
}

TEST(StreamCopyTest, LoadFromStreamRangeReplacesContent) {
  TVSXMemoryStream source;
  source.Write("0123456789", 10);
  source.Seek(3, 0);
  TVSXMemoryStream target;
  target.Write("old content", 11);
  target.SetBlockSize(4);
  target.LoadFromStreamRange(source, 5, 2);
  EXPECT_EQ(Content(target), "23456");
  EXPECT_EQ(source.Position(), 3);
  EXPECT_EQ(target.Position(), 11) << "the remembered position comes back";

  target.LoadFromStream(source);
  EXPECT_EQ(Content(target), "0123456789");

  target.LoadFromStreamRange(source, 0, 4);
  EXPECT_EQ(target.GetSize(), 0);
  EXPECT_EQ(source.Position(), 3);
}

TEST(StreamCopyTest, CopyFailures) {
  TVSXMemoryStream source;
  source.Write("0123456789", 10);
  TVSXMemoryStream target;
  source.SetBlockSize(0);
  target.SetBlockSize(0);
  EXPECT_EQ(NativeErrorOf([&] { source.SaveToStream(target); }), 10418);
  EXPECT_EQ(NativeErrorOf([&] { target.LoadFromStream(source); }), 10419);
  source.SetBlockSize(4);
  target.SetBlockSize(4);
  LimitedStream small(5);
  EXPECT_EQ(NativeErrorOf([&] { source.SaveToStream(small); }), 10147);
  EXPECT_EQ(NativeErrorOf([&] { target.LoadFromStreamRange(source, 20, 0); }), 10148);
  LimitedStream smallTarget(5);
  EXPECT_EQ(NativeErrorOf([&] { smallTarget.LoadFromStream(source); }), 10149);
  EXPECT_EQ(source.Position(), 10) << "positions come back after a failure too";
}

TEST(StreamExactTest, RaisesCallersCodeWithDetails) {
  TVSXMemoryStream stream;
  stream.Write("abcdef", 6);
  stream.Seek(4, 0);
  char buffer[8];
  try {
    ReadStreamExact(buffer, 5, stream, 12345);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 12345);
    EXPECT_EQ(
        std::string(e.what()),
        "Cannot read from stream. Position = 4, Stream size = 6, Block size = 5, Bytes Read = 2 - Native "
        "error: 12345");
  }
  LimitedStream limited(3);
  EXPECT_EQ(NativeErrorOf([&] { WriteStreamExact("abcd", 4, limited, 222); }), 222);
  EXPECT_NO_THROW(WriteStreamExact("abc", 3, stream, 1));
  EXPECT_NO_THROW(ReadStreamExact(buffer, 0, stream, 1));
  EXPECT_NO_THROW(SeekStreamExact(stream, 1, 100));

  // A stream that refuses to move exposes the seek check.
  class Stuck : public TVSXMemoryStream {
    std::int64_t Seek(std::int64_t, int) override { return 0; }
  } stuck;
  try {
    SeekStreamExact(stuck, 333, 5);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 333);
    EXPECT_NE(std::string(e.what()).find("Cannot set stream position to 5. Position = 0, Size = 0"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace vsx
