// Page writes and reads through the database file (plain and enciphered),
// against bare pwrite/pread of the same bytes; and the cost of one byte-range
// lock and unlock pair, the engine's unit of multi-process coordination.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/storage/file/database_file.h"
#include "engine/storage/file/page_codec.h"
#include "engine/storage/file/page_header.h"

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::int64_t kPages = 256;

std::string ScratchName() {
  std::string pattern = "/tmp/VSXbenchXXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  return pattern;
}

std::vector<std::byte> SamplePage() {
  std::vector<std::byte> page(kPageSize, std::byte{0});
  vsx::InitPageHeader(page);
  for (std::size_t i = 40; i < page.size(); ++i) page[i] = static_cast<std::byte>(i * 13);
  return page;
}

void BM_PageWriteRead(benchmark::State& state) {
  const std::string name = ScratchName();
  vsx::TVSXDatabaseFile file;
  file.CreateFile(name);
  const vsx::TVSXPageCipherKey key{state.range(0) != 0, 0, "benchmark password"};
  std::vector<std::byte> page = SamplePage();
  std::int64_t pageNo = 0;
  for (auto _ : state) {
    const std::int64_t position = 380 + pageNo * static_cast<std::int64_t>(kPageSize);
    vsx::WritePage(file, position, page, static_cast<std::int32_t>(pageNo), key, {});
    vsx::ReadPage(file, position, page, static_cast<std::int32_t>(pageNo), key, {});
    pageNo = (pageNo + 1) % kPages;
  }
  file.CloseFile();
  ::unlink(name.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPageSize) * 2);
}
BENCHMARK(BM_PageWriteRead)->Arg(0)->Arg(1);

void BM_RawPwritePread(benchmark::State& state) {
  const std::string name = ScratchName();
  const int fd = ::open(name.c_str(), O_RDWR);
  std::vector<std::byte> page = SamplePage();
  std::int64_t pageNo = 0;
  for (auto _ : state) {
    const off_t position = 380 + pageNo * static_cast<off_t>(kPageSize);
    benchmark::DoNotOptimize(::pwrite(fd, page.data(), page.size(), position));
    benchmark::DoNotOptimize(::pread(fd, page.data(), page.size(), position));
    pageNo = (pageNo + 1) % kPages;
  }
  ::close(fd);
  ::unlink(name.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPageSize) * 2);
}
BENCHMARK(BM_RawPwritePread);

void BM_LockUnlockByte(benchmark::State& state) {
  const std::string name = ScratchName();
  vsx::TVSXDatabaseFile file;
  file.OpenFile(name, vsx::kAccessReadWrite, vsx::kShareReadWrite);
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.LockByte(1, 360));
    benchmark::DoNotOptimize(file.UnlockByte(1, 360));
  }
  file.CloseFile();
  ::unlink(name.c_str());
}
BENCHMARK(BM_LockUnlockByte);

}  // namespace
