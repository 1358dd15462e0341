// engine/storage/file/internal_db_direct_file.h
// TVSXInternalDBDirectAccessFile: an internal file (layout in
// internal_file_layout.h) whose bytes are read and written in place in the
// database file, bypassing cache, transactions and encipherment, and serve
// as byte-lock targets between processes.
//
// Contract
//  * Closed (start page -1) after construction; Create and Open open it,
//    Delete and Close close it. Operations on a closed file raise 20156.
//  * Create adds the chain in session -2 (kEngineSessionID) with encipherment
//    off; the pages reach the file when that session's changes are applied.
//    Delete removes them in session -2 the same way.
//  * Open loads the chain's page numbers, reading page headers without their
//    first byte (the internal-file lock byte another process may hold). A
//    chain shorter than the stored size needs gives Size = what the pages
//    found hold (pages x D - 10).
//  * Reads and writes take positions 0 .. Size - 1; a write must fit wholly
//    (20158), a read stops where the chain ends.
//  * Lock calls on positions outside the file report false.
// Errors: EVSXException: 20155 page type, 20156 closed, 20157 create over an
//  open file, 20158 write after end, 20159 position beyond the size, plus the
//  disk page manager's I/O codes.
// Threads: not thread-safe; the owner serialises calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/internal_file_layout.h"
#include "engine/storage/file/internal_file_region.h"
#include "engine/storage/file/page_header.h"

namespace vsx {

class TVSXInternalDBDirectAccessFile : public TVSXInternalFileRegion {
 public:
  TVSXInternalDBDirectAccessFile(TVSXDiskPageManager& pageManager, TVSXPageType pageType) noexcept
      : m_pageManager(pageManager), m_pageType(pageType) {}

  // Returns the start page.
  std::int32_t Create(std::int32_t size);
  // Removes the chain from startPage (-1: the open file's) and closes the file.
  void Delete(std::int32_t startPage = -1);
  void Open(std::int32_t startPage);
  void Close() noexcept;

  // TVSXInternalFileRegion
  std::int32_t GetStartPage() const override { return m_startPage; }
  // The size stored in the first page, read directly.
  std::int32_t GetSize() override;
  bool LockFile() override;
  bool UnlockFile() override;
  bool LockByte(std::int32_t position) override;
  bool UnlockByte(std::int32_t position) override;
  bool IsByteLocked(std::int32_t position) override;
  bool IsRegionLocked(std::int32_t position, std::int32_t count) override;
  void DirectReadBuffer(std::span<std::byte> buffer, std::int32_t position) override;
  void DirectWriteBuffer(std::span<const std::byte> buffer, std::int32_t position) override;
  bool LocksLost() const override;

  // The size read when opened (or created).
  std::int32_t Size() const noexcept { return m_size; }
  const std::vector<std::int32_t>& Pages() const noexcept { return m_pages; }

 private:
  void CheckOpen(const char* operation) const;
  // Page header bytes 1-39 of pageNo into header (byte 0 left 0); checks type.
  void ReadHeaderSkippingLockByte(std::int32_t pageNo, std::span<std::byte, kPageHeaderSize> header);
  // The page and page offset of a file position; false outside the chain.
  bool Locate(std::int32_t position, std::int32_t& pageNo, std::int32_t& pageOffset) const;
  template <class Step>
  std::int64_t WalkRuns(std::int32_t position, std::int32_t count, Step&& step);

  TVSXDiskPageManager& m_pageManager;
  TVSXPageType m_pageType;
  std::int32_t m_startPage = -1;
  std::int32_t m_size = 0;
  std::vector<std::int32_t> m_pages;
};

}  // namespace vsx
