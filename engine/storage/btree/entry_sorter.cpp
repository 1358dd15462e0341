/*
 * Sorts fixed-size entries by an external merge. Add fills blocks and sorts each full one before
 * starting the next; when a chunk of blocks is full, WriteRun drains it to the file as one sorted
 * run. VisitInMemory merges the blocks and serves both as the source of each run and as the whole
 * output when no run was written. Otherwise Visit merges the runs through one reader each. Sorting
 * and both merges rank entries through Compare, so blocks, runs and output agree on one order.
 */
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
// Bytes of a block of entries, sorted together while it is in the cache.
constexpr std::size_t kSliceBytes = std::size_t{256} << 10;
// Native codes of the temporary sort file's writes and reads.
constexpr int kSortWriteError = 20340;
constexpr int kSortReadError = 20350;

// Zero stands for the default bound.
std::atomic<std::size_t> g_memoryBound{0};

}  // namespace

void TVSXEntrySorter::SetMemoryBound(std::size_t bytes) noexcept {
  // Relaxed order is enough, as no other data is published along with the bound.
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
    // At least one entry, even if it is larger than the read size; entries of 24 bytes give 65536
    // / 24 = 2730 per block.
    m_perBlock = std::max<std::size_t>(1, kRunReadBytes / entrySize);
    // Filled at once, so Current is usable before the first Step unless the run is empty.
    Fill();
  }
  const std::byte* Current() const noexcept { return m_block.data() + m_at * m_entrySize; }
  bool AtEnd() const noexcept { return m_at >= m_inBlock; }
  void Step() {
    // A refill overwrites the block, so a pointer from Current holds only until the next Step.
    if (++m_at >= m_inBlock) Fill();
  }

 private:
  void Fill() {
    m_at = 0;
    m_inBlock = static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(m_perBlock)));
    // Nothing left: both counters are zero, which is what AtEnd reports as the end.
    if (m_inBlock == 0) return;
    const std::size_t bytes = m_inBlock * m_entrySize;
    m_block.resize(bytes);
    // The readers share one file and its position, so each must seek to its own place before
    // reading.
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

TVSXEntrySorter::TVSXEntrySorter(std::size_t entrySize, TOrder order, std::size_t keyWords)
    : m_entrySize(std::max<std::size_t>(entrySize, 1)),
      m_order(std::move(order)),
      m_keyWords(std::min(keyWords, m_entrySize / sizeof(std::uint64_t))) {
  // Each entry held costs its bytes and, while its block is sorted, a pointer.
  m_entriesPerChunk = std::max(kMinEntriesPerRun, MemoryBound() / (m_entrySize + sizeof(void*)));
  // With 24-byte entries, 8-byte pointers and the default bound, a chunk holds 67108864 / 32 =
  // 2097152 entries and a block 262144 / 24 = 10922. The outer minimum keeps a block from
  // exceeding a small chunk.
  m_entriesPerBlock = std::min(m_entriesPerChunk, std::max<std::size_t>(kMinEntriesPerRun, kSliceBytes / m_entrySize));
}

TVSXEntrySorter::~TVSXEntrySorter() = default;

void TVSXEntrySorter::Add(const std::byte* entry) {
  // Tested before storing, so a chunk that is exactly full goes to the file only when a further
  // entry arrives.
  if (m_inChunk == m_entriesPerChunk) WriteRun();
  if (m_blocks.empty() || m_blocks.back().Count == m_entriesPerBlock) {
    // Only full blocks are sorted here; the last one waits for VisitInMemory.
    if (!m_blocks.empty()) SortBlock(m_blocks.back());
    m_blocks.reserve(m_blocks.size() + 1);
    TBlock block;
    // The first block grows by doubling (a small index needs little); the
    // others are allocated whole.
    if (!m_blocks.empty()) block.Bytes.resize(m_entriesPerBlock * m_entrySize);
    m_blocks.push_back(std::move(block));
  }
  TBlock& block = m_blocks.back();
  // Count, not the size of Bytes, tells how many entries are valid, since the buffer may be
  // larger.
  const std::size_t end = (block.Count + 1) * m_entrySize;
  if (block.Bytes.size() < end)
    block.Bytes.resize(std::min(std::max(end, block.Bytes.size() * 2), m_entriesPerBlock * m_entrySize));
  std::memcpy(block.Bytes.data() + block.Count * m_entrySize, entry, m_entrySize);
  ++block.Count;
  ++m_inChunk;
  ++m_count;
}

int TVSXEntrySorter::Compare(const std::byte* a, const std::byte* b) const {
  // Words are copied out with memcpy because an entry need not be aligned for 64-bit access.
  for (std::size_t w = 0; w < m_keyWords; ++w) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + w * sizeof x, sizeof x);
    std::memcpy(&y, b + w * sizeof y, sizeof y);
    if (x != y) return x < y ? -1 : 1;
  }
  return m_order(a, b);
}

