#include "engine/storage/file/internal_db_direct_file.h"

#include <array>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_file_content.h"
#include "engine/storage/file/internal_page_pin.h"

namespace vsx {
namespace {

constexpr std::int32_t kHeaderSize = static_cast<std::int32_t>(kPageHeaderSize);

}  // namespace

void TVSXInternalDBDirectAccessFile::CheckOpen(const char* operation) const {
  if (m_startPage == -1)
    throw EVSXException::CreateFmt(20156, "Cannot perform this operation (%s) on closed internal file",
                                   {std::string(operation)});
}

std::int32_t TVSXInternalDBDirectAccessFile::Create(std::int32_t size) {
  if (m_startPage != -1)
    throw EVSXException::CreateFmt(20157, "Cannot create Internal file. File already exists. StartPageNo=%d",
                                   {m_startPage});
  if (size < 0) size = 0;
  const std::int32_t dataSize = m_pageManager.PageDataSize();
  const std::int32_t pageCount = InternalFilePageCount(size, dataSize);
  std::vector<std::int32_t> pages;
  {
    TVSXPagePin first(m_pageManager,
                      m_pageManager.AddPage(kEngineSessionID, static_cast<std::int16_t>(m_pageType)));
    first.Page().SetMayEncipher(false);
    SetPageNextPage(first.ChangeBytes(), -1);
    EncodeInternalFileHeader({size, 0, 0}, InternalFileHeaderIn(first.ChangeData()));
    first.Page().SetModified(true);
    pages.push_back(first.Page().PageNo());
    std::int32_t last = first.Page().PageNo();
    for (std::int32_t i = 1; i < pageCount; ++i) {
      TVSXPagePin added(m_pageManager,
                        m_pageManager.AddPage(kEngineSessionID, static_cast<std::int16_t>(m_pageType)));
      added.Page().SetMayEncipher(false);
      SetPageNextPage(added.ChangeBytes(), -1);
      added.Page().SetModified(true);
      if (last == first.Page().PageNo()) {
        SetPageNextPage(first.ChangeBytes(), added.Page().PageNo());
      } else {
        TVSXPagePin prev(m_pageManager, m_pageManager.GetPage(kEngineSessionID, last, false,
                                                              static_cast<std::uint8_t>(m_pageType)));
        SetPageNextPage(prev.ChangeBytes(), added.Page().PageNo());
        prev.Page().SetModified(true);
      }
      last = added.Page().PageNo();
      pages.push_back(last);
    }
    first.Release();
  }
  m_startPage = pages.front();
  m_size = size;
  m_pages = std::move(pages);
  return m_startPage;
}

void TVSXInternalDBDirectAccessFile::ReadHeaderSkippingLockByte(
    std::int32_t pageNo, std::span<std::byte, kPageHeaderSize> header) {
  header[0] = std::byte{0};
  m_pageManager.ReadPageRegion(header.subspan(1), pageNo, kHeaderSize - 1, 1);
  const std::int16_t type = PageType(header);
  if (type != static_cast<std::int16_t>(m_pageType))
    throw EVSXException::CreateFmt(20155, "Invalid PageType found: %d but expecting: %d",
                                   {static_cast<int>(type), static_cast<int>(m_pageType)});
}

void TVSXInternalDBDirectAccessFile::Delete(std::int32_t startPage) {
  if (startPage == -1) {
    CheckOpen("Delete");
    startPage = m_startPage;
  }
  // A damaged chain that loops is cut at the file's page count.
  std::array<std::byte, kPageHeaderSize> header{};
  std::int32_t pageNo = startPage;
  for (std::int32_t walked = 0; pageNo != -1 && walked <= m_pageManager.GetPageCount(); ++walked) {
    ReadHeaderSkippingLockByte(pageNo, header);
    const std::int32_t next = PageNextPage(header);
    m_pageManager.RemovePage(kEngineSessionID, pageNo);
    pageNo = next;
  }
  Close();
}

void TVSXInternalDBDirectAccessFile::Close() noexcept {
  m_startPage = -1;
  m_size = 0;
  m_pages.clear();
}

std::int32_t TVSXInternalDBDirectAccessFile::GetSize() {
  CheckOpen("GetSize");
  std::array<std::byte, kInternalFileHeaderSize> bytes{};
  m_pageManager.ReadPageRegion(bytes, m_startPage, kInternalFileHeaderSize, kHeaderSize);
  return DecodeInternalFileHeader(bytes).StoredSize;
}

void TVSXInternalDBDirectAccessFile::Open(std::int32_t startPage) {
  Close();
  if (startPage == -1) return;
  m_startPage = startPage;
  try {
    const std::int32_t dataSize = m_pageManager.PageDataSize();
    std::int32_t size = GetSize();
    if (size < 0) size = 0;
    const std::int32_t count = InternalFilePageCount(size, dataSize);
    std::array<std::byte, kPageHeaderSize> header{};
    std::int32_t pageNo = startPage;
    for (std::int32_t i = 0; i < count; ++i) {
      if (pageNo == -1) {
        // The chain ends early: the file is what its pages can hold.
        size = static_cast<std::int32_t>(m_pages.size()) * dataSize - kInternalFileHeaderSize;
        break;
      }
      ReadHeaderSkippingLockByte(pageNo, header);
      m_pages.push_back(pageNo);
      pageNo = PageNextPage(header);
    }
    m_size = size;
  } catch (...) {
    Close();
    throw;
  }
}

bool TVSXInternalDBDirectAccessFile::Locate(std::int32_t position, std::int32_t& pageNo,
                                            std::int32_t& pageOffset) const {
  if (position < 0 || position >= m_size) return false;
  const TVSXInternalFilePosition at = MapInternalFilePosition(position, m_pageManager.PageDataSize());
  if (at.ChainPage >= static_cast<std::int32_t>(m_pages.size())) return false;
  pageNo = m_pages[static_cast<std::size_t>(at.ChainPage)];
  pageOffset = kHeaderSize + at.DataOffset;
  return true;
}

bool TVSXInternalDBDirectAccessFile::LockFile() {
  CheckOpen("LockFile");
  return m_pageManager.LockPageByte(m_startPage, 0);
}

bool TVSXInternalDBDirectAccessFile::UnlockFile() {
  CheckOpen("UnlockFile");
  return m_pageManager.UnlockPageByte(m_startPage, 0);
}

bool TVSXInternalDBDirectAccessFile::LockByte(std::int32_t position) {
  CheckOpen("LockByte");
  std::int32_t pageNo = 0, offset = 0;
  return Locate(position, pageNo, offset) && m_pageManager.LockPageByte(pageNo, offset);
}

bool TVSXInternalDBDirectAccessFile::UnlockByte(std::int32_t position) {
  CheckOpen("UnlockByte");
  std::int32_t pageNo = 0, offset = 0;
  return Locate(position, pageNo, offset) && m_pageManager.UnlockPageByte(pageNo, offset);
}

bool TVSXInternalDBDirectAccessFile::IsByteLocked(std::int32_t position) {
  CheckOpen("IsByteLocked");
  std::int32_t pageNo = 0, offset = 0;
  return Locate(position, pageNo, offset) && m_pageManager.IsPageByteLocked(pageNo, offset);
}

bool TVSXInternalDBDirectAccessFile::IsRegionLocked(std::int32_t position, std::int32_t count) {
  CheckOpen("IsRegionLocked");
  if (count <= 0 || position < 0) return false;
  for (const TVSXInternalFileRun& run : InternalFileRuns(position, count, m_pageManager.PageDataSize())) {
    if (run.ChainPage >= static_cast<std::int32_t>(m_pages.size())) break;
    if (m_pageManager.IsPageRegionLocked(m_pages[static_cast<std::size_t>(run.ChainPage)],
                                         kHeaderSize + run.DataOffset, run.Count))
      return true;
  }
  return false;
}

template <class Step>
std::int64_t TVSXInternalDBDirectAccessFile::WalkRuns(std::int32_t position, std::int32_t count,
                                                      Step&& step) {
  const std::vector<TVSXInternalFileRun> runs =
      InternalFileRuns(position, count, m_pageManager.PageDataSize());
  if (runs.empty()) return 0;
  std::array<std::byte, kPageHeaderSize> header{};
  std::int64_t done = 0;
  std::int32_t pageNo = runs.front().ChainPage < static_cast<std::int32_t>(m_pages.size())
                            ? m_pages[static_cast<std::size_t>(runs.front().ChainPage)]
                            : -1;
  for (const TVSXInternalFileRun& run : runs) {
    if (pageNo == -1) break;
    ReadHeaderSkippingLockByte(pageNo, header);
    step(pageNo, kHeaderSize + run.DataOffset, run.Count, done);
    done += run.Count;
    pageNo = PageNextPage(header);
  }
  return done;
}

void TVSXInternalDBDirectAccessFile::DirectReadBuffer(std::span<std::byte> buffer, std::int32_t position) {
  CheckOpen("DirectReadBuffer");
  if (position < 0 || position > m_size)
    throw EVSXException::CreateFmt(20159, "Seek position bigger then file size. FileSize=%d. Position=%d",
                                   {m_size, position});
  WalkRuns(position, static_cast<std::int32_t>(buffer.size()),
           [&](std::int32_t pageNo, std::int32_t offset, std::int32_t count, std::int64_t done) {
             m_pageManager.ReadPageRegion(buffer.subspan(static_cast<std::size_t>(done)), pageNo, count,
                                          offset);
           });
}

void TVSXInternalDBDirectAccessFile::DirectWriteBuffer(std::span<const std::byte> buffer,
                                                       std::int32_t position) {
  CheckOpen("DirectWriteBuffer");
  if (position < 0 || position > m_size)
    throw EVSXException::CreateFmt(20159, "Seek position bigger then file size. FileSize=%d. Position=%d",
                                   {m_size, position});
  const std::int32_t size = GetSize();
  const auto count = static_cast<std::int32_t>(buffer.size());
  if (static_cast<std::int64_t>(position) + count > size)
    throw EVSXException::CreateFmt(
        20158, "Cannot write after end of file. FileSize=%d. Position=%d, Count=%d", {size, position, count});
  const std::int64_t written = WalkRuns(
      position, count, [&](std::int32_t pageNo, std::int32_t offset, std::int32_t part, std::int64_t done) {
        m_pageManager.WritePageRegion(buffer.subspan(static_cast<std::size_t>(done)), pageNo, part, offset);
      });
  // A chain shorter than its size must not pass for a whole write.
  if (written < count)
    throw EVSXException::CreateFmt(
        20158, "Cannot write after end of file. FileSize=%d. Position=%d, Count=%d", {size, position, count});
}

bool TVSXInternalDBDirectAccessFile::LocksLost() const {
  return m_pageManager.DatabaseFile().LocksLost();
}

}  // namespace vsx
