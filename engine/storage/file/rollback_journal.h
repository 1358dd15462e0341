// engine/storage/file/rollback_journal.h
// TVSXRollbackJournal: the original bytes of everything one change of a
// database file overwrites, kept in a file beside it ("<file>-journal"), so
// a change cut short by a killed process, a crash or a lost machine can be
// undone whole by whoever next takes the file's header lock.
//
// Protocol (disk_page_manager.h runs it inside its change bracket):
//  1. Begin: the journal gets its header at its start: the data file's
//     block A as it was, its size, the page size and a random nonce. The
//     handle stays open from one change to the next; Begin opens the file
//     again (emptied) only when its name no longer leads to the open file
//     (another process removed it at its close). Bytes of an older change
//     past the new records are harmless: their CRCs hold another nonce.
//  2. Before each region of the data file is first overwritten in the
//     change, Save appends its original bytes as a record; regions past the
//     original end are not saved (the rollback cuts the file back instead).
//  3. BeforeOverwrite makes the records durable (one flush, only when the
//     change flushes and records were added since the last one) before the
//     data file is written over them. Without flushes the write order alone
//     protects against a killed process.
//  4. A commit's commit point is block A written with the next commit
//     counter (and state 2), after its pages are on the disk when the
//     change flushes. From then on block A names another commit than the
//     journal's header, and the journal never applies again: End leaves
//     its records in place (the next Begin writes over blocks the journal
//     already has, a flush that need not wait for its size). A change that
//     moves no counter ends by emptying the journal.
// The journal decides whether a change is under way: its records apply
// while the file's block A still names the commit the journal began from
// (the same commit counter and fixed fields), whether block A reads state 1
// or, when state 1 never reached the disk, still state 2. So the data file
// needs no flush of state 1 before its pages. Journals of the first form
// ("VSXJRNL1", written when state 1 was flushed before any page) apply
// only while block A reads state 1, as they always did.
// RollBack undoes a change that is under way: it applies the records in
// order as far as they are whole (each carries a CRC-32 over the nonce and
// its bytes, so a torn tail or a stale record of an older change is never
// applied), sets the file's size back, writes the original block A last
// and flushes, then empties the journal. A journal whose header does not
// match the file (another file's, another page size, another commit) is
// never applied. Applying is idempotent: a rollback cut short is simply
// run again.
//
// Format (little-endian):
//   header, 136 bytes: 0 magic "VSXJRNL2" (8; "VSXJRNL1" read as above), 8 page size (i32), 12 block A
//     size (i32, 76), 16 header position (i64), 24 original file size (i64),
//     32 nonce (u64), 40 CRC-32 of bytes 0-39 and 44-119 (u32), 44 block A
//     (76 bytes), 120 reserved (16 zero bytes).
//   record: 0 position (i64), 8 length (i32), 12 the bytes, then CRC-32 of
//     the nonce, position, length and bytes (u32).
// Errors: I/O failures of the journal raise EVSXException 20610 with the
//  journal's name; RollBack reports false instead of raising for a journal
//  that is missing, empty or not this file's.
// Threads: one journal per page manager; used only under the header lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <set>
#include <span>
#include <string>

#include "platform/file_handle.h"

namespace vsx {

class TVSXDatabaseFile;

class TVSXRollbackJournal {
 public:
  static constexpr std::int64_t kHeaderSize = 136;

  static std::string NameFor(const std::string& dataFileName) { return dataFileName + "-journal"; }

  explicit TVSXRollbackJournal(TVSXDatabaseFile& data) : m_data(data) {}
  TVSXRollbackJournal(const TVSXRollbackJournal&) = delete;
  TVSXRollbackJournal& operator=(const TVSXRollbackJournal&) = delete;

  void Begin(std::int64_t headerPos, std::int32_t pageSize);
  bool Active() const noexcept { return m_active; }
  void Save(std::int64_t position, std::int64_t length);
  void BeforeOverwrite(bool flush);
  // How a change ends: KeepRecords once its commit point moved block A's
  // commit counter (the records never apply again) or when that is not
  // known to be on the disk; Empty, EmptyDurably (emptied and flushed) for
  // a change that moved no counter or wrote nothing.
  enum class TEnd { KeepRecords, Empty, EmptyDurably };
  // Ends the change. Never raises.
  void End(TEnd how) noexcept;
  // Closes the journal and removes its file unless it holds a change under
  // way (the caller holds the header lock); true when no file is left.
  bool RemoveUnlessUnderWay(std::int64_t headerPos, std::int32_t pageSize) noexcept;
  // Whether a journal beside the file holds a change under way (read only:
  // a reader that cannot roll it back treats the file as needing repair).
  bool UnderWay(std::int64_t headerPos, std::int32_t pageSize);

  // True when a journal of this file's change under way was applied and the
  // file is back as before it (block A at state 2, flushed).
  bool RollBack(std::int64_t headerPos, std::int32_t pageSize);

  // Start positions of the regions saved (or found past the original end)
  // by the running change.
  const std::set<std::int64_t>& SavedPositions() const noexcept { return m_saved; }
  // Flushes of the journal since it was made (tests and benchmarks).
  std::uint64_t Flushes() const noexcept { return m_flushes; }
  // Opens of the journal file since it was made (tests and benchmarks).
  std::uint64_t Opens() const noexcept { return m_opens; }

 private:
  void Open(bool create);
  bool Applies(std::span<const std::byte> header, std::int64_t headerPos, std::int32_t pageSize);
  void WriteJournal(std::int64_t position, std::span<const std::byte> bytes);

  TVSXDatabaseFile& m_data;
  platform::TFileHandle m_handle;
  std::set<std::int64_t> m_saved;
  std::int64_t m_originalSize = 0;
  std::int64_t m_end = 0;
  std::uint64_t m_nonce = 0;
  std::uint64_t m_flushes = 0;
  std::uint64_t m_opens = 0;
  bool m_active = false;
  bool m_unsynced = false;
};

}  // namespace vsx
