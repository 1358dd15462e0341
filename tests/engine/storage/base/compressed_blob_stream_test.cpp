#include "engine/storage/base/compressed_blob_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "tests/engine/storage/base/cipher_test_util.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/crc32.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/memory_stream.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::NativeErrorOf;

constexpr std::int32_t kBlock = 1000;

std::string Text(std::size_t size, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string s(size, ' ');
  for (auto& c : s) c = "abcdefgh ,.\n"[rng() % 12];
  return s;
}

TVSXBLOBDescriptor Descriptor(std::uint8_t algorithm, std::int32_t blockSize = kBlock,
                              std::uint8_t mode = 6) {
  TVSXBLOBDescriptor d;
  d.blockSize = blockSize;
  d.algorithm = algorithm;
  d.mode = mode;
  return d;
}

std::string ReadAll(TVSXCompressedBLOBStream& stream) {
  std::string out(static_cast<std::size_t>(stream.GetSize()), '\0');
  stream.Seek(0, 0);
  EXPECT_EQ(stream.Read(out.data(), static_cast<std::int32_t>(out.size())),
            static_cast<std::int32_t>(out.size()));
  return out;
}

void Append(TVSXCompressedBLOBStream& stream, const std::string& data) {
  ASSERT_EQ(stream.Write(data.data(), static_cast<std::int32_t>(data.size())),
            static_cast<std::int32_t>(data.size()));
}

// Reopens the stored bytes as the table layer does: a new stream over the
// same underlying bytes with the descriptor the writer left.
std::unique_ptr<TVSXCompressedBLOBStream> Reopen(TVSXMemoryStream& stored, const TVSXBLOBDescriptor& d) {
  stored.Seek(0, 0);
  return std::make_unique<TVSXCompressedBLOBStream>(stored, false, d);
}

// The writer flushes first, as the table layer must before it takes the
// stored bytes.
std::unique_ptr<TVSXCompressedBLOBStream> Reopen(TVSXMemoryStream& stored, TVSXCompressedBLOBStream& writer) {
  writer.Flush();
  return Reopen(stored, writer.Descriptor());
}

std::string Bytes(TVSXMemoryStream& stored, std::int64_t size) {
  return std::string(reinterpret_cast<const char*>(stored.Memory()), static_cast<std::size_t>(size));
}
std::string Bytes(TVSXMemoryStream& stored) {
  return Bytes(stored, stored.GetSize());
}

// The stored bytes of a value written in one piece and flushed.
std::string OnePieceBytes(const TVSXBLOBDescriptor& d, const std::string& value) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, d);
  if (!value.empty()) Append(stream, value);
  stream.Flush();
  return Bytes(stored);
}

TEST(CompressedBLOBStreamTest, BlocksAndTheirHeaders) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  EXPECT_EQ(stream.BlockSize(), kBlock);
  const std::string value = Text(3 * kBlock + 1);
  Append(stream, value.substr(0, 3 * kBlock));
  EXPECT_EQ(stream.Descriptor().blockCount, 3);
  const std::int64_t storedBefore = stored.GetSize();
  Append(stream, value.substr(3 * kBlock));
  EXPECT_EQ(stream.GetSize(), 3 * kBlock + 1) << "the held byte is part of the value";
  EXPECT_EQ(stream.Descriptor().blockCount, 3) << "but not stored before Flush";
  EXPECT_EQ(stored.GetSize(), storedBefore);
  stream.Flush();
  EXPECT_EQ(stream.Descriptor().blockCount, 4);
  EXPECT_EQ(stream.Descriptor().uncompressedSize, 3 * kBlock + 1);
  EXPECT_EQ(stream.Blocks().Header(3).uncompressedSize, 1);

  // Walk the stored chain by hand: sizes, CRCs and distances.
  std::int64_t at = 0;
  std::int64_t compressedTotal = 0;
  for (int k = 0; k < 4; ++k) {
    const std::byte* header = stored.Memory() + at;
    const std::int32_t compressed = codec::LoadI32LE(header);
    const std::int32_t uncompressed = codec::LoadI32LE(header + 4);
    EXPECT_EQ(uncompressed, k < 3 ? kBlock : 1);
    EXPECT_EQ(codec::LoadU32LE(header + 8), CalcCRC32(0, value.data() + k * kBlock, uncompressed));
    EXPECT_EQ(codec::LoadI64LE(header + 12), 20 + compressed);
    EXPECT_EQ(stream.Blocks().Position(k), at);
    compressedTotal += compressed;
    at += 20 + compressed;
  }
  EXPECT_EQ(at, stored.GetSize());
  EXPECT_EQ(stream.CompressedSize(), compressedTotal);
  EXPECT_DOUBLE_EQ(stream.CompressionRate(),
                   (1.0 - double(compressedTotal) / double(3 * kBlock + 1)) * 100.0);

  auto again = Reopen(stored, stream.Descriptor());
  EXPECT_EQ(ReadAll(*again), value);
  EXPECT_EQ(again->CompressedSize(), compressedTotal);
}

