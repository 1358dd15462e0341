// CompareValueBuffers per million calls: same-type integers (the B-tree and
// sort path), mixed types (a conversion per call), and 8-bit and wide texts
// through the collation; a plain integer comparison is the yardstick.
#include <benchmark/benchmark.h>

#include "bench/engine/sql/values/value_bench_util.h"
#include "engine/sql/values/compare_values.h"
#include "engine/storage/base/sql_types.h"

namespace {

using vsx::bench::kBatch;
using vsx::bench::ReportPerMillion;
using vsx::bench::Values;

void BM_CompareIntegerYardstick(benchmark::State& state) {
  std::vector<std::int64_t> a(kBatch), b(kBatch);
  auto va = Values(vsx::btInteger, 1), vb = Values(vsx::btInteger, 2);
  for (int i = 0; i < kBatch; ++i) {
    a[i] = vsx::LoadIntegerValue(vsx::btInteger, va[i]->Data());
    b[i] = vsx::LoadIntegerValue(vsx::btInteger, vb[i]->Data());
  }
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(a[i] < b[i] ? 1 : (b[i] < a[i] ? 2 : 0));
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_CompareIntegerYardstick);

void CompareBatch(benchmark::State& state, std::uint8_t type1, std::uint8_t type2, bool caseInsensitive) {
  auto a = Values(type1, 1), b = Values(type2, 2);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(vsx::CompareValueBuffers(a[i]->Data(), b[i]->Data(), type1, type2, false,
                                                        false, -1, caseInsensitive));
    }
  }
  ReportPerMillion(state);
}

void BM_CompareIntegers(benchmark::State& state) {
  CompareBatch(state, vsx::btInteger, vsx::btInteger, false);
}
BENCHMARK(BM_CompareIntegers);
void BM_CompareLargeints(benchmark::State& state) {
  CompareBatch(state, vsx::btLargeint, vsx::btLargeint, false);
}
BENCHMARK(BM_CompareLargeints);
void BM_CompareDoubles(benchmark::State& state) {
  CompareBatch(state, vsx::btFloat, vsx::btFloat, false);
}
BENCHMARK(BM_CompareDoubles);
void BM_CompareIntegerWithDouble(benchmark::State& state) {
  CompareBatch(state, vsx::btInteger, vsx::btFloat, false);
}
BENCHMARK(BM_CompareIntegerWithDouble);
void BM_CompareStrings(benchmark::State& state) {
  CompareBatch(state, vsx::btString, vsx::btString, false);
}
BENCHMARK(BM_CompareStrings);
void BM_CompareStringsIgnoringCase(benchmark::State& state) {
  CompareBatch(state, vsx::btString, vsx::btString, true);
}
BENCHMARK(BM_CompareStringsIgnoringCase);
void BM_CompareWideStrings(benchmark::State& state) {
  CompareBatch(state, vsx::btWideString, vsx::btWideString, false);
}
BENCHMARK(BM_CompareWideStrings);

}  // namespace
