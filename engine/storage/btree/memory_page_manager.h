// engine/storage/btree/memory_page_manager.h
// TVSXMemoryPageManager: a page store in memory for the B-tree indexes of the
// in-memory database's tables and for the pages the temporary database keeps
// in memory: 4096-byte pages without page headers, never written to a file.
//
// State
//   Buffers        one zero-filled engine block of PageSize bytes per page
//                  number handed out so far; a page keeps its buffer (and its
//                  bytes) when freed, and the next allocation of its number
//                  gets both back.
//   UsedPages      a bit per page number below PageCapacity, set while the
//                  page is allocated; AllocatedCount of them are set.
//   HighestPageNo  the highest page number ever handed out.
//   GrowBy         50: PageCapacity and Buffers grow by that many pages.
// Pages are read without copying: ReadPage and AllocatePage lend the page
// object the stored buffer itself (TVSXPage::LendBuffer), so a change made
// through a page reaches the store at once; WritePage copies only a buffer
// the page owns. (Operation savepoints keep copies of lent pages,
// page_savepoint.h, so an undone operation still gets its bytes back.)
//
// Stream form (SaveToStream / LoadFromStream; little-endian, in this order;
// write / read native codes):
//   PageCapacity    4   10362 / 10369
//   HighestPageNo   4   10363 / 10370
//   GrowBy          4   10364 / 10371
//   PageSize        2   10365 / 10372
//   PageHeaderSize  2   10366 / 10373
//   AllocatedCount  4   10367 / 10374
//   UsedPages in the bit array's stream form (bits_array.h), its own codes
//   PageCapacity pages of PageSize bytes each   10368 / 10375 per page
// LoadFromStream checks every count against the bytes the stream still holds
// and against the others (UsedPages holds PageCapacity bits, AllocatedCount
// of them set; HighestPageNo below PageCapacity; GrowBy above 0; a header
// smaller than the page) before it allocates anything, and raises the read
// code of the item at fault as for a short read. It replaces the content
// only when the whole stream has loaded; on failure nothing has changed. The
// manager must hold no pinned or changed page (ReleaseAll: 20097).
//
// Errors: 20037 "Page allocation not released" (allocating a page whose bit
//  is set), 10392 / 10393 the same text for reading / writing a page that is
//  not allocated. FreePage of a page that is not allocated changes nothing.
// Threads: under the owning database's lock, like every page manager.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/btree/bits_array.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

class TVSXMemoryPageManager final : public TVSXPageManager {
 public:
  static constexpr std::uint16_t kPageSize = 4096;
  static constexpr std::int32_t kGrowBy = 50;

  TVSXMemoryPageManager();
  ~TVSXMemoryPageManager() override;

  void LoadFromStream(TVSXStream& stream) override;
  void SaveToStream(TVSXStream& stream) override;
  void AllocatePage(TVSXPage& page) override;
  void FreePage(std::int32_t pageNo) override;
  bool ReadPage(TVSXPage& page) override;
  void WritePage(TVSXPage& page) override;

  std::int32_t PageCapacity() const noexcept { return m_pageCapacity; }
  std::int32_t HighestPageNo() const noexcept { return m_highestPageNo; }
  std::int32_t AllocatedCount() const noexcept { return m_allocatedCount; }
  std::int32_t GrowBy() const noexcept { return m_growBy; }
  bool IsPageUsed(std::int32_t pageNo) const;
  // The stored bytes of an allocated page (for the tests).
  const std::byte* StoredPage(std::int32_t pageNo) const;

 private:
  std::byte* StoredBuffer(std::int32_t pageNo, int notAllocatedCode) const;

  std::vector<EngineBuffer> m_buffers;
  TVSXBitsArray m_usedPages;
  std::int32_t m_pageCapacity = 0;
  std::int32_t m_highestPageNo = 0;
  std::int32_t m_allocatedCount = 0;
  std::int32_t m_growBy = kGrowBy;
};

}  // namespace vsx