// Every algorithm and level through the stream: empty, 1-byte, block-sized
// and multi-block values of text, zeros and random bytes. BZIP and PPM
// refuse level 0 with the compression failure.
TEST(CompressedBLOBStreamTest, RoundTripEveryAlgorithmAndLevel) {
  constexpr std::int32_t kSmallBlock = 4096;
  std::mt19937 rng(31);
  std::string noise(3 * kSmallBlock + 17, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  const std::string sources[] = {Text(noise.size(), 2), std::string(noise.size(), '\0'), noise};
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip, kCompressionPPM}) {
    for (std::uint8_t level = 0; level <= 9; ++level) {
      for (const std::string& source : sources) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{kSmallBlock}, source.size()}) {
          const std::string value = source.substr(0, size);
          TVSXMemoryStream stored;
          TVSXCompressedBLOBStream stream(stored, true, Descriptor(algorithm, kSmallBlock, level));
          const auto what = [&] {
            return std::to_string(algorithm) + "/" + std::to_string(level) + "/" + std::to_string(size);
          };
          if (level == 0 && algorithm != kCompressionZlib && size > 0) {
            // A whole block is refused by the Write that fills it; a partial
            // one by the Flush that stores it.
            EXPECT_EQ(NativeErrorOf([&] {
                        stream.Write(value.data(), static_cast<std::int32_t>(size));
                        stream.Flush();
                      }),
                      10085)
                << what();
            EXPECT_EQ(stream.GetSize(), size < kSmallBlock ? 1 : 0) << what();
            EXPECT_EQ(stream.Descriptor().blockCount, 0) << what();
            EXPECT_EQ(stored.GetSize(), 0) << what();
            continue;
          }
          if (size > 0) Append(stream, value);
          stream.Flush();
          EXPECT_EQ(stream.Descriptor().blockCount,
                    static_cast<std::int64_t>((size + kSmallBlock - 1) / kSmallBlock));
          auto again = Reopen(stored, stream.Descriptor());
          ASSERT_EQ(again->GetSize(), static_cast<std::int64_t>(size)) << what();
          EXPECT_EQ(ReadAll(*again), value) << what();
        }
      }
    }
  }
}

TEST(CompressedBLOBStreamTest, ReadAcrossBlockBoundary) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionBzip));
  const std::string value = Text(2 * kBlock + 7);
  Append(stream, value);
  stream.Seek(kBlock - 5, 0);
  char buffer[10];
  EXPECT_EQ(stream.Read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), value.substr(kBlock - 5, 10));
  EXPECT_EQ(stream.Position(), kBlock + 5);
  stream.Seek(-3, 2);
  EXPECT_EQ(stream.Read(buffer, 10), 3);
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  EXPECT_EQ(stream.Seek(-50, 1), 2 * kBlock + 7 - 50);
  EXPECT_EQ(stream.Seek(-1, 0), 0) << "negative positions become 0";
  EXPECT_EQ(stream.Seek(99, 9), 0) << "an unknown origin keeps the position";
}

TEST(CompressedBLOBStreamTest, WritesOnlyAtTheEnd) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  Append(stream, "0123456789");
  stream.Seek(3, 0);
  EXPECT_EQ(stream.Write("abc", 3), 0);
  EXPECT_EQ(ReadAll(stream), "0123456789");
  stream.SetSize(0);
  EXPECT_EQ(stream.Write("abc", 3), 3);
  EXPECT_EQ(ReadAll(stream), "abc");
}

TEST(CompressedBLOBStreamTest, WriteBeyondEndFillsZeros) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  const std::string value = Text(1500);
  Append(stream, value);
  stream.Seek(100, 2);
  Append(stream, "!");
  EXPECT_EQ(stream.GetSize(), 1601);
  EXPECT_EQ(ReadAll(stream), value + std::string(100, '\0') + "!");
  auto again = Reopen(stored, stream);
  EXPECT_EQ(ReadAll(*again), value + std::string(100, '\0') + "!");
}

