#include "engine/storage/btree/entry_sorter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <queue>

#include "engine/storage/base/file_stream.h"
#include "engine/storage/base/stream_exact.h"

namespace vsx {

namespace {

constexpr std::size_t kDefaultMemoryBound = std::size_t{64} << 20;
constexpr std::size_t kMinEntriesPerRun = 64;
// Bytes each run reads ahead while the runs are merged.
constexpr std::size_t kRunReadBytes = std::size_t{64} << 10;
// Bytes of entries sorted together before the slices are merged.
constexpr std::size_t kSliceBytes = std::size_t{256} << 10;
// Native codes of the temporary sort file's writes and reads.
constexpr int kSortWriteError = 20340;
constexpr int kSortReadError = 20350;

std::atomic<std::size_t> g_memoryBound{0};

}  // namespace

void TVSXEntrySorter::SetMemoryBound(std::size_t bytes) noexcept {
  g_memoryBound.store(bytes, std::memory_order_relaxed);
}

std::size_t TVSXEntrySorter::MemoryBound() noexcept {
  const std::size_t bound = g_memoryBound.load(std::memory_order_relaxed);
  return bound == 0 ? kDefaultMemoryBound : bound;
}

// One run on the file, read ahead in blocks.
class TVSXEntrySorter::TRunReader {
 public:
  TRunReader(TVSXFileStream& file, const TRun& run, std::size_t entrySize)
      : m_file(file), m_entrySize(entrySize), m_next(run.Offset), m_left(run.Count) {
    m_perBlock = std::max<std::size_t>(1, kRunReadBytes / entrySize);
    Fill();
  }
  const std::byte* Current() const noexcept { return m_block.data() + m_at * m_entrySize; }
  bool AtEnd() const noexcept { return m_at >= m_inBlock; }
  void Step() {
    if (++m_at >= m_inBlock) Fill();
  }

 private:
  void Fill() {
    m_at = 0;
    m_inBlock = static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(m_perBlock)));
    if (m_inBlock == 0) return;
    const std::size_t bytes = m_inBlock * m_entrySize;
    m_block.resize(bytes);
    SeekStreamExact(m_file, kSortReadError, m_next);
    ReadStreamExact(m_block.data(), static_cast<std::int32_t>(bytes), m_file, kSortReadError);
    m_next += static_cast<std::int64_t>(bytes);
    m_left -= static_cast<std::int64_t>(m_inBlock);
  }

  TVSXFileStream& m_file;
  std::size_t m_entrySize;
  std::size_t m_perBlock = 1;
  std::int64_t m_next;
  std::int64_t m_left;
  std::vector<std::byte> m_block;
  std::size_t m_inBlock = 0;
  std::size_t m_at = 0;
};

TVSXEntrySorter::TVSXEntrySorter(std::size_t entrySize, TOrder order)
    : m_entrySize(std::max<std::size_t>(entrySize, 1)), m_order(std::move(order)) {
  // Each entry held costs its bytes twice (held, and sorted) and a pointer.
  m_entriesPerChunk = std::max(kMinEntriesPerRun, MemoryBound() / (2 * m_entrySize + sizeof(void*)));
}

TVSXEntrySorter::~TVSXEntrySorter() = default;

void TVSXEntrySorter::Add(const std::byte* entry) {
  if (m_inChunk == m_entriesPerChunk) WriteRun();
  const std::size_t end = (m_inChunk + 1) * m_entrySize;
  if (m_chunk.size() < end) {
    // Grows by doubling up to the chunk's bound, never past it.
    m_chunk.resize(std::min(std::max(end, m_chunk.size() * 2), m_entriesPerChunk * m_entrySize));
  }
  std::memcpy(m_chunk.data() + m_inChunk * m_entrySize, entry, m_entrySize);
  ++m_inChunk;
  ++m_count;
}

void TVSXEntrySorter::VisitInMemory(const TVisitor& visit) {
  // Sorted in slices that fit the processor's cache, each copied out in
  // order, then merged: sorting pointers to the whole buffer at once makes
  // nearly every comparison a cache miss.
  const std::size_t perSlice = std::max<std::size_t>(kMinEntriesPerRun, kSliceBytes / m_entrySize);
  std::vector<std::byte> sorted(m_inChunk * m_entrySize);
  std::vector<const std::byte*> order;
  std::vector<TSlice> slices;
  for (std::size_t first = 0; first < m_inChunk; first += perSlice) {
    const std::size_t count = std::min(perSlice, m_inChunk - first);
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = m_chunk.data() + (first + i) * m_entrySize;
    std::sort(order.begin(), order.end(), [&](const std::byte* a, const std::byte* b) { return m_order(a, b) < 0; });
    std::byte* to = sorted.data() + first * m_entrySize;
    for (const std::byte* entry : order) {
      std::memcpy(to, entry, m_entrySize);
      to += m_entrySize;
    }
    slices.push_back({sorted.data() + first * m_entrySize, sorted.data() + (first + count) * m_entrySize});
  }
  if (slices.size() == 1) {
    for (const std::byte* at = slices[0].At; at != slices[0].End; at += m_entrySize) visit(at);
    return;
  }
  auto later = [&](std::size_t a, std::size_t b) { return m_order(slices[a].At, slices[b].At) > 0; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
  for (std::size_t i = 0; i < slices.size(); ++i) heads.push(i);
  while (!heads.empty()) {
    const std::size_t slice = heads.top();
    heads.pop();
    visit(slices[slice].At);
    slices[slice].At += m_entrySize;
    if (slices[slice].At != slices[slice].End) heads.push(slice);
  }
}

void TVSXEntrySorter::WriteRun() {
  if (m_inChunk == 0) return;
  if (!m_file) m_file = TVSXFileStream::CreateTemporary();
  // Written through a block so the file sees few large writes.
  std::vector<std::byte> block;
  block.reserve(kRunReadBytes + m_entrySize);
  SeekStreamExact(*m_file, kSortWriteError, m_fileSize);
  auto flush = [&] {
    WriteStreamExact(block.data(), static_cast<std::int32_t>(block.size()), *m_file, kSortWriteError);
    block.clear();
  };
  VisitInMemory([&](const std::byte* entry) {
    block.insert(block.end(), entry, entry + m_entrySize);
    if (block.size() >= kRunReadBytes) flush();
  });
  if (!block.empty()) flush();
  m_runs.push_back({m_fileSize, static_cast<std::int64_t>(m_inChunk)});
  m_fileSize += static_cast<std::int64_t>(m_inChunk * m_entrySize);
  m_inChunk = 0;
}

void TVSXEntrySorter::Visit(const TVisitor& visit) {
  if (m_runs.empty()) {
    VisitInMemory(visit);
    return;
  }
  WriteRun();
  m_chunk = {};
  std::vector<std::unique_ptr<TRunReader>> readers;
  readers.reserve(m_runs.size());
  for (const TRun& run : m_runs) readers.push_back(std::make_unique<TRunReader>(*m_file, run, m_entrySize));
  // The run with the smallest current entry on top.
  auto later = [&](std::size_t a, std::size_t b) { return m_order(readers[a]->Current(), readers[b]->Current()) > 0; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
  for (std::size_t i = 0; i < readers.size(); ++i)
    if (!readers[i]->AtEnd()) heads.push(i);
  while (!heads.empty()) {
    const std::size_t run = heads.top();
    heads.pop();
    visit(readers[run]->Current());
    readers[run]->Step();
    if (!readers[run]->AtEnd()) heads.push(run);
  }
}

}  // namespace vsx
