// Shared set-up of the value benchmarks: 1000 prepared operands per
// iteration, and a counter that reports seconds per million calls.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/values/value_bytes.h"

namespace vsx::bench {

inline constexpr int kBatch = 1000;

inline void ReportPerMillion(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["s_per_million_calls"] =
      benchmark::Counter(static_cast<double>(kBatch) / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// kBatch values of one type, from a fixed seed.
inline std::vector<std::unique_ptr<TVSXValueBytes>> Values(std::uint8_t type, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::unique_ptr<TVSXValueBytes>> values;
  for (int i = 0; i < kBatch; ++i) {
    auto v = std::make_unique<TVSXValueBytes>();
    const std::uint64_t r = rng();
    switch (type) {
      case 3:
        v->AssignAnsi("Name " + std::to_string(r % 100000));
        break;
      case 4:
        v->AssignWide(u"Name " + std::u16string(1, static_cast<char16_t>(u'a' + r % 26)));
        break;
      case 13:
        StoreFloatValue(type, v->Allocate(8), static_cast<long double>(r % 1000000) / 7);
        break;
      default:
        StoreIntegerValue(type, v->Allocate(8), static_cast<std::int64_t>(r % 2000000) - 1000000);
        break;
    }
    values.push_back(std::move(v));
  }
  return values;
}

}  // namespace vsx::bench