TEST(CompressedBLOBStreamTest, TruncateRecompressesLastBlock) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  const std::string value = Text(3 * kBlock);
  Append(stream, value);
  stream.Seek(0, 2);
  stream.SetSize(kBlock + 1);
  EXPECT_EQ(stream.Descriptor().blockCount, 2);
  EXPECT_EQ(stream.Descriptor().uncompressedSize, kBlock + 1);
  EXPECT_EQ(stream.Position(), kBlock + 1);
  EXPECT_EQ(stream.Blocks().Header(1).uncompressedSize, 1);
  EXPECT_EQ(stream.Blocks().Header(1).crc32, CalcCRC32(0, value.data() + kBlock, 1));
  EXPECT_EQ(stored.GetSize(), stream.Blocks().Position(1) + 20 + stream.Blocks().Header(1).compressedSize)
      << "the stored bytes are cut behind the new last block";
  EXPECT_EQ(ReadAll(stream), value.substr(0, kBlock + 1));
  auto again = Reopen(stored, stream);
  EXPECT_EQ(ReadAll(*again), value.substr(0, kBlock + 1));
}

TEST(CompressedBLOBStreamTest, TruncateAtBlockBoundaryThenAppend) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  const std::string value = Text(3 * kBlock, 5);
  Append(stream, value);
  const std::int64_t storedSize = stored.GetSize();
  stream.SetSize(kBlock);
  EXPECT_EQ(stream.Descriptor().blockCount, 1);
  EXPECT_EQ(stored.GetSize(), storedSize) << "dropped blocks stay behind the chain";
  stream.Seek(0, 2);
  Append(stream, "tail");
  stream.Flush();
  EXPECT_EQ(stream.Blocks().Position(1), 20 + stream.Blocks().Header(0).compressedSize);
  auto again = Reopen(stored, stream);
  EXPECT_EQ(ReadAll(*again), value.substr(0, kBlock) + "tail");
}

TEST(CompressedBLOBStreamTest, ExtendWithSetSize) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionBzip));
  Append(stream, "xyz");
  stream.Seek(1, 0);
  stream.SetSize(2 * kBlock + 3);
  EXPECT_EQ(stream.Position(), 2 * kBlock + 3);
  stream.Flush();
  EXPECT_EQ(stream.Descriptor().blockCount, 3);
  EXPECT_EQ(ReadAll(stream), "xyz" + std::string(2 * kBlock, '\0'));
}

TEST(CompressedBLOBStreamTest, DefaultBlockSizeByLevel) {
  const struct {
    std::uint8_t level;
    std::int32_t blockSize;
  } cases[] = {{0, 102400}, {1, 524288}, {3, 524288}, {4, 1048576}, {6, 1048576}, {7, 1572864}, {9, 1572864}};
  for (const auto& c : cases) {
    TVSXMemoryStream stored;
    TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib, 0, c.level));
    EXPECT_EQ(stream.Descriptor().blockSize, c.blockSize) << int(c.level);
    EXPECT_EQ(stream.BlockSize(), c.blockSize);
  }
}

TEST(CompressedBLOBStreamTest, DamagedBlockFailsAlone) {
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip, kCompressionPPM}) {
    TVSXMemoryStream stored;
    TVSXCompressedBLOBStream stream(stored, true, Descriptor(algorithm));
    const std::string value = Text(3 * kBlock, 9);
    Append(stream, value);
    const auto d = stream.Descriptor();
    int failures = 0;
    for (std::int32_t offset : {0, 7, 15, -1}) {
      TVSXMemoryStream copy;
      stream.Seek(0, 0);
      stored.Seek(0, 0);
      copy.LoadFromStream(stored);
      const std::int64_t blockStart = stream.Blocks().Position(1) + 20;
      const std::int32_t compressed = stream.Blocks().Header(1).compressedSize;
      const std::int64_t at = offset >= 0 ? blockStart + offset : blockStart + compressed - 1;
      copy.Memory()[at] ^= std::byte{0x10};
      auto damaged = Reopen(copy, d);
      char buffer[kBlock];
      damaged->Seek(kBlock, 0);
      const int code = NativeErrorOf([&] { damaged->Read(buffer, kBlock); });
      if (code == 0) {
        // Some bits do not matter to the decoder (the PPM arena size while
        // it is not exhausted, the coder's last flushed byte): then the
        // block must read back intact, never as different bytes.
        EXPECT_EQ(std::string(buffer, kBlock), value.substr(kBlock, kBlock))
            << int(algorithm) << " " << offset;
      } else {
        EXPECT_TRUE(code == 10087 || code == 10088 || code == 10089) << int(algorithm) << " " << code;
        ++failures;
      }
      damaged->Seek(0, 0);
      ASSERT_EQ(damaged->Read(buffer, kBlock), kBlock);
      EXPECT_EQ(std::string(buffer, kBlock), value.substr(0, kBlock));
      damaged->Seek(2 * kBlock, 0);
      ASSERT_EQ(damaged->Read(buffer, kBlock), kBlock);
      EXPECT_EQ(std::string(buffer, kBlock), value.substr(2 * kBlock));
    }
    EXPECT_GE(failures, 2) << int(algorithm);
  }
}