void TVSXEntrySorter::SortBlock(TBlock& block) {
  // Pointers are sorted and the entries copied once afterwards, so a swap during the sort moves a
  // pointer instead of a whole entry.
  std::vector<const std::byte*> order(block.Count);
  for (std::size_t i = 0; i < block.Count; ++i) order[i] = block.Bytes.data() + i * m_entrySize;
  std::sort(order.begin(), order.end(), [&](const std::byte* a, const std::byte* b) { return Compare(a, b) < 0; });
  std::vector<std::byte> sorted(block.Count * m_entrySize);
  std::byte* to = sorted.data();
  for (const std::byte* entry : order) {
    std::memcpy(to, entry, m_entrySize);
    to += m_entrySize;
  }
  block.Bytes.swap(sorted);
}

void TVSXEntrySorter::VisitInMemory(const TVisitor& visit) {
  if (m_blocks.empty()) return;
  // The last block is the only one Add has not sorted, whether it is full or not.
  SortBlock(m_blocks.back());
  const auto release = [&](std::size_t b) {
    m_blocks[b].Bytes = {};
    m_blocks[b].Count = 0;
  };
  if (m_blocks.size() == 1) {
    const TBlock& block = m_blocks[0];
    for (std::size_t i = 0; i < block.Count; ++i) visit(block.Bytes.data() + i * m_entrySize);
    m_blocks.clear();
    m_inChunk = 0;
    return;
  }
  // Merged from each block's next entry: sorting a whole chunk of pointers
  // at once would make nearly every comparison a cache miss.
  std::vector<std::size_t> next(m_blocks.size(), 0);
  auto head = [&](std::size_t b) { return m_blocks[b].Bytes.data() + next[b] * m_entrySize; };
  // priority_queue puts the greatest element on top, so the comparison is reversed to bring up the
  // smallest entry.
  auto later = [&](std::size_t a, std::size_t b) { return Compare(head(a), head(b)) > 0; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
  for (std::size_t b = 0; b < m_blocks.size(); ++b)
    if (m_blocks[b].Count > 0) heads.push(b);
  while (!heads.empty()) {
    const std::size_t b = heads.top();
    // Popped before next[b] moves, because changing the entry behind an index still in the heap
    // would break its order. Blocks {1, 4} and {2, 3} give 1 from the first, 2 and 3 from the
    // second, then 4.
    heads.pop();
    visit(head(b));
    if (++next[b] < m_blocks[b].Count) {
      heads.push(b);
    } else {
      release(b);
    }
  }
  m_blocks.clear();
  // Lets Add start a new chunk after a run is written.
  m_inChunk = 0;
}

void TVSXEntrySorter::WriteRun() {
  if (m_inChunk == 0) return;
  if (!m_file) m_file = TVSXFileStream::CreateTemporary();
  // Written through a block so the file sees few large writes.
  std::vector<std::byte> block;
  // The flush follows the entry that reaches the limit, so the block can exceed it by less than
  // one entry.
  block.reserve(kRunReadBytes + m_entrySize);
  SeekStreamExact(*m_file, kSortWriteError, m_fileSize);
  auto flush = [&] {
    WriteStreamExact(block.data(), static_cast<std::int32_t>(block.size()), *m_file, kSortWriteError);
    block.clear();
  };
  // Taken now because VisitInMemory resets m_inChunk.
  const std::size_t entries = m_inChunk;
  VisitInMemory([&](const std::byte* entry) {
    block.insert(block.end(), entry, entry + m_entrySize);
    if (block.size() >= kRunReadBytes) flush();
  });
  if (!block.empty()) flush();
  // Recorded after the last write, with the file size from before it as offset: a first run of
  // 2097152 entries of 24 bytes starts at 0 and the next at 50331648.
  m_runs.push_back({m_fileSize, static_cast<std::int64_t>(entries)});
  m_fileSize += static_cast<std::int64_t>(entries * m_entrySize);
}

void TVSXEntrySorter::Visit(const TVisitor& visit) {
  if (m_runs.empty()) {
    VisitInMemory(visit);
    return;
  }
  // What is still in memory becomes the last run, so the merge below has only one kind of source.
  WriteRun();
  std::vector<std::unique_ptr<TRunReader>> readers;
  readers.reserve(m_runs.size());
  for (const TRun& run : m_runs) readers.push_back(std::make_unique<TRunReader>(*m_file, run, m_entrySize));
  // The run with the smallest current entry on top.
  auto later = [&](std::size_t a, std::size_t b) { return Compare(readers[a]->Current(), readers[b]->Current()) > 0; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
  for (std::size_t i = 0; i < readers.size(); ++i)
    if (!readers[i]->AtEnd()) heads.push(i);
  while (!heads.empty()) {
    const std::size_t run = heads.top();
    heads.pop();
    // The visitor must copy what it wants to keep, since the following Step may replace the bytes.
    visit(readers[run]->Current());
    readers[run]->Step();
    if (!readers[run]->AtEnd()) heads.push(run);
  }
}

}  // namespace vsx
