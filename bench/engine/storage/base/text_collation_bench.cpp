// The collation and the LIKE matcher on the engine's hot paths (index keys,
// WHERE filters), 8-bit and wide, with and without case. Each iteration is one
// call; "s_per_1M_calls" is the time for a million calls. A bytewise compare
// of the same texts is the yardstick for the collation.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/text_match.h"
#include "platform/code_page.h"
#include "platform/collation.h"

namespace {

// Names as an organiser holds them: mixed case, some accents, shared prefixes.
std::vector<std::string> NarrowTexts() {
  std::mt19937 rng(20070315);
  const std::vector<std::string> stems = {"Anderson",  "anders",  "B\xE9rard", "Bernard",
                                          "M\xFCller", "Mueller", "Smith",     "smythe",
                                          "\xC9lise",  "Elise",   "Zo\xEB",    "Zoe"};
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    std::string t = stems[rng() % stems.size()];
    t += ' ';
    t += stems[rng() % stems.size()];
    t += std::to_string(rng() % 100);
    texts.push_back(t);
  }
  return texts;
}

std::vector<std::u16string> WideTexts() {
  std::vector<std::u16string> out;
  for (const std::string& t : NarrowTexts()) out.push_back(platform::Cp1252ToUtf16(t));
  return out;
}

void AddPerMillion(benchmark::State& state) {
  state.counters["s_per_1M_calls"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollateA(benchmark::State& state) {
  const auto texts = NarrowTexts();
  const bool ignoreCase = state.range(0) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::CollateA(texts[i & 1023], texts[(i + 1) & 1023], ignoreCase));
    ++i;
  }
  AddPerMillion(state);
}
BENCHMARK(BM_CollateA)->Arg(0)->Arg(1);

void BM_CollateW(benchmark::State& state) {
  const auto texts = WideTexts();
  const bool ignoreCase = state.range(0) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::CollateW(texts[i & 1023], texts[(i + 1) & 1023], ignoreCase));
    ++i;
  }
  AddPerMillion(state);
}
BENCHMARK(BM_CollateW)->Arg(0)->Arg(1);

// Texts equal but for case: every level is walked.
void BM_CollateA_CaseOnlyDifference(benchmark::State& state) {
  const std::string a = "Anderson B\xE9rard Smith 42", b = "anderson b\xE9rard smith 42";
  for (auto _ : state) benchmark::DoNotOptimize(platform::CollateA(a, b, false));
  AddPerMillion(state);
}
BENCHMARK(BM_CollateA_CaseOnlyDifference);

void BM_BytewiseCompareYardstick(benchmark::State& state) {
  const auto texts = NarrowTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(texts[i & 1023].compare(texts[(i + 1) & 1023]));
    ++i;
  }
  AddPerMillion(state);
}
BENCHMARK(BM_BytewiseCompareYardstick);

const char* const kPatterns[] = {"And%", "%smith%", "_l%se%", "%9"};

void BM_MatchLikePattern(benchmark::State& state) {
  const auto texts = NarrowTexts();
  const bool ignoreCase = state.range(0) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vsx::MatchLikePattern(texts[i & 1023], kPatterns[i & 3], false, 0, ignoreCase));
    ++i;
  }
  AddPerMillion(state);
}
BENCHMARK(BM_MatchLikePattern)->Arg(0)->Arg(1);

void BM_MatchLikePatternW(benchmark::State& state) {
  const auto texts = WideTexts();
  std::vector<std::u16string> patterns;
  for (const char* p : kPatterns) patterns.push_back(platform::Cp1252ToUtf16(p));
  const bool ignoreCase = state.range(0) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vsx::MatchLikePatternW(texts[i & 1023], patterns[i & 3], false, 0, ignoreCase));
    ++i;
  }
  AddPerMillion(state);
}
BENCHMARK(BM_MatchLikePatternW)->Arg(0)->Arg(1);

}  // namespace
