// Compression and decompression throughput of each algorithm at levels 1, 6
// and 9 on 1 MiB of text-like and of random bytes (fixed seeds), so that
// later changes to the dispatch or the PPM coder can be compared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/storage/base/compression.h"

namespace {

constexpr std::int32_t kInputSize = 1 << 20;

const std::vector<std::uint8_t>& Input(bool random) {
  static const std::vector<std::uint8_t> text = [] {
    static const char* const kWords[] = {"Appointment ", "with ",     "Dr. ",   "Novak ", "on ",
                                         "Tuesday ",     "at ",       "9:15; ", "bring ", "the ",
                                         "insurance ",   "card.\r\n", "Call ",  "Eva "};
    std::mt19937 rng(42);
    std::vector<std::uint8_t> data;
    data.reserve(kInputSize);
    while (data.size() < static_cast<std::size_t>(kInputSize)) {
      for (const char* w = kWords[rng() % 14]; *w && data.size() < static_cast<std::size_t>(kInputSize);
           ++w) {
        data.push_back(static_cast<std::uint8_t>(*w));
      }
    }
    return data;
  }();
  static const std::vector<std::uint8_t> noise = [] {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(kInputSize);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    return data;
  }();
  return random ? noise : text;
}

// Arguments: algorithm, level, random (0 text-like, 1 random).
void BM_CompressBuffer(benchmark::State& state) {
  const auto algorithm = static_cast<std::uint8_t>(state.range(0));
  const auto level = static_cast<std::uint8_t>(state.range(1));
  const auto& input = Input(state.range(2) != 0);
  std::int32_t outSize = 0;
  for (auto _ : state) {
    vsx::HeapBuffer out;
    if (!vsx::CompressBuffer(algorithm, level, input.data(), kInputSize, out, outSize)) {
      state.SkipWithError("compression failed");
      break;
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * kInputSize);
  state.counters["ratio"] = static_cast<double>(outSize) / kInputSize;
}

void BM_DecompressBuffer(benchmark::State& state) {
  const auto algorithm = static_cast<std::uint8_t>(state.range(0));
  const auto level = static_cast<std::uint8_t>(state.range(1));
  const auto& input = Input(state.range(2) != 0);
  vsx::HeapBuffer packed;
  std::int32_t packedSize = 0;
  if (!vsx::CompressBuffer(algorithm, level, input.data(), kInputSize, packed, packedSize)) {
    state.SkipWithError("compression failed");
    return;
  }
  for (auto _ : state) {
    vsx::HeapBuffer out;
    std::int32_t outSize = kInputSize;
    if (!vsx::DecompressBuffer(algorithm, packed.get(), packedSize, outSize, out) || outSize != kInputSize) {
      state.SkipWithError("decompression failed");
      break;
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * kInputSize);
}

void Levels(benchmark::internal::Benchmark* b) {
  b->ArgNames({"alg", "level", "random"});
  for (int algorithm = 1; algorithm <= 3; ++algorithm) {
    for (int level : {1, 6, 9}) {
      for (int random : {0, 1}) b->Args({algorithm, level, random});
    }
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CompressBuffer)->Apply(Levels);
BENCHMARK(BM_DecompressBuffer)->Apply(Levels);

}  // namespace
