// Page encipherment per cipher index on 4096-byte pages, as the database file
// does it (a new keyed cipher per page), beside the chaining alone on an
// already keyed cipher, to show what the per-page keying costs.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/storage/base/cipher_registry.h"
#include "engine/storage/base/page_coder.h"

namespace {

constexpr std::size_t kPageSize = 4096;

std::vector<std::byte> PageBytes() {
  std::vector<std::byte> page(kPageSize);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::byte>(i * 31 + 7);
  return page;
}

void BM_PageCoderEncipher(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  auto page = PageBytes();
  for (auto _ : state) {
    const bool ok = vsx::CodeBuffer(index, "bench password", page, vsx::TVSXCoderDirection::Encipher);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageSize));
  state.SetLabel(std::string(vsx::CryptoAlgorithmNames[index]));
}
BENCHMARK(BM_PageCoderEncipher)->DenseRange(0, vsx::kCryptoAlgorithmCount - 1);

void BM_PageCoderDecipher(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  auto page = PageBytes();
  for (auto _ : state) {
    const bool ok = vsx::CodeBuffer(index, "bench password", page, vsx::TVSXCoderDirection::Decipher);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageSize));
  state.SetLabel(std::string(vsx::CryptoAlgorithmNames[index]));
}
BENCHMARK(BM_PageCoderDecipher)->DenseRange(0, vsx::kCryptoAlgorithmCount - 1);

void BM_ChainingOnlyEncipher(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  auto cipher = vsx::CreateCipher(index, "bench password");
  auto page = PageBytes();
  for (auto _ : state) {
    cipher->EncipherBuffer(page);
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageSize));
  state.SetLabel(std::string(vsx::CryptoAlgorithmNames[index]));
}
BENCHMARK(BM_ChainingOnlyEncipher)->DenseRange(0, vsx::kCryptoAlgorithmCount - 1);

}  // namespace
