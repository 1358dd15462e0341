// engine/storage/file/disk_page_manager.h
// TVSXDiskPageManager: the page manager of one database file. It creates and
// opens the file (header blocks, password check, positions; layout in
// header_layout.h), reads and writes pages with their change counter, CRC and
// encipherment, writes a session's changes under the header lock, hands out
// object ids, and offers the byte locks the internal files and the lock
// manager use. It owns the file object, the free-space manager and the table
// pages cache.
//
// Commit protocol (ApplyChanges; also around page allocation and release done
// outside a commit, since they rewrite map pages and block A):
//   1. header lock; re-read block A. State 1 there is a commit that never
//      finished: 20239, nothing is written (the file needs repair).
//   2. state byte 1, block A written; flush            <- barrier 1
//   3. removed pages freed, changed pages written (maps and block A counts too)
//   4. flush                                            <- barrier 2
//   5. commit counter + 1 (commits only), state byte 2, block A written.
// A crash before 2 leaves the old file, consistent. Between 2 and 5 it leaves
// state 1 (reported as needing repair on open, refused by every later
// change). After 5 the new content is whole; losing step 5's write itself
// (power loss) only leaves state 1 over whole pages. Two flushes per change;
// SetFlushOnCommit(false) drops them, which still orders the writes against
// a killed process but not against a lost machine.
//
// Page write: counter + 1 (a result of 0x7FFFFFFD, and the "no version"
// counter 0x7FFFFFFF, go on from 0); in an encrypted file, for pages that are
// not map pages and may be enciphered, offset 20 = cipher index, offset 14 =
// CRC-32 of the plain data, and an enciphered copy of the data is written
// (the page in memory stays plain; a coder failure writes nothing).
// Page read: a failed or short read sets the counter to 0x7FFFFFFF and
// reports false; in an encrypted file the data of non-map pages is
// deciphered and its CRC-32 checked (30446).
//
// Errors: EVSXException with the codes of each operation. Close reports a
// failed close; the destructor closes without throwing.
// Threads: not thread-safe; calls come under the database's critical section.
// Between processes: the header lock orders header, map and commit writes;
// the file-area lock the object-id counter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/base/password.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/database_header_io.h"
#include "engine/storage/file/free_space_manager.h"
#include "engine/storage/file/page_codec.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/file/table_pages_cache.h"

namespace vsx {

class TVSXDiskPageManager : public TVSXPageManager, private TVSXFreeSpaceHost {
 public:
  static constexpr std::uint16_t kDefaultPageSize = 4096;
  static constexpr std::uint16_t kDefaultPagesPerExtent = 8;

  TVSXDiskPageManager();
  ~TVSXDiskPageManager() override;

  // TVSXPageManager
  std::int32_t GetPageCount() override;
  bool IsPageUpToDate(std::int32_t sessionID, TVSXPage& page) override;
  void NotePageRead(std::int32_t sessionID, TVSXPage& page) override;
  void AllocatePage(TVSXPage& page) override;
  void FreePage(std::int32_t pageNo) override;
  bool ReadPage(TVSXPage& page) override;
  void WritePage(TVSXPage& page) override;
  void RemovePage(std::int32_t sessionID, std::int32_t pageNo) override;
  TVSXPage& GetPage(std::int32_t sessionID, std::int32_t pageNo, bool refresh,
                    std::uint8_t expectedType) override;
  void ApplyChanges(std::int32_t sessionID) override;
  bool RefreshesFromStorage() const override { return MultiUser(); }
  // Multi-user: the stored counter (0x7FFFFFFF when the read fails); single
  // user: 0 without reading.
  std::int32_t ReadPageCounter(std::int32_t pageNo) override;

  void CreateFile(const std::string& fileName, const TVSXPassword& password, std::uint16_t pagesPerExtent,
                  std::uint16_t pageSize);
  void OpenFile(const std::string& fileName, TVSXPassword& password, bool& multiUser, bool exclusive,
                bool& needsRepair, bool& readOnly);
  void Close();
  bool IsOpen() const noexcept { return m_file.Opened(); }

  void ReadHeader();
  void WriteHeader(bool check);
  void ReadBlockB();
  void WriteBlockB();
  void ReadBlockCSize();
  void WriteBlockC();
  const TVSXHeaderBlockA& GetDatabaseHeader() const noexcept { return m_header.BlockA; }
  const TVSXHeaderPositions& Positions() const noexcept { return m_header.Positions; }
  const TVSXPassword& GetPasswordRec() const noexcept { return m_password; }
  bool IsEncrypted() const noexcept { return m_header.BlockA.IsEncrypted(); }

