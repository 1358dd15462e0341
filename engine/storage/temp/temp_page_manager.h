// engine/storage/temp/temp_page_manager.h
// TVSXTemporaryPageManager: the pages of the indexes of a temporary table
// (sort indexes of query results) and of the temporary indexes of disk
// tables: 4096-byte pages without page headers that no other process sees.
//
// Where page n lives
//   MemoryOnly, or n < MemoryLimit   in MemoryPages (memory_page_manager.h),
//                                    which lends the page object its buffer
//   otherwise                        in a private temporary file
//                                    (TVSXFileStream::CreateTemporary:
//                                    unlinked at once, nothing left after
//                                    close or a crash), made when first
//                                    needed, at byte (n - MemoryLimit) x 4096
// MemoryLimit = memory bound (bytes, temp_memory_bound.h) div 4096 pages,
// at most the largest page number. Offsets and sizes are 64-bit: a page
// number near 2^31 lies some 8 TiB into the file.
//
// Numbers
//   NextPage    one above the highest number handed out.
//   Allocated   a bit per number below NextPage, set while allocated;
//               PageCount (GetPageCount) of them are set.
//   A freed memory page's number is used again by MemoryPages before new
//   numbers; a freed file page's number is used again before the file grows
//   (a long-lived index that splits and merges does not grow its file for
//   ever). New file pages extend the file by half its needed size at a time;
//   the space between is a hole (nothing written).
//
// Errors (EVSXException):
//  10396 / 10397 "Page allocation not released": reading / writing a page
//        that is not allocated
//  30482 "Invalid pointer": reading a file page before the file exists
//  20064 "Invalid page number": every page number is in use
//  10125 "Cannot write to stream. ..." (stream_exact.h): a short write
// ReadPage gives false when the file holds fewer bytes than a page. The
// temporary file's own errors (creating it, growing it) pass through.
// Threads: under the owning table's database lock, like every page manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/base/file_stream.h"
#include "engine/storage/btree/bits_array.h"
#include "engine/storage/btree/memory_page_manager.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

class TVSXTemporaryPageManager final : public TVSXPageManager {
 public:
  static constexpr std::uint16_t kPageSize = 4096;

  // memoryBoundBytes: bytes of pages kept in memory (TemporaryMemoryBound()
  // in the engine; tests give small ones).
  TVSXTemporaryPageManager(bool memoryOnly, std::int64_t memoryBoundBytes);
  ~TVSXTemporaryPageManager() override;

  void AllocatePage(TVSXPage& page) override;
  // A page that is not allocated is left alone.
  void FreePage(std::int32_t pageNo) override;
  bool ReadPage(TVSXPage& page) override;
  void WritePage(TVSXPage& page) override;

  static std::int64_t FileOffsetOf(std::int32_t pageNo, std::int64_t memoryLimit) noexcept;

  bool MemoryOnly() const noexcept { return m_memoryOnly; }
  std::int64_t MemoryLimit() const noexcept { return m_memoryLimit; }
  std::int32_t NextPage() const noexcept { return m_nextPage; }
  bool IsAllocated(std::int32_t pageNo) const;
  bool IsMemoryPage(std::int32_t pageNo) const noexcept { return m_memoryOnly || pageNo < m_memoryLimit; }
  // The temporary file, null until a page went past memory.
  TVSXFileStream* Stream() const noexcept { return m_stream.get(); }
  const TVSXMemoryPageManager& MemoryPages() const noexcept { return m_memoryPages; }

 private:
  void AllocateMemoryPage(TVSXPage& page);
  void AllocateFilePage(TVSXPage& page);
  void MarkAllocated(std::int32_t pageNo);
  // A memory page number below NextPage is free (MemoryPages gives it next).
  bool MemoryHasHole() const noexcept;
  TVSXFileStream& FileStream();

  bool m_memoryOnly;
  std::int64_t m_memoryLimit;
  std::int32_t m_nextPage = 0;
  TVSXBitsArray m_allocated;
  TVSXMemoryPageManager m_memoryPages;
  std::vector<std::int32_t> m_freeFilePages;
  std::unique_ptr<TVSXFileStream> m_stream;
};

}  // namespace vsx
