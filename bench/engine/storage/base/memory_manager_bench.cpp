// The guarded allocate/free pair against plain malloc/free, across the block
// sizes the engine uses (record buffers to page images).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/storage/base/memory_manager.h"

namespace {

void BM_EngineGetFree(benchmark::State& state) {
  vsx::TVSXMemoryManager& mm = vsx::EngineMemoryManager();
  const auto size = static_cast<std::int64_t>(state.range(0));
  for (auto _ : state) {
    void* p = mm.GetMem(size);
    benchmark::DoNotOptimize(p);
    mm.FreeAndNillMem(p);
  }
}
BENCHMARK(BM_EngineGetFree)->Arg(16)->Arg(512)->Arg(4096)->Arg(65536);

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(512)->Arg(4096)->Arg(65536);

}  // namespace