// Headers from storage are checked before use; each damage gives an engine
// error, never an out-of-bounds access or a division by zero.
TEST(CompressedBLOBStreamTest, DamagedHeadersAreRefused) {
  TVSXMemoryStream original;
  TVSXCompressedBLOBStream writer(original, true, Descriptor(kCompressionZlib));
  const std::string value = Text(2 * kBlock + 10, 4);
  Append(writer, value);
  writer.Flush();
  const auto d = writer.Descriptor();
  const std::int64_t second = writer.Blocks().Position(1);

  struct Damage {
    const char* what;
    std::int64_t offset;  // header field offset in block 1's header
    std::int64_t value;
    int width;
    int code;      // expected code reading block 1 (0: at open)
    int openCode;  // expected code at open, 0 when it opens
  };
  const Damage cases[] = {
      {"negative compressed size", 0, -5, 4, 10087, 0},
      {"compressed size past the end", 0, 0x7FFFFFF0, 4, 0, 10083},
      {"zero compressed size", 0, 0, 4, 10087, 0},
      {"negative uncompressed size", 4, -1, 4, 10088, 0},
      {"uncompressed size above block size", 4, kBlock + 1, 4, 10088, 0},
      {"uncompressed size short in a middle block", 4, kBlock - 1, 4, 10088, 0},
      {"distance below header size", 12, 3, 8, 0, 10083},
      {"negative distance", 12, -100, 8, 0, 10083},
      {"distance past the end", 12, 1 << 30, 8, 0, 10083},
  };
  for (const auto& c : cases) {
    TVSXMemoryStream copy;
    original.Seek(0, 0);
    copy.LoadFromStream(original);
    std::byte* field = copy.Memory() + second + c.offset;
    if (c.width == 4) {
      codec::StoreI32LE(field, static_cast<std::int32_t>(c.value));
    } else {
      codec::StoreI64LE(field, c.value);
    }
    std::unique_ptr<TVSXCompressedBLOBStream> stream;
    const int openCode = NativeErrorOf([&] { stream = Reopen(copy, d); });
    EXPECT_EQ(openCode, c.openCode) << c.what;
    if (!stream) continue;
    char buffer[16];
    stream->Seek(kBlock + 1, 0);
    EXPECT_EQ(NativeErrorOf([&] { stream->Read(buffer, 4); }), c.code) << c.what;
    stream->Seek(0, 0);
    EXPECT_EQ(stream->Read(buffer, 16), 16) << c.what;
  }

  // The compressed bytes of the last block run past the stored data.
  TVSXMemoryStream cut;
  original.Seek(0, 0);
  cut.LoadFromStream(original);
  auto stream = Reopen(cut, d);
  cut.SetSize(cut.GetSize() - 1);
  char buffer[4];
  stream->Seek(2 * kBlock, 0);
  EXPECT_EQ(NativeErrorOf([&] { stream->Read(buffer, 4); }), 10087);

  // No block size while blocks are stored.
  auto zero = d;
  zero.blockSize = 0;
  EXPECT_EQ(NativeErrorOf([&] { Reopen(original, zero); }), 10088);
  // Too few bytes for the headers the descriptor promises.
  auto more = d;
  more.blockCount = 4;
  EXPECT_EQ(NativeErrorOf([&] { Reopen(original, more); }), 10082);
}

