// Page reads and writes through the page cache of a database file, and the
// cost of one commit of 1, 10 and 100 pages with and without the two flushes
// that order it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/file/disk_page_manager.h"

namespace {

constexpr std::uint16_t kPageSize = 4096;

class BenchFile {
 public:
  explicit BenchFile(int pages, bool flush) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zlvbenchXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    pm.SetFlushOnCommit(flush);
    pm.CreateFile((m_dir / "bench.vsx").string(), {}, 8, kPageSize);
    for (int i = 0; i < pages; ++i) {
      vsx::TVSXPage& page = pm.AddPage(0, 10);
      std::memset(page.ChangeData(), i & 0xFF, static_cast<std::size_t>(page.GetDataSize()));
      pageNos.push_back(page.PageNo());
      pm.ReleasePage(page);
    }
    pm.ApplyChanges(0);
  }
  ~BenchFile() {
    pm.Close();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  vsx::TVSXDiskPageManager pm;
  std::vector<std::int32_t> pageNos;

 private:
  std::filesystem::path m_dir;
};

// Random page reads; range(0) is the cache size in pages (1000 holds the whole
// file, 16 sends most reads to the file).
void BM_PageRead(benchmark::State& state) {
  BenchFile file(512, false);
  file.pm.SetMaxCachedPages(static_cast<std::int32_t>(state.range(0)));
  std::mt19937 rng(7);
  for (auto _ : state) {
    const std::int32_t pageNo = file.pageNos[rng() % file.pageNos.size()];
    vsx::TVSXPage& page = file.pm.GetPage(0, pageNo, false, 10);
    benchmark::DoNotOptimize(page.GetData()[0]);
    file.pm.ReleasePage(page);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPageSize);
}
BENCHMARK(BM_PageRead)->Arg(1000)->Arg(16);

// Changing pages through the cache and writing them in commits of 64 pages,
// without flushes: the write path's own cost.
void BM_PageWrite(benchmark::State& state) {
  BenchFile file(512, false);
  std::mt19937 rng(11);
  int pending = 0;
  for (auto _ : state) {
    const std::int32_t pageNo = file.pageNos[rng() % file.pageNos.size()];
    vsx::TVSXPage& page = file.pm.GetPage(0, pageNo, false, 10);
    page.ChangeData()[0] = static_cast<std::byte>(rng());
    page.SetModified(true);
    file.pm.ReleasePage(page);
    if (++pending == 64) {
      file.pm.ApplyChanges(0);
      pending = 0;
    }
  }
  file.pm.ApplyChanges(0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPageSize);
}
BENCHMARK(BM_PageWrite);

// One commit of range(0) changed pages; range(1) = 1 with the two flushes.
void BM_Commit(benchmark::State& state) {
  const auto pages = static_cast<int>(state.range(0));
  BenchFile file(pages, state.range(1) != 0);
  std::uint8_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++value;
    for (std::int32_t pageNo : file.pageNos) {
      vsx::TVSXPage& page = file.pm.GetPage(0, pageNo, false, 10);
      page.ChangeData()[0] = std::byte{value};
      page.SetModified(true);
      file.pm.ReleasePage(page);
    }
    state.ResumeTiming();
    file.pm.ApplyChanges(0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pages);
}
BENCHMARK(BM_Commit)->ArgsProduct({{1, 10, 100}, {0, 1}})->ArgNames({"pages", "flush"})->UseRealTime();

}  // namespace
