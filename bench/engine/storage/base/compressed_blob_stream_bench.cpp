// Write and read throughput of a compressed BLOB value of text-like bytes
// over an in-memory stored stream, per algorithm at level 6 (default block
// size 1 MiB).
//  * Write: 1 MiB and 4 MiB values in 64 KiB pieces against one piece
//    (1 MiB pieces for 4 MiB), flushed at the end as the table layer does.
//    Pieces fill the partial last block in memory, so both should cost about
//    one compression per block; the gap between them is the cost of piecing.
//  * Read: a block at a time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/base/memory_stream.h"

namespace {

constexpr std::int32_t kMaxValueSize = 4 << 20;

const std::vector<char>& Value() {
  static const std::vector<char> value = [] {
    static const char* const kWords[] = {"note ",    "about ", "the ",     "project ",
                                         "review, ", "due ",   "Friday.\n"};
    std::mt19937 rng(5);
    std::vector<char> data;
    data.reserve(kMaxValueSize);
    while (data.size() < static_cast<std::size_t>(kMaxValueSize)) {
      for (const char* w = kWords[rng() % 7]; *w && data.size() < static_cast<std::size_t>(kMaxValueSize);
           ++w) {
        data.push_back(*w);
      }
    }
    return data;
  }();
  return value;
}

vsx::TVSXBLOBDescriptor NewDescriptor(std::uint8_t algorithm) {
  vsx::TVSXBLOBDescriptor d;
  d.algorithm = algorithm;
  d.mode = 6;
  return d;
}

void WriteValue(vsx::TVSXCompressedBLOBStream& stream, std::int32_t size, std::int32_t piece) {
  const auto& value = Value();
  for (std::int32_t at = 0; at < size; at += piece)
    stream.Write(value.data() + at, std::min(piece, size - at));
  stream.Flush();
}

// Args: algorithm, value size, piece size.
void BM_CompressedBLOBWrite(benchmark::State& state) {
  const auto algorithm = static_cast<std::uint8_t>(state.range(0));
  const auto size = static_cast<std::int32_t>(state.range(1));
  const auto piece = static_cast<std::int32_t>(state.range(2));
  for (auto _ : state) {
    vsx::TVSXMemoryStream stored;
    vsx::TVSXCompressedBLOBStream stream(stored, true, NewDescriptor(algorithm));
    WriteValue(stream, size, piece);
    benchmark::DoNotOptimize(stored.Memory());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_CompressedBLOBRead(benchmark::State& state) {
  const auto algorithm = static_cast<std::uint8_t>(state.range(0));
  vsx::TVSXMemoryStream stored;
  vsx::TVSXBLOBDescriptor descriptor;
  {
    vsx::TVSXCompressedBLOBStream writer(stored, true, NewDescriptor(algorithm));
    WriteValue(writer, kMaxValueSize, 1 << 20);
    descriptor = writer.Descriptor();
  }
  for (auto _ : state) {
    stored.Seek(0, 0);
    vsx::TVSXCompressedBLOBStream reader(stored, false, descriptor);
    // Whole blocks at a time: a 64 KiB read would decompress its 1 MiB block
    // again for every piece, which is the cost callers avoid.
    std::vector<char> block(
        static_cast<std::size_t>(descriptor.blockSize > 0 ? descriptor.blockSize : 1 << 20));
    while (reader.Read(block.data(), static_cast<std::int32_t>(block.size())) > 0) {
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(state.iterations() * kMaxValueSize);
}

BENCHMARK(BM_CompressedBLOBWrite)
    ->ArgNames({"alg", "size", "piece"})
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 20}, {64 << 10, 1 << 20}})
    ->ArgsProduct({{0, 1, 2, 3}, {4 << 20}, {64 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedBLOBRead)
    ->ArgName("alg")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
