// engine/storage/btree/entry_sorter.h
// TVSXEntrySorter: sorts entries of one fixed size by a caller's order,
// in memory up to a bound and in sorted runs on a private temporary file
// past it (filling a new index from keys read in the table's order).
//
//  * Add copies an entry in. Entries are held in blocks of about 256 KiB,
//    each sorted in place as it fills (while its entries are still in the
//    processor's cache), so memory holds the entries once, in blocks
//    allocated whole (no buffer grown by copying, no second sorted copy).
//    Once the entries held in memory reach the memory bound they are merged
//    and written out as one run; Visit then merges the runs (and what is
//    left in memory) and hands every entry to the visitor once, in
//    ascending order. Entries the order calls equal come in no particular
//    order among themselves.
//  * Visit hands the entries out once: a block of memory is freed as soon
//    as its last entry has gone to the visitor (the index being built grows
//    as the sort's memory shrinks); afterwards the sorter is empty.
//  * The memory bound is process-wide (SetMemoryBound; 0 restores the
//    default of 64 MiB), read when a sorter is made; a run is never smaller
//    than 64 entries.
//  * Count() is the number of entries added.
//  * Key words (keyWords > 0): each entry begins with that many 64-bit
//    words (in the machine's byte order: entries never leave the process,
//    runs on the file included) that the order agrees with
//    wherever they differ, so entries are compared by the words first
//    (unsigned, the first word first) and the order is asked only when
//    every word is equal. Such words are made once per entry (a text's base
//    letters, say) where the order would redo that work per comparison.
// Errors: the temporary file's errors: platform::EOSError when it cannot be
//  made, 20340 on a short write and 20350 on a short read (the stream's
//  exact-transfer messages); the order's and the visitor's errors pass
//  through.
// Threads: one sorter per thread; the bound is an atomic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vsx {

class TVSXFileStream;

class TVSXEntrySorter {
 public:
  // Negative, zero or positive as a sorts before, with or after b.
  using TOrder = std::function<int(const std::byte* a, const std::byte* b)>;
  using TVisitor = std::function<void(const std::byte* entry)>;

  TVSXEntrySorter(std::size_t entrySize, TOrder order, std::size_t keyWords = 0);
  ~TVSXEntrySorter();
  TVSXEntrySorter(const TVSXEntrySorter&) = delete;
  TVSXEntrySorter& operator=(const TVSXEntrySorter&) = delete;

  void Add(const std::byte* entry);
  std::int64_t Count() const noexcept { return m_count; }
  // Runs written to the temporary file so far.
  std::size_t RunCount() const noexcept { return m_runs.size(); }
  void Visit(const TVisitor& visit);

  static void SetMemoryBound(std::size_t bytes) noexcept;
  static std::size_t MemoryBound() noexcept;

 private:
  struct TRun {
    std::int64_t Offset = 0;
    std::int64_t Count = 0;
  };
  class TRunReader;
  // Entries of one block: sorted once full (or when handed out).
  struct TBlock {
    std::vector<std::byte> Bytes;
    std::size_t Count = 0;
  };

  // Negative, zero or positive as a sorts before, with or after b: the key
  // words, then the order.
  int Compare(const std::byte* a, const std::byte* b) const;
  // Sorts the block's entries in place.
  void SortBlock(TBlock& block);
  // The entries held in memory, in order; each block freed once visited.
  void VisitInMemory(const TVisitor& visit);
  void WriteRun();

  std::size_t m_entrySize;
  TOrder m_order;
  std::size_t m_keyWords;
  std::size_t m_entriesPerChunk;  // held in memory before a run is written
  std::size_t m_entriesPerBlock;
  std::vector<TBlock> m_blocks;
  std::size_t m_inChunk = 0;
  std::int64_t m_count = 0;
  std::vector<TRun> m_runs;
  std::unique_ptr<TVSXFileStream> m_file;
  std::int64_t m_fileSize = 0;
};

}  // namespace vsx
