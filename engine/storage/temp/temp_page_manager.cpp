/*
 * Hands out, frees, reads and writes the 4096-byte pages of temporary indexes, sending each call
 * by page number either to the in-memory page manager or to a private temporary file. One bit
 * array and one page count cover both places, so a page must be allocated here before it can be
 * read or written. Freed numbers are used again first: memory holes through the memory page
 * manager, file pages through a list kept here.
 */
#include "engine/storage/temp/temp_page_manager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/file/page.h"

namespace vsx {
namespace {

constexpr std::int32_t kMaxPageNo = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void RaiseNotReleased(int code) {
  throw EVSXException(code, "Page allocation not released");
}

}  // namespace

TVSXTemporaryPageManager::TVSXTemporaryPageManager(bool memoryOnly, std::int64_t memoryBoundBytes)
    : TVSXPageManager(kPageSize, 0),
      m_memoryOnly(memoryOnly),
      m_memoryLimit(std::min<std::int64_t>(std::max<std::int64_t>(memoryBoundBytes, 0) / kPageSize, kMaxPageNo)) {}

TVSXTemporaryPageManager::~TVSXTemporaryPageManager() = default;

std::int64_t TVSXTemporaryPageManager::FileOffsetOf(std::int32_t pageNo, std::int64_t memoryLimit) noexcept {
  // The page number is widened before the subtraction, so the product is 64-bit. With a limit of 4
  // pages, page 6 lies at (6 - 4) x 4096 = 8192.
  return (std::int64_t{pageNo} - memoryLimit) * kPageSize;
}

bool TVSXTemporaryPageManager::IsAllocated(std::int32_t pageNo) const {
  return pageNo >= 0 && pageNo < m_nextPage && m_allocated.GetBit(pageNo);
}

bool TVSXTemporaryPageManager::MemoryHasHole() const noexcept {
  // With a limit of 4 and NextPage 6, numbers 0 to 3 belong to memory; if only 3 pages are
  // allocated there, one of those numbers is free.
  const std::int64_t memoryNumbers = m_memoryOnly ? m_nextPage : std::min<std::int64_t>(m_nextPage, m_memoryLimit);
  return m_memoryPages.AllocatedCount() < memoryNumbers;
}

TVSXFileStream& TVSXTemporaryPageManager::FileStream() {
  if (!m_stream) m_stream = TVSXFileStream::CreateTemporary();
  return *m_stream;
}

void TVSXTemporaryPageManager::AllocatePage(TVSXPage& page) {
  // Room for one more number first, so that nothing below can fail after a
  // page was handed out.
  if (m_allocated.BitCount() <= m_nextPage) {
    // Grows 0 to 64 bits and 64 to 160, so that the array is seldom resized.
    const std::int64_t grown = std::int64_t{m_allocated.BitCount()} * 3 / 2 + 64;
    m_allocated.SetSize(static_cast<std::int32_t>(std::min<std::int64_t>(grown, kMaxPageNo)));
  }
  // A hole in memory is filled before the file is used, even when NextPage already lies past the
  // memory limit.
  if (MemoryHasHole() || IsMemoryPage(m_nextPage)) {
    AllocateMemoryPage(page);
  } else {
    AllocateFilePage(page);
  }
}

void TVSXTemporaryPageManager::AllocateMemoryPage(TVSXPage& page) {
  // Running out of numbers matters only without a hole, since a hole's number is below NextPage.
  if (!MemoryHasHole() && m_nextPage >= kMaxPageNo) throw EVSXException(20064, "Invalid page number");
  m_memoryPages.AllocatePage(page);
  const std::int32_t pageNo = page.PageNo();
  // MemoryPages hands out its lowest free number, which is ours too.
  if (!IsMemoryPage(pageNo) || pageNo > m_nextPage || (pageNo < m_nextPage && m_allocated.GetBit(pageNo)))
    throw std::logic_error("TVSXTemporaryPageManager: memory page numbers out of step");
  MarkAllocated(pageNo);
}

void TVSXTemporaryPageManager::AllocateFilePage(TVSXPage& page) {
  const bool reuses = !m_freeFilePages.empty();
  if (!reuses && m_nextPage >= kMaxPageNo) throw EVSXException(20064, "Invalid page number");
  const std::int32_t pageNo = reuses ? m_freeFilePages.back() : m_nextPage;
  TVSXFileStream& stream = FileStream();
  const std::int64_t needed = FileOffsetOf(pageNo, m_memoryLimit) + kPageSize;
  // The first file page needs 4096 bytes and sets the size to 6144; the second needs 8192 and sets
  // it to 12288.
  if (stream.Size() < needed) stream.SetSize(needed * 3 / 2);
  // A buffer the page does not own may be one lent by MemoryPages, so a file page gets its own; an
  // owned one is cleared of its earlier contents.
  if (!page.GetBuffer() || !page.OwnsBuffer()) {
    page.AllocateBuffer();
  } else {
    std::memset(page.RawBuffer(), 0, kPageSize);
  }
  // Taken off the list only now, so that a failure to grow the file or get a buffer does not lose
  // the number.
  if (reuses) m_freeFilePages.pop_back();
  page.SetPageNo(pageNo);
  MarkAllocated(pageNo);
}

void TVSXTemporaryPageManager::MarkAllocated(std::int32_t pageNo) {
  if (pageNo >= m_nextPage) m_nextPage = pageNo + 1;
  m_allocated.SetBit(pageNo, true);
  ++m_pageCount;
}

void TVSXTemporaryPageManager::FreePage(std::int32_t pageNo) {
  // Also makes a second free harmless: the number would otherwise stand twice in the free list and
  // go to two pages.
  if (!IsAllocated(pageNo)) return;
  if (IsMemoryPage(pageNo)) {
    m_memoryPages.FreePage(pageNo);
  } else {
    m_freeFilePages.push_back(pageNo);
  }
  m_allocated.SetBit(pageNo, false);
  --m_pageCount;
}

bool TVSXTemporaryPageManager::ReadPage(TVSXPage& page) {
  const std::int32_t pageNo = page.PageNo();
  if (!IsAllocated(pageNo)) RaiseNotReleased(10396);
  if (IsMemoryPage(pageNo)) return m_memoryPages.ReadPage(page);
  if (!m_stream) throw EVSXException(30482, "Invalid pointer");
  if (!page.GetBuffer() || !page.OwnsBuffer()) page.AllocateBuffer();
  const std::int64_t offset = FileOffsetOf(pageNo, m_memoryLimit);
  // A failed seek or short read is reported as false here, while WritePage raises an exception.
  if (m_stream->Seek(offset, platform::TStream::kFromBeginning) != offset) return false;
  return m_stream->Read(page.RawBuffer(), kPageSize) == kPageSize;
}

void TVSXTemporaryPageManager::WritePage(TVSXPage& page) {
  const std::int32_t pageNo = page.PageNo();
  if (!IsAllocated(pageNo)) RaiseNotReleased(10397);
  if (IsMemoryPage(pageNo)) {
    m_memoryPages.WritePage(page);
    return;
  }
  if (!page.GetBuffer()) throw EVSXException(20038, "Invalid page buffer. Buffer is Nil");
  TVSXFileStream& stream = FileStream();
  SeekStreamExact(stream, 10125, FileOffsetOf(pageNo, m_memoryLimit));
  WriteStreamExact(page.GetBuffer(), kPageSize, stream, 10125);
}

}  // namespace vsx
