#include "engine/storage/file/internal_db_transacted_file.h"

#include <algorithm>
#include <vector>

#include "engine/storage/base/compression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_page_pin.h"

namespace vsx {
namespace {

std::span<const std::byte, kInternalFileHeaderSize> HeaderBytes(const TVSXPage& page) {
  return InternalFileHeaderIn(
      std::span<const std::byte>(page.GetData(), static_cast<std::size_t>(page.GetDataSize())));
}

std::span<std::byte, kInternalFileHeaderSize> HeaderBytesToChange(TVSXPage& page) {
  return InternalFileHeaderIn(
      std::span<std::byte>(page.ChangeData(), static_cast<std::size_t>(page.GetDataSize())));
}

std::int32_t NextOf(const TVSXPagePin& pin) {
  return PageNextPage(pin.Bytes());
}

}  // namespace

void TVSXInternalDBTransactedAccessFile::CheckOpen(const char* operation) const {
  if (m_startPage == -1)
    throw EVSXException::CreateFmt(30389, "Cannot perform this operation (%s) on closed internal file",
                                   {std::string(operation)});
}

std::int32_t TVSXInternalDBTransactedAccessFile::Create(std::int32_t sessionID) {
  if (m_startPage != -1)
    throw EVSXException::CreateFmt(30383, "Cannot create Internal file. File already exists. StartPageNo=%d",
                                   {m_startPage});
  TVSXPagePin pin(m_pageManager, m_pageManager.AddPage(sessionID, static_cast<std::int16_t>(m_pageType)));
  SetPageNextPage(pin.ChangeBytes(), -1);
  EncodeInternalFileHeader(TVSXInternalFileHeader{}, HeaderBytesToChange(pin.Page()));
  pin.Page().SetModified(true);
  const std::int32_t pageNo = pin.Page().PageNo();
  pin.Release();
  m_startPage = pageNo;
  return pageNo;
}

void TVSXInternalDBTransactedAccessFile::Open(std::int32_t startPage) {
  if (startPage != -1) m_startPage = startPage;
}

void TVSXInternalDBTransactedAccessFile::Delete(std::int32_t sessionID, std::int32_t startPage) {
  if (startPage == -1) {
    CheckOpen("Delete");
    startPage = m_startPage;
  }
  // A damaged chain that loops is cut at the file's page count.
  std::int32_t pageNo = startPage;
  for (std::int32_t walked = 0; pageNo != -1 && walked <= m_pageManager.GetPageCount(); ++walked) {
    TVSXPagePin pin(m_pageManager,
                    m_pageManager.GetPage(sessionID, pageNo, true, static_cast<std::uint8_t>(m_pageType)));
    const std::int32_t next = NextOf(pin);
    pin.Release();
    m_pageManager.RemovePage(sessionID, pageNo);
    pageNo = next;
  }
  m_startPage = -1;
}

TVSXInternalFileHeader TVSXInternalDBTransactedAccessFile::GetSize(std::int32_t sessionID, bool refresh,
                                                                   bool& readFromDisk) {
  CheckOpen("GetSize");
  TVSXPagePin pin(m_pageManager, m_pageManager.GetPage(sessionID, m_startPage, refresh,
                                                       static_cast<std::uint8_t>(m_pageType)));
  readFromDisk = pin.Page().ReadFromDisk();
  return DecodeInternalFileHeader(HeaderBytes(pin.Page()));
}

std::int32_t TVSXInternalDBTransactedAccessFile::GetUncompressedSize(std::int32_t sessionID) {
  bool readFromDisk = false;
  return GetSize(sessionID, true, readFromDisk).UncompressedSize;
}

std::int32_t TVSXInternalDBTransactedAccessFile::PageNoAt(std::int32_t sessionID, std::int32_t index) {
  CheckOpen("PageNoAt");
  std::int32_t pageNo = m_startPage;
  for (std::int32_t i = 0; i < index && pageNo != -1; ++i) {
    TVSXPagePin pin(m_pageManager,
                    m_pageManager.GetPage(sessionID, pageNo, true, static_cast<std::uint8_t>(m_pageType)));
    pageNo = NextOf(pin);
  }
  return pageNo;
}

void TVSXInternalDBTransactedAccessFile::SetSize(std::int32_t sessionID, std::int32_t storedSize,
                                                 std::uint8_t compression, std::int32_t uncompressedSize) {
  CheckOpen("SetSize");
  const std::int32_t dataSize = m_pageManager.PageDataSize();
  const auto type = static_cast<std::uint8_t>(m_pageType);
  TVSXPagePin first(m_pageManager, m_pageManager.GetPage(sessionID, m_startPage, true, type));
  const TVSXInternalFileHeader old = DecodeInternalFileHeader(HeaderBytes(first.Page()));
  const std::int32_t oldPages =
      InternalFilePageCount(old.StoredSize < 0 ? storedSize : old.StoredSize, dataSize);
  const std::int32_t newPages = InternalFilePageCount(storedSize, dataSize);

  if (newPages != oldPages) {
    // The page that is the last one of the shorter of the two chains.
    const std::int32_t keepLast = std::min(oldPages, newPages) - 1;
    std::int32_t pageNo = m_startPage;
    for (std::int32_t i = 0; i < keepLast; ++i) {
      TVSXPagePin pin(m_pageManager, m_pageManager.GetPage(sessionID, pageNo, true, type));
      pageNo = NextOf(pin);
      if (pageNo == -1)
        throw EVSXException::CreateFmt(
            30388, "Cannot Read % bytes from internal file. FileSize=%d. ReadSize=%d, Count=%d",
            {old.StoredSize, i + 1, oldPages});
    }
    if (newPages > oldPages) {
      std::int32_t last = pageNo;
      for (std::int32_t i = oldPages; i < newPages; ++i) {
        TVSXPagePin added(m_pageManager,
                          m_pageManager.AddPage(sessionID, static_cast<std::int16_t>(m_pageType)));
        SetPageNextPage(added.ChangeBytes(), -1);
        added.Page().SetModified(true);
        if (last == m_startPage) {
          SetPageNextPage(first.ChangeBytes(), added.Page().PageNo());
          first.Page().SetModified(true);
        } else {
          TVSXPagePin prev(m_pageManager, m_pageManager.GetPage(sessionID, last, true, type));
          SetPageNextPage(prev.ChangeBytes(), added.Page().PageNo());
          prev.Page().SetModified(true);
        }
        last = added.Page().PageNo();
      }
    } else {
      // Cut the chain, then give the cut pages back: nothing can reach them
      // afterwards.
      std::int32_t cut = -1;
      if (pageNo == m_startPage) {
        cut = NextOf(first);
        SetPageNextPage(first.ChangeBytes(), -1);
        first.Page().SetModified(true);
      } else {
        TVSXPagePin pin(m_pageManager, m_pageManager.GetPage(sessionID, pageNo, true, type));
        cut = NextOf(pin);
        SetPageNextPage(pin.ChangeBytes(), -1);
        pin.Page().SetModified(true);
      }
      for (std::int32_t i = newPages; i < oldPages && cut != -1; ++i) {
        TVSXPagePin pin(m_pageManager, m_pageManager.GetPage(sessionID, cut, true, type));
        const std::int32_t next = NextOf(pin);
        pin.Release();
        m_pageManager.RemovePage(sessionID, cut);
        cut = next;
      }
    }
  }
  EncodeInternalFileHeader({storedSize, uncompressedSize, compression}, HeaderBytesToChange(first.Page()));
  first.Page().SetModified(true);
  first.Release();
}

void TVSXInternalDBTransactedAccessFile::WriteFile(std::int32_t sessionID, std::span<const std::byte> buffer,
                                                   int level, std::uint8_t compression) {
  CheckOpen("WriteFile");
  const auto count = static_cast<std::int32_t>(buffer.size());
  HeapBuffer compressed;
  std::span<const std::byte> stored = buffer;
  if (compression != kCompressionNone && count > 0) {
    std::int32_t outSize = 0;
    if (!CompressBuffer(compression, static_cast<std::uint8_t>(level), buffer.data(), count, compressed,
                        outSize))
      throw EVSXException(20187, "Table file compression error");
    stored = {compressed.get(), static_cast<std::size_t>(outSize)};
  }
  // An empty buffer is stored as it is, whatever the algorithm asked for.
  const std::uint8_t storedCompression = count > 0 ? compression : kCompressionNone;
  if (storedCompression == kCompressionNone && OverwriteOnFirstPage(sessionID, stored)) return;
  SetSize(sessionID, static_cast<std::int32_t>(stored.size()), storedCompression, count);

  std::size_t done = 0;
  const bool whole = ForEachRun(sessionID, true, stored.size(), done,
                                [&](TVSXPage& page, const TVSXInternalFileRun& run, std::size_t before) {
                                  const auto part = stored.subspan(before, static_cast<std::size_t>(run.Count));
                                  std::copy(part.begin(), part.end(), page.ChangeData() + run.DataOffset);
                                  page.SetModified(true);
                                });
  if (!whole)
    throw EVSXException::CreateFmt(
        30388, "Cannot Read % bytes from internal file. FileSize=%d. ReadSize=%d, Count=%d",
        {static_cast<std::int32_t>(stored.size()), static_cast<std::int32_t>(done), count});
}

bool TVSXInternalDBTransactedAccessFile::OverwriteOnFirstPage(std::int32_t sessionID,
                                                              std::span<const std::byte> bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  // All of the file on its first page, after the file header.
  if (size <= 0 || kInternalFileHeaderSize + size > m_pageManager.PageDataSize()) return false;
  TVSXPagePin first(m_pageManager,
                    m_pageManager.GetPage(sessionID, m_startPage, true, static_cast<std::uint8_t>(m_pageType)));
  const TVSXInternalFileHeader old = DecodeInternalFileHeader(HeaderBytes(first.Page()));
  if (old.StoredSize != size || old.UncompressedSize != size || old.Compression != kCompressionNone) return false;
  // The file's header and bytes are all the page holds (its chain link is
  // in the page header).
  std::byte* data = first.Page().ChangeData(kInternalFileHeaderSize + size);
  std::copy(bytes.begin(), bytes.end(), data + kInternalFileHeaderSize);
  first.Page().SetModified(true);
  return true;
}

bool TVSXInternalDBTransactedAccessFile::ForEachRun(std::int32_t sessionID, bool refresh, std::size_t size,
                                                    std::size_t& done, const TRunVisitor& visit) {
  const auto type = static_cast<std::uint8_t>(m_pageType);
  std::int32_t pageNo = m_startPage;
  std::int32_t chainPage = 0;
  done = 0;
  for (const TVSXInternalFileRun& run :
       InternalFileRuns(0, static_cast<std::int64_t>(size), m_pageManager.PageDataSize())) {
    pageNo = WalkTo(sessionID, refresh, pageNo, chainPage, run.ChainPage);
    if (pageNo == -1) return false;
    TVSXPagePin pin(m_pageManager, m_pageManager.GetPage(sessionID, pageNo, refresh, type));
    visit(pin.Page(), run, done);
    done += static_cast<std::size_t>(run.Count);
    pageNo = NextOf(pin);
    ++chainPage;
  }
  return true;
}

bool TVSXInternalDBTransactedAccessFile::CollectStored(std::int32_t sessionID, bool refresh,
                                                       std::span<std::byte> out) {
  std::size_t done = 0;
  return ForEachRun(sessionID, refresh, out.size(), done,
                    [&](TVSXPage& page, const TVSXInternalFileRun& run, std::size_t before) {
                      const std::byte* from = page.GetData() + run.DataOffset;
                      std::copy(from, from + run.Count, out.begin() + static_cast<std::ptrdiff_t>(before));
                    });
}

std::int32_t TVSXInternalDBTransactedAccessFile::WalkTo(std::int32_t sessionID, bool refresh, std::int32_t pageNo,
                                                        std::int32_t& chainPage, std::int32_t wanted) {
  // A first page with room for the file header only holds none of the
  // file's bytes: the runs then start on the second page.
  while (chainPage < wanted && pageNo != -1) {
    TVSXPagePin pin(m_pageManager,
                    m_pageManager.GetPage(sessionID, pageNo, refresh, static_cast<std::uint8_t>(m_pageType)));
    pageNo = NextOf(pin);
    ++chainPage;
  }
  return pageNo;
}

void TVSXInternalDBTransactedAccessFile::ReadFile(std::int32_t sessionID, std::span<std::byte> buffer,
                                                  bool refresh) {
  CheckOpen("ReadFile");
  const auto count = static_cast<std::int32_t>(buffer.size());
  bool readFromDisk = false;
  const TVSXInternalFileHeader header = GetSize(sessionID, refresh, readFromDisk);
  if (header.UncompressedSize < count)
    throw EVSXException::CreateFmt(30387, "Cannot Read internal file. FileSize=%d. ReadSize=%d",
                                   {header.UncompressedSize, count});
  const auto shortChain = [&](std::int32_t wanted) {
    return EVSXException::CreateFmt(
        30388, "Cannot Read % bytes from internal file. FileSize=%d. ReadSize=%d, Count=%d",
        {header.StoredSize, wanted, count});
  };
  if (count == 0) return;
  if (header.Compression == kCompressionNone) {
    // The stored size bounds what the chain holds.
    if (header.StoredSize < count) throw shortChain(count);
    if (!CollectStored(sessionID, refresh, buffer)) throw shortChain(count);
    return;
  }
  if (header.StoredSize <= 0)
    throw EVSXException(20189, "Table file decompression error. Possible table corruption");
  std::vector<std::byte> scratch(static_cast<std::size_t>(header.StoredSize));
  if (!CollectStored(sessionID, refresh, scratch)) throw shortChain(header.StoredSize);
  HeapBuffer plain;
  std::int32_t outSize = header.UncompressedSize;
  if (!DecompressBuffer(header.Compression, scratch.data(), header.StoredSize, outSize, plain) ||
      outSize != header.UncompressedSize)
    throw EVSXException(20189, "Table file decompression error. Possible table corruption");
  std::copy(plain.get(), plain.get() + count, buffer.begin());
}

}  // namespace vsx