TEST(CompressedBLOBStreamTest, UncompressedPassThrough) {
  TVSXMemoryStream stored;
  stored.Write("prefix", 6);
  TVSXBLOBDescriptor d = Descriptor(kCompressionNone);
  d.startPosition = 6;
  TVSXCompressedBLOBStream stream(stored, true, d);
  EXPECT_EQ(stream.GetSize(), 0);
  Append(stream, "hello world");
  EXPECT_EQ(stream.GetSize(), 11);
  EXPECT_EQ(stream.Descriptor().uncompressedSize, 11) << "the table layer stores the length from here";
  EXPECT_EQ(stream.Position(), 11);
  EXPECT_DOUBLE_EQ(stream.CompressionRate(), 0);
  EXPECT_EQ(stream.Seek(6, 0), 6);
  EXPECT_EQ(stored.Position(), 12);
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  stream.SetSize(5);
  EXPECT_EQ(stored.GetSize(), 11);
  EXPECT_EQ(stream.Descriptor().uncompressedSize, 5);

  d.uncompressedSize = 5;
  stored.Seek(0, 0);
  TVSXCompressedBLOBStream reopened(stored, false, d);
  EXPECT_EQ(reopened.GetSize(), 5);
  d.uncompressedSize = 6;
  stored.Seek(0, 0);
  EXPECT_EQ(NativeErrorOf([&] { TVSXCompressedBLOBStream(stored, false, d); }), 10081);
}

// The stored bytes of a value written in pieces by the stream before the
// partial last block was held in memory (every piece recompressed it). Value
// Text(100, 14), block size 40, level 6, pieces 7, 30, 1, 50 and 12.
TEST(CompressedBLOBStreamTest, GoldenBytesWrittenInPieces) {
  const struct {
    std::uint8_t algorithm;
    const char* stored;
  } cases[] = {
      {kCompressionZlib,
       "2D00000028000000A33CFF5E4100000000000000789C4B494C4D4E494A4E56D04BD551484A4E4B49CF48E44A4D4B4F56"
       "4856484B03A114AE8CD4341D000ED30CBF2E00000028000000517781324200000000000000789CE34AD4C9484ECD484A"
       "49494BE7D24B4F4AE54AE54AD7E1D24B494B4BD149D349524849E3D2013201F5070B9B1C00000014000000663DB9DA30"
       "00000000000000789CD34BD6494ED44BD5494FD44B4C4BD4C9484CE24A03003F730626"},
      {kCompressionBzip,
       "4200000028000000A33CFF5E5600000000000000425A68363141592653590F2356EE00000B5100001040053FC0200031"
       "0340D01A9B531A27A92954688D29D834CB5072B1FBCE46DE03D6EFE2EE48A70A1201E46ADDC042000000280000005177"
       "81325600000000000000425A68363141592653593088B0BE000001D100001040053FC02000310340D01A9EA69B4688E3"
       "0E0B8C9299E56A2853C717B0C5741F2D9F8BB9229C28481844585F003500000014000000663DB9DA4900000000000000"
       "425A6836314159265359A6D141CF000002D100001000053BC0200021A69A068400C2AF30693D4DD965A43C5DC914E142"
       "429B45073C"},
      {kCompressionPPM,
       "2700000028000000A33CFF5E3B000000000000008761000063FB90408BFAC15A36A55641A40FCC25110427A0FC013282"
       "E369EA8E8D0CB854FB18002700000028000000517781323B00000000000000876100000A58E5825F0D8A93B0281F0279"
       "0C93937E34DA0E904C571BEC9D3C695FE268DBFBDC001A00000014000000663DB9DA2E00000000000000876100002E36"
       "F9CD9CC0C37600DBFEEACCD868C71CBE47D7CC00"},
  };
  const std::string value = Text(100, 14);
  for (const auto& c : cases) {
    const auto d = Descriptor(c.algorithm, 40, 6);
    for (const bool flushEachPiece : {false, true}) {
      TVSXMemoryStream stored;
      TVSXCompressedBLOBStream stream(stored, true, d);
      std::size_t at = 0;
      for (std::size_t piece : {7, 30, 1, 50, 12}) {
        Append(stream, value.substr(at, piece));
        at += piece;
        if (flushEachPiece) stream.Flush();
      }
      stream.Flush();
      const std::int64_t chainEnd = stream.Blocks().EndOfChain(0);
      EXPECT_EQ(testing::ToHex(stored.Memory(), static_cast<std::size_t>(chainEnd)), c.stored)
          << int(c.algorithm) << " " << flushEachPiece;
      EXPECT_LE(chainEnd, stored.GetSize());
      if (!flushEachPiece) EXPECT_EQ(chainEnd, stored.GetSize()) << "nothing behind the chain";
    }
    // Both directions: one piece writes the same bytes, and they read back.
    const std::vector<std::byte> fixture = testing::FromHex(c.stored);
    EXPECT_EQ(OnePieceBytes(d, value),
              std::string(reinterpret_cast<const char*>(fixture.data()), fixture.size()))
        << int(c.algorithm);
    TVSXMemoryStream stored;
    stored.Write(fixture.data(), static_cast<std::int32_t>(fixture.size()));
    auto d3 = d;
    d3.blockCount = 3;
    EXPECT_EQ(ReadAll(*Reopen(stored, d3)), value) << int(c.algorithm);
  }
}
// The same values written in random pieces, some with a flush and a reopen
// in the middle (so the stored partial block is taken up again): once
// flushed, the stored bytes are those of a one-piece write.
TEST(CompressedBLOBStreamTest, RandomPiecesStoreTheOnePieceBytes) {
  constexpr std::int32_t kSmallBlock = 256;
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip, kCompressionPPM}) {
    const auto d = Descriptor(algorithm, kSmallBlock, 1);
    for (unsigned seed = 1; seed <= 12; ++seed) {
      std::mt19937 rng(seed * 131 + algorithm);
      const std::string value = Text(rng() % (5 * kSmallBlock) + 1, seed);
      const std::string expected = OnePieceBytes(d, value);
      const bool reopenHalfway = seed % 3 == 0;
      TVSXMemoryStream stored;
      auto stream = std::make_unique<TVSXCompressedBLOBStream>(stored, true, d);
      std::size_t at = 0;
      bool reopened = false;
      while (at < value.size()) {
        // Mostly small pieces, now and then one larger than a block.
        const std::size_t limit = rng() % 4 == 0 ? 3 * kSmallBlock : 40;
        const std::size_t piece = std::min<std::size_t>(rng() % limit + 1, value.size() - at);
        Append(*stream, value.substr(at, piece));
        at += piece;
        if (reopenHalfway && !reopened && at >= value.size() / 2) {
          stream = Reopen(stored, *stream);
          stream->Seek(0, 2);
          reopened = true;
        }
      }
      ASSERT_EQ(ReadAll(*stream), value) << "before the flush, seed " << seed;
      stream->Flush();
      const std::int64_t chainEnd = stream->Blocks().EndOfChain(0);
      ASSERT_EQ(Bytes(stored, chainEnd), expected) << int(algorithm) << " seed " << seed;
      if (!reopenHalfway) EXPECT_EQ(stored.GetSize(), chainEnd) << "nothing behind the chain";
      EXPECT_EQ(stream->Descriptor().uncompressedSize, static_cast<std::int64_t>(value.size()));
    }
  }
}

