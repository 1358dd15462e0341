// ZLIB and BZIP output is the libraries' ordinary format: the system's zlib
// and libbz2 (and the bzip2 tool) read what the engine writes, and the engine
// reads what they write.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/base/compression.h"
#include "platform/temp_file.h"

namespace vsx {
namespace {

std::vector<unsigned char> Sample(std::size_t size) {
  std::vector<unsigned char> data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<unsigned char>("organiser notes "[i % 16] + (i / 997) % 3);
  return data;
}

TEST(CompressionInteropTest, ZlibBothWays) {
  const auto input = Sample(50000);
  HeapBuffer packed;
  std::int32_t packedSize = 0;
  ASSERT_TRUE(CompressBuffer(kCompressionZlib, 6, input.data(), 50000, packed, packedSize));
  std::vector<unsigned char> plain(50000);
  uLongf plainSize = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &plainSize, reinterpret_cast<const Bytef*>(packed.get()), packedSize),
            Z_OK);
  EXPECT_EQ(plainSize, 50000u);
  EXPECT_EQ(plain, input);

  std::vector<unsigned char> theirs(compressBound(50000));
  uLongf theirsSize = theirs.size();
  ASSERT_EQ(compress2(theirs.data(), &theirsSize, input.data(), 50000, 9), Z_OK);
  HeapBuffer out;
  std::int32_t outSize = 50000;
  ASSERT_TRUE(
      DecompressBuffer(kCompressionZlib, theirs.data(), static_cast<std::int32_t>(theirsSize), outSize, out));
  ASSERT_EQ(outSize, 50000);
  EXPECT_EQ(std::vector<unsigned char>(reinterpret_cast<unsigned char*>(out.get()),
                                       reinterpret_cast<unsigned char*>(out.get()) + outSize),
            input);
}

TEST(CompressionInteropTest, BzipBothWays) {
  const auto input = Sample(50000);
  HeapBuffer packed;
  std::int32_t packedSize = 0;
  ASSERT_TRUE(CompressBuffer(kCompressionBzip, 9, input.data(), 50000, packed, packedSize));
  std::vector<char> plain(50000);
  unsigned plainSize = 50000;
  ASSERT_EQ(BZ2_bzBuffToBuffDecompress(plain.data(), &plainSize, reinterpret_cast<char*>(packed.get()),
                                       static_cast<unsigned>(packedSize), 0, 0),
            BZ_OK);
  EXPECT_EQ(plainSize, 50000u);
  EXPECT_EQ(0, std::memcmp(plain.data(), input.data(), 50000));

  std::vector<char> theirs(60000);
  unsigned theirsSize = 60000;
  ASSERT_EQ(BZ2_bzBuffToBuffCompress(theirs.data(), &theirsSize,
                                     reinterpret_cast<char*>(const_cast<unsigned char*>(input.data())), 50000,
                                     3, 0, 0),
            BZ_OK);
  HeapBuffer out;
  std::int32_t outSize = 0;
  ASSERT_TRUE(
      DecompressBuffer(kCompressionBzip, theirs.data(), static_cast<std::int32_t>(theirsSize), outSize, out));
  ASSERT_EQ(outSize, 50000);
  EXPECT_EQ(0, std::memcmp(out.get(), input.data(), 50000));
}

// The command-line tool reads the engine's bytes from its standard input.
TEST(CompressionInteropTest, BzipToolDecodesEngineOutput) {
  if (::access("/usr/bin/bzip2", X_OK) != 0) GTEST_SKIP() << "bzip2 tool not installed";
  const auto input = Sample(20000);
  HeapBuffer packed;
  std::int32_t packedSize = 0;
  ASSERT_TRUE(CompressBuffer(kCompressionBzip, 1, input.data(), 20000, packed, packedSize));
  platform::TempFile packedFile = platform::TempFile::Create();
  ASSERT_EQ(::write(packedFile.Handle(), packed.get(), static_cast<std::size_t>(packedSize)), packedSize);
  ASSERT_EQ(::lseek(packedFile.Handle(), 0, SEEK_SET), 0);
  // The unlinked file is handed to the tool as its standard input through
  // /dev/fd, never by a name.
  const std::string command = "/usr/bin/bzip2 -dc < /dev/fd/" + std::to_string(packedFile.Handle());
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<unsigned char> plain(30000);
  const std::size_t got = std::fread(plain.data(), 1, plain.size(), pipe);
  EXPECT_EQ(::pclose(pipe), 0);
  ASSERT_EQ(got, 20000u);
  plain.resize(got);
  EXPECT_EQ(plain, input);
}

}  // namespace
}  // namespace vsx
