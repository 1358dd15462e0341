// Page, region and counter I/O of TVSXDiskPageManager, and the file's growth.
#include <algorithm>
#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/disk_page_manager_p.h"
#include "engine/storage/file/page_codec.h"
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

std::int32_t TVSXDiskPageManager::ReadAheadRoom(std::int32_t sessionID, std::int32_t pageNo, std::int32_t count) {
  if (!m_file.Opened() || DesignTimeMode() || IsMapPageNo(pageNo)) return 0;
  if (MultiUser()) {
    std::uint64_t scope = 0;
    std::int64_t stamp = 0;
    // Outside a table's scope every page read ahead would be read again.
    if (!m_tablePages.GetCurrentScope(sessionID, scope, stamp)) return 0;
  }
  const std::int32_t room = std::min(count, HeaderPageCount() - 1 - pageNo);
  for (std::int32_t i = 1; i <= room; ++i)
    if (IsMapPageNo(pageNo + i)) return i - 1;
  return std::max(room, 0);
}

std::int32_t TVSXDiskPageManager::ReadStoredRun(std::int32_t firstPageNo, std::int32_t count,
                                                std::span<std::byte> buffer) {
  const std::size_t bytes = static_cast<std::size_t>(count) * PageSize();
  if (count <= 0 || bytes > buffer.size() || !m_file.Opened()) return 0;
  std::size_t done = 0;
  if (!m_file.ReadBuffer(buffer.first(bytes), PagePosition(firstPageNo), done)) return 0;
  return static_cast<std::int32_t>(done / PageSize());
}

void TVSXDiskPageManager::DecodeStoredPage(TVSXPage& page) {
  DecodePageAfterRead(std::span<std::byte>(page.RawBuffer(), PageSize()), page.PageNo(), CipherKey(),
                      TVSXPageKind{IsMapPageNo(page.PageNo()), page.MayEncipher()});
}

TVSXPage::ReadAheadMark TVSXDiskPageManager::ReadAheadMarkFor(std::int32_t sessionID) {
  TVSXPage::ReadAheadMark mark{true, sessionID, 0, -1};
  if (MultiUser()) m_tablePages.GetCurrentScope(sessionID, mark.Scope, mark.Stamp);
  return mark;
}

bool TVSXDiskPageManager::MayUseReadAhead(std::int32_t sessionID, const TVSXPage& page) {
  if (!MultiUser()) return true;
  const TVSXPage::ReadAheadMark& mark = page.ReadAhead();
  std::uint64_t scope = 0;
  std::int64_t stamp = 0;
  return mark.Scope != 0 && mark.SessionID == sessionID && m_tablePages.GetCurrentScope(sessionID, scope, stamp) &&
         scope == mark.Scope && stamp == mark.Stamp;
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