// Everything but the stored bytes sees the held block before a flush:
// reads, seeks from the end, truncation inside, at and below its start, and
// extension. The stored bytes change only when a block fills or at Flush.
TEST(CompressedBLOBStreamTest, HeldBlockBeforeFlush) {
  for (std::uint8_t algorithm : {kCompressionZlib, kCompressionBzip, kCompressionPPM}) {
    TVSXMemoryStream stored;
    TVSXCompressedBLOBStream stream(stored, true, Descriptor(algorithm));
    const std::string value = Text(2 * kBlock + 300, 21);
    Append(stream, value.substr(0, 2 * kBlock + 100));
    Append(stream, value.substr(2 * kBlock + 100));
    const std::string storedBefore = Bytes(stored);
    EXPECT_EQ(stream.Descriptor().blockCount, 2);
    EXPECT_EQ(stream.Descriptor().uncompressedSize, 2 * kBlock);

    char buffer[64];
    stream.Seek(-10, 2);
    ASSERT_EQ(stream.Read(buffer, 64), 10);
    EXPECT_EQ(std::string(buffer, 10), value.substr(value.size() - 10));
    stream.Seek(2 * kBlock - 20, 0);
    ASSERT_EQ(stream.Read(buffer, 40), 40) << "from a stored block into the held one";
    EXPECT_EQ(std::string(buffer, 40), value.substr(2 * kBlock - 20, 40));

    stream.SetSize(2 * kBlock + 50);  // inside the held block
    EXPECT_EQ(ReadAll(stream), value.substr(0, 2 * kBlock + 50));
    stream.Seek(0, 2);
    Append(stream, "more");
    EXPECT_EQ(ReadAll(stream), value.substr(0, 2 * kBlock + 50) + "more");
    stream.SetSize(2 * kBlock);  // at its start
    EXPECT_EQ(ReadAll(stream), value.substr(0, 2 * kBlock));
    EXPECT_EQ(Bytes(stored), storedBefore) << "nothing stored for the held bytes";

    stream.SetSize(2 * kBlock + 1300);  // extension: one zero block stored, the rest held
    EXPECT_EQ(stream.Descriptor().blockCount, 3);
    EXPECT_EQ(ReadAll(stream), value.substr(0, 2 * kBlock) + std::string(1300, '\0'));
    stream.SetSize(kBlock + 7);  // below the held block: cut in a stored block
    EXPECT_EQ(stream.Descriptor().blockCount, 2);
    EXPECT_EQ(stream.Descriptor().uncompressedSize, kBlock + 7);
    EXPECT_EQ(ReadAll(stream), value.substr(0, kBlock + 7));

    stream.Seek(0, 2);
    Append(stream, value.substr(kBlock + 7));
    stream.Flush();
    EXPECT_EQ(stream.Descriptor().uncompressedSize, static_cast<std::int64_t>(value.size()));
    EXPECT_EQ(Bytes(stored, stream.Blocks().EndOfChain(0)), OnePieceBytes(Descriptor(algorithm), value));
    auto again = Reopen(stored, stream);
    EXPECT_EQ(ReadAll(*again), value) << int(algorithm);
  }
}