  std::int64_t PagePosition(std::int32_t pageNo) const;
  void ReadPageRegion(std::span<std::byte> buffer, std::int32_t pageNo, std::int32_t count,
                      std::int32_t offset);
  void WritePageRegion(std::span<const std::byte> buffer, std::int32_t pageNo, std::int32_t count,
                       std::int32_t offset);
  void WritePageCounter(std::int32_t pageNo, std::int32_t value);
  void AddPages(std::int32_t count) override;
  void RemovePages(std::int32_t count) override;
  void TruncateFreeTail();

  std::int32_t NextObjectID();
  void InitObjectID();

  bool LockTables();
  bool UnlockTables();
  bool LockHeader();
  bool UnlockHeader();
  bool LockFileArea();
  bool UnlockFileArea();
  bool LockPageByte(std::int32_t pageNo, std::int32_t offset);
  bool UnlockPageByte(std::int32_t pageNo, std::int32_t offset);
  bool IsPageByteLocked(std::int32_t pageNo, std::int32_t offset);
  bool IsPageRegionLocked(std::int32_t pageNo, std::int32_t offset, std::int32_t length);

  static bool IsFileReadOnly(const std::string& fileName, bool& multiUser);

  // Block A fields of the in-memory copy.
  std::int32_t HeaderPageCount() const noexcept { return m_header.BlockA.PageCount(); }
  std::int32_t HeaderLastUsedPage() const noexcept { return m_header.BlockA.LastUsedPage(); }
  std::int32_t CommitCounter() const noexcept { return m_header.BlockA.CommitCounter(); }
  std::uint8_t StateByte() const noexcept { return m_header.BlockA.State(); }
  std::uint16_t PagesPerExtent() const noexcept { return m_header.BlockA.PagesPerExtent(); }

  TVSXDatabaseFreeSpaceManager* FreeSpace() noexcept { return m_freeSpace.get(); }
  TVSXDiskTablePagesCacheManager& TablePagesCache() noexcept { return m_tablePages; }
  TVSXDatabaseFile& DatabaseFile() noexcept { return m_file; }
  bool Exclusive() const noexcept { return m_exclusive; }
  bool ReadOnly() const noexcept { return m_file.AccessMode() == kAccessReadOnly; }
  std::int32_t HeaderLockCount() const noexcept { return m_headerLockCount; }

  bool FlushOnCommit() const noexcept { return m_flushOnCommit; }
  void SetFlushOnCommit(bool value) noexcept { m_flushOnCommit = value; }

 private:
  class AccessScope;
  class HeaderLockScope;

  // TVSXFreeSpaceHost
  TVSXPageManager& MapPages() override { return *this; }
  bool WaitForHeaderLock() override;
  void ReleaseHeaderLock() noexcept override;
  void ReadPageCounts(std::int32_t& pageCount, std::int32_t& lastUsedPage) override;
  void WritePageCounts(std::int32_t pageCount, std::int32_t lastUsedPage) override;

  void CheckOpen(int nativeCode) const;
  void CreateFreeSpace();
  bool IsMapPageNo(std::int32_t pageNo) const noexcept;
  TVSXPageCipherKey CipherKey() const noexcept;
  // The commit protocol's steps 1-2 and 4-5; nested calls only count.
  void BeginChange(int lockNativeCode);
  void EndChange(bool commit);
  void AbandonChange() noexcept;
  void Flush();
  template <class Body>
  void InChange(int lockNativeCode, bool commit, Body&& body);

  TVSXDatabaseFile m_file;
  std::unique_ptr<TVSXDatabaseFreeSpaceManager> m_freeSpace;
  TVSXDiskTablePagesCacheManager m_tablePages;
  TVSXDatabaseHeader m_header;
  TVSXPassword m_password;
  std::int32_t m_headerLockCount = 0;
  std::int32_t m_changeDepth = 0;
  std::pair<std::int32_t, std::int32_t> m_countsOnDisk{0, -1};  // block A counts as last read or written
  bool m_exclusive = false;
  bool m_flushOnCommit = true;
  std::mt19937 m_objectIdRandom{std::random_device{}()};
};

}  // namespace vsx
