// ConvertValueInto and the typed value's accessors and arithmetic per
// million calls; std::to_chars and std::strtod are the yardsticks for the
// number texts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>

#include "bench/engine/sql/values/value_bench_util.h"
#include "engine/sql/values/convert_value.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"

namespace {

using vsx::bench::kBatch;
using vsx::bench::ReportPerMillion;
using vsx::bench::Values;

void ConvertBatch(benchmark::State& state, std::uint8_t source, std::uint8_t target,
                  const std::vector<std::unique_ptr<vsx::TVSXValueBytes>>& values) {
  vsx::TVSXValueBytes out;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      vsx::ConvertValueInto(values[i]->Data(), values[i]->Size(), source, target, out);
      benchmark::DoNotOptimize(out.Data());
    }
  }
  ReportPerMillion(state);
}

void BM_ConvertIntegerToLargeint(benchmark::State& state) {
  ConvertBatch(state, vsx::btInteger, vsx::btLargeint, Values(vsx::btInteger, 3));
}
BENCHMARK(BM_ConvertIntegerToLargeint);

void BM_ConvertIntegerToDouble(benchmark::State& state) {
  ConvertBatch(state, vsx::btInteger, vsx::btFloat, Values(vsx::btInteger, 3));
}
BENCHMARK(BM_ConvertIntegerToDouble);

void BM_ConvertIntegerToString(benchmark::State& state) {
  ConvertBatch(state, vsx::btInteger, vsx::btString, Values(vsx::btInteger, 3));
}
BENCHMARK(BM_ConvertIntegerToString);

void BM_IntegerToTextYardstick(benchmark::State& state) {
  auto values = Values(vsx::btInteger, 3);
  char buffer[24];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      auto r = std::to_chars(buffer, buffer + sizeof buffer,
                             vsx::LoadIntegerValue(vsx::btInteger, values[i]->Data()));
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_IntegerToTextYardstick);

std::vector<std::unique_ptr<vsx::TVSXValueBytes>> NumberTexts() {
  auto doubles = Values(vsx::btFloat, 4);
  std::vector<std::unique_ptr<vsx::TVSXValueBytes>> texts;
  for (auto& d : doubles) {
    auto t = std::make_unique<vsx::TVSXValueBytes>();
    t->AssignAnsi(std::to_string(static_cast<double>(vsx::LoadFloatValue(vsx::btFloat, d->Data()))));
    texts.push_back(std::move(t));
  }
  return texts;
}

void BM_ConvertStringToDouble(benchmark::State& state) {
  ConvertBatch(state, vsx::btString, vsx::btFloat, NumberTexts());
}
BENCHMARK(BM_ConvertStringToDouble);

void BM_TextToDoubleYardstick(benchmark::State& state) {
  auto texts = NumberTexts();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(std::strtod(reinterpret_cast<const char*>(texts[i]->Data()), nullptr));
    }
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_TextToDoubleYardstick);

void BM_ConvertDoubleToString(benchmark::State& state) {
  ConvertBatch(state, vsx::btFloat, vsx::btString, Values(vsx::btFloat, 4));
}
BENCHMARK(BM_ConvertDoubleToString);

void BM_ConvertStringToDate(benchmark::State& state) {
  std::vector<std::unique_ptr<vsx::TVSXValueBytes>> texts;
  for (int i = 0; i < kBatch; ++i) {
    auto t = std::make_unique<vsx::TVSXValueBytes>();
    t->AssignAnsi("20" + std::to_string(10 + i % 80) + "-0" + std::to_string(1 + i % 9) + "-1" +
                  std::to_string(i % 10));
    texts.push_back(std::move(t));
  }
  ConvertBatch(state, vsx::btString, vsx::btDate, texts);
}
BENCHMARK(BM_ConvertStringToDate);

void BM_VariantSetAndGetInteger(benchmark::State& state) {
  vsx::TVSXVariant v(vsx::btInteger);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      v.SetAsInteger(i);
      benchmark::DoNotOptimize(v.GetAsInteger());
    }
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_VariantSetAndGetInteger);

void BM_VariantAddIntegers(benchmark::State& state) {
  vsx::TVSXVariant sum(vsx::btInteger), one(vsx::btInteger);
  one.SetAsInteger(1);
  sum.SetAsInteger(0);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sum.Add(one);
    benchmark::DoNotOptimize(sum.Data());
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_VariantAddIntegers);

}  // namespace
