// Page, region and counter I/O of TVSXDiskPageManager, and the file's growth.
#include <algorithm>
#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/disk_page_manager_p.h"
#include "engine/storage/file/header_layout.h"

namespace vsx {

bool TVSXDiskPageManager::IsMapPageNo(std::int32_t pageNo) const noexcept {
  return m_freeSpace && m_freeSpace->IsMapPage(pageNo);
}

std::int64_t TVSXDiskPageManager::PagePosition(std::int32_t pageNo) const {
  if (pageNo < 0) throw EVSXException::CreateFmt(10471, "Invalid PageNo = %d", {pageNo});
  return m_header.Positions.FirstPagePos + static_cast<std::int64_t>(pageNo) * PageSize();
}

TVSXPageCipherKey TVSXDiskPageManager::CipherKey() const noexcept {
  return TVSXPageCipherKey{IsEncrypted(), m_password.CryptoAlgorithm, m_password.Password};
}

bool TVSXDiskPageManager::ReadPage(TVSXPage& page) {
  AccessScope access(*this);
  if (!page.GetBuffer()) page.AllocateBuffer();
  page.SetReadFromDisk(true);
  if (!m_file.Opened()) {
    page.SetChangeCounter(TVSXPage::kInvalidCounter);
    return false;
  }
  // A page past the end of the file reads short, which the read reports as
  // no page; the file's size is not asked for first.
  return vsx::ReadPage(m_file, PagePosition(page.PageNo()), std::span<std::byte>(page.RawBuffer(), PageSize()),
                       page.PageNo(), CipherKey(), TVSXPageKind{IsMapPageNo(page.PageNo()), page.MayEncipher()});
}

void TVSXDiskPageManager::WritePage(TVSXPage& page) {
  AccessScope access(*this);
  CheckOpen(10469);
  if (!page.GetBuffer()) throw EVSXException(20038, "Invalid page buffer. Buffer is Nil");
  JournalPage(page.PageNo());
  ++m_writes;
  // Writing stamps the page's counter (and CRC) in place.
  vsx::WritePage(m_file, PagePosition(page.PageNo()), std::span<std::byte>(page.ChangeBuffer(), PageSize()),
                 page.PageNo(), CipherKey(), TVSXPageKind{IsMapPageNo(page.PageNo()), page.MayEncipher()});
}

void TVSXDiskPageManager::ReadPageRegion(std::span<std::byte> buffer, std::int32_t pageNo, std::int32_t count,
                                         std::int32_t offset) {
  AccessScope access(*this);
  const std::int64_t end = static_cast<std::int64_t>(offset) + count;
  if (offset < 0 || count < 0 || end > PageSize() || static_cast<std::size_t>(count) > buffer.size())
    throw EVSXException::CreateFmt(10476, "Error - invalid page offset = %d, page size = %d",
                                   {end, static_cast<int>(PageSize())});
  CheckOpen(10474);
  m_file.ReadBufferExact(buffer.first(static_cast<std::size_t>(count)), 10474, PagePosition(pageNo) + offset);
}

void TVSXDiskPageManager::WritePageRegion(std::span<const std::byte> buffer, std::int32_t pageNo,
                                          std::int32_t count, std::int32_t offset) {
  AccessScope access(*this);
  const std::int64_t end = static_cast<std::int64_t>(offset) + count;
  if (offset < 0 || count < 0 || end > PageSize() || static_cast<std::size_t>(count) > buffer.size())
    throw EVSXException::CreateFmt(10477, "Error - invalid page offset = %d, page size = %d",
                                   {end, static_cast<int>(PageSize())});
  CheckOpen(10475);
  JournalPage(pageNo);
  ++m_writes;
  m_file.WriteBuffer(buffer.first(static_cast<std::size_t>(count)), 10475, PagePosition(pageNo) + offset);
}

std::int32_t TVSXDiskPageManager::ReadPageCounter(std::int32_t pageNo) {
  if (!MultiUser()) return 0;
  AccessScope access(*this);
  // Pre-set to "no version", so a short read cannot pass for a counter.
  std::array<std::byte, 4> raw{};
  codec::StoreAt<0>(std::span(raw), TVSXPage::kInvalidCounter);
  try {
    m_file.ReadBufferExact(raw, 20197,
                           PagePosition(pageNo) + static_cast<std::int64_t>(page_header::kChangeCounter));
  } catch (const EVSXException&) {
    return TVSXPage::kInvalidCounter;
  }
  return codec::LoadAt<std::int32_t, 0>(std::span<const std::byte, 4>(raw));
}

void TVSXDiskPageManager::WritePageCounter(std::int32_t pageNo, std::int32_t value) {
  AccessScope access(*this);
  std::array<std::byte, 4> raw{};
  codec::StoreAt<0>(std::span(raw), value);
  JournalPage(pageNo);
  ++m_writes;
  m_file.WriteBuffer(raw, 20198,
                     PagePosition(pageNo) + static_cast<std::int64_t>(page_header::kChangeCounter));
}

void TVSXDiskPageManager::SetFilePageCount(std::int32_t pageCount) {
  // From the page count, not the file's size: bytes a failed change left
  // behind the last page never shift the pages that follow.
  ++m_writes;
  m_file.SetSize(m_header.Positions.FirstPagePos + static_cast<std::int64_t>(pageCount) * PageSize());
}

void TVSXDiskPageManager::AddPages(std::int32_t count) {
  if (count <= 0) return;
  SetFilePageCount(HeaderPageCount() + count);
  m_header.BlockA.SetPageCount(HeaderPageCount() + count);
}

void TVSXDiskPageManager::RemovePages(std::int32_t count) {
  if (count <= 0 || count > HeaderPageCount()) return;
  // Block A first: it never counts pages the file no longer has.
  m_header.BlockA.SetPageCount(HeaderPageCount() - count);
  WriteHeader(true);
  m_countsOnDisk = {HeaderPageCount(), HeaderLastUsedPage()};
  SetFilePageCount(HeaderPageCount());
}

void TVSXDiskPageManager::TruncateFreeTail() {
  const std::int32_t count = HeaderPageCount() - 1 - HeaderLastUsedPage();
  if (count > 0) RemovePages(count);
}

std::int32_t TVSXDiskPageManager::GetPageCount() {
  AccessScope access(*this);
  m_file.CheckLocksHeld(20236, "GetPageCount");
  if (!LockHeader()) throw EVSXException(20236, "Database is locked");
  HeaderLockScope lock(*this);
  ReadHeader();
  return HeaderPageCount();
}

}  // namespace vsx
