// engine/storage/file/disk_page_manager.h
// TVSXDiskPageManager: the page manager of one database file. It creates and
// opens the file (header blocks, password check, positions; layout in
// header_layout.h), reads and writes pages with their change counter, CRC and
// encipherment, writes a session's changes under the header lock, hands out
// object ids and pages, and offers the byte locks the internal files and the
// lock manager use. It owns the file object, the free-space manager, the
// page reserve and the table pages cache.
//
// Changes to the file run in one bracket (ApplyChanges, taking a run of
// pages for the reserve, giving pages back), all or nothing through a
// rollback journal beside the file (rollback_journal.h):
//   1. header lock; re-read block A. State 1 there is a change a dead writer
//      left: it is rolled back from its journal, or, with no journal that
//      fits, 20239 and nothing is written (the file needs repair). Misuse
//      (a page freed twice, a map page) is found here, before any write.
//   2. journal begun: block A, the map pages and the pages ApplyChanges
//      will overwrite saved; journal flushed            <- wait 1
//   3. state byte 1, block A written (not waited for)
//   4. the change: removed pages given back to the maps, changed pages
//      written, pages taken for the reserve (maps and block A counts too);
//      a region not saved yet is saved (and the journal flushed) first
//   5. for ApplyChanges: flush                          <- wait 2
//      and commit counter + 1
//   6. state byte 2, block A written; flush             <- wait 3
//      ApplyChanges' commit point is this block A (its counter): the
//      journal's records stay, never to apply again. The other changes
//      move no counter: their journal is emptied (and that flushed when
//      they flush), which is their commit point. Header lock released.
//      When wait 3 fails the change stays (it is whole in the file and
//      reported as failed) and the journal can still take it back should
//      block A not reach the disk.
// Pages first stored by the change (taken from the reserve) are not saved:
// nothing of the last commit lies in them. A change that fails after
// writing is rolled back at once from its journal, with the reserve and the
// cached pages it wrote (the session can then only roll back); one that
// fails before writing puts state 2 back. A crash at any step leaves the
// file as the last commit left it (steps 1-5, once the next opener or
// header-lock holder has rolled it back) or with this one whole (after step
// 6); only a rollback that cannot write leaves the file needing repair.
// Flushes run only when FlushOnCommit is on (a database file keeps it off
// and turns it on for the bracket of a commit asked to flush): the write
// order alone protects against a killed process, the flushes against a
// lost machine. Each of a flushed change's three waits is needed: the
// journal must be on the disk before anything it saves is overwritten; the
// pages before the commit point (which ends the journal's claim on them);
// and the commit point before the change returns. State 1 needs no wait of
// its own: the journal, not the state byte, says whether a change is under
// way (it applies while block A still carries the commit counter it began
// from), so an opener after a lost machine rolls back a change whose block
// A reads state 2 as well. Fewer waits would need a journal that holds the
// new pages instead of the old (written once more into the file later). A killed process leaves state 1 whenever it
// wrote anything past it, which the next header-lock holder sees. The
// journal's handle stays open between brackets.
//
// Errors: EVSXException with the codes of each operation. Close reports a
// failed close; the destructor closes without throwing.
// Threads: not thread-safe; calls come under the database's critical section.
// Between processes: the header lock orders header, map and commit writes;
// the file-area lock the object-id counter. A wait for either is 4500 x
// 20 ms; once the file's handle has lost its locks (database_file.h) every
// wait fails at once with the caller's code and the locks-lost message, and
// a header lock that cannot be released drops the handle, so the next change
// fails at once instead of waiting on itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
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
#include "engine/storage/file/page_reserve.h"
#include "engine/storage/file/rollback_journal.h"
#include "engine/storage/file/table_pages_cache.h"
#include "engine/storage/file/try_repeatedly.h"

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
  // Takes the page from the reserve (page_reserve.h) without any file I/O.
  // An empty reserve is refilled by one bracket that takes a run of pages
  // from the maps (one extent, doubling up to the reserve's cap); a commit
  // whose transaction used more pages than the reserve still holds tops it
  // up, inside its own bracket, for two such transactions. A page handed out
  // but never stored (DiscardChanges, or removed in the same transaction)
  // goes back to the reserve, still without I/O; a commit trims the reserve
  // to its cap. Reserved pages are marked used in the maps, so no other
  // process or page manager is ever given one; Close gives the reserve back
  // (one bracket). Runs grow the file by the growth steps single allocations
  // make, so pages taken ahead and never used leave a small file as if never
  // taken (free_space_manager.h).
  void AllocatePage(TVSXPage& page) override;
  void FreePage(std::int32_t pageNo) override;
  // A failed or short read sets the counter to 0x7FFFFFFF and reports false;
  // in an encrypted file the data of non-map pages is deciphered and its
  // CRC-32 checked (30446).
  bool ReadPage(TVSXPage& page) override;
  // Counter + 1 (a result of 0x7FFFFFFD, and the "no version" counter
  // 0x7FFFFFFF, go on from 0); in an encrypted file, for pages that are not
  // map pages and may be enciphered, offset 20 = cipher index, offset 14 =
  // CRC-32 of the plain data, and an enciphered copy of the data is written
  // (the page in memory stays plain; a coder failure writes nothing).
  void WritePage(TVSXPage& page) override;
  void RemovePage(std::int32_t sessionID, std::int32_t pageNo) override;
  TVSXPage& GetPage(std::int32_t sessionID, std::int32_t pageNo, bool refresh,
                    std::uint8_t expectedType) override;
  void ApplyChanges(std::int32_t sessionID) override;
  bool RefreshesFromStorage() const override { return MultiUser(); }
  // Multi-user: the stored counter (0x7FFFFFFF when the read fails); single
  // user: 0 without reading.
  std::int32_t ReadPageCounter(std::int32_t pageNo) override;

 protected:
  // Read-ahead (page_manager.h). Pages are read ahead up to the page count
  // as last read, never into a map page; with other processes sharing the
  // file only inside a table's scope (table_pages_cache.h), and such a page
  // is handed out as read only to the session that read it, under the same
  // table data object's scope and stamp: no other process could change the
  // table's pages between the two. Any other request reads it again.
  std::int32_t ReadAheadRoom(std::int32_t sessionID, std::int32_t pageNo, std::int32_t count) override;
  std::int32_t ReadStoredRun(std::int32_t firstPageNo, std::int32_t count, std::span<std::byte> buffer) override;
  void DecodeStoredPage(TVSXPage& page) override;
  TVSXPage::ReadAheadMark ReadAheadMarkFor(std::int32_t sessionID) override;
  bool MayUseReadAhead(std::int32_t sessionID, const TVSXPage& page) override;

 public:

  void CreateFile(const std::string& fileName, const TVSXPassword& password, std::uint16_t pagesPerExtent,
                  std::uint16_t pageSize);
  void OpenFile(const std::string& fileName, TVSXPassword& password, bool& multiUser, bool exclusive,
                bool& needsRepair, bool& readOnly);
  void Close();
  bool IsOpen() const noexcept { return m_file.Opened(); }

  // Block A from the file; a page count beyond the pages the file holds, or
  // a last used page outside it, is cut to the file in memory.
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
  // Grow or cut the file by count pages and change block A's page count
  // (AddPages leaves block A's write to its caller; RemovePages writes block A
  // before it cuts the file).
  void AddPages(std::int32_t count);
  void RemovePages(std::int32_t count);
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

  // Whether the file can only be read: it has the read-only attribute or is
  // not writable for this user (multiUser is then cleared), or a probe
  // opened read-write with the sharing multiUser asks for is refused or
  // cannot write a byte back. A shared probe refused for sharing is the one
  // exception: the file is held exclusively, which says nothing about writing
  // it, and the open proper reports the refusal or finds the holder gone.
  static bool IsFileReadOnly(const std::string& fileName, bool& multiUser);

  // Block A fields of the in-memory copy.
  std::int32_t HeaderPageCount() const noexcept { return m_header.BlockA.PageCount(); }
  std::int32_t HeaderLastUsedPage() const noexcept { return m_header.BlockA.LastUsedPage(); }
  std::int32_t CommitCounter() const noexcept { return m_header.BlockA.CommitCounter(); }
  // A number that moves whenever someone other than this object may have
  // changed the file since the number was last taken: block A is read from
  // the file (one read, the header lock not taken) and its commit counter
  // compared with the last one this object saw or wrote; a file in the
  // middle of a change, or one a rollback put back, always moves it. What
  // this object commits itself does not. Lets an owner keep what it read
  // from the file across times it holds no lock, and trust it again only
  // when the number is unchanged.
  std::uint64_t OtherWritersStamp();
  // The number as last taken, without reading the file: for an owner that
  // held a lock keeping others from what it read until now; the next
  // OtherWritersStamp still moves for any commit made meanwhile.
  std::uint64_t KnownOtherWritersStamp() const noexcept { return m_otherWriters; }
  std::uint8_t StateByte() const noexcept { return m_header.BlockA.State(); }
  std::uint16_t PagesPerExtent() const noexcept { return m_header.BlockA.PagesPerExtent(); }

  TVSXDatabaseFreeSpaceManager* FreeSpace() noexcept { return m_freeSpace.get(); }
  TVSXDiskTablePagesCacheManager& TablePagesCache() noexcept { return m_tablePages; }
  TVSXDatabaseFile& DatabaseFile() noexcept { return m_file; }
  bool Exclusive() const noexcept { return m_exclusive; }
  bool ReadOnly() const noexcept { return m_file.AccessMode() == kAccessReadOnly; }
  std::int32_t HeaderLockCount() const noexcept { return m_headerLockCount; }

  bool FlushOnCommit() const noexcept { return m_flushOnCommit; }
  // Without flushes the writes stay ordered against a killed process but not
  // against a lost machine.
  void SetFlushOnCommit(bool value) noexcept { m_flushOnCommit = value; }
  // The journal's flushes so far (tests and benchmarks count them).
  std::uint64_t JournalFlushes() const noexcept { return m_journal ? m_journal->Flushes() : 0; }
  // The pause of every lock wait and reopen (tests count or forbid them).
  void SetSleepProc(TVSXSleepProc sleep) noexcept;
  const TVSXPageReserve& Reserve() const noexcept { return m_reserve; }

 private:
  class AccessScope;
  class HeaderLockScope;

  // TVSXFreeSpaceHost
  TVSXPageManager& MapPages() override { return *this; }
  void TakeHeaderLock(int nativeCode) override;
  void ReleaseHeaderLock() noexcept override;
  void ReadPageCounts(std::int32_t& pageCount, std::int32_t& lastUsedPage) override;
  void WritePageCounts(std::int32_t pageCount, std::int32_t lastUsedPage) override;
  void SetFilePageCount(std::int32_t pageCount) override;

  void CheckOpen(int nativeCode) const;
  // False when block A's counts had to be cut to the file (see ReadHeader).
  bool TrustCountsOnlyWithinTheFile();
  void CreateFreeSpace();
  bool IsMapPageNo(std::int32_t pageNo) const noexcept;
  TVSXPageCipherKey CipherKey() const noexcept;
  // Waits for a lock byte (4500 x 20 ms); nativeCode "Database is locked"
  // when it cannot be had, the locks-lost error at once when they are lost.
  void WaitForLock(int nativeCode, const char* what, bool (TVSXDiskPageManager::*lock)());
  // The bracket's steps 1-2 and 4-5; nested calls only count. check runs
  // under the lock before anything is written.
  template <class Check>
  void BeginChange(int lockNativeCode, Check&& check);
  void EndChange(bool commit);
  void AbandonChange() noexcept;
  void FinishBracket(TVSXRollbackJournal::TEnd how) noexcept;
  void ApplyInChange(TVSXPageSessionEntry* session, const std::vector<std::int32_t>& removed,
                     const std::vector<std::int32_t>& toMaps, const std::vector<std::int32_t>& toReserve,
                     const std::vector<std::int32_t>& added);
  void ReturnPagesLeftOutstanding(const TVSXPageSessionEntry& session, const std::vector<std::int32_t>& added,
                                  const std::vector<std::int32_t>& toReserve) noexcept;
  void RemoveEmptyJournal() noexcept;
  void Flush();
  // The rollback journal's part of the bracket (rollback_journal.h).
  void JournalRegion(std::int64_t position, std::int64_t length);
  void JournalPage(std::int32_t pageNo);
  void JournalMapPages();
  // Under the header lock with block A at state 1: the change a dead writer
  // left is undone from its journal; false when there is none that fits.
  bool RollBackInterruptedChange() noexcept;
  // This object's own change failed after writing: the file goes back as it
  // was and so do the reserve and the cached pages the change wrote.
  bool RollBackOwnChange() noexcept;
  template <class Check, class Body>
  void InChange(int lockNativeCode, bool commit, Check&& check, Body&& body);
  // Block A as this object last left it; a different one means another
  // process changed the file, so the free-space search starts over.
  void NoteBlockALeft() noexcept;
  void NoteOtherWriters() noexcept;
  // The in-memory block A's commit counter against the one last seen.
  void NoteCommitCounterSeen(std::int32_t counter, bool consistent) noexcept;

  std::int32_t ReserveCap() const noexcept;
  void RefillReserve();
  // Inside a bracket: the reserve topped up after a commit that handed out
  // used pages, and trimmed to its cap.
  void TopUpReserve(std::int32_t used);
  void TrimReserveInChange();
  void GiveReserveBack() noexcept;

  TVSXDatabaseFile m_file;
  std::unique_ptr<TVSXDatabaseFreeSpaceManager> m_freeSpace;
  TVSXDiskTablePagesCacheManager m_tablePages;
  TVSXDatabaseHeader m_header;
  TVSXPassword m_password;
  std::int32_t m_headerLockCount = 0;
  std::int32_t m_changeDepth = 0;
  std::pair<std::int32_t, std::int32_t> m_countsOnDisk{0, -1};  // block A counts as last read or written
  std::array<std::int32_t, 3> m_blockALeft{0, -1, 0};           // page count, last used, commit counter
  std::int32_t m_seenCommitCounter = 0;  // the commit counter last read or written here
  std::uint64_t m_otherWriters = 0;      // OtherWritersStamp's number
  std::uint64_t m_writes = 0;          // writes and resizes issued, counted before each is tried
  std::uint64_t m_writesAtBegin = 0;   // m_writes once the bracket's state 1 was written
  TVSXPageReserve m_reserve;
  TVSXPageReserve m_reserveAtBegin;            // as the running bracket found it
  std::unique_ptr<TVSXRollbackJournal> m_journal;  // none on a read-only file
  std::vector<std::int32_t> m_journalAhead;    // pages the next bracket saves before its first flush
  std::set<std::int32_t> m_freshPages;         // pages first stored by this bracket: nothing to keep
  bool m_ownChangeUndone = false;              // the running bracket was rolled back after writing
  TVSXSleepProc m_sleep = SleepMilliseconds;
  bool m_exclusive = false;
  bool m_flushOnCommit = true;
  std::mt19937 m_objectIdRandom{std::random_device{}()};
};

}  // namespace vsx