// Until Flush, the stored bytes with the descriptor are an older value; a
// reopen of them is consistent and lacks only the held bytes.
TEST(CompressedBLOBStreamTest, StoredBytesBeforeFlushAreConsistent) {
  TVSXMemoryStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  const std::string value = Text(kBlock + 500, 8);
  Append(stream, value.substr(0, kBlock + 200));
  stream.Flush();  // block 1 stored with 200 bytes
  Append(stream, value.substr(kBlock + 200));
  stream.SetSize(kBlock + 100);  // the stored copy is now out of date
  {
    TVSXMemoryStream copy;
    copy.Write(stored.Memory(), static_cast<std::int32_t>(stored.GetSize()));
    EXPECT_EQ(ReadAll(*Reopen(copy, stream.Descriptor())), value.substr(0, kBlock + 200))
        << "the value as last stored";
  }
  stream.Flush();
  EXPECT_EQ(ReadAll(*Reopen(stored, stream.Descriptor())), value.substr(0, kBlock + 100));
}

// A stream over which every write can be made to fail.
class RefusingStream : public TVSXMemoryStream {
 public:
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    return m_refuse ? 0 : TVSXMemoryStream::Write(buffer, count);
  }
  bool m_refuse = false;
};

// Flush reports a failure and keeps the held block: the value still reads
// back whole, and a later Flush stores it. A block that fails to store while
// a Write fills it leaves the value as it was before that block's share.
TEST(CompressedBLOBStreamTest, FailedStoreKeepsTheHeldBytes) {
  RefusingStream stored;
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib));
  const std::string value = Text(kBlock + 300, 6);
  Append(stream, value.substr(0, kBlock + 200));
  stored.m_refuse = true;
  Append(stream, value.substr(kBlock + 200, 50));
  EXPECT_EQ(NativeErrorOf([&] { stream.Flush(); }), 10100);
  EXPECT_EQ(stream.Descriptor().blockCount, 1);
  EXPECT_EQ(ReadAll(stream), value.substr(0, kBlock + 250));

  stream.Seek(0, 2);
  const std::string filler = Text(kBlock, 7);
  EXPECT_EQ(NativeErrorOf([&] { stream.Write(filler.data(), kBlock); }), 10100);
  EXPECT_EQ(stream.GetSize(), kBlock + 250) << "the failed block's share is not in the value";
  EXPECT_EQ(stream.Position(), kBlock + 250);

  stored.m_refuse = false;
  stream.Seek(0, 2);
  Append(stream, value.substr(kBlock + 250));
  stream.Flush();
  EXPECT_EQ(Bytes(stored, stream.Blocks().EndOfChain(0)), OnePieceBytes(Descriptor(kCompressionZlib), value));
  EXPECT_EQ(ReadAll(*Reopen(stored, stream)), value);
}

