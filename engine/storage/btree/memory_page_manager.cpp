/*
 * Keeps the pages of a B-tree store in memory, one heap block per page number, with a bit array
 * telling which numbers are in use. AllocatePage picks a number, grows the bits and the blocks in
 * step, and lends the block to the page object; ReadPage lends it again later, so readers and
 * writers share the same bytes. FreePage clears only the bit. SaveToStream writes the counts, the
 * bits and then the blocks, and LoadFromStream reads them back in that order into locals before it
 * replaces the members. The allocated count has to equal the number of set bits, which loading
 * checks.
 */
#include "engine/storage/btree/memory_page_manager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/file/page.h"

namespace vsx {
namespace {

// The page-allocation text every site of this store shares.
[[noreturn]] void RaiseNotReleased(int code) {
  throw EVSXException(code, "Page allocation not released");
}

// A count read at the start of a load that disagrees with the others: the
// load fails as if that item had been cut.
void Require(bool sound, platform::TStream& stream, int code, std::int64_t itemSize) {
  if (!sound) stream_items::RaiseDamaged(stream, code, itemSize);
}

}  // namespace

// The store starts with capacity 0 and no blocks; the first AllocatePage creates the first 50.
TVSXMemoryPageManager::TVSXMemoryPageManager() : TVSXPageManager(kPageSize, 0) {}

TVSXMemoryPageManager::~TVSXMemoryPageManager() {
  // The page objects the base still caches hold lent buffers; they never
  // free or read them while being destroyed.
  m_buffers.clear();
}

// The range is tested before the bit, so a negative number or one past the bit array answers false
// without reaching GetBit.
bool TVSXMemoryPageManager::IsPageUsed(std::int32_t pageNo) const {
  return pageNo >= 0 && pageNo < m_usedPages.BitCount() && m_usedPages.GetBit(pageNo);
}

// Callers pass the error code so that a failed read (10392) and a failed write (10393) can be told
// apart. A freed page raises too, although its block still exists.
std::byte* TVSXMemoryPageManager::StoredBuffer(std::int32_t pageNo, int notAllocatedCode) const {
  if (!IsPageUsed(pageNo) || pageNo >= static_cast<std::int32_t>(m_buffers.size())) RaiseNotReleased(notAllocatedCode);
  return m_buffers[static_cast<std::size_t>(pageNo)].data();
}

const std::byte* TVSXMemoryPageManager::StoredPage(std::int32_t pageNo) const {
  return StoredBuffer(pageNo, 10392);
}

// A clear bit is used first, so freed numbers are handed out again before the store grows. Only
// when every bit is set does the number come from m_highestPageNo.
void TVSXMemoryPageManager::AllocatePage(TVSXPage& page) {
  std::int32_t pageNo = -1;
  if (!m_usedPages.FindFirstBit(false, pageNo)) {
    // The highest number is 0 both for an empty store and when only page 0 was handed out, so
    // capacity 0 is what selects page 0. With 50 pages all in use the next number is 49 + 1 = 50,
    // which reaches the capacity and raises it to 100.
    pageNo = m_pageCapacity == 0 ? 0 : m_highestPageNo + 1;
    if (pageNo >= m_pageCapacity) {
      m_usedPages.SetSize(m_pageCapacity + m_growBy);
      m_pageCapacity += m_growBy;
    }
  }
  if (pageNo < m_allocatedCount && m_usedPages.GetBit(pageNo)) RaiseNotReleased(20037);
  const auto needed = static_cast<std::size_t>(pageNo) + 1;
  if (needed > m_buffers.size()) {
    // For page 50 with 50 blocks present, needed is 51 and target is max(51, 100) = 100, so blocks
    // are made in batches like the bits.
    const std::size_t target = std::max(needed, m_buffers.size() + static_cast<std::size_t>(m_growBy));
    m_buffers.reserve(target);
    while (m_buffers.size() < target) m_buffers.emplace_back(PageSize(), /*zeroed=*/true);
  }
  m_usedPages.SetBit(pageNo, true);
  ++m_allocatedCount;
  // Reusing a lower number leaves the highest one as it is, and FreePage does not lower it.
  m_highestPageNo = std::max(m_highestPageNo, pageNo);
  page.SetPageNo(pageNo);
  // Nothing is zeroed here: a reused number brings back its former bytes, so the caller has to
  // initialise the page.
  page.LendBuffer(m_buffers[static_cast<std::size_t>(pageNo)].data());
}

void TVSXMemoryPageManager::FreePage(std::int32_t pageNo) {
  // Freeing a page twice must not lower the count twice, or it would no longer match the set bits.
  if (!IsPageUsed(pageNo)) return;
  m_usedPages.SetBit(pageNo, false);
  --m_allocatedCount;
}

bool TVSXMemoryPageManager::ReadPage(TVSXPage& page) {
  page.LendBuffer(StoredBuffer(page.PageNo(), 10392));
  return true;
}

void TVSXMemoryPageManager::WritePage(TVSXPage& page) {
  std::byte* stored = StoredBuffer(page.PageNo(), 10393);
  // A page with a lent buffer already points at the stored bytes, and memcpy must not be given
  // overlapping memory. A page without a buffer has nothing to copy.
  if (page.GetBuffer() != nullptr && page.GetBuffer() != stored)
    std::memcpy(stored, page.GetBuffer(), PageSize());
}

void TVSXMemoryPageManager::SaveToStream(TVSXStream& stream) {
  stream_items::WriteI32(stream, m_pageCapacity, 10362);
  stream_items::WriteI32(stream, m_highestPageNo, 10363);
  stream_items::WriteI32(stream, m_growBy, 10364);
  stream_items::WriteU16(stream, PageSize(), 10365);
  stream_items::WriteU16(stream, PageHeaderSize(), 10366);
  stream_items::WriteI32(stream, m_allocatedCount, 10367);
  m_usedPages.SaveToStream(stream);
  // A page number never handed out has no buffer yet: it is stored as zeros.
  const EngineBuffer zeros(PageSize(), /*zeroed=*/true);
  // Blocks are written for the whole capacity, freed pages included, because loading reads exactly
  // that many.
  for (std::int32_t n = 0; n < m_pageCapacity; ++n) {
    const bool held = n < static_cast<std::int32_t>(m_buffers.size());
    WriteStreamExact(held ? m_buffers[static_cast<std::size_t>(n)].data() : zeros.data(), PageSize(), stream, 10368);
  }
}

void TVSXMemoryPageManager::LoadFromStream(TVSXStream& stream) {
  // Checked before the first read, so a refused load has consumed nothing from the stream.
  for (std::int32_t i = 0; i < SharedCache().Count(); ++i)
    if (SharedCache()[i].UseCount() > 0) throw std::logic_error("TVSXMemoryPageManager: loading under a pinned page");

  const std::int32_t capacity = stream_items::ReadI32(stream, 10369);
  Require(capacity >= 0, stream, 10369, 4);
  const std::int32_t highest = stream_items::ReadI32(stream, 10370);
  // An empty store saves capacity 0 and highest number 0, hence the exception for 0.
  Require(highest >= 0 && (highest < capacity || highest == 0), stream, 10370, 4);
  const std::int32_t growBy = stream_items::ReadI32(stream, 10371);
  Require(growBy > 0, stream, 10371, 4);
  const std::uint16_t pageSize = stream_items::ReadU16(stream, 10372);
  Require(pageSize > 0, stream, 10372, 2);
  const std::uint16_t headerSize = stream_items::ReadU16(stream, 10373);
  Require(headerSize < pageSize, stream, 10373, 2);
  const std::int32_t allocated = stream_items::ReadI32(stream, 10374);
  Require(allocated >= 0 && allocated <= capacity, stream, 10374, 4);
  // The bit array and the pages must still be there before anything is made.
  const std::int64_t rest = 8 + (std::int64_t{capacity} + 7) / 8 + std::int64_t{capacity} * pageSize;
  // Stops a damaged capacity from causing a huge allocation. For 50 pages of 4096 bytes the stream
  // must still hold 8 + 7 + 204800 = 204815 bytes.
  Require(rest <= stream_items::BytesLeft(stream), stream, 10369, 4);

  TVSXBitsArray used;
  used.LoadFromStream(stream);
  Require(used.BitCount() == capacity, stream, 10369, 4);
  Require(used.SetBitCount() == allocated, stream, 10374, 4);
  std::vector<EngineBuffer> buffers;
  buffers.reserve(static_cast<std::size_t>(capacity));
  for (std::int32_t n = 0; n < capacity; ++n) {
    EngineBuffer& buffer = buffers.emplace_back(pageSize, /*zeroed=*/true);
    ReadStreamExact(buffer.data(), pageSize, stream, 10375);
  }

  // Everything loaded: no cached page may keep pointing at the old buffers.
  ReleaseAll();
  SetGeometry(pageSize, headerSize);
  // This frees the old blocks, which is why the cached pages had to be released first.
  m_buffers = std::move(buffers);
  m_usedPages = std::move(used);
  m_pageCapacity = capacity;
  m_highestPageNo = highest;
  m_growBy = growBy;
  m_allocatedCount = allocated;
}

}  // namespace vsx
