// engine/storage/file/internal_db_transacted_file.h
// TVSXInternalDBTransactedAccessFile: an internal file (layout in
// internal_file_layout.h) read and written whole through the page cache in a
// session's transaction, optionally compressed. Other sessions and processes
// see a change when the session's transaction is applied.
//
// Contract
//  * Closed (start page -1) after construction; Create and Open open it,
//    Delete closes it. Operations on a closed file raise 30389.
//  * Every page the file touches is pinned only for the step that uses it and
//    released on every path out, errors included.
//  * SetSize gives the pages it cuts off the chain back (RemovePage), so a
//    shrinking write leaks no pages; they are freed when the transaction is
//    applied, as Delete's are.
//  * A failed write leaves its changes in the session's changed pages; the
//    session's DiscardChanges drops them.
// Errors: EVSXException: 30383 create over an open file, 30387 read beyond the
//  uncompressed size, 30388 chain shorter than its stored size, 30389 closed,
//  20187 / 20189 compression failures, plus the page cache's codes.
// Threads: not thread-safe; the database's critical section serialises calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/storage/file/internal_file_content.h"
#include "engine/storage/file/internal_file_layout.h"
#include "engine/storage/file/page_header.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {

class TVSXInternalDBTransactedAccessFile : public TVSXInternalFileContent {
 public:
  TVSXInternalDBTransactedAccessFile(TVSXPageManager& pageManager, TVSXPageType pageType) noexcept
      : m_pageManager(pageManager), m_pageType(pageType) {}

  // TVSXInternalFileContent
  std::int32_t Create(std::int32_t sessionID) override;
  // -1 leaves the start page as it is.
  void Open(std::int32_t startPage) override;
  void Close() override { m_startPage = -1; }
  std::int32_t GetStartPage() const override { return m_startPage; }
  std::int32_t GetUncompressedSize(std::int32_t sessionID) override;
  // Count = buffer.size().
  void ReadFile(std::int32_t sessionID, std::span<std::byte> buffer, bool refresh) override;
  void WriteFile(std::int32_t sessionID, std::span<const std::byte> buffer, int level,
                 std::uint8_t compression) override;

  // Removes the chain from startPage (-1: the open file's) and closes the file.
  void Delete(std::int32_t sessionID, std::int32_t startPage = -1);
  // The file header of the first page; readFromDisk is that page's flag.
  TVSXInternalFileHeader GetSize(std::int32_t sessionID, bool refresh, bool& readFromDisk);
  void SetSize(std::int32_t sessionID, std::int32_t storedSize, std::uint8_t compression,
               std::int32_t uncompressedSize);
  // The page number of chain page index (0 = the start page).
  std::int32_t PageNoAt(std::int32_t sessionID, std::int32_t index);

  TVSXPageType PageType() const noexcept { return m_pageType; }

 private:
  void CheckOpen(const char* operation) const;
  // The page number of chain page wanted, walking on from pageNo (chain page
  // chainPage, which is moved along); -1 when the chain ends first.
  std::int32_t WalkTo(std::int32_t sessionID, bool refresh, std::int32_t pageNo, std::int32_t& chainPage,
                      std::int32_t wanted);
  // Visits the runs of the file's stored bytes 0 .. size - 1 along the chain,
  // each with its page pinned and the stored bytes before it; false when the
  // chain ends first, done then counting the bytes visited.
  using TRunVisitor = std::function<void(TVSXPage& page, const TVSXInternalFileRun& run, std::size_t before)>;
  bool ForEachRun(std::int32_t sessionID, bool refresh, std::size_t size, std::size_t& done,
                  const TRunVisitor& visit);
  // Copies file bytes 0 .. out.size() - 1 (stored form) out of the chain;
  // false when the chain ends first.
  bool CollectStored(std::int32_t sessionID, bool refresh, std::span<std::byte> out);
  // WriteFile of uncompressed bytes as many as the file holds already, all
  // on its first page (a table's counters, written with every row change):
  // one pin and one change of that page. False, with nothing changed, when
  // the file is not of that shape.
  bool OverwriteOnFirstPage(std::int32_t sessionID, std::span<const std::byte> bytes);

  TVSXPageManager& m_pageManager;
  TVSXPageType m_pageType;
  std::int32_t m_startPage = -1;
};

}  // namespace vsx