// The destructor stores what the owner did not flush, as a last resort.
TEST(CompressedBLOBStreamTest, DestructorFlushes) {
  TVSXMemoryStream stored;
  const std::string value = Text(kBlock + 10, 3);
  TVSXBLOBDescriptor d;
  {
    TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionBzip));
    Append(stream, value);
    d = stream.Descriptor();
  }
  d.blockCount = 2;
  d.uncompressedSize = kBlock + 10;
  EXPECT_EQ(ReadAll(*Reopen(stored, d)), value);
}

// A short value in a stream with large blocks holds only about what it
// needs, not a whole block.
TEST(CompressedBLOBStreamTest, HeldBlockGrowsWithTheValue) {
  TVSXMemoryStream stored;
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  TVSXCompressedBLOBStream stream(stored, true, Descriptor(kCompressionZlib, 64 << 20));
  for (int i = 0; i < 100; ++i) Append(stream, "0123456789");
  EXPECT_LT(EngineMemoryManager().AllocatedBytes() - before, 64 << 10);
  EXPECT_EQ(ReadAll(stream).size(), 1000u);
}

// Random appends, seeks, truncations, extensions, flushes and reads against a
// string model, with a reopen from the stored bytes now and then. At every
// flush the stored bytes are those of a one-piece write of the model; between
// flushes a copy of them opens consistently.
class CompressedBLOBStreamModelTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(CompressedBLOBStreamModelTest, MatchesStringModel) {
  std::mt19937 rng(77 + GetParam());
  const TVSXBLOBDescriptor d = Descriptor(GetParam(), 64, 1);
  TVSXMemoryStream stored;
  auto stream = std::make_unique<TVSXCompressedBLOBStream>(stored, true, d);
  std::string model;
  for (int step = 0; step < 400; ++step) {
    switch (rng() % 8) {
      case 0:
      case 1: {
        const std::string data = Text(rng() % 150 + 1, static_cast<unsigned>(rng()));
        stream->Seek(0, 2);
        Append(*stream, data);
        model += data;
        break;
      }
      case 2: {
        const std::size_t size = rng() % (model.size() + 100);
        stream->SetSize(static_cast<std::int64_t>(size));
        model.resize(size, '\0');
        break;
      }
      case 3: {
        const std::size_t gap = rng() % 70;
        stream->Seek(static_cast<std::int64_t>(model.size() + gap), 0);
        Append(*stream, "#");
        model += std::string(gap, '\0') + "#";
        break;
      }
      case 4:
        stream = Reopen(stored, *stream);
        break;
      case 5: {
        stream->Flush();
        ASSERT_EQ(stream->Descriptor().uncompressedSize, static_cast<std::int64_t>(model.size()));
        ASSERT_EQ(stream->Descriptor().blockCount, static_cast<std::int64_t>((model.size() + 63) / 64));
        ASSERT_EQ(Bytes(stored, stream->Blocks().EndOfChain(0)), OnePieceBytes(d, model)) << "step " << step;
        break;
      }
      case 6: {
        TVSXMemoryStream copy;
        copy.Write(stored.Memory(), static_cast<std::int32_t>(stored.GetSize()));
        const auto storedValue = ReadAll(*Reopen(copy, stream->Descriptor()));
        ASSERT_EQ(static_cast<std::int64_t>(storedValue.size()), stream->Descriptor().uncompressedSize);
        // Every stored block but the last is full and current.
        const std::size_t full =
            static_cast<std::size_t>(std::max<std::int64_t>(stream->Descriptor().blockCount - 1, 0)) * 64;
        ASSERT_EQ(storedValue.substr(0, full), model.substr(0, full)) << "step " << step;
        break;
      }
      default: {
        const std::size_t at = rng() % (model.size() + 10);
        std::string got(rng() % 200, '\0');
        stream->Seek(static_cast<std::int64_t>(at), 0);
        const std::int32_t n = stream->Read(got.data(), static_cast<std::int32_t>(got.size()));
        const std::string expected = at < model.size() ? model.substr(at, got.size()) : "";
        ASSERT_EQ(std::string(got.data(), n), expected) << "step " << step;
        break;
      }
    }
    ASSERT_EQ(stream->GetSize(), static_cast<std::int64_t>(model.size())) << "step " << step;
    ASSERT_NO_THROW(stream->CheckInvariants()) << "step " << step;
  }
  EXPECT_EQ(ReadAll(*stream), model);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, CompressedBLOBStreamModelTest,
                         ::testing::Values(kCompressionZlib, kCompressionBzip, kCompressionPPM));

}  // namespace
}  // namespace vsx
